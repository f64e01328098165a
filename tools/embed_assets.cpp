// embed_assets <web folder> <output.cpp>: writes the embedded-file table of the
// built web interface as a C++ source.
#include <exception>
#include <fstream>
#include <iostream>

#include "tools/assets/source.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: embed_assets <web folder> <output.cpp>\n";
    return 2;
  }
  try {
    using namespace velmo_quillanthorpe::assets;
    const auto files = read_web_folder(argv[1]);
    if (files.empty()) throw std::runtime_error(std::string("no files in ") + argv[1]);
    const std::string source = render_embedded_table(build_embedded_table(files));
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << source;
    out.close();
    if (!out) throw std::runtime_error(std::string("cannot write ") + argv[2]);
  } catch (const std::exception& error) {
    std::cerr << "embed_assets: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
