# Cross-builds the programs for 64-bit Windows with Debian's mingw-w64
# (package g++-mingw-w64-x86-64). The executables are linked statically, so
# that they need no DLL of the compiler's runtime beside them. The compilers
# of the posix thread model: the win32 one of GCC 12 has no std::thread.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(LINK_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${LINK_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LINK_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${LINK_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${LINK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Tests of the cross-built programs run them under Wine: Debian's wine package
# puts the wine command on the PATH and brings the 64-bit loader, wine64, in
# /usr/lib/wine, which runs them without the wrapper's detour; elsewhere the
# wine command does.
find_program(LINK_WINE64 NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(LINK_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${LINK_WINE64})
endif()
