/*
 * Looks files up by path in constant perfect-hash tables and decodes their brotli streams on
 * demand. A path goes through the table's find, and a hit is passed to brotli_decode; iter instead
 * hands out the stored bytes still compressed. Keys and spans returned by iter are views of the
 * embedded data, not copies.
 */
#include "config/asset_table.h"

#include <brotli/decode.h>

#include <memory>

namespace velmo_quillanthorpe {
namespace {

constexpr std::size_t kDecodeStep = 4096;

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

// The whole stream decoded, or none when it is not one complete brotli stream.
std::optional<std::vector<std::uint8_t>> brotli_decode(std::span<const std::uint8_t> stored) {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return std::nullopt;
  std::vector<std::uint8_t> out;
  // The packed size is only a first guess; the loop grows the buffer as needed.
  out.reserve(stored.size());
  std::size_t available_in = stored.size();
  const std::uint8_t* next_in = stored.data();
  for (;;) {
    const std::size_t used = out.size();
    out.resize(used + kDecodeStep);
    std::size_t available_out = kDecodeStep;
    std::uint8_t* next_out = out.data() + used;
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    // Drops the unwritten tail, so the next pass continues right after the last byte: a pass that
    // leaves 1000 of 4096 free adds 3096.
    out.resize(used + kDecodeStep - available_out);
    if (result == BROTLI_DECODER_RESULT_SUCCESS) {
      if (available_in != 0) return std::nullopt;  // bytes after the stream's end
      return out;
    }
    // All input was supplied at the start, so a request for more means a truncated stream and
    // fails like corrupt data.
    if (result != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) return std::nullopt;
  }
}

std::string kind_name(CspHashKind kind) {
  return kind == CspHashKind::Script ? "script" : "style";
}

}  // namespace

std::optional<std::vector<std::uint8_t>> EmbeddedAssets::get(std::string_view key) const {
  const AssetFile* file = m_table.files.find(key);
  if (!file) return std::nullopt;
  return brotli_decode(file->stored);
}

std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> EmbeddedAssets::iter()
    const {
  std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> files;
  for (const AssetFile& file : m_table.files.slots) files.emplace_back(file.key, file.stored);
  return files;
}

std::vector<platform::CspHash> EmbeddedAssets::csp_hashes(std::string_view page_path) const {
  std::vector<platform::CspHash> hashes;
  for (const CspHashEntry& entry : m_table.csp_script_hashes) {
    hashes.push_back({kind_name(entry.kind), std::string(entry.text)});
  }
  // A page without an entry gets just the shared hashes.
  if (const PageCspHashes* page = m_table.page_hashes.find(page_path)) {
    for (const CspHashEntry& entry : page->hashes) {
      hashes.push_back({kind_name(entry.kind), std::string(entry.text)});
    }
  }
  return hashes;
}

}  // namespace velmo_quillanthorpe
