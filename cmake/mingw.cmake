# Cross-builds the Windows programs with Debian's MinGW-w64, for the
# processor ECG_MINGW_PROCESSOR names: i686 (the 32-bit plug-in, its host
# program, the converter, the 32-bit Explorer handler and their tests; the
# default) or x86_64 (the 64-bit Explorer handler and its tests). The
# presets set it. The -posix compilers are the ones whose libstdc++ has
# std::mutex, which GoogleTest needs.
set(ECG_MINGW_PROCESSOR i686 CACHE STRING "The Windows processor to build for: i686 or x86_64")
if(NOT ECG_MINGW_PROCESSOR MATCHES "^(i686|x86_64)$")
  message(FATAL_ERROR "ECG_MINGW_PROCESSOR must be i686 or x86_64, not '${ECG_MINGW_PROCESSOR}'")
endif()
# CMake's test compilations read this file again, and need the choice too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ECG_MINGW_PROCESSOR)
set(triplet ${ECG_MINGW_PROCESSOR}-w64-mingw32)

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${ECG_MINGW_PROCESSOR})

set(CMAKE_C_COMPILER ${triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${triplet}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
