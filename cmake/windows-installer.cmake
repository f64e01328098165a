# The Windows installer (packaging/windows/installer.nsi), built with makensis:
#   vq_windows_installer(<target> PROGRAM <executable target> VERSION <x.y.z>
#                        OUTPUT <file> [COMPRESSOR <none|zlib|lzma...>])
# It holds the program, the icon, the engine stand-in with the built web
# interface and VQ_WINDOWS_NODE, the node.exe of scripts/windows-node.sh.
find_program(VQ_MAKENSIS makensis NO_CMAKE_FIND_ROOT_PATH)
set(VQ_WINDOWS_NODE "" CACHE FILEPATH "node.exe for the installer (scripts/windows-node.sh)")
set(VQ_INSTALLER_SCRIPT "${CMAKE_SOURCE_DIR}/packaging/windows/installer.nsi")

function(vq_windows_installer target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PROGRAM;VERSION;OUTPUT;COMPRESSOR" "")
  if(NOT VQ_MAKENSIS OR NOT EXISTS "${VQ_WINDOWS_NODE}")
    message(FATAL_ERROR "The installer needs makensis (Debian's nsis) and VQ_WINDOWS_NODE, "
      "the node.exe that scripts/windows-node.sh fetches.")
  endif()
  set(engine "${CMAKE_SOURCE_DIR}/engine")
  file(GLOB_RECURSE engine_files CONFIGURE_DEPENDS "${engine}/*")
  list(FILTER engine_files EXCLUDE REGEX "^${engine}/(test|node_modules)/")
  file(GLOB_RECURSE web_files CONFIGURE_DEPENDS "${VQ_WEB_DIST}/*")
  set(compressor "")
  if(arg_COMPRESSOR)
    set(compressor "-DCOMPRESSOR=${arg_COMPRESSOR}")
  endif()
  add_custom_command(
    OUTPUT "${arg_OUTPUT}"
    COMMAND "${VQ_MAKENSIS}" -V2 -DVERSION=${arg_VERSION} -DPROGRAM=$<TARGET_FILE:${arg_PROGRAM}>
            -DICON=${CMAKE_SOURCE_DIR}/config/icons/icon.ico -DENGINE=${engine}
            -DWEB=${VQ_WEB_DIST} -DNODE=${VQ_WINDOWS_NODE} -DOUTFILE=${arg_OUTPUT} ${compressor}
            "${VQ_INSTALLER_SCRIPT}"
    DEPENDS ${arg_PROGRAM} "${VQ_INSTALLER_SCRIPT}" "${CMAKE_SOURCE_DIR}/config/icons/icon.ico"
            "${VQ_WINDOWS_NODE}" ${engine_files} ${web_files}
    COMMENT "Building the installer ${arg_OUTPUT}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS "${arg_OUTPUT}")
endfunction()
