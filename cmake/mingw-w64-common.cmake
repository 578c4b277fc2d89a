# What the two Windows builds share: Debian's MinGW-w64 compilers for
# ORVMODEL_MINGW_PROCESSOR (x86_64 or i686), the runtimes linked in, and
# Wine with the loader of the program's own width to run the tests.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${ORVMODEL_MINGW_PROCESSOR})
set(ORVMODEL_MINGW_TRIPLET ${ORVMODEL_MINGW_PROCESSOR}-w64-mingw32)

set(CMAKE_C_COMPILER ${ORVMODEL_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORVMODEL_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ORVMODEL_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ORVMODEL_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes go into the .exe, so that it runs on a stock
# Windows without extra DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# ctest runs the Windows executables under Wine, quietly, in a Wine prefix
# of the build's own. Each program is started by the loader of its own
# width: /usr/bin/wine starts a 64-bit program through a 32-bit stub once
# Debian's wine32 is installed, and the stub shares the program's console.
if(ORVMODEL_MINGW_PROCESSOR STREQUAL "x86_64")
  set(ORVMODEL_WINE_LOADER wine64)
else()
  set(ORVMODEL_WINE_LOADER wine)
endif()
find_program(ORVMODEL_WINE NAMES ${ORVMODEL_WINE_LOADER} PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(ORVMODEL_WINE NAMES ${ORVMODEL_WINE_LOADER} wine)
if(ORVMODEL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      env WINEDEBUG=-all WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix ${ORVMODEL_WINE})
endif()
