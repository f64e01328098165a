/*
 * Builds the shell's configuration, package data and context and compares them with literal
 * values, the committed key file and one another. The update settings are followed all the way:
 * from typed settings, through the JSON under "updater", to the values that the platform's own
 * parser reads back. The tests share no state; each builds its records afresh.
 */
#include <gtest/gtest.h>
#include <sodium.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "config/shell/config.h"
#include "config/shell/context.h"
#include "src/platform/update/updater.h"

namespace velmo_quillanthorpe {
namespace {

// Strict decoding: with no ignore set and no end pointer, sodium reports an error for a character
// outside the alphabet, a line break included. EXPECT_EQ records such a failure and the test goes
// on. Four characters give at most three bytes, so text.size() is room enough.
std::string base64_decode(const std::string& text) {
  std::string out(text.size(), '\0');
  std::size_t size = 0;
  EXPECT_EQ(sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                              text.size(), nullptr, &size, nullptr, sodium_base64_VARIANT_ORIGINAL),
            0);
  out.resize(size);
  return out;
}

TEST(ShellConfig, HoldsTheProgramsSettings) {
  const ShellConfig config = make_shell_config();
  EXPECT_EQ(config.product_name, "Velmo Quillanthorpe");
  EXPECT_EQ(config.version, "0.2.0");
  EXPECT_EQ(config.identifier.size(), 22u);
  EXPECT_TRUE(std::regex_match(config.identifier, std::regex("[a-z]+(\\.[a-z][a-z0-9-]*)+")))
      << config.identifier;
  EXPECT_EQ(config.web_folder, "../dist");
  EXPECT_EQ(config.bundle_icons, std::vector<std::string>{"icons/icon.ico"});
  ASSERT_EQ(config.plugins.size(), 1u);
  EXPECT_EQ(config.plugins.begin()->first, "updater");
}

TEST(UpdaterSettings, HasExactlyThreeMembersInOrder) {
  // ordered_json keeps the order of insertion, where plain nlohmann::json would sort the keys, so
  // the comparison below checks the order as well.
  const nlohmann::ordered_json updater = make_shell_config().plugins.at("updater");
  std::vector<std::string> keys;
  for (const auto& [key, value] : updater.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"endpoints", "pubkey", "windows"}));

  ASSERT_EQ(updater["endpoints"].size(), 1u);
  const std::string endpoint = updater["endpoints"][0];
  EXPECT_TRUE(std::regex_match(endpoint, std::regex("https://[a-z0-9.-]+/download/latest\\.json")))
      << endpoint;
  EXPECT_EQ(updater["windows"], nlohmann::ordered_json({{"installMode", "passive"}}));
}

TEST(UpdaterSettings, PubkeyIsTheCommittedMinisignPublicKeyFile) {
  const std::string pubkey = make_updater_settings().pubkey;
  EXPECT_EQ(pubkey.size(), 152u);

  std::ifstream in(VQ_SOURCE_DIR "/config/updater.pub", std::ios::binary);
  std::stringstream file;
  file << in.rdbuf();
  // There are two layers of base64: pubkey is the whole file encoded, comment line and line breaks
  // included, and the key inside that file is encoded once more.
  const std::string decoded = base64_decode(pubkey);
  EXPECT_EQ(decoded, file.str());

  // A comment line, then "Ed" + 8-byte key id + 32-byte Ed25519 key in base64.
  const auto newline = decoded.find('\n');
  // Without a newline, npos + 1 would wrap to 0 and the comment itself would be taken for the key
  // line.
  ASSERT_NE(newline, std::string::npos);
  EXPECT_TRUE(decoded.starts_with("untrusted comment: "));
  std::string key_line = decoded.substr(newline + 1);
  ASSERT_TRUE(key_line.ends_with("\n"));
  // The decoder rejects a line break, so it has to go first; 42 key bytes then take 42 / 3 * 4 =
  // 56 characters, without padding.
  key_line.pop_back();
  const std::string key = base64_decode(key_line);
  EXPECT_EQ(key.size(), 42u);
  EXPECT_TRUE(key.starts_with("Ed"));
}

TEST(ShellPackage, DescribesThePackage) {
  const ShellPackage package = make_shell_package();
  EXPECT_EQ(package.name, "Velmo Quillanthorpe");
  EXPECT_EQ(package.version.to_string(), "0.2.0");
  EXPECT_TRUE(package.version.pre_release.empty());
  EXPECT_TRUE(package.version.build.empty());
  EXPECT_EQ(package.authors, "");
  EXPECT_EQ(package.description, "The project logbook every AI reads first");
  EXPECT_EQ(package.package_name, "velmo-quillanthorpe");
}

TEST(ShellContext, ThreadBodyBuildsTheWholeRecord) {
  ShellContext context;
  context_thread_body(context, embedded_asset_table());
  EXPECT_EQ(context.config.identifier, make_shell_config().identifier);
  ASSERT_TRUE(context.assets);
  EXPECT_TRUE(context.assets->get("/index.html"));
  ASSERT_TRUE(context.window_icon);
  EXPECT_EQ(context.window_icon->width, 32u);
  EXPECT_EQ(context.package.package_name, "velmo-quillanthorpe");

  const platform::AppContext app = make_app_context(context);
  EXPECT_EQ(app.product_name, "Velmo Quillanthorpe");
  EXPECT_EQ(app.version, "0.2.0");
  EXPECT_EQ(app.identifier, context.config.identifier);
  // The JSON has to suit the real parser too: "passive" must come back as InstallMode::Passive.
  const auto updater = platform::parse_updater_config(app.plugin_config.at("updater"));
  ASSERT_TRUE(updater) << updater.error().message;
  EXPECT_EQ(updater->pubkey, make_updater_settings().pubkey);
  EXPECT_EQ(updater->install_mode, platform::InstallMode::Passive);
  EXPECT_EQ(app.assets, context.assets);
  ASSERT_TRUE(app.default_window_icon);
  EXPECT_EQ(app.default_window_icon->rgba, context.window_icon->rgba);
}

}  // namespace
}  // namespace velmo_quillanthorpe
