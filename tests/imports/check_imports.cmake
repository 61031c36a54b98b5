# Fails when one of FILES (a ;-list of executables) imports an exponential
# or a power from the C library (exp, expf, exp2f, __expf_finite, pow, powf,
# ...): the program and the library use their own correctly rounded ones.
#
#   cmake -DNM=<nm> -DFILES=<exe1;exe2> -P check_imports.cmake
if(NOT NM)
  message("SKIP: nm is missing")
  return()
endif()
set(_found "")
foreach(_file IN LISTS FILES)
  set(_symbols "")
  foreach(_flags IN ITEMS "--undefined-only" "-D;--undefined-only")
    execute_process(COMMAND ${NM} ${_flags} ${_file}
                    OUTPUT_VARIABLE _out ERROR_QUIET RESULT_VARIABLE _rc)
    if(_rc EQUAL 0)
      string(APPEND _symbols "${_out}")
    endif()
  endforeach()
  if(_symbols STREQUAL "")
    message(FATAL_ERROR "nm lists no undefined symbols of ${_file}")
  endif()
  string(REGEX MATCHALL "U _*(exp|pow)(2|10|m1)?[fl]?(_finite)?(@[^\n]*)?\n" _hits "${_symbols}")
  foreach(_hit IN LISTS _hits)
    string(STRIP "${_hit}" _hit)
    list(APPEND _found "${_file}: ${_hit}")
  endforeach()
endforeach()
if(_found)
  list(REMOVE_DUPLICATES _found)
  list(JOIN _found "\n  " _list)
  message(FATAL_ERROR "C library exp or pow imported:\n  ${_list}")
endif()
message("no C library exp or pow imported")
