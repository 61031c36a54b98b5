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

# Wine runs the test executables (and GoogleTest's discovery) on this
# machine, set up by tools/wine_env.sh.
get_filename_component(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/wine_run.sh ABSOLUTE)
