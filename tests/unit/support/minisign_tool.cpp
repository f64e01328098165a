/*
 * Runs the minisign program through the shell to make keys and signatures, then gives back the
 * files it wrote as base64.
 */
#include "tests/unit/support/minisign_tool.h"

#include <cstdlib>
#include <stdexcept>

namespace test_support {
namespace {

std::string quote(const std::filesystem::path& path) {
  return "'" + path.string() + "'";
}

void run(const std::string& command) {
  // With empty standard input a prompt meets end of file at once instead of stopping the test run.
  if (std::system((command + " </dev/null >/dev/null 2>&1").c_str()) != 0)
    throw std::runtime_error("command failed: " + command);
}

}  // namespace

MinisignKeys minisign_generate(const std::filesystem::path& folder, const std::string& name) {
  auto pub = folder / (name + ".pub");
  auto sec = folder / (name + ".sec");
  // -W leaves the secret key without a password, so signing asks for none; -f overwrites a pair of
  // that name.
  run("minisign -G -W -f -p " + quote(pub) + " -s " + quote(sec));
  return {sec, base64(read_file(pub))};
}

std::string minisign_sign(const MinisignKeys& keys, const std::filesystem::path& file,
                          MinisignMode mode, const std::string& trusted_comment) {
  auto sig = file.string() + ".minisig";
  run(std::string("minisign -S ") + (mode == MinisignMode::Legacy ? "-l " : "") + "-s " +
      quote(keys.secret_key) + " -m " + quote(file) + " -x " + quote(sig) + " -t '" +
      trusted_comment + "'");
  return base64(read_file(sig));
}

}  // namespace test_support
