/*
 * Loads the key, data and signature files on the first call and hands later callers the same
 * object.
 */
#include "tests/unit/support/minisign_fixture.h"

#include <filesystem>

#include "tests/unit/support/bytes.h"

namespace test_support {

const MinisignFixture& minisign_fixture() {
  static const MinisignFixture fixture = [] {
    const std::filesystem::path folder(VQ_MINISIGN_FIXTURE);
    const auto encoded = [&](const char* name) { return base64(read_file(folder / name)); };
    // The data stays raw while keys and signatures become base64; the order is that of the
    // struct's fields.
    return MinisignFixture{read_file(folder / "data.bin"), encoded("release.pub"),
                           encoded("other.pub"), encoded("prehashed.minisig"),
                           encoded("legacy.minisig")};
  }();
  return fixture;
}

}  // namespace test_support
