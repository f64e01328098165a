# Cross-builds the Windows program with Debian's mingw-w64 (x86-64, POSIX
# threads) and runs its tests under wine:
#   cmake -S . -B build-windows --toolchain cmake/mingw-w64.cmake
# The libraries beyond the system's are found in the prefix that
# scripts/windows-libraries.sh builds (VQ_WINDOWS_LIBRARIES), zlib in mingw's
# own folder.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VQ_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VQ_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VQ_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VQ_MINGW_TRIPLE}-windres)

# The prefix's name is made from the pinned versions, as the script makes it.
if(NOT VQ_WINDOWS_LIBRARIES)
  file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/mingw-w64-libraries.txt" pins REGEX "^[^#]")
  set(key "")
  foreach(pin IN LISTS pins)
    if(pin MATCHES "^[ \t]*([^ \t]+)[ \t]+([^ \t]+)[ \t]*$")
      if(NOT key STREQUAL "")
        string(APPEND key "_")
      endif()
      string(APPEND key "${CMAKE_MATCH_1}-${CMAKE_MATCH_2}")
    endif()
  endforeach()
  if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(cache "$ENV{XDG_CACHE_HOME}")
  else()
    set(cache "$ENV{HOME}/.cache")
  endif()
  set(VQ_WINDOWS_LIBRARIES "${cache}/velmo-quillanthorpe/mingw-w64/${key}" CACHE PATH
    "Prefix of the cross-built Windows libraries (scripts/windows-libraries.sh)")
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${VQ_MINGW_TRIPLE} "${VQ_WINDOWS_LIBRARIES}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# CTest starts every test program through wine.
find_program(VQ_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(VQ_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${VQ_WINE}")
endif()
