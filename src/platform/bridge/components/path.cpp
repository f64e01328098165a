// The path component: text operations on paths with '/' as the separator, the
// user's folders by kind, and programs on the search path.
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "src/platform/bridge/components/component.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Lexically normal, without a trailing separator (but for the root), "." for nothing.
std::string tidy(const fs::path& path) {
  // Works on the text alone: links are not followed and nothing has to exist, so `a/b/../c/`
  // becomes `a/c`.
  std::string text = path.lexically_normal().generic_string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text.empty() ? "." : text;
}

// Unlike tidy(), this leaves `.` and `..` as they are. dirname, extname and basename need it
// because std::filesystem takes the last component of `a/b/` to be empty. A lone `/` is kept, or
// the root would turn into an empty path.
std::string without_trailing_separators(std::string text) {
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// Parts are glued as text, not with the path operator `/`, under which an absolute part would drop
// everything before it. So `a`, an empty part and `/b` make `a//b`, which tidy() turns into `a/b`.
nlohmann::ordered_json join(const ComponentCall& call) {
  std::string joined;
  for (const auto& part : call.args.texts("paths")) {
    if (part.empty()) continue;
    // No separator goes before the first part that has text, or a relative path would become
    // absolute.
    if (!joined.empty()) joined += '/';
    joined += part;
  }
  return tidy(joined);
}

// A relative path stays relative here, unlike in resolve().
nlohmann::ordered_json normalize(const ComponentCall& call) {
  return tidy(call.args.text("path"));
}

// Starts at the process's current folder and applies the parts from left to right. With no parts,
// or only empty ones, the answer is the current folder.
nlohmann::ordered_json resolve(const ComponentCall& call) {
  std::error_code error;
  fs::path resolved = fs::current_path(error);
  if (error) throw ComponentError("the current folder is unknown: " + error.message());
  for (const auto& part : call.args.texts("paths")) {
    // An absolute part replaces what was gathered so far: `a`, `/b` and `c` give `/b/c`.
    if (!part.empty()) resolved /= part;
  }
  return tidy(resolved);
}

// `/a/b/` gives `/a`, and `/a` gives `/`. The root and a single relative name such as `a` fail.
nlohmann::ordered_json dirname(const ComponentCall& call) {
  fs::path path = without_trailing_separators(call.args.text("path"));
  fs::path parent = path.parent_path();
  // std::filesystem calls `/` its own parent, so the check for an empty parent would not catch the
  // root.
  if (parent.empty() || path == path.root_path()) {
    throw ComponentError("the path has no parent folder");
  }
  return parent.generic_string();
}

// Gives only the last extension, without its dot: `a.tar.gz` gives `gz`.
nlohmann::ordered_json extname(const ComponentCall& call) {
  fs::path name = fs::path(without_trailing_separators(call.args.text("path"))).filename();
  std::string extension = name.extension().string();
  // An empty extension is also what std::filesystem reports for a dot file such as `.profile`;
  // size 1 is the lone dot of `name.`.
  if (extension.size() < 2) throw ComponentError("the path has no extension");
  return extension.substr(1);
}

nlohmann::ordered_json basename(const ComponentCall& call) {
  std::string name =
      fs::path(without_trailing_separators(call.args.text("path"))).filename().string();
  if (name.empty() || name == "/") throw ComponentError("the path has no last component");
  // The suffix is cut as plain text, dot included if given: `a.txt` with `.txt` gives `a`, with
  // `txt` it gives `a.`. A name equal to the suffix stays whole, so the answer is never empty.
  if (auto ext = call.args.optional_text("ext");
      ext && !ext->empty() && name.size() > ext->size() && name.ends_with(*ext)) {
    name.resize(name.size() - ext->size());
  }
  return name;
}

nlohmann::ordered_json is_absolute(const ComponentCall& call) {
  return fs::path(call.args.text("path")).is_absolute();
}

// The folders by the names a page uses; App folders lie below a user folder
// in one named after the program's identifier.
struct FolderKind {
  std::string_view name;
  UserFolder base;
  // `.` stands for the identifier's folder itself, other text for a folder inside it.
  std::string_view below;  // empty: the user folder itself
};

// `temp` and `resource` have no row because folder_of_kind() answers them before it looks here.
// The names are repeated in that function's error text, so a new row belongs there too.
constexpr FolderKind kFolderKinds[] = {
    {"audio", UserFolder::Audio, ""},
    {"cache", UserFolder::Cache, ""},
    {"config", UserFolder::Config, ""},
    {"data", UserFolder::Data, ""},
    {"localData", UserFolder::LocalData, ""},
    {"desktop", UserFolder::Desktop, ""},
    {"document", UserFolder::Document, ""},
    {"download", UserFolder::Download, ""},
    {"executable", UserFolder::Executable, ""},
    {"font", UserFolder::Font, ""},
    {"home", UserFolder::Home, ""},
    {"picture", UserFolder::Picture, ""},
    {"public", UserFolder::Public, ""},
    {"runtime", UserFolder::Runtime, ""},
    {"template", UserFolder::Template, ""},
    {"video", UserFolder::Video, ""},
    {"appConfig", UserFolder::Config, "."},
    {"appData", UserFolder::Data, "."},
    {"appLocalData", UserFolder::LocalData, "."},
    {"appCache", UserFolder::Cache, "."},
    {"appLog", UserFolder::LocalData, "logs"},
};

// For example, `appLog` takes the LocalData folder, adds the program's identifier and then `logs`.
fs::path folder_of_kind(const ComponentCall& call, const std::string& kind) {
  if (kind == "temp") return fs::temp_directory_path();
  if (kind == "resource") return take(call.app.resource_dir());
  for (const auto& entry : kFolderKinds) {
    if (entry.name != kind) continue;
    auto folder = call.app.user_folder(entry.base);
    if (!folder) throw ComponentError("this system has no " + kind + " folder");
    if (entry.below.empty()) return *folder;
    fs::path app_folder = *folder / call.app.context().identifier;
    return entry.below == "." ? app_folder : app_folder / entry.below;
  }
  // No return follows, so this relies on invalid() not coming back.
  call.args.invalid("directory",
                    "one of audio, cache, config, data, localData, desktop, document, download, "
                    "executable, font, home, picture, public, runtime, template, video, temp, "
                    "resource, appConfig, appData, appLocalData, appCache or appLog is required");
}

nlohmann::ordered_json resolve_directory(const ComponentCall& call) {
  fs::path folder = folder_of_kind(call, call.args.text("directory"));
  if (auto below = call.args.optional_text("path"); below && !below->empty()) {
    // Appending an absolute path would replace the folder instead of extending it, so it is
    // refused first.
    if (fs::path(*below).is_absolute()) call.args.invalid("path", "a relative path is required");
    folder /= *below;
  }
  return tidy(folder);
}

// Searches the folders of PATH in their order; the first match wins.
nlohmann::ordered_json resolve_program(const ComponentCall& call) {
  std::string program = call.args.text("program");
  if (program.empty() || program.find('/') != std::string::npos) {
    call.args.invalid("program", "a program name without a folder is required");
  }
  const char* search = std::getenv("PATH");
  // An unset PATH counts as empty: the loop runs once, skips the empty entry and the error below
  // follows.
  std::string_view folders = search ? search : "";
  while (true) {
    std::size_t colon = folders.find(':');
    // Without a further colon, substr takes the whole rest. `/usr/bin::/bin` yields `/usr/bin`, an
    // empty entry that is skipped, and `/bin`.
    std::string_view folder = folders.substr(0, colon);
    if (!folder.empty()) {
      fs::path candidate = fs::path(folder) / program;
      std::error_code error;
      auto status = fs::status(candidate, error);
      // This form of status does not throw, so a missing file just moves the search on. A folder
      // of that name does not count, and an execute bit for owner, group or others is enough.
      if (!error && fs::is_regular_file(status) &&
          (status.permissions() & (fs::perms::owner_exec | fs::perms::group_exec |
                                   fs::perms::others_exec)) != fs::perms::none) {
        return tidy(candidate);
      }
    }
    if (colon == std::string_view::npos) break;
    folders.remove_prefix(colon + 1);
  }
  throw ComponentError("the program `" + program + "` is not on the search path");
}

constexpr OperationEntry kOperations[] = {
    {"join", join},
    {"normalize", normalize},
    {"resolve", resolve},
    {"dirname", dirname},
    {"extname", extname},
    {"basename", basename},
    {"is_absolute", is_absolute},
    {"resolve_directory", resolve_directory},
    {"resolve_program", resolve_program},
};

}  // namespace

std::span<const OperationEntry> path_operations() {
  return kOperations;
}

}  // namespace platform
