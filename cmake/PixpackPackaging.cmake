# pixpack_install_gzipped(FILE DESTINATION): installs FILE as FILE.gz, made
# by gzip -9n (no name or time stamp inside, so the package builds the same
# twice), as Debian ships man pages and changelogs.
function(pixpack_install_gzipped file destination)
  get_filename_component(source ${file} ABSOLUTE)
  get_filename_component(name ${file} NAME)
  set(gzipped ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
  add_custom_command(OUTPUT ${gzipped}
    COMMAND sh -c "gzip -9n <\"$1\" >\"$2\"" sh ${source} ${gzipped}
    DEPENDS ${source} VERBATIM)
  add_custom_target(gzip_${name} ALL DEPENDS ${gzipped})
  install(FILES ${gzipped} DESTINATION ${destination})
endfunction()
