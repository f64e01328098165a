/*
 * Checks how the token file under a root folder becomes a token and then the fragment of the
 * window's address. Each case writes raw bytes into a temporary folder and reads them through both
 * read_local_token and app_url, so the two must agree. The later tests cover a missing file, a
 * change between two calls, and a folder or a pipe in the file's place.
 */
#include "src/main/app_url.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "src/main/local_token.h"
#include "tests/unit/support/temp_dir.h"

namespace velmo_quillanthorpe {
namespace {

// May be called again for the same root: an existing folder is accepted and the stream truncates
// the older file.
void write_token(const std::filesystem::path& root, const std::string& bytes) {
  std::filesystem::create_directories(root / ".quillanthorpe");
  std::ofstream(root / ".quillanthorpe" / "local_token", std::ios::binary) << bytes;
}

struct TokenCase {
  const char* name;
  std::string file;
  std::optional<std::string> token;
  std::string url;
};

class TokenFile : public testing::TestWithParam<TokenCase> {};

TEST_P(TokenFile, GivesTokenAndWindowUrl) {
  const TokenCase& c = GetParam();
  TempDir root;
  write_token(root.path(), c.file);
  EXPECT_EQ(read_local_token(root.path()), c.token);
  EXPECT_EQ(app_url(root.path()), c.url);
}

// Trimming covers Unicode blanks (C2 A0 and E2 80 83) but not the byte order mark, which stays and
// is escaped. In the address a space becomes %20, while "#" and "%" pass unchanged, so "a#b%41" is
// neither escaped nor decoded. Bytes that are not UTF-8 give no token at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, TokenFile,
    testing::Values(
        TokenCase{"line_feed", "qt_abc123\n", "qt_abc123",
                  "http://127.0.0.1:47821/app/#token=qt_abc123"},
        TokenCase{"blanks_and_crlf", "  qt_abc \r\n", "qt_abc",
                  "http://127.0.0.1:47821/app/#token=qt_abc"},
        TokenCase{"blanks_only", " \t\r\n ", std::nullopt, "http://127.0.0.1:47821/app/"},
        TokenCase{"empty", "", std::nullopt, "http://127.0.0.1:47821/app/"},
        TokenCase{"space_inside", "a b\n", "a b", "http://127.0.0.1:47821/app/#token=a%20b"},
        TokenCase{"byte_order_mark", "\xEF\xBB\xBFqt_x\n", "\xEF\xBB\xBFqt_x",
                  "http://127.0.0.1:47821/app/#token=%EF%BB%BFqt_x"},
        TokenCase{"no_break_space_around", "\xC2\xA0qt_y\xE2\x80\x83", "qt_y",
                  "http://127.0.0.1:47821/app/#token=qt_y"},
        TokenCase{"not_utf8", "qt_\xFF", std::nullopt, "http://127.0.0.1:47821/app/"},
        TokenCase{"hash_and_percent_kept", "a#b%41", "a#b%41",
                  "http://127.0.0.1:47821/app/#token=a#b%41"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TokenFile, MissingFileOrFolderGivesNone) {
  TempDir root;
  EXPECT_EQ(read_local_token(root.path()), std::nullopt);
  EXPECT_EQ(app_url(root.path()), "http://127.0.0.1:47821/app/");
  EXPECT_EQ(read_local_token(root.path() / "absent"), std::nullopt);
}

TEST(TokenFile, IsReadAnewOnEveryCall) {
  TempDir root;
  write_token(root.path(), "first\n");
  EXPECT_EQ(read_local_token(root.path()), "first");
  write_token(root.path(), "second\n");
  EXPECT_EQ(read_local_token(root.path()), "second");
}

TEST(TokenFile, AFolderInItsPlaceGivesNone) {
  TempDir root;
  std::filesystem::create_directories(root.path() / ".quillanthorpe" / "local_token");
  EXPECT_EQ(read_local_token(root.path()), std::nullopt);
}

// A pipe in the token's place would block the main thread for good if it
// were opened for reading.
TEST(TokenFile, APipeInItsPlaceGivesNoneAtOnce) {
  TempDir root;
  std::filesystem::create_directories(root.path() / ".quillanthorpe");
  const auto pipe = root.path() / ".quillanthorpe" / "local_token";
  // Without this check a failed mkfifo would leave the path missing, and the test would pass for
  // the wrong reason.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(read_local_token(root.path()), std::nullopt);
}

}  // namespace
}  // namespace velmo_quillanthorpe
