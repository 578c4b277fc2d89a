# Cross-builds the 32-bit Windows program (i686, for Windows XP and later)
# with Debian's MinGW-w64 compilers (package g++-mingw-w64-i686); tests run
# under Wine's 32-bit loader (package wine32 of the i386 architecture).
set(ORVMODEL_MINGW_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
