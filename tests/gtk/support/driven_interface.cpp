#include "gtk/support/driven_interface.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "gtk/support/engine_port.h"
#include "gtk/support/gtk_loop.h"

namespace test_support {

std::unique_ptr<ChildProcess> serve_interface_driven_by(const std::filesystem::path& root,
                                                        const std::filesystem::path& home,
                                                        const std::string& driver) {
  const std::filesystem::path web = home / "web";
  std::filesystem::copy(std::string(VQ_SOURCE_DIR) + "/dist", web,
                        std::filesystem::copy_options::recursive);
  std::string scripts;
  for (const std::string& name : {std::string("driver_support.js"), driver}) {
    std::filesystem::copy_file(std::string(VQ_SOURCE_DIR) + "/tests/gtk/fixtures/" + name,
                               web / name);
    scripts += "<script src=\"./" + name + "\"></script>";
  }
  std::string index;
  {
    std::ifstream file(web / "index.html", std::ios::binary);
    index.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  const std::size_t head_end = index.find("</head>");
  if (head_end == std::string::npos) return nullptr;
  index.insert(head_end, scripts);
  std::ofstream(web / "index.html", std::ios::trunc) << index;

  const std::string engine = std::string(VQ_SOURCE_DIR) + "/engine/quillanthorpe.mjs";
  const std::vector<std::string> engine_env = {"LOCALAPPDATA=" + home.string() + "/local",
                                               "QUILLANTHORPE_ROOT=" + root.string()};
  ChildProcess init({"node", engine, "init", "--root", root.string()}, engine_env);
  if (init.wait(std::chrono::seconds(30)) != 0) return nullptr;
  auto serve = std::make_unique<ChildProcess>(
      std::vector<std::string>{"node", engine, "serve", "--port", std::to_string(kEnginePort),
                               "--web", web.string()},
      engine_env);
  if (!run_until([] { return port_open(kEnginePort); }, std::chrono::seconds(15))) return nullptr;
  return serve;
}

}  // namespace test_support
