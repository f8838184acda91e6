# 64-bit Windows (x86-64), the build the Wine tests run.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TAMBLO_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
