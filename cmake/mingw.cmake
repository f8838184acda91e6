# Shared by the mingw32 and mingw64 toolchain files, which set TAMBLO_MINGW_TRIPLE first: cross-compiling
# for Windows with Debian's MinGW-w64 compilers, finding libraries and headers only in the target's sysroot.
set(CMAKE_SYSTEM_NAME Windows)
# The Win32 thread model: Tamblo uses no threads, and the POSIX model's C++ runtime would bring
# winpthread into every exe for nothing.
set(CMAKE_C_COMPILER ${TAMBLO_MINGW_TRIPLE}-gcc-win32)
set(CMAKE_CXX_COMPILER ${TAMBLO_MINGW_TRIPLE}-g++-win32)
set(CMAKE_RC_COMPILER ${TAMBLO_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${TAMBLO_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
