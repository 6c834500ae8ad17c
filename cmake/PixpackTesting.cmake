# One helper per test framework: each adds the executable and registers it.
find_package(GTest REQUIRED)
include(GoogleTest)

set(PIXPACK_TEST_DATA "${PROJECT_SOURCE_DIR}/tests/data")

# Every test carries a label naming its area (ctest -L convert).
function(pixpack_require_labels name labels)
  if(NOT labels)
    message(FATAL_ERROR "test ${name} needs LABELS naming its area")
  endif()
endfunction()

# pixpack_add_gtest(NAME SOURCES src... [LIBS lib...] LABELS label...)
function(pixpack_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  pixpack_require_labels(${name} "${ARG_LABELS}")
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE GTest::gtest_main ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE PIXPACK_TEST_DATA="${PIXPACK_TEST_DATA}")
  pixpack_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS "${ARG_LABELS}")
endfunction()

# pixpack_add_qtest(NAME SOURCES src... [LIBS lib...] LABELS label... [LAUNCHER command...])
# With LAUNCHER the test runs as "command... TEST_BINARY"; a launcher that
# exits with 77 (what it needs is missing) makes the test count as skipped.
function(pixpack_add_qtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS;LAUNCHER" ${ARGN})
  pixpack_require_labels(${name} "${ARG_LABELS}")
  find_package(Qt6 REQUIRED COMPONENTS Test)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE PIXPACK_TEST_DATA="${PIXPACK_TEST_DATA}")
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  pixpack_warnings(${name})
  add_test(NAME ${name} COMMAND ${ARG_LAUNCHER} $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS "${ARG_LABELS}")
  if(ARG_LAUNCHER)
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
  endif()
endfunction()
