# 32-bit Windows (i686), Tamblo's primary Windows build.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TAMBLO_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
