# One helper per test framework: each adds the executable and registers it.
find_package(GTest REQUIRED)
include(GoogleTest)

set(PIXPACK_TEST_DATA "${PROJECT_SOURCE_DIR}/tests/data")

# pixpack_add_gtest(NAME SOURCES src... [LIBS lib...] [LABELS label...])
function(pixpack_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE GTest::gtest_main ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE PIXPACK_TEST_DATA="${PIXPACK_TEST_DATA}")
  pixpack_warnings(${name})
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${ARG_LABELS}" ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# pixpack_add_qtest(NAME SOURCES src... [LIBS lib...] [LABELS label...])
function(pixpack_add_qtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  find_package(Qt6 REQUIRED COMPONENTS Test)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE PIXPACK_TEST_DATA="${PIXPACK_TEST_DATA}")
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  pixpack_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}" ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
