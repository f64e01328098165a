/*
 * Checks verify_minisign with a shared fixture of keys, data and signatures in both the prehashed
 * and the legacy form. The failing cases start from a good signature and change one thing, either
 * the key, the data or a piece of the decoded signature file, so that each error text is tied to
 * one cause.
 */
#include "src/platform/update/minisign.h"

#include <gtest/gtest.h>

#include "tests/unit/support/bytes.h"
#include "tests/unit/support/minisign_fixture.h"

namespace platform {
namespace {

using test_support::base64;
using test_support::base64_decode;

// A view without a copy: the string must stay alive while the span is in use.
std::span<const std::uint8_t> bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Replaces the first occurrence of `from` in the decoded signature file.
std::string edit_signature(const std::string& signature_base64, const std::string& from,
                           const std::string& to) {
  std::string file = base64_decode(signature_base64);
  auto at = file.find(from);
  // An edit that matched nothing would not test what its case is named for, so a missing text is
  // reported here.
  EXPECT_NE(at, std::string::npos);
  file.replace(at, from.size(), to);
  return base64(file);
}

class MinisignTest : public ::testing::Test {
 protected:
  // A reference to the shared fixture, hence const: tests copy what they want to change.
  const test_support::MinisignFixture& fixture = test_support::minisign_fixture();
};

TEST_F(MinisignTest, SignaturesOfTheMinisignToolVerify) {
  for (const auto& signature : {fixture.prehashed_signature, fixture.legacy_signature}) {
    auto result = verify_minisign(fixture.public_key, signature, bytes(fixture.data));
    EXPECT_TRUE(result) << (result ? "" : result.error().message);
  }
}

TEST_F(MinisignTest, BadSignaturesFailWithTheirTexts) {
  const std::string& key = fixture.public_key;
  const std::string& prehashed = fixture.prehashed_signature;
  const std::string& data = fixture.data;
  std::string tampered = data;
  // Flips the lowest bit of the fourth byte; one bit is enough to break both kinds of signature.
  tampered[3] ^= 1;

  struct Case {
    const char* name;
    std::string key;
    std::string signature;
    std::string data;
    const char* text;
  } cases[] = {
      {"other key", fixture.other_public_key, prehashed, data,
       "The signature was created with a different key than the one provided"},
      {"tampered data", key, prehashed, tampered, "The signature verification failed"},
      {"tampered data, legacy", key, fixture.legacy_signature, tampered,
       "The signature verification failed"},
      {"tampered comment", key,
       edit_signature(prehashed, "trusted comment: v0.3.0", "trusted comment: v9.3.0"), data,
       "The signature verification failed"},
      {"unknown algorithm", key, edit_signature(prehashed, "\nRU", "\nRX"), data,
       "Unexpected signature algorithm"},
      {"no trusted comment", key, edit_signature(prehashed, "trusted comment: ", "comment: "), data,
       "Invalid encoding in minisign data"},
      {"signature line not base64", key, edit_signature(prehashed, "\nRU", "\n*!"), data,
       "Invalid encoding in minisign data"},
      {"empty file", key, base64(""), data, "Invalid encoding in minisign data"},
  };
  // The "\n" in "\nRU" ties those edits to the start of a line. The trusted comment is signed too,
  // so changing v0.3.0 to v9.3.0 fails like changed data does, while removing its prefix is an
  // encoding error.
  for (const auto& c : cases) {
    auto result = verify_minisign(c.key, c.signature, bytes(c.data));
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error().message, c.text) << c.name;
    EXPECT_EQ(result.error().code, Error::Code::Signature) << c.name;
  }
}

TEST_F(MinisignTest, ASignatureThatIsNotBase64NamesTheValue) {
  // Here the outer Base64 layer is already wrong, unlike the case above whose damaged line sits
  // inside a valid one.
  auto result = verify_minisign(fixture.public_key, "not*base64!", bytes(fixture.data));
  ASSERT_FALSE(result);
  // rfind with position 0 matches only at the start, so this tests a prefix.
  EXPECT_EQ(result.error().message.rfind("The signature ", 0), 0u) << result.error().message;
  EXPECT_NE(result.error().message.find("not*base64!"), std::string::npos);
}

}  // namespace
}  // namespace platform
