# Writes one file of an installed tier of the decoder (cmake -P):
#   -DMODE=one_file -DIN=core.s -DOUT=file  the core with each part it .includes
#                                            written in, so no -I and no
#                                            dependency tracking can miss one
#   -DMODE=plain -DIN=header -DOUT=file      the header with the no-IWRAM tier's
#                                            defines, so that tier needs no -D
# OUT is left alone when its bytes would not change.
file(READ ${IN} text)
get_filename_component(dir ${IN} DIRECTORY)
if(MODE STREQUAL "one_file")
  string(REPLACE "@ Assemble with -I of this file's folder (gba/), where .include finds those.\n"
    "@ Installed as one file: each part is written in where the source .includes it.\n" text "${text}")
  string(REGEX MATCHALL "\n[ \t]*\\.include \"[^\"\n]+\"" includes "${text}")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE ".*\\.include \"([^\"]+)\"" "\\1" part "${line}")
    file(READ ${dir}/${part} body)
    string(REPLACE "${line}\n" "\n@ ---- ${part}\n${body}" text "${text}")
  endforeach()
elseif(MODE STREQUAL "plain")
  set(guard "#define PIXPACK_UNPACK_H\n")
  string(FIND "${text}" "${guard}" at)
  if(at LESS 0)
    message(FATAL_ERROR "${IN}: no ${guard}")
  endif()
  string(REPLACE "${guard}" "${guard}/* The no-IWRAM tier: the C loop alone, in ROM. */
#ifndef PIXPACK_NO_ASM
#define PIXPACK_NO_ASM 1
#endif
#ifndef PIXPACK_NO_IWRAM
#define PIXPACK_NO_IWRAM 1
#endif
" text "${text}")
else()
  message(FATAL_ERROR "MODE must be one_file or plain")
endif()
if(EXISTS ${OUT})
  file(READ ${OUT} old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE ${OUT} "${text}")
