# Fails when a source file includes a layer it may not use:
#   the interface (src/platform/*), bridge/ and update/ use no back end;
#   linux/ uses no other back end, gtk/ may use linux/, windows/ and fake/ none;
#   outside the platform layer only src/main/main.cpp picks a back end, and
#   the launcher src/main/launcher/main.cpp uses linux/ alone.
# Usage: cmake -DROOT=<source folder> -P check_layering.cmake
cmake_minimum_required(VERSION 3.25)
set(backends gtk linux windows fake)
set(platform "${ROOT}/src/platform")

set(faults "")
function(check_files files)
  set(allowed ${ARGN})
  foreach(file ${files})
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]+\"src/platform/")
    foreach(line ${lines})
      string(REGEX REPLACE ".*\"src/platform/([^\"]*)\".*" "\\1" included "${line}")
      string(REGEX MATCH "^[^/]+/" folder "${included}")
      string(REPLACE "/" "" folder "${folder}")
      if(folder IN_LIST backends AND NOT folder IN_LIST allowed)
        file(RELATIVE_PATH shown "${ROOT}" "${file}")
        list(APPEND faults "${shown} includes src/platform/${included}")
      endif()
    endforeach()
  endforeach()
  set(faults "${faults}" PARENT_SCOPE)
endfunction()

macro(sources_of out)
  set(${out} "")
  foreach(folder ${ARGN})
    file(GLOB found "${folder}/*.h" "${folder}/*.cpp")
    list(APPEND ${out} ${found})
  endforeach()
endmacro()

sources_of(portable "${platform}" "${platform}/url" "${platform}/bridge" "${platform}/bridge/components"
  "${platform}/update" "${platform}/update/installer")
check_files("${portable}")
sources_of(linux_files "${platform}/linux")
check_files("${linux_files}" linux)
sources_of(gtk_files "${platform}/gtk")
check_files("${gtk_files}" gtk linux)
sources_of(windows_files "${platform}/windows")
check_files("${windows_files}" windows)
sources_of(fake_files "${platform}/fake")
check_files("${fake_files}" fake)
sources_of(program "${ROOT}/src/main" "${ROOT}/config" "${ROOT}/tools")
list(FILTER program EXCLUDE REGEX "/src/main/(launcher/)?main\\.cpp$")
check_files("${program}")
check_files("${ROOT}/src/main/launcher/main.cpp" linux)

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Includes across the platform's layers:\n  ${text}")
endif()
