# Cross build for 64-bit Windows with Debian's MinGW-w64 compilers (the
# POSIX thread model, which std::thread needs). Programs and tests link the
# C and C++ runtimes statically, so an .exe needs no DLL beyond Windows'
# own. The tests run through Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZELK_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZELK_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZELK_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZELK_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ZELK_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# The 64-bit Windows calling convention aligns the stack to 16 bytes only,
# and GCC does not realign it for the 32- and 64-byte vectors of the AVX2 and
# AVX-512 paths that it spills: it still emits aligned moves (vmovapd,
# vmovaps) to those stack slots, which fault when a slot is not 32- or
# 64-byte aligned. The assembler option below encodes every aligned vector
# move as its unaligned form, which has the same speed on aligned data and
# never faults. Without it (binutils before 2.38) the build stops here rather
# than produce programs that crash on processors with AVX2.
execute_process(COMMAND ${ZELK_MINGW_TRIPLE}-as --help OUTPUT_VARIABLE _zelk_as_help ERROR_QUIET)
if(_zelk_as_help MATCHES "muse-unaligned-vector-move")
  set(CMAKE_C_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")
  set(CMAKE_CXX_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")
else()
  message(FATAL_ERROR "${ZELK_MINGW_TRIPLE}-as has no -muse-unaligned-vector-move (binutils 2.38 or "
                      "later): the AVX2 and AVX-512 paths could fault on misaligned stack slots")
endif()

# Wine runs the test executables (and gtest's discovery) on this machine.
find_program(ZELK_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(NOT ZELK_WINE)
  find_program(ZELK_WINE NAMES wine64 wine)
endif()
# Wine starts without address-space randomisation (setarch -R), when the
# system allows it. Debian's Wine has no preloader to reserve its fixed
# addresses before the C library starts, so the kernel's randomised heap start
# (anywhere in the first GiB after the loader at 0x7d000000) now and then
# covers the page Windows' shared user data must have at 0x7ffe0000, and the
# process ends at once with status 1 ("failed to map the shared user data"),
# about once in two thousand starts. Programs that Wine starts from there
# inherit the setting.
if(ZELK_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZELK_WINE})
  find_program(ZELK_SETARCH setarch)
  if(ZELK_SETARCH)
    execute_process(COMMAND ${ZELK_SETARCH} x86_64 --addr-no-randomize true
                    RESULT_VARIABLE _zelk_setarch_status OUTPUT_QUIET ERROR_QUIET)
    if(_zelk_setarch_status EQUAL 0)
      set(CMAKE_CROSSCOMPILING_EMULATOR ${ZELK_SETARCH} x86_64 --addr-no-randomize ${ZELK_WINE})
    endif()
  endif()
endif()
