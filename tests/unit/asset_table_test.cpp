/*
 * Checks the embedded web files from two sides: the program's own table against the web folder on
 * disk, and small tables built in memory. A lookup hashes the key to one slot, must find that same
 * key there, and unpacks the slot's brotli stream; the tests aim at these steps with foreign keys,
 * key sets of several sizes and broken streams. The others pin the script and per-page hashes that
 * csp_hashes gives.
 */
#include "config/asset_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "tools/assets/compress.h"
#include "tools/assets/files.h"
#include "tools/assets/source.h"

namespace velmo_quillanthorpe {
namespace {

using assets::WebFile;

std::vector<std::uint8_t> bytes_of(std::string_view text) {
  return {text.begin(), text.end()};
}

// An AssetTable over an in-memory generator result, as the generated source
// would lay it out.
struct BuiltTable {
  explicit BuiltTable(const std::vector<WebFile>& files)
      : generated(assets::build_embedded_table(files)) {
    for (const auto& slot : generated.slots) slots.push_back({slot.key, slot.bytes});
    // The table holds spans, so slots must be complete by now: a later push_back could move its
    // entries. A copied BuiltTable would still point into the vectors of the first.
    table.files = {generated.hash_key, generated.displacements, slots};
  }
  assets::EmbeddedTable generated;
  std::vector<AssetFile> slots;
  AssetTable table;
};

class EmbeddedTableTest : public ::testing::Test {
 protected:
  const std::vector<WebFile> dist = assets::read_web_folder(VQ_WEB_DIST);
  const EmbeddedAssets provider{embedded_asset_table()};
};

TEST_F(EmbeddedTableTest, EveryWebFileRoundTripsByteForByte) {
  ASSERT_FALSE(dist.empty());
  // The loop below finds files missing from the table; only this count finds extra ones.
  ASSERT_EQ(provider.iter().size(), dist.size());
  for (const WebFile& file : dist) {
    const auto got = provider.get(file.key);
    ASSERT_TRUE(got.has_value()) << file.key;
    // Compared inside EXPECT_TRUE, so a failure prints the key and not the bytes of two whole
    // files.
    EXPECT_TRUE(*got == file.bytes) << file.key;
  }
}

TEST_F(EmbeddedTableTest, KeysNeedTheirLeadingSlashAndExactBytes) {
  ASSERT_TRUE(provider.get("/index.html"));
  for (std::string_view key :
       {"index.html", "/index.html/", "/INDEX.HTML", "/index.htm", "", "/"}) {
    EXPECT_FALSE(provider.get(key)) << key;
  }
}

TEST_F(EmbeddedTableTest, ForeignKeyLandingInAnOccupiedSlotMisses) {
  const AssetTable table = embedded_asset_table();
  // Repeats the lookup's arithmetic: h.g picks the displacement pair, which phf_slot combines with
  // the hashes into a slot number. It has to stay in step with what the provider does.
  const auto slot_of = [&](std::string_view key) {
    const PhfHashes h = phf_hash(table.files.hash_key, key);
    return phf_slot(h, table.files.displacements[h.g % table.files.displacements.size()],
                    static_cast<std::uint32_t>(table.files.slots.size()));
  };
  const std::uint32_t page_slot = slot_of("/index.html");
  ASSERT_EQ(table.files.slots[page_slot].key, "/index.html");
  std::string foreign;
  // Every string hashes to some slot, so trying names in turn finds one that shares the page's.
  // The miss below then depends on the stored key being compared.
  for (int i = 0; foreign.empty(); ++i) {
    const std::string candidate = "/page-" + std::to_string(i) + ".html";
    if (slot_of(candidate) == page_slot) foreign = candidate;
  }
  EXPECT_FALSE(provider.get(foreign)) << foreign;
}

// Each .js file's digest, computed by openssl rather than the program's code.
std::string openssl_csp_hash(const std::filesystem::path& file) {
  const std::string command = "openssl dgst -sha256 -binary '" + file.string() + "' | base64 -w0";
  std::FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char buffer[256];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  EXPECT_TRUE(pipe && pclose(pipe) == 0) << command;
  return "'sha256-" + out + "'";
}

TEST_F(EmbeddedTableTest, ScriptHashesCoverEveryScriptSortedByText) {
  std::vector<std::string> expected;
  for (const WebFile& file : dist) {
    if (file.key.ends_with(".js")) {
      // The leading slash must go: joining a path with an absolute one drops the left side, and
      // the web folder would be lost.
      expected.push_back(openssl_csp_hash(std::filesystem::path(VQ_WEB_DIST) / file.key.substr(1)));
    }
  }
  std::sort(expected.begin(), expected.end());
  ASSERT_FALSE(expected.empty());

  for (std::string_view page : {"/index.html", "/anything"}) {
    std::vector<std::string> got;
    for (const auto& hash : provider.csp_hashes(page)) {
      EXPECT_EQ(hash.kind, "script");
      // 53 is the opening quote and "sha256-" (8), the base64 of a 32-byte digest (44) and the
      // closing quote (1).
      EXPECT_EQ(hash.text.size(), 53u);
      got.push_back(hash.text);
    }
    EXPECT_EQ(got, expected) << page;
  }
}

TEST(AssetTableBuild, EveryKeyOfLargeAndTinySetsFindsItsOwnSlot) {
  for (std::size_t count : {1u, 2u, 22u, 300u}) {
    std::vector<WebFile> files;
    for (std::size_t i = 0; i < count; ++i) {
      const std::string key = "/assets/chunk-" + std::to_string(i * 7919) + ".js";
      files.push_back({key, bytes_of("export const n = " + std::to_string(i) + ";")});
    }
    const BuiltTable built(files);
    const EmbeddedAssets provider(built.table);
    std::set<std::string_view> slot_keys;
    // A set, so a key stored twice in place of another would leave it smaller than count.
    for (const auto& [key, stored] : provider.iter()) slot_keys.insert(key);
    EXPECT_EQ(slot_keys.size(), count);
    for (const WebFile& file : files) {
      const auto got = provider.get(file.key);
      ASSERT_TRUE(got) << file.key;
      EXPECT_EQ(*got, file.bytes);
    }
    // The numbers in the keys are multiples of 7919, so chunk-1 is in none of the sets.
    EXPECT_FALSE(provider.get("/assets/chunk-1.js"));
  }
}

TEST(AssetTableBuild, EmptyFileAndIncompressibleFileAreStoredAsStreams) {
  std::vector<std::uint8_t> noise(5000);
  std::uint32_t x = 12345;
  // Takes the top byte of each step because the low bits of such a generator repeat after short
  // periods. The fixed start gives the same noise on every run.
  for (auto& b : noise) b = static_cast<std::uint8_t>((x = x * 1103515245u + 12345u) >> 24);
  const BuiltTable built({{"/empty.txt", {}}, {"/noise.bin", noise}});
  const EmbeddedAssets provider(built.table);
  // An empty file is a present but empty vector, which differs from the empty optional of a miss.
  EXPECT_EQ(provider.get("/empty.txt"), std::vector<std::uint8_t>{});
  EXPECT_EQ(provider.get("/noise.bin"), noise);
  for (const auto& [key, stored] : provider.iter()) {
    if (key == "/noise.bin") {
      EXPECT_GT(stored.size(), noise.size());  // compressed although longer
    }
  }
}

TEST(AssetTableGet, BrokenStreamsGiveNone) {
  const std::vector<std::uint8_t> text = bytes_of(std::string(20000, 'q') + "tail");
  const std::vector<std::uint8_t> stream = assets::brotli_compress(text);
  const std::vector<std::uint8_t> truncated(stream.begin(), stream.end() - 2);
  std::vector<std::uint8_t> trailing = stream;  // bytes after the end of the stream
  trailing.push_back(0);
  const std::vector<std::uint8_t> garbage = bytes_of("not brotli at all, not at all");

  for (const auto& stored : {truncated, trailing, garbage}) {
    // With one displacement pair and one slot, "/f" can only land on the stored file, so the
    // lookup does reach the broken stream.
    const Displacement pair{0, 0};
    const AssetFile file{"/f", stored};
    const AssetTable table{{0, {&pair, 1}, {&file, 1}}, {}, {}};
    EXPECT_FALSE(EmbeddedAssets(table).get("/f"));
  }
  // The intact stream in a table of the same shape gives the text back, so the refusals above come
  // from the bytes and not from the layout.
  const Displacement pair{0, 0};
  const AssetFile file{"/f", stream};
  EXPECT_EQ(EmbeddedAssets(AssetTable{{0, {&pair, 1}, {&file, 1}}, {}, {}}).get("/f"), text);
}

TEST(AssetTableCsp, PerPageHashesFollowTheScriptHashes) {
  const CspHashEntry scripts[] = {{CspHashKind::Script, "'sha256-a'"}};
  const CspHashEntry page_only[] = {{CspHashKind::Style, "'sha256-b'"}};
  const PageCspHashes pages[] = {{"/index.html", page_only}};
  const Displacement pair{0, 0};
  const AssetTable table{{}, scripts, {0, {&pair, 1}, pages}};
  const EmbeddedAssets provider(table);

  const auto page = provider.csp_hashes("/index.html");
  ASSERT_EQ(page.size(), 2u);
  EXPECT_EQ(page[0].text, "'sha256-a'");
  EXPECT_EQ(page[1].kind, "style");
  // The page map has a single slot, so this key lands on the entry of "/index.html"; its key
  // differs, and only the script hash is left.
  EXPECT_EQ(provider.csp_hashes("/other.html").size(), 1u);
  EXPECT_FALSE(provider.get("/index.html"));  // the files map is empty
}

}  // namespace
}  // namespace velmo_quillanthorpe
