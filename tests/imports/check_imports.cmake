# Fails when an executable imports an exponential, a power, a logarithm, a
# sine or a cosine from the C library: the program and the library use their
# own correctly rounded exp, pow, log, sin and cos.
#
#   cmake -DNM=<nm> -DFILES=<exe1;exe2> -DFLOAT_FILES=<exe3;exe4> -P check_imports.cmake
#
# FILES may import none of them at all (exp, expf, exp2, expm1f, pow, powf,
# log, logf, log1p, log10f, sin, sinf, sincosf, cos, cosf, cosh, __expf_finite,
# ...). FLOAT_FILES are test executables whose reference values are computed
# in double with the C library: they may import the double functions, but no
# float one (expf, powf, logf, sinf, cosf, sincosf, ...), which is what a call
# of the C library on the library's float arguments would bring in.
if(NOT NM)
  message("SKIP: nm is missing")
  return()
endif()
set(_found "")
function(zelk_undefined_symbols file out)
  set(_symbols "")
  foreach(_flags IN ITEMS "--undefined-only" "-D;--undefined-only")
    execute_process(COMMAND ${NM} ${_flags} ${file}
                    OUTPUT_VARIABLE _out ERROR_QUIET RESULT_VARIABLE _rc)
    if(_rc EQUAL 0)
      string(APPEND _symbols "${_out}")
    endif()
  endforeach()
  if(_symbols STREQUAL "")
    message(FATAL_ERROR "nm lists no undefined symbols of ${file}")
  endif()
  set(${out} "${_symbols}" PARENT_SCOPE)
endfunction()
set(_any "U _*(exp|pow|log|sin|cos)[0-9a-z_]*(@[^\n]*)?\n")
set(_float "U _*(exp|pow|log|sin|cos)[0-9a-z]*f(_finite)?(@[^\n]*)?\n")
foreach(_kind IN ITEMS any float)
  if(_kind STREQUAL "any")
    set(_files "${FILES}")
  else()
    set(_files "${FLOAT_FILES}")
  endif()
  foreach(_file IN LISTS _files)
    zelk_undefined_symbols(${_file} _symbols)
    string(REGEX MATCHALL "${_${_kind}}" _hits "${_symbols}")
    foreach(_hit IN LISTS _hits)
      string(STRIP "${_hit}" _hit)
      list(APPEND _found "${_file}: ${_hit}")
    endforeach()
  endforeach()
endforeach()
if(_found)
  list(REMOVE_DUPLICATES _found)
  list(JOIN _found "\n  " _list)
  message(FATAL_ERROR "C library exp, pow, log, sin or cos imported:\n  ${_list}")
endif()
list(LENGTH FILES _n_all)
list(LENGTH FLOAT_FILES _n_float)
message("no C library exp, pow, log, sin or cos imported (${_n_all} executables), "
        "no float one (${_n_float} more)")
