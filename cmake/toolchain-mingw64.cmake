# Cross build for 64-bit Windows with Debian's MinGW-w64 (the POSIX threading
# flavour, which has std::thread and std::mutex):
#
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake
#
# Such a build has the plain libraries and bunzora-cli.exe only (no Qt; see
# BUNZORA_WITHOUT_QT in the top-level CMakeLists.txt). Everything is linked
# statically, so the .exe needs no DLL but the system's own (KERNEL32.dll and
# msvcrt.dll). The build-time generators are built for this machine and run
# here (cmake/host-tools). The programs run under Wine through
# CMAKE_CROSSCOMPILING_EMULATOR.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(BUNZORA_MINGW_TRIPLE x86_64-w64-mingw32)
find_program(CMAKE_CXX_COMPILER NAMES ${BUNZORA_MINGW_TRIPLE}-g++-posix REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${BUNZORA_MINGW_TRIPLE}-gcc-posix REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${BUNZORA_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${BUNZORA_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc, libstdc++ and winpthread linked in: no MinGW DLL beside the .exe.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Debian installs the 64-bit loader outside PATH; `wine` picks it as well.
find_program(BUNZORA_WINE NAMES wine64 wine PATHS /usr/lib/wine)
if(BUNZORA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${BUNZORA_WINE})
endif()
