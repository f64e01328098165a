# Makes the signature check's fixture with the real minisign tool, on the
# machine that builds, for the tests of every platform:
#   cmake -DMINISIGN=<minisign> -DOUTPUT=<folder> -P make_minisign_fixture.cmake
# data.bin holds bytes that a read in text mode would change; release.pub and
# other.pub are the public keys of two throwaway key pairs; prehashed.minisig
# and legacy.minisig are release's signatures of data.bin in minisign's two
# forms, with the trusted comment "v0.3.0".
file(REMOVE_RECURSE "${OUTPUT}")
file(MAKE_DIRECTORY "${OUTPUT}")
string(ASCII 1 2 3 13 10 26 binary)
file(WRITE "${OUTPUT}/data.bin" "installer bytes ${binary} and more")

function(minisign)
  execute_process(COMMAND "${MINISIGN}" ${ARGN} WORKING_DIRECTORY "${OUTPUT}"
    INPUT_FILE /dev/null OUTPUT_QUIET ERROR_VARIABLE error RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "minisign ${ARGN} failed: ${error}")
  endif()
endfunction()

minisign(-G -W -p release.pub -s release.sec)
minisign(-G -W -p other.pub -s other.sec)
minisign(-S -s release.sec -m data.bin -x prehashed.minisig -t v0.3.0)
minisign(-S -l -s release.sec -m data.bin -x legacy.minisig -t v0.3.0)
file(REMOVE "${OUTPUT}/release.sec" "${OUTPUT}/other.sec")
