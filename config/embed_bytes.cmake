# cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -DFUNCTION=<name> -P embed_bytes.cmake
# Writes a C++ source whose function `velmo_quillanthorpe::<name>()` returns
# the input file's bytes.
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){24})" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}"
  "// Generated from ${INPUT}; do not edit.\n"
  "#include <cstdint>\n#include <span>\n\n"
  "namespace velmo_quillanthorpe {\n"
  "namespace {\nconstexpr std::uint8_t kBytes[] = {\n    ${bytes}\n};\n}  // namespace\n\n"
  "std::span<const std::uint8_t> ${FUNCTION}() { return kBytes; }\n\n"
  "}  // namespace velmo_quillanthorpe\n")
