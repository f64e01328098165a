/*
 * Checks three steps in choosing where a download is saved: the folder, a bare file name made from
 * the suggested one, and a path that is not yet taken. Folders and taken names are passed in as
 * values or a predicate, so the results do not depend on the machine's files.
 */
#include "src/platform/download_path.h"

#include <gtest/gtest.h>

#include <set>

namespace platform {
namespace {

TEST(DownloadFolder, TakesTheFirstAbsoluteSource) {
  struct Case {
    std::optional<std::string> xdg;
    std::optional<std::string> user_dirs;
    const char* folder;
  } cases[] = {
      {"/data/dl", "/home/ann/Téléchargements", "/data/dl"},
      {std::nullopt, "/home/ann/Téléchargements", "/home/ann/Téléchargements"},
      {"", "/home/ann/Téléchargements", "/home/ann/Téléchargements"},
      {"relative/dl", std::nullopt, "/home/ann/Downloads"},
      // GLib answers the home folder itself when no download folder is set.
      {std::nullopt, "/home/ann", "/home/ann/Downloads"},
      {std::nullopt, "/home/ann/", "/home/ann/Downloads"},
      {std::nullopt, std::nullopt, "/home/ann/Downloads"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(download_folder({c.xdg, c.user_dirs, "/home/ann"}), c.folder)
        << c.xdg.value_or("-") << " " << c.user_dirs.value_or("-");
  }
}

TEST(DownloadFileName, KeepsOnlyAPlainName) {
  // What follows the last slash or backslash is kept and control characters are dropped. If that
  // leaves nothing or "..", the name is "download", as for "dir/". A leading dot stays.
  struct Case {
    const char* suggested;
    const char* name;
  } cases[] = {
      {"quillanthorpe_activity_2026-03-01.csv", "quillanthorpe_activity_2026-03-01.csv"},
      {"../../.bashrc", ".bashrc"},
      {"/etc/passwd", "passwd"},
      {"..\\..\\evil.csv", "evil.csv"},
      {"a\nb\tc.csv", "abc.csv"},
      {"", "download"},
      {"..", "download"},
      {"dir/", "download"},
      {"résumé.csv", "résumé.csv"},
  };
  for (const auto& c : cases) EXPECT_EQ(download_file_name(c.suggested), c.name) << c.suggested;
}

TEST(UnusedDownloadPath, NeverChoosesAnExistingFile) {
  std::set<std::filesystem::path> taken{"/dl/report.csv", "/dl/report (2).csv", "/dl/.env",
                                        "/dl/notes"};
  auto exists = [&](const std::filesystem::path& p) { return taken.count(p) > 0; };
  EXPECT_EQ(unused_download_path("/dl", "new.csv", exists), "/dl/new.csv");
  // Numbering starts at 2. Both report.csv and report (2).csv are taken, so 3 is the first free
  // one.
  EXPECT_EQ(unused_download_path("/dl", "report.csv", exists), "/dl/report (3).csv");
  // The leading dot of .env does not start an extension, so the number goes at the end. In
  // a.tar.gz below, only the last dot splits the name.
  EXPECT_EQ(unused_download_path("/dl", ".env", exists), "/dl/.env (2)");
  EXPECT_EQ(unused_download_path("/dl", "notes", exists), "/dl/notes (2)");
  EXPECT_EQ(
      unused_download_path("/dl", "a.tar.gz", [](const auto& p) { return p == "/dl/a.tar.gz"; }),
      "/dl/a.tar (2).gz");
  // With a predicate that is true for every path, the search must still end, and it gives nullopt.
  EXPECT_EQ(unused_download_path("/dl", "x.csv", [](const auto&) { return true; }), std::nullopt);
}

}  // namespace
}  // namespace platform
