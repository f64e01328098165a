# The libraries of a Windows build, static, under the names the build uses on
# every platform: vq::sodium, vq::brotli, vq::png, vq::zip. They come from the
# prefix scripts/windows-libraries.sh builds (VQ_WINDOWS_LIBRARIES, set by
# cmake/mingw-w64.cmake); zlib from mingw's own folder (libz-mingw-w64-dev);
# nlohmann/json, header-only, from the host.
if(NOT EXISTS "${VQ_WINDOWS_LIBRARIES}/.complete")
  message(FATAL_ERROR "The Windows libraries are not in ${VQ_WINDOWS_LIBRARIES}: "
    "run scripts/windows-libraries.sh first (scripts/windows-tests.sh does).")
endif()

# vq::<name>: the static archive lib<file>.a of the prefix, followed on the
# link line by what it needs.
function(vq_windows_library name file)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "NEEDS;DEFINES")
  add_library(vq::${name} STATIC IMPORTED)
  set_target_properties(vq::${name} PROPERTIES
    IMPORTED_LOCATION "${VQ_WINDOWS_LIBRARIES}/lib/lib${file}.a"
    INTERFACE_INCLUDE_DIRECTORIES "${VQ_WINDOWS_LIBRARIES}/include"
    INTERFACE_LINK_LIBRARIES "${arg_NEEDS}"
    INTERFACE_COMPILE_DEFINITIONS "${arg_DEFINES}")
endfunction()

find_library(VQ_ZLIB NAMES libz.a REQUIRED)
add_library(vq::zlib STATIC IMPORTED)
set_target_properties(vq::zlib PROPERTIES IMPORTED_LOCATION "${VQ_ZLIB}")

vq_windows_library(sodium sodium DEFINES SODIUM_STATIC)
vq_windows_library(brotlicommon brotlicommon)
vq_windows_library(brotlidec brotlidec NEEDS vq::brotlicommon)
vq_windows_library(brotlienc brotlienc NEEDS vq::brotlicommon)
add_library(vq::brotli INTERFACE IMPORTED)
set_target_properties(vq::brotli PROPERTIES INTERFACE_LINK_LIBRARIES "vq::brotlienc;vq::brotlidec")
vq_windows_library(png png16 NEEDS vq::zlib)
vq_windows_library(zip zip NEEDS vq::zlib advapi32 DEFINES ZIP_STATIC)

find_path(VQ_NLOHMANN_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH
  NO_CMAKE_FIND_ROOT_PATH REQUIRED)
# Only the json headers: the rest of the host's include folder must stay out.
set(VQ_JSON_ONLY "${CMAKE_BINARY_DIR}/json-include")
file(MAKE_DIRECTORY "${VQ_JSON_ONLY}")
file(CREATE_LINK "${VQ_NLOHMANN_JSON_INCLUDE}/nlohmann" "${VQ_JSON_ONLY}/nlohmann" SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${VQ_JSON_ONLY}")
