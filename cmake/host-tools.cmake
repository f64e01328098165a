# The embedded-file generator runs on the machine that builds, so a cross
# build makes it in a host build of its own and runs it from there:
# VQ_EMBED_ASSETS is the command, VQ_EMBED_ASSETS_TARGET what builds it.
include(ExternalProject)
set(VQ_HOST_TOOLS "${CMAKE_BINARY_DIR}/host-tools")
ExternalProject_Add(vq_host_tools
  SOURCE_DIR "${CMAKE_SOURCE_DIR}"
  BINARY_DIR "${VQ_HOST_TOOLS}"
  CMAKE_ARGS -DVQ_HOST_TOOLS_ONLY=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
  INSTALL_COMMAND ""
  # The generator's sources are the clone's own: build it anew whenever they change.
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS "${VQ_HOST_TOOLS}/tools/embed_assets")
set(VQ_EMBED_ASSETS "${VQ_HOST_TOOLS}/tools/embed_assets")
set(VQ_EMBED_ASSETS_TARGET vq_host_tools)
