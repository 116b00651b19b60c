set(TRAFNIX_MINGW_TRIPLE x86_64-w64-mingw32)
set(TRAFNIX_WINE /usr/lib/wine/wine64)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw.cmake)
