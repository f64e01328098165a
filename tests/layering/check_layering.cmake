# Fails when a source file includes a layer it may not use, or when our
# libraries link in a circle.
#
# The layers of src/platform, by folder, and what each may include besides
# the interface and itself:
#   interface  src/platform/*, url/       nothing else: no bridge, no back end
#   bridge     bridge/, bridge/components/
#   installer  update/installer/
#   update     update/                    installer
#   linux      linux/                     installer, update (what it defines)
#   windows    windows/                   bridge, installer, update
#   gtk        gtk/ and below             bridge, linux
#   fake       fake/                      bridge
# No file of src/platform includes the program's own (config/, src/main/).
# Outside it no file picks a back end but the window program's entry
# (src/main/window_main.cpp) and the launcher (src/main/launcher_main.cpp, linux
# alone); config/ takes the update layer at most and tools/ the interface.
#
# LINKS names a file of "library: what it links, blank-separated" lines (tests/layering writes
# it from the build); every library there must stay off every circle.
# Usage: cmake -DROOT=<source folder> -DLINKS=<file> -P check_layering.cmake
cmake_minimum_required(VERSION 3.25)
set(platform "${ROOT}/src/platform")

# The layer of a folder below src/platform ("" for src/platform itself).
function(layer_of folder out)
  if(folder STREQUAL "" OR folder STREQUAL "url")
    set(layer interface)
  elseif(folder MATCHES "^update/installer(/|$)")
    set(layer installer)
  else()
    string(REGEX REPLACE "/.*" "" layer "${folder}")
  endif()
  set(${out} ${layer} PARENT_SCOPE)
endfunction()

set(faults "")
# Each file may include the interface and the layers named after it.
function(check_files files)
  set(allowed interface ${ARGN})
  foreach(file ${files})
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]+\"src/platform/")
    foreach(line ${lines})
      string(REGEX REPLACE ".*\"src/platform/([^\"]*)\".*" "\\1" included "${line}")
      get_filename_component(folder "${included}" DIRECTORY)
      layer_of("${folder}" layer)
      if(NOT layer IN_LIST allowed)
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
    file(GLOB_RECURSE found "${folder}/*.h" "${folder}/*.cpp")
    list(APPEND ${out} ${found})
  endforeach()
endmacro()

# The files of one layer of src/platform.
function(platform_layer layer out)
  file(GLOB_RECURSE files "${platform}/*.h" "${platform}/*.cpp")
  set(found "")
  foreach(file ${files})
    file(RELATIVE_PATH relative "${platform}" "${file}")
    get_filename_component(folder "${relative}" DIRECTORY)
    layer_of("${folder}" file_layer)
    if(file_layer STREQUAL layer)
      list(APPEND found "${file}")
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# The platform knows nothing of the program built on it.
file(GLOB_RECURSE platform_files "${platform}/*.h" "${platform}/*.cpp")
foreach(file ${platform_files})
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]+\"(config|src/main)/")
  foreach(line ${lines})
    string(REGEX REPLACE ".*\"([^\"]*)\".*" "\\1" included "${line}")
    file(RELATIVE_PATH shown "${ROOT}" "${file}")
    list(APPEND faults "${shown} includes ${included}")
  endforeach()
endforeach()

foreach(rule "interface" "bridge" "installer" "update;installer" "linux;installer;update"
    "windows;bridge;installer;update" "gtk;bridge;linux" "fake;bridge")
  list(GET rule 0 layer)
  platform_layer(${layer} files)
  check_files("${files}" ${rule})
endforeach()

set(window_entry "${ROOT}/src/main/window_main.cpp")
set(launcher_entry "${ROOT}/src/main/launcher_main.cpp")
sources_of(shell "${ROOT}/src/main")
list(REMOVE_ITEM shell "${window_entry}" "${launcher_entry}")
check_files("${shell}" bridge installer update)
sources_of(config "${ROOT}/config")
check_files("${config}" update)
sources_of(tools "${ROOT}/tools")
check_files("${tools}")
if(EXISTS "${window_entry}")
  check_files("${window_entry}" bridge installer update gtk linux windows)
endif()
if(EXISTS "${launcher_entry}")
  check_files("${launcher_entry}" linux)
endif()

# The link graph: links_<library> holds the libraries of ours it links.
file(STRINGS "${LINKS}" link_lines)
set(libraries "")
foreach(line ${link_lines})
  string(FIND "${line}" ":" colon)
  string(SUBSTRING "${line}" 0 ${colon} library)
  list(APPEND libraries ${library})
endforeach()
foreach(line ${link_lines})
  string(FIND "${line}" ":" colon)
  string(SUBSTRING "${line}" 0 ${colon} library)
  math(EXPR rest "${colon} + 1")
  string(SUBSTRING "${line}" ${rest} -1 linked)
  separate_arguments(linked UNIX_COMMAND "${linked}")
  set(links_${library} "")
  foreach(other ${linked})
    if(other IN_LIST libraries)
      list(APPEND links_${library} ${other})
    endif()
  endforeach()
endforeach()

# Depth first from `library`; `path` is the way there. A library met again on
# its own way closes a circle; `walked` holds those whose every way is known.
set(circles "")
set(walked "")
function(walk library path)
  if(library IN_LIST path)
    list(FIND path ${library} start)
    list(SUBLIST path ${start} -1 circle)
    list(APPEND circle ${library})
    list(JOIN circle " -> " text)
    list(APPEND circles "${text}")
    set(circles "${circles}" PARENT_SCOPE)
    return()
  endif()
  if(library IN_LIST walked)
    return()
  endif()
  list(APPEND path ${library})
  foreach(next ${links_${library}})
    walk(${next} "${path}")
  endforeach()
  list(APPEND walked ${library})
  set(walked "${walked}" PARENT_SCOPE)
  set(circles "${circles}" PARENT_SCOPE)
endfunction()
foreach(library ${libraries})
  walk(${library} "")
endforeach()
foreach(circle ${circles})
  list(APPEND faults "libraries that link in a circle: ${circle}")
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Layers that use what they may not:\n  ${text}")
endif()
