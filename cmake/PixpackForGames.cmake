# How a game's build finds pixpack: pixpack.pc for make and the like, and a
# CMake package, both installed with the decoder.
include(CMakePackageConfigHelpers)

# The .pc names absolute folders, written at install time, so that
# cmake --install --prefix P gives P's.
set(PIXPACK_PC_PREFIX "@PIXPACK_PC_PREFIX@")
configure_file(${CMAKE_CURRENT_LIST_DIR}/pixpack.pc.in ${PROJECT_BINARY_DIR}/pixpack.pc.in @ONLY)
install(CODE "set(PIXPACK_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  configure_file(\"${PROJECT_BINARY_DIR}/pixpack.pc.in\" \"${PROJECT_BINARY_DIR}/pixpack.pc\" @ONLY)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/pkgconfig\"
    TYPE FILE FILES \"${PROJECT_BINARY_DIR}/pixpack.pc\")")

# The CMake package finds the rest from where it lies.
set(config_dir ${CMAKE_INSTALL_DATADIR}/cmake/pixpack)
file(RELATIVE_PATH PIXPACK_CONFIG_TO_PREFIX ${CMAKE_INSTALL_PREFIX}/${config_dir} ${CMAKE_INSTALL_PREFIX})
configure_file(${CMAKE_CURRENT_LIST_DIR}/pixpackConfig.cmake.in ${PROJECT_BINARY_DIR}/pixpackConfig.cmake
  @ONLY)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/pixpackConfigVersion.cmake
  COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES ${PROJECT_BINARY_DIR}/pixpackConfig.cmake ${PROJECT_BINARY_DIR}/pixpackConfigVersion.cmake
  DESTINATION ${config_dir})
