# find_package for the packages the build takes from the system: when one is
# missing, configuring stops with one line that names the Debian/Ubuntu
# package to install, instead of CMake's page about package configuration
# files.
#
#   zelk_find_package(<Package> <debian-package> "<what else helps>" [find_package args])
macro(zelk_find_package name debian_package alternative)
  find_package(${name} QUIET ${ARGN})
  if(NOT ${name}_FOUND)
    # The leading blank keeps CMake from wrapping the line.
    message(FATAL_ERROR
      " ${name} is missing: install it with `sudo apt-get install ${debian_package}`${alternative}")
  endif()
endmacro()
