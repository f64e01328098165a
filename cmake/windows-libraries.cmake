# The libraries of a Windows build, static, under the names the build uses on
# every platform: vq::sodium, vq::brotli, vq::png, vq::zip. They come from the
# prefix scripts/windows-libraries.sh builds (VQ_WINDOWS_LIBRARIES, set by
# cmake/mingw-w64.cmake); zlib from mingw's own folder (libz-mingw-w64-dev);
# nlohmann/json, header-only, from the host.
if(NOT EXISTS "${VQ_WINDOWS_LIBRARIES}/.complete")
  message(FATAL_ERROR "The Windows libraries are not in ${VQ_WINDOWS_LIBRARIES}: "
    "run scripts/windows-libraries.sh first (scripts/windows-tests.sh does).")
endif()

# An imported library of the archives `files` (in link order) in the prefix,
# with what they need after them.
function(vq_windows_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "FILES;NEEDS;DEFINES")
  set(archives "")
  foreach(file ${arg_FILES})
    list(APPEND archives "${VQ_WINDOWS_LIBRARIES}/lib/${file}")
  endforeach()
  add_library(vq::${name} INTERFACE IMPORTED)
  set_target_properties(vq::${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${VQ_WINDOWS_LIBRARIES}/include"
    INTERFACE_LINK_LIBRARIES "${archives};${arg_NEEDS}"
    INTERFACE_COMPILE_DEFINITIONS "${arg_DEFINES}")
endfunction()

find_library(VQ_ZLIB NAMES libz.a REQUIRED)
add_library(vq::zlib INTERFACE IMPORTED)
set_target_properties(vq::zlib PROPERTIES INTERFACE_LINK_LIBRARIES "${VQ_ZLIB}")

vq_windows_library(sodium FILES libsodium.a DEFINES SODIUM_STATIC)
vq_windows_library(brotli FILES libbrotlienc.a libbrotlidec.a libbrotlicommon.a)
vq_windows_library(png FILES libpng16.a NEEDS vq::zlib)
vq_windows_library(zip FILES libzip.a NEEDS vq::zlib advapi32 DEFINES ZIP_STATIC)

find_path(VQ_NLOHMANN_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH
  NO_CMAKE_FIND_ROOT_PATH REQUIRED)
# Only the json headers: the rest of the host's include folder must stay out.
set(VQ_JSON_ONLY "${CMAKE_BINARY_DIR}/json-include")
file(MAKE_DIRECTORY "${VQ_JSON_ONLY}")
file(CREATE_LINK "${VQ_NLOHMANN_JSON_INCLUDE}/nlohmann" "${VQ_JSON_ONLY}/nlohmann" SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${VQ_JSON_ONLY}")
