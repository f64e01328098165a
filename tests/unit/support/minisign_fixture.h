#pragma once

#include <string>

namespace test_support {

// What the real minisign tool made at build time (make_minisign_fixture.cmake),
// read from the folder VQ_MINISIGN_FIXTURE names. Keys and signatures are the
// base64 texts of their whole files, as the updater takes them.
struct MinisignFixture {
  std::string data;
  std::string public_key;
  // The public key of another key pair.
  std::string other_public_key;
  // The data's signatures with the trusted comment "v0.3.0".
  std::string prehashed_signature;
  std::string legacy_signature;
};

const MinisignFixture& minisign_fixture();

}  // namespace test_support
