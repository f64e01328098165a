#include "src/platform/update/minisign.h"

#include <gtest/gtest.h>

#include "tests/unit/support/minisign_tool.h"
#include "tests/unit/support/temp_dir.h"

namespace platform {
namespace {

using test_support::base64;
using test_support::base64_decode;
using test_support::MinisignMode;

std::span<const std::uint8_t> bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Replaces the first occurrence of `from` in the decoded signature file.
std::string edit_signature(const std::string& signature_base64, const std::string& from,
                           const std::string& to) {
  std::string file = base64_decode(signature_base64);
  auto at = file.find(from);
  EXPECT_NE(at, std::string::npos);
  file.replace(at, from.size(), to);
  return base64(file);
}

class MinisignTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data_path = dir.path() / "installer.bin";
    test_support::write_file(data_path, data);
    keys = test_support::minisign_generate(dir.path(), "release");
  }

  TempDir dir;
  std::string data = "installer bytes \x01\x02\x03 and more";
  std::filesystem::path data_path;
  test_support::MinisignKeys keys;
};

TEST_F(MinisignTest, SignaturesOfTheMinisignToolVerify) {
  for (auto mode : {MinisignMode::Prehashed, MinisignMode::Legacy}) {
    auto signature = test_support::minisign_sign(keys, data_path, mode);
    auto result = verify_minisign(keys.public_key_base64, signature, bytes(data));
    EXPECT_TRUE(result) << (result ? "" : result.error().message);
  }
}

TEST_F(MinisignTest, BadSignaturesFailWithTheirTexts) {
  auto prehashed = test_support::minisign_sign(keys, data_path, MinisignMode::Prehashed, "v0.3.0");
  auto legacy = test_support::minisign_sign(keys, data_path, MinisignMode::Legacy, "v0.3.0");
  auto other_keys = test_support::minisign_generate(dir.path(), "other");
  std::string tampered = data;
  tampered[3] ^= 1;

  struct Case {
    const char* name;
    std::string key;
    std::string signature;
    std::string data;
    const char* text;
  } cases[] = {
      {"other key", other_keys.public_key_base64, prehashed, data,
       "The signature was created with a different key than the one provided"},
      {"tampered data", keys.public_key_base64, prehashed, tampered,
       "The signature verification failed"},
      {"tampered data, legacy", keys.public_key_base64, legacy, tampered,
       "The signature verification failed"},
      {"tampered comment", keys.public_key_base64,
       edit_signature(prehashed, "trusted comment: v0.3.0", "trusted comment: v9.3.0"), data,
       "The signature verification failed"},
      {"unknown algorithm", keys.public_key_base64, edit_signature(prehashed, "\nRU", "\nRX"), data,
       "Unexpected signature algorithm"},
      {"no trusted comment", keys.public_key_base64,
       edit_signature(prehashed, "trusted comment: ", "comment: "), data,
       "Invalid encoding in minisign data"},
      {"signature line not base64", keys.public_key_base64,
       edit_signature(prehashed, "\nRU", "\n*!"), data, "Invalid encoding in minisign data"},
      {"empty file", keys.public_key_base64, base64(""), data, "Invalid encoding in minisign data"},
  };
  for (const auto& c : cases) {
    auto result = verify_minisign(c.key, c.signature, bytes(c.data));
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error().message, c.text) << c.name;
    EXPECT_EQ(result.error().code, Error::Code::Signature) << c.name;
  }
}

TEST_F(MinisignTest, ASignatureThatIsNotBase64NamesTheValue) {
  auto result = verify_minisign(keys.public_key_base64, "not*base64!", bytes(data));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message.rfind("The signature ", 0), 0u) << result.error().message;
  EXPECT_NE(result.error().message.find("not*base64!"), std::string::npos);
}

}  // namespace
}  // namespace platform
