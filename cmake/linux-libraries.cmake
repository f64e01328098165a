# The libraries of a Linux build, from the system's packages, under the names
# the build uses on every platform: vq::sodium, vq::brotli, vq::png, vq::zip
# (and vq::curl, the Linux download's client).
find_package(PkgConfig REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
pkg_check_modules(BROTLI REQUIRED IMPORTED_TARGET libbrotlienc libbrotlidec)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)

foreach(pair sodium:SODIUM brotli:BROTLI png:PNG zip:LIBZIP curl:CURL)
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 name)
  list(GET pair 1 module)
  add_library(vq::${name} INTERFACE IMPORTED)
  target_link_libraries(vq::${name} INTERFACE PkgConfig::${module})
endforeach()
