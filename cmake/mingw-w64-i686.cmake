# Cross-builds the 32-bit Windows program (i686, for Windows XP and later)
# with Debian's MinGW-w64 compilers (package g++-mingw-w64-i686); tests run
# under Wine's 32-bit loader (package wine32 of the i386 architecture).
# The i686 is the Pentium Pro: the program's code and the C runtime linked
# into it hold some 330 cmov and fcomi instructions, which a Pentium, a
# Pentium MMX or a K6 does not run, and no MMX or SSE instruction outside
# the block reading's vector forms (src/block/).
set(ORVMODEL_MINGW_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
