/*
 * Runs the updater against a loopback HTTP server. A test routes a manifest and, where needed, a
 * payload; Updater::make takes the endpoint, public key and hooks, check() fetches the manifest
 * and chooses a download, and download_and_install() fetches it, verifies its signature and puts
 * it in place of a program file in a temporary folder. The hooks stand between the updater and the
 * end of the process, so tests can record what happens and in which order. They must be set before
 * the updater is made.
 */
#include "src/platform/update/updater.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "tests/unit/support/appimage.h"
#include "tests/unit/support/loopback_http_server.h"
#include "tests/unit/support/minisign_tool.h"
#include "tests/unit/support/temp_dir.h"
#include "tests/unit/support/zip_builder.h"

namespace platform {
namespace {

using nlohmann::json;
using test_support::HttpReply;
using test_support::MinisignMode;

// For fixed texts known to be valid: value() has no fallback here.
SemVer version(const char* text) {
  return parse_semver(text).value();
}

// gtest builds a new fixture for each test, so keys, server, program file and hooks are not shared
// between tests.
class UpdaterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    keys = test_support::minisign_generate(dir.path(), "release");
    program = dir.path() / "Velmo_Quillanthorpe.AppImage";
    test_support::write_file(program, "the old program");
    // Makes the old program executable; the install test later expects the same 0755 on its
    // replacement.
    std::filesystem::permissions(program, std::filesystem::perms(0755));
  }

  Updater make_updater(const char* running = "0.2.0") {
    // The server's address is plain http, which is accepted only because it points to this
    // machine.
    UpdaterConfig config{{server.url("/download/latest.json")}, keys.public_key_base64};
    // Hooks set by a test are handed over below, so later changes to the member are meant for the
    // next updater.
    hooks.program = program;
    auto updater = Updater::make(config, version(running), hooks);
    // EXPECT rather than ASSERT, since gtest's fatal checks work only in functions that return
    // void.
    EXPECT_TRUE(updater) << updater.error().message;
    return std::move(updater).value();
  }

  // Replaces whatever the manifest route answered before, so a test can call it once per case.
  void serve_manifest(const json& manifest) {
    server.route("/download/latest.json", {200, "OK", manifest.dump()});
  }

  // A release offering `payload` for this platform, signed with `signer`.
  json release(const std::string& payload, const test_support::MinisignKeys& signer,
               MinisignMode mode = MinisignMode::Prehashed) {
    // The signing helper works on a file, so the payload is written to disk as well as served.
    auto file = dir.path() / "payload.bin";
    test_support::write_file(file, payload);
    // Tests that need a missing or altered download route this path again after release() returns,
    // when the signature is already made.
    server.route("/download/app.AppImage", {200, "OK", payload});
    return {{"version", "0.3.0"},
            {"platforms",
             {{"linux-x86_64-appimage",
               {{"url", server.url("/download/app.AppImage")},
                {"signature", test_support::minisign_sign(signer, file, mode)}}}}}};
  }

  std::string check_error(const char* running = "0.2.0") {
    auto result = make_updater(running).check();
    EXPECT_FALSE(result);
    // If check() passes by mistake, the failure is recorded above and the empty text keeps error()
    // from being called on a good result.
    return result ? "" : result.error().message;
  }

  TempDir dir;
  test_support::LoopbackHttpServer server;
  test_support::MinisignKeys keys;
  std::filesystem::path program;
  // Tests fill in only the fields they need; make_updater sets the program path itself.
  UpdaterHooks hooks;
};

TEST_F(UpdaterTest, OnlyAHigherVersionIsAnUpdate) {
  struct Case {
    const char* manifest;
    const char* running;
    const char* update;  // null: no update
  } cases[] = {
      {"0.2.0", "0.2.0", nullptr},        {"0.1.9", "0.2.0", nullptr},
      {"v0.1.0", "0.2.0", nullptr},       {"v0.2.1", "0.2.0", "0.2.1"},
      {"vv0.2.1", "0.2.0", "0.2.1"},      {"0.2.1-beta.1", "0.2.0", "0.2.1-beta.1"},
      {"0.2.1-beta.1", "0.2.1", nullptr}, {"1.0.0+build.7", "0.2.0", "1.0.0+build.7"},
  };
  // Leading "v"s are ignored, even two of them. 0.2.1-beta.1 is above 0.2.0 but below 0.2.1, so it
  // updates the first and not the second.
  for (const auto& c : cases) {
    // check() does not contact the download address or verify the signature, so made-up values
    // will do.
    serve_manifest(
        {{"version", c.manifest}, {"url", "https://example.com/a"}, {"signature", "c2ln"}});
    auto result = make_updater(c.running).check();
    ASSERT_TRUE(result) << c.manifest << ": " << result.error().message;
    // The answer has two layers: the outer one says whether the check worked, the inner one
    // whether it found an update.
    if (!c.update) {
      EXPECT_FALSE(*result) << c.manifest << " over " << c.running;
      continue;
    }
    ASSERT_TRUE(*result) << c.manifest << " over " << c.running;
    EXPECT_EQ((*result)->version.to_string(), c.update);
    EXPECT_EQ((*result)->current.to_string(), c.running);
  }
}

TEST_F(UpdaterTest, ReadsTheRelease) {
  // The version comes under "name" here, and the unknown "extra" is ignored. With no
  // linux-x86_64-appimage entry, the plain linux-x86_64 one is used.
  serve_manifest({{"name", "v0.3.0"},
                  {"notes", "Faster maps"},
                  {"pub_date", "2025-03-02T08:05:09.250+02:00"},
                  {"extra", {1, 2, 3}},
                  {"platforms",
                   {{"windows-x86_64", {{"url", "https://example.com/w"}, {"signature", "dw=="}}},
                    {"linux-x86_64", {{"url", "https://example.com/l"}, {"signature", "bA=="}}}}}});
  auto result = make_updater().check();
  ASSERT_TRUE(result && *result) << (result ? "no update" : result.error().message);
  // Refers into result, which therefore has to live as long as update is used.
  const Update& update = **result;
  EXPECT_EQ(update.version.to_string(), "0.3.0");
  EXPECT_EQ(update.notes, "Faster maps");
  ASSERT_TRUE(update.date);
  EXPECT_EQ(format_offset_date_time(*update.date), "2025-03-02 8:05:09.25 +02:00:00");
  EXPECT_EQ(update.download_url, "https://example.com/l");
  EXPECT_EQ(update.signature, "bA==");

  auto seen = server.requests();
  // One request only: check() reads the manifest and leaves the download alone.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "GET");
  EXPECT_EQ(seen[0].accept, "application/json");
}

TEST_F(UpdaterTest, PrefersThePlatformKeyWithTheInstallerKind) {
  // Three sources compete here: the top level, the plain platform key and the key with the
  // installer kind. The last one wins, although the plain key is listed before it.
  serve_manifest({{"version", "0.3.0"},
                  {"url", "https://example.com/top"},
                  {"signature", "dG9w"},
                  {"platforms",
                   {{"linux-x86_64", {{"url", "https://example.com/plain"}, {"signature", "cA=="}}},
                    {"linux-x86_64-appimage",
                     {{"url", "https://example.com/appimage"}, {"signature", "YQ=="}}}}}});
  auto with_kind = make_updater().check();
  ASSERT_TRUE(with_kind && *with_kind);
  EXPECT_EQ((*with_kind)->download_url, "https://example.com/appimage");

  // Without a "platforms" object the top-level url and signature are used, and the absent notes
  // and date stay empty.
  serve_manifest({{"version", "0.3.0"}, {"url", "https://example.com/top"}, {"signature", "dG9w"}});
  auto top_level = make_updater().check();
  ASSERT_TRUE(top_level && *top_level);
  EXPECT_EQ((*top_level)->download_url, "https://example.com/top");
  EXPECT_FALSE((*top_level)->notes);
  EXPECT_FALSE((*top_level)->date);
}

TEST_F(UpdaterTest, AnswersWithoutAManifest) {
  // 204 is a good answer meaning no update, not an error.
  server.route("/download/latest.json", {204, "No Content", ""});
  auto none = make_updater().check();
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);

  for (auto [status, reason] :
       {std::pair{404, "Not Found"}, std::pair{500, "Internal Server Error"}}) {
    // The body offers a higher version on purpose: the status alone must be enough to refuse it.
    server.route("/download/latest.json", {status, reason, R"({"version":"9.0.0"})"});
    EXPECT_EQ(check_error(), "Could not fetch a valid release JSON from the remote") << status;
  }
}

TEST_F(UpdaterTest, BadManifestsGiveTheirTexts) {
  // The order in this text is the order of preference, with the installer kind first.
  const std::string fallback_keys = R"(["linux-x86_64-appimage", "linux-x86_64"])";
  struct Case {
    std::string body;
    std::string text;  // the start of the error text
  } cases[] = {
      {"this is not json", "[json.exception.parse_error"},
      {"[1, 2]", "the release JSON is not an object"},
      {R"({"notes":"x"})", "missing field `version`"},
      {R"({"version":"0.3"})", "invalid value for `version`: "},
      {R"({"version":"0.3.0","pub_date":"yesterday","url":"https://e.com/a","signature":"c2ln"})",
       "invalid value for `pub_date`: "},
      {R"({"version":"0.3.0","platforms":{"windows-x86_64":{"url":"https://e.com/w","signature":"c2ln"}}})",
       "None of the fallback platforms `" + fallback_keys +
           "` were found in the response `platforms` object"},
      {R"({"version":"0.3.0","signature":"c2ln"})",
       "the `url` field was not set on the updater response"},
      {R"({"version":"0.3.0","url":"https://e.com/a"})",
       "the `signature` field was not set on the updater response"},
      {R"({"version":"0.3.0","url":"no url at all","signature":"c2ln"})",
       "invalid value for `url`"},
  };
  for (const auto& c : cases) {
    server.route("/download/latest.json", {200, "OK", c.body});
    std::string error = check_error();
    // Only the start is compared, because some messages go on with details from the parser.
    EXPECT_EQ(error.rfind(c.text, 0), 0u) << c.body << "\n  gave: " << error;
  }
}

TEST_F(UpdaterTest, TransportFailuresAreTheHttpClientsText) {
  // Nothing is expected to listen on port 1 of this machine, so the connection fails without the
  // test server taking part.
  UpdaterConfig config{{"http://127.0.0.1:1/download/latest.json"}, keys.public_key_base64};
  hooks.program = program;
  auto updater = Updater::make(config, version("0.2.0"), hooks);
  // Making the updater does not connect, so the dead address shows only in check().
  ASSERT_TRUE(updater);
  auto result = updater->check();
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().message.find("127.0.0.1:1"), std::string::npos)
      << result.error().message;
}

TEST_F(UpdaterTest, EndpointsMustBeSetAndSecure) {
  hooks.program = program;
  // Both bad configurations are refused by make itself, before any request could go out.
  auto none = Updater::make(UpdaterConfig{{}, keys.public_key_base64}, version("0.2.0"), hooks);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message, "Updater does not have any endpoints set.");

  auto plain = Updater::make(
      UpdaterConfig{{"http://updates.example.com/download/latest.json"}, keys.public_key_base64},
      version("0.2.0"), hooks);
  ASSERT_FALSE(plain);
  EXPECT_NE(plain.error().message.find("must use https"), std::string::npos);
}

TEST_F(UpdaterTest, FillsPlaceholdersInTheEndpoint) {
  server.route("/u/linux/x86_64/0.2.0/appimage", {204, "No Content", ""});
  // %7B and %7D are the percent-encoded braces, so {{arch}} has to be filled in that form too. The
  // result is /u/linux/x86_64/0.2.0/appimage.
  UpdaterConfig config{
      {server.url("/u/{{target}}/%7B%7Barch%7D%7D/{{current_version}}/{{bundle_type}}")},
      keys.public_key_base64};
  hooks.program = program;
  auto result = Updater::make(config, version("0.2.0"), hooks)->check();
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_FALSE(*result);
  EXPECT_EQ(server.requests().at(0).path, "/u/linux/x86_64/0.2.0/appimage");
}

TEST_F(UpdaterTest, RefusedDownloadsInstallNothing) {
  auto other = test_support::minisign_generate(dir.path(), "other");
  // A real program of the system: a valid ELF file, but not an AppImage.
  const std::string elf = test_support::read_file("/bin/true");
  struct Case {
    const char* name;
    std::function<json()> setup;
    std::string text;
  } cases[] = {
      {"missing file",
       [&] {
         // release() has to run first, as it sets the download route that the next line replaces.
         json m = release(elf, keys);
         server.route("/download/app.AppImage", {404, "Not Found", ""});
         return m;
       },
       "Download request failed with status: 404 Not Found"},
      {"another key", [&] { return release(elf, other); },
       "The signature was created with a different key than the one provided"},
      {"tampered bytes",
       [&] {
         json m = release(elf, keys);
         // The signature covers elf, while the server now sends one byte more.
         server.route("/download/app.AppImage", {200, "OK", elf + "x"});
         return m;
       },
       "The signature verification failed"},
      {"not an installer", [&] { return release("<html>maintenance</html>", keys); },
       "invalid updater binary format"},
      // A program of a folder's ZIP is no AppImage: it must not take the AppImage's place.
      {"a plain program", [&] { return release(elf, keys); }, "the update is not an AppImage"},
      {"a folder's ZIP",
       [&] {
         return release(test_support::make_zip({{"velmo-quillanthorpe", elf}}), keys);
       },
       "invalid updater binary format"},
  };
  // Each case stops at a different point: the request, the key, the signature, the package kind,
  // the AppImage check and the search in the ZIP.
  for (const auto& c : cases) {
    serve_manifest(c.setup());
    bool exited = false;
    // Set anew in each round because it captures that round's local flag.
    hooks.install.exit_process = [&](int) { exited = true; };
    auto updater = make_updater();
    auto update = updater.check();
    ASSERT_TRUE(update && *update) << c.name;
    auto installed = updater.download_and_install(**update);
    ASSERT_FALSE(installed) << c.name;
    EXPECT_EQ(installed.error().message, c.text) << c.name;
    EXPECT_FALSE(exited) << c.name;
    // The error alone is not enough: the old program must still be in place, unchanged.
    EXPECT_EQ(test_support::read_file(program), "the old program") << c.name;
  }
  // The download asks for raw bytes, where the manifest request asked for JSON.
  auto seen = server.requests();
  EXPECT_EQ(seen.back().path, "/download/app.AppImage");
  EXPECT_EQ(seen.back().accept, "application/octet-stream");
}

TEST_F(UpdaterTest, TheAppImageInAZipIsTheOneInstalled) {
  const std::string appimage = test_support::as_appimage(test_support::read_file("/bin/true"));
  // The first entry begins like an ELF program but is no AppImage, so taking the first ELF found
  // would install the wrong file.
  serve_manifest(release(test_support::make_zip({{"velmo-quillanthorpe",
                                                  "\x7F"
                                                  "ELF not this one"},
                                                 {"Velmo_Quillanthorpe.AppImage", appimage}}),
                         keys));
  // Returns instead of ending the process, so that the test can go on and look at the installed
  // file.
  hooks.install.exit_process = [](int) {};
  auto updater = make_updater();
  // The two stars go through the result and the optional inside it. The Update is a temporary that
  // lives until this statement ends.
  auto installed = updater.download_and_install(**updater.check());
  ASSERT_TRUE(installed) << installed.error().message;
  EXPECT_EQ(test_support::read_file(program), appimage);
}

TEST_F(UpdaterTest, ADownloadOverTheLimitFailsClearly) {
  // The payload is signed correctly and is 5000 bytes long, so the limit of 4096 is what stops it.
  serve_manifest(release(std::string(5000, 'x'), keys));
  hooks.max_download_bytes = 4096;
  auto updater = make_updater();
  auto installed = updater.download_and_install(**updater.check());
  ASSERT_FALSE(installed);
  EXPECT_NE(installed.error().message.find("larger than the limit of 4096 bytes"),
            std::string::npos)
      << installed.error().message;
}

TEST_F(UpdaterTest, InstallReplacesTheProgramThenCleansUpAndExits) {
  const std::string elf = test_support::as_appimage(test_support::read_file("/bin/true"));
  for (auto mode : {MinisignMode::Prehashed, MinisignMode::Legacy}) {
    // The first round has replaced the file, so the second needs the old program put back.
    test_support::write_file(program, "the old program");
    serve_manifest(release(elf, keys, mode));
    std::vector<std::string> events;
    hooks.install.before_exit = [&] { events.push_back("clean-up"); };
    hooks.install.exit_process = [&](int code) {
      events.push_back("exit " + std::to_string(code));
    };
    auto updater = make_updater();
    auto installed = updater.download_and_install(**updater.check());
    ASSERT_TRUE(installed) << installed.error().message;
    // before_exit has to run before the exit, which a real exit would otherwise make impossible;
    // code 0 reports success.
    EXPECT_EQ(events, (std::vector<std::string>{"clean-up", "exit 0"}));
    EXPECT_EQ(test_support::read_file(program), elf);
    struct stat st {};
    ASSERT_EQ(::stat(program.c_str(), &st), 0);
    // The mask drops the file type bits from st_mode and keeps the permissions, which match those
    // of the old program.
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    // Nothing is left beside the program.
    std::size_t entries = 0;
    // Each name containing ".update-" adds 1, so a leftover work file would make the count differ
    // from 0.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      entries += entry.path().filename().string().find(".update-") != std::string::npos;
    EXPECT_EQ(entries, 0u);
  }
}

// A new program that replaced the old file but cannot start: the clean-up
// is undone and the process goes on with the error.
TEST_F(UpdaterTest, ANewProgramThatCannotStartHandsTheCleanUpBack) {
  // Four ELF mark bytes and 60 zeros, 64 in all, made to look like an AppImage: enough to pass the
  // checks before the install, but nothing the system can run.
  const std::string broken = test_support::as_appimage(std::string("\x7F"
                                                                   "ELF") +
                                                       std::string(60, '\0'));
  serve_manifest(release(broken, keys));
  std::vector<std::string> events;
  hooks.install.before_exit = [&] { events.push_back("clean-up"); };
  hooks.install.after_failed_start = [&] { events.push_back("taken back"); };
  hooks.install.exit_process = [&](int code) { events.push_back("exit " + std::to_string(code)); };
  auto updater = make_updater();
  auto installed = updater.download_and_install(**updater.check());
  ASSERT_FALSE(installed);
  // The rest of the message is the reason for the failed start, which is not pinned here.
  EXPECT_EQ(installed.error().message.rfind("could not start the updated program: ", 0), 0u)
      << installed.error().message;
  // No "exit" may appear: the process stays alive, so after_failed_start has to undo what
  // before_exit did.
  EXPECT_EQ(events, (std::vector<std::string>{"clean-up", "taken back"}));
}

}  // namespace
}  // namespace platform
