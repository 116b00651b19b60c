set(TRAFNIX_MINGW_TRIPLE i686-w64-mingw32)
set(TRAFNIX_WINE /usr/lib/wine/wine)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw.cmake)
