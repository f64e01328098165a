/*
 * Tests the way from downloaded bytes to an installer. detect_package_kind names the format from
 * the leading bytes, extract_installer returns the package itself or an installer found inside a
 * ZIP, and unpack_zip writes the entries of a ZIP below a folder. The archives are built in
 * memory, and the tests that unpack use a temporary folder. Besides the errors, the refusal tests
 * check that nothing was written.
 */
#include "src/platform/update/installer/package.h"

#include <gtest/gtest.h>

#include <random>

#include "src/platform/update/installer/package_kind.h"
#include "src/platform/update/installer/zip_unpack.h"
#include "tests/unit/support/bytes.h"
#include "tests/unit/support/temp_dir.h"
#include "tests/unit/support/zip_builder.h"

namespace platform {
namespace {

// The span only points into the string, so the string has to outlive each use of the result.
std::span<const std::uint8_t> bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The literal is split after \x7F because a hex escape takes every hex digit that follows, and the
// E of ELF is one. The length 7 counts 1 + 3 + 3 bytes.
const std::string kElf = std::string(
                             "\x7F"
                             "ELF\x02\x01\x01",
                             7) +
                         "rest of the program";

TEST(PackageKind, ToldByTheFirstBytes) {
  struct Case {
    std::string head;
    PackageKind kind;
  } cases[] = {
      {std::string("PK\x03\x04rest", 8), PackageKind::Zip},
      {std::string("PK\x05\x06rest", 8), PackageKind::Zip},
      {std::string("PK\x07\x08rest", 8), PackageKind::Zip},
      // The spanned-archive marker "PK00" before the first local header.
      {std::string("PK00PK\x03\x04rest", 12), PackageKind::Zip},
      {std::string("00PK\x03\x04rest", 10), PackageKind::Unknown},
      {std::string("PK00PK\x05\x06", 8), PackageKind::Unknown},
      {"MZ\x90", PackageKind::Executable},
      {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1more", PackageKind::MsiPackage},
      {kElf, PackageKind::Elf},
      {"\xD0\xCF\x11\xE0\xA1\xB1\x1A", PackageKind::Unknown},  // a header cut short
      {std::string("PK\x01\x02", 4), PackageKind::Unknown},
      {"<html>not found</html>", PackageKind::Unknown},
      {"", PackageKind::Unknown},
  };
  // "PK00" counts only in front of a local header (PK 3 4): followed by PK 5 6 it is Unknown, and
  // so is "00" without its PK. The MSI mark needs all eight bytes; seven of them are not enough.
  for (const auto& c : cases) EXPECT_EQ(detect_package_kind(bytes(c.head)), c.kind) << c.head;
}

// The picker handed to extract_installer. It goes by the name alone and is case-sensitive; nullopt
// means that the file is not an installer.
std::optional<PackageKind> by_extension(const std::filesystem::path& file) {
  if (file.extension() == ".AppImage") return PackageKind::Elf;
  return std::nullopt;
}

// The kinds the caller accepts. Other kinds are refused even when they are recognised, as the MZ
// case below shows.
constexpr PackageKind kElfOnly[] = {PackageKind::Elf};

TEST(ExtractInstaller, TakesThePackageItselfOrTheFirstInstallerInAZip) {
  auto direct = extract_installer(bytes(kElf), kElfOnly, by_extension);
  ASSERT_TRUE(direct);
  EXPECT_EQ(direct->kind, PackageKind::Elf);
  EXPECT_EQ(std::string(direct->bytes.begin(), direct->bytes.end()), kElf);

  // Two entries satisfy by_extension. The second has other contents, so the comparison with kElf
  // shows which one was taken.
  std::string zip = test_support::make_zip({{"README.txt", "read me"},
                                            {"bin/", ""},
                                            {"bin/Velmo.AppImage", kElf},
                                            {"second.AppImage", "not this one"}});
  auto inside = extract_installer(bytes(zip), kElfOnly, by_extension);
  ASSERT_TRUE(inside) << inside.error().message;
  EXPECT_EQ(std::string(inside->bytes.begin(), inside->bytes.end()), kElf);
}

TEST(ExtractInstaller, RefusesWhatIsNotAnInstaller) {
  // Three ways to fail with one text: bytes of no known kind, a known kind that is not in
  // kElfOnly, and a ZIP in which the picker accepts nothing.
  std::string zip_without = test_support::make_zip({{"README.txt", "read me"}});
  for (const std::string& package :
       {std::string("<html>502 Bad Gateway</html>"), std::string("MZ\x90\x00", 4), zip_without}) {
    auto result = extract_installer(bytes(package), kElfOnly, by_extension);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, "invalid updater binary format");
  }
}

TEST(ExtractInstaller, AnUnpackedInstallerThatCannotBeReadFails) {
  std::string zip = test_support::make_zip({{"Velmo.AppImage", kElf}});
  // The chosen file is gone by the time it is read.
  auto vanishing = [](const std::filesystem::path& file) -> std::optional<PackageKind> {
    // The picker sees a file that is already unpacked. Removing it and still answering Elf makes
    // the read that follows the choice fail.
    std::filesystem::remove(file);
    return PackageKind::Elf;
  };
  auto result = extract_installer(bytes(zip), kElfOnly, vanishing);
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().message.find("could not read"), std::string::npos);
}

TEST(UnpackZip, WritesEntriesBelowTheFolder) {
  TempDir dir;
  // No entry exists for dir or dir/sub, so unpack_zip has to create them, and "./c.txt" has to
  // land as plain c.txt.
  std::string zip =
      test_support::make_zip({{"a.txt", "A"}, {"dir/sub/b.txt", "B"}, {"./c.txt", "C"}});
  auto files = unpack_zip(bytes(zip), dir.path(), 1024);
  ASSERT_TRUE(files) << files.error().message;
  ASSERT_EQ(files->size(), 3u);
  EXPECT_EQ(test_support::read_file(dir.path() / "dir/sub/b.txt"), "B");
  EXPECT_EQ(test_support::read_file(dir.path() / "c.txt"), "C");
}

TEST(UnpackZip, RefusesNamesThatLeaveTheFolder) {
  // The target is a subfolder, so that "../escaped.AppImage" would land in outer, where the test
  // can look for it and TempDir still holds it.
  TempDir outer;
  auto folder = outer.path() / "unpack";
  std::filesystem::create_directory(folder);
  for (const char* name :
       {"../escaped.AppImage", "dir/../../escaped.AppImage", "/tmp/escaped.AppImage",
        "..\\escaped.AppImage", "C:/escaped.AppImage"}) {
    // The harmless entry comes first: an unpacker that checked each name just before writing it
    // would leave first.txt behind.
    std::string zip = test_support::make_zip({{"first.txt", "first"}, {name, kElf}});
    auto files = unpack_zip(bytes(zip), folder, 1 << 20);
    ASSERT_FALSE(files) << name;
    EXPECT_NE(files.error().message.find("leaves its folder"), std::string::npos)
        << files.error().message;
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << name;  // refused before any write
    EXPECT_FALSE(std::filesystem::exists(outer.path() / "escaped.AppImage")) << name;
  }
}

#ifndef _WIN32
// Windows has no mode bit for who may run a file; there the name decides.
TEST(UnpackZip, KeepsWhoMayRunAFile) {
  TempDir dir;
  std::string zip = test_support::make_unix_zip(
      {{"program", kElf, 0755}, {"data.txt", "plain", 0644}, {"dir/tool", kElf, 0700}});
  ASSERT_TRUE(unpack_zip(bytes(zip), dir.path(), 1 << 20));
  using std::filesystem::perms;
  // Only the owner's execute bit is compared: 0755 and 0700 have it, 0644 does not.
  auto runnable = [&](const char* name) {
    return (std::filesystem::status(dir.path() / name).permissions() & perms::owner_exec) !=
           perms::none;
  };
  EXPECT_TRUE(runnable("program"));
  EXPECT_TRUE(runnable("dir/tool"));
  EXPECT_FALSE(runnable("data.txt"));
}
#endif

TEST(UnpackZip, RefusesLinks) {
  TempDir dir;
  // In the octal mode 0120777 the leading 012 marks a symbolic link and 0777 is its permissions.
  // The contents of such an entry are the path it points to.
  std::string with_link = test_support::make_unix_zip(
      {{"first.txt", "first", 0644}, {"bin/node", "/usr/bin/node", 0120777}});
  auto files = unpack_zip(bytes(with_link), dir.path(), 1 << 20);
  ASSERT_FALSE(files);
  EXPECT_EQ(files.error().message,
            "could not unpack the update archive: the entry `bin/node` is a link");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));  // refused before any write
}

TEST(UnpackZip, CapsTheUnpackedSize) {
  TempDir dir;
  // 10000 bytes once unpacked, against a cap of 4096.
  std::string zip = test_support::make_zip({{"big.bin", std::string(10000, 'x')}});
  auto files = unpack_zip(bytes(zip), dir.path(), 4096);
  ASSERT_FALSE(files);
  EXPECT_NE(files.error().message.find("too large"), std::string::npos);
}

TEST(UnpackZip, RefusesADamagedArchive) {
  TempDir dir;
  std::string zip = test_support::make_zip({{"a.txt", "some text to be stored"}});
  // A ZIP ends with a directory record of at least 22 bytes, so cutting off 10 leaves that record
  // incomplete.
  zip.resize(zip.size() - 10);
  EXPECT_FALSE(unpack_zip(bytes(zip), dir.path(), 1 << 20));
}

}  // namespace
}  // namespace platform
