# The signature check's fixture (make_minisign_fixture.cmake), made once per
# build folder by the minisign tool of the machine that builds, for the unit
# tests and the Windows tests alike: VQ_MINISIGN_FIXTURE is its folder, and
# the target vq_minisign_fixture makes it.
find_program(VQ_MINISIGN minisign REQUIRED NO_CMAKE_FIND_ROOT_PATH)
set(VQ_MINISIGN_FIXTURE "${CMAKE_BINARY_DIR}/minisign-fixture")
set(script "${CMAKE_CURRENT_LIST_DIR}/make_minisign_fixture.cmake")
add_custom_command(
  OUTPUT "${VQ_MINISIGN_FIXTURE}/legacy.minisig"
  COMMAND "${CMAKE_COMMAND}" -DMINISIGN=${VQ_MINISIGN} -DOUTPUT=${VQ_MINISIGN_FIXTURE} -P "${script}"
  DEPENDS "${script}"
  COMMENT "Signing the minisign test fixture"
  VERBATIM)
add_custom_target(vq_minisign_fixture DEPENDS "${VQ_MINISIGN_FIXTURE}/legacy.minisig")
