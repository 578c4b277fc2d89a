# Cross-builds the 64-bit Windows program (x86-64) with Debian's MinGW-w64
# compilers (package g++-mingw-w64-x86-64); tests run under Wine (package
# wine64).
set(ORVMODEL_MINGW_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
