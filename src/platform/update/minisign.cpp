/*
 * Decodes a minisign public key and signature and checks a block of bytes against them with
 * libsodium. verify_minisign drives the work: it starts the library, strips the outer base64 from
 * both texts and hands the results to the two parsers, which split them into lines and decode the
 * base64 inside. The key ids are compared next. Two Ed25519 checks then run with the same key, one
 * over the data or its hash, the other over the signature plus the trusted comment, and both must
 * pass.
 */
#include "src/platform/update/minisign.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace platform {
namespace {

constexpr std::size_t kKeyIdBytes = 8;
constexpr const char* kBadEncoding = "Invalid encoding in minisign data";

// Filled from 42 decoded bytes: 2 for the algorithm, 8 for the key id and 32 for the key.
struct PublicKey {
  std::array<std::uint8_t, kKeyIdBytes> key_id;
  std::array<std::uint8_t, crypto_sign_PUBLICKEYBYTES> key;
};

// The algorithm, key id and signature come from the 74 bytes on the second line, the global
// signature from the 64 bytes on the fourth.
struct Signature {
  enum class Algorithm { Legacy, Prehashed };
  Algorithm algorithm;
  std::array<std::uint8_t, kKeyIdBytes> key_id;
  std::array<std::uint8_t, crypto_sign_BYTES> signature;
  std::string trusted_comment;
  std::array<std::uint8_t, crypto_sign_BYTES> global_signature;
};

// libsodium keeps process-wide state that must be set up once before use.
bool sodium_ready() {
  // The local static runs sodium_init once, even when threads race here, and keeps its outcome. A
  // repeated sodium_init returns 1, so only a negative result is a failure.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
  // 56 characters decode to at most 42 bytes and get a buffer of 45; the extra 3 cover a length
  // that is not a multiple of four.
  std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  const char* end = nullptr;
  // Given an end pointer, libsodium reports success even when it stops at a foreign character, so
  // the comparison with the end of the text is what rejects trailing junk. Blanks and line breaks
  // are skipped.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), " \t\r\n", &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  out.resize(length);
  return out;
}

// The views point into `text`, which must outlive them. A final newline adds no empty line, but
// blank lines in between are kept, because the parsers find their fields by line position.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

// Cuts the prefix off in place; on a mismatch `line` stays as it was.
bool take_prefix(std::string_view& line, std::string_view prefix) {
  if (line.substr(0, prefix.size()) != prefix) return false;
  line.remove_prefix(prefix.size());
  return true;
}

Result<PublicKey> parse_public_key(std::string_view file) {
  auto lines = split_lines(file);
  if (lines.size() < 2 || !take_prefix(lines[0], "untrusted comment: "))
    return fail(Error::Code::Signature, kBadEncoding);
  auto bytes = decode_base64(lines[1]);
  // The exact size check makes the fixed offsets used below valid.
  if (!bytes || bytes->size() != 2 + kKeyIdBytes + crypto_sign_PUBLICKEYBYTES)
    return fail(Error::Code::Signature, kBadEncoding);
  if ((*bytes)[0] != 'E' || (*bytes)[1] != 'd')
    return fail(Error::Code::Signature, "Unexpected signature algorithm");
  PublicKey key;
  std::copy_n(bytes->begin() + 2, kKeyIdBytes, key.key_id.begin());
  std::copy_n(bytes->begin() + 2 + kKeyIdBytes, key.key.size(), key.key.begin());
  return key;
}

Result<Signature> parse_signature(std::string_view file) {
  auto lines = split_lines(file);
  if (lines.size() < 4 || !take_prefix(lines[0], "untrusted comment: ") ||
      !take_prefix(lines[2], "trusted comment: "))
    return fail(Error::Code::Signature, kBadEncoding);
  auto sig = decode_base64(lines[1]);
  auto global = decode_base64(lines[3]);
  if (!sig || sig->size() != 2 + kKeyIdBytes + crypto_sign_BYTES || !global ||
      global->size() != crypto_sign_BYTES)
    return fail(Error::Code::Signature, kBadEncoding);
  Signature s;
  // Only the case of the second letter tells the two algorithms apart, and it decides whether
  // verify_minisign hashes the data first.
  if ((*sig)[0] == 'E' && (*sig)[1] == 'd') {
    s.algorithm = Signature::Algorithm::Legacy;
  } else if ((*sig)[0] == 'E' && (*sig)[1] == 'D') {
    s.algorithm = Signature::Algorithm::Prehashed;
  } else {
    return fail(Error::Code::Signature, "Unexpected signature algorithm");
  }
  std::copy_n(sig->begin() + 2, kKeyIdBytes, s.key_id.begin());
  std::copy_n(sig->begin() + 2 + kKeyIdBytes, s.signature.size(), s.signature.begin());
  // take_prefix has already removed the label, so this is just the comment text, the form that the
  // global signature covers.
  s.trusted_comment = std::string(lines[2]);
  std::copy(global->begin(), global->end(), s.global_signature.begin());
  return s;
}

bool ed25519_verify(std::span<const std::uint8_t> signature, std::span<const std::uint8_t> message,
                    const PublicKey& key) {
  return crypto_sign_verify_detached(signature.data(), message.data(), message.size(),
                                     key.key.data()) == 0;
}

}  // namespace

Result<void> verify_minisign(std::string_view public_key_base64, std::string_view signature_base64,
                             std::span<const std::uint8_t> data) {
  if (!sodium_ready()) return fail(Error::Code::Internal, "the crypto library could not start");
  auto key_file = decode_base64(public_key_base64);
  if (!key_file) return fail(Error::Code::Signature, "The public key is not valid base64");
  auto sig_file = decode_base64(signature_base64);
  if (!sig_file) {
    return fail(Error::Code::Signature, "The signature `" + std::string(signature_base64) +
                                            "` could not be decoded as base64; it must be the "
                                            "base64 text of a minisign signature file");
  }
  auto key = parse_public_key({reinterpret_cast<const char*>(key_file->data()), key_file->size()});
  if (!key) return key.error();
  auto sig = parse_signature({reinterpret_cast<const char*>(sig_file->data()), sig_file->size()});
  if (!sig) return sig.error();
  // The id only tells which key was used; the proof is in the signature checks that follow.
  if (sig->key_id != key->key_id) {
    return fail(Error::Code::Signature,
                "The signature was created with a different key than the one provided");
  }

  // Declared outside the branch because `message` may view it until the check below is done.
  std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest;
  std::span<const std::uint8_t> message = data;
  if (sig->algorithm == Signature::Algorithm::Prehashed) {
    crypto_generichash(digest.data(), digest.size(), data.data(), data.size(), nullptr, 0);
    message = digest;
  }
  if (!ed25519_verify(sig->signature, message, *key))
    return fail(Error::Code::Signature, "The signature verification failed");

  // The trusted comment is signed together with the signature it follows.
  std::vector<std::uint8_t> global_message(sig->signature.begin(), sig->signature.end());
  global_message.insert(global_message.end(), sig->trusted_comment.begin(),
                        sig->trusted_comment.end());
  if (!ed25519_verify(sig->global_signature, global_message, *key))
    return fail(Error::Code::Signature, "The signature verification failed");
  return {};
}

}  // namespace platform
