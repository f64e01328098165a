// The tray component: tray icons on the platform's tray service, made and
// changed by the page.
#include <atomic>
#include <optional>

#include "src/platform/bridge/components/image.h"
#include "src/platform/bridge/components/menu.h"

namespace platform {
namespace {

// One page's hold on a tray. Several of these can share one tray, each under its own resource id
// and with its own copy of the settings below.
class TrayResource final : public Resource {
 public:
  explicit TrayResource(std::shared_ptr<Tray> tray) : tray(std::move(tray)) {}
  std::shared_ptr<Tray> tray;

  // What the page set that the platform keeps no state of.
  std::mutex mutex;
  // Empty when the page gave no title, or cleared it through set_title.
  std::optional<std::string> title;
  bool menu_on_left_click = true;
  bool menu_on_right_click = true;
  std::optional<std::string> temp_dir_path;
};

// Fails for an id that is not open and also for one that belongs to another kind of resource, such
// as a menu.
std::shared_ptr<TrayResource> tray_arg(const ComponentCall& call) {
  return component_state(call.app).resources.get<TrayResource>(call.args.rid("rid"), "a tray icon");
}

// A missing key means no icon and is no error; a key that is present has to pass image_arg().
std::optional<RgbaImage> icon_arg(const ComponentCall& call, const char* key) {
  if (!call.args.has(key)) return std::nullopt;
  return image_arg(call, key);
}

// Answers the array of resource id and tray id; callers depend on the resource id coming first.
// Each call adds a new entry, even for a tray that already has one.
nlohmann::ordered_json add_tray(const ComponentCall& call, std::shared_ptr<Tray> tray) {
  std::string id = tray->id();
  auto rid = component_state(call.app).resources.add(std::make_shared<TrayResource>(tray));
  return {rid, id};
}

// Settles the id first, then gathers icon, tooltip and menu, creates the tray and last puts it on
// the resource table. The id check comes early so that a duplicate costs no menu or tray.
nlohmann::ordered_json new_tray(const ComponentCall& call) {
  TrayOptions options;
  options.id = call.args.optional_text("id").value_or("");
  // Shared by all calls in the process and atomic, so two calls at once get different numbers. The
  // first tray without an id becomes `tray-1`; an id made this way still goes through the
  // duplicate check.
  static std::atomic<std::uint32_t> s_made{0};
  if (options.id.empty()) options.id = "tray-" + std::to_string(++s_made);
  if (call.app.tray_by_id(options.id)) {
    throw ComponentError("a tray icon with the id `" + options.id + "` exists already");
  }
  options.icon = icon_arg(call, "icon");
  options.tooltip = call.args.optional_text("tooltip").value_or("");
  // A tray is made with a menu, if an empty one, so that it can get one later.
  PlatformMenu built;
  if (call.args.has("menu")) {
    built = platform_menu(call.app, *menu_arg(call, "menu"));
  } else {
    built.menu = take(call.app.create_menu({}));
  }
  // The menu and its handler come from the same platform_menu() result and have to stay together.
  // The empty menu has no handler.
  options.menu = built.menu;
  options.on_menu_event = built.on_menu_event;
  auto tray = take(call.app.create_tray(std::move(options)));
  auto answer = add_tray(call, tray);
  // add_tray() gives back only the page's answer, so the new resource is looked up again by the id
  // in it.
  auto resource = component_state(call.app).resources.get<TrayResource>(
      answer[0].get<std::uint32_t>(), "a tray icon");
  resource->title = call.args.optional_text("title");
  // A missing flag means true, the same as the member's default.
  resource->menu_on_left_click = call.args.optional_flag("showMenuOnLeftClick").value_or(true);
  resource->temp_dir_path = call.args.optional_text("tempDirPath");
  return answer;
}

// An unknown id answers null, whereas remove_by_id() treats it as an error. Each successful call
// opens another resource id, whose title and click settings start from the defaults rather than
// from those of an earlier id.
nlohmann::ordered_json get_by_id(const ComponentCall& call) {
  auto tray = call.app.tray_by_id(call.args.text("id"));
  if (!tray) return nullptr;
  return add_tray(call, tray)[0];
}

nlohmann::ordered_json remove_by_id(const ComponentCall& call) {
  std::string id = call.args.text("id");
  auto tray = call.app.tray_by_id(id);
  if (!tray) throw ComponentError("no tray icon has the id `" + id + "`");
  // Pages may still hold it, so it is hidden now rather than when it goes.
  check(tray->set_visible(Visible::No));
  // This takes the tray from the App only. Resource ids that pages have for it stay open until
  // they are closed, and each keeps the tray object alive.
  call.app.remove_tray(id);
  return nullptr;
}

nlohmann::ordered_json set_icon(const ComponentCall& call) {
  auto resource = tray_arg(call);
  check(resource->tray->set_icon(icon_arg(call, "icon")));
  return nullptr;
}

// Native and template icons are macOS notions; elsewhere they change nothing.
nlohmann::ordered_json macos_only(const ComponentCall& call) {
  // The id is still checked, so a wrong one fails here as it does in the other operations.
  tray_arg(call);
  return nullptr;
}

// Without a `menu` argument the tray's menu and handler are both cleared; otherwise both are
// replaced together, so that selections reach the functions of the new menu.
nlohmann::ordered_json set_menu(const ComponentCall& call) {
  auto resource = tray_arg(call);
  if (!call.args.has("menu")) {
    check(resource->tray->set_menu(nullptr, {}));
    return nullptr;
  }
  PlatformMenu built = platform_menu(call.app, *menu_arg(call, "menu"));
  check(resource->tray->set_menu(std::move(built.menu), std::move(built.on_menu_event)));
  return nullptr;
}

// Checks the id first, so a wrong one is reported as such; with a valid id the call still ends in
// an error.
nlohmann::ordered_json show_menu(const ComponentCall& call) {
  tray_arg(call);
  throw ComponentError("the desktop opens a tray icon's menu itself on this platform");
}

// The choice is recorded on the resource under its lock; the tray itself is not called.
nlohmann::ordered_json set_show_menu_on_left_click(const ComponentCall& call) {
  return write_locked(tray_arg(call), &TrayResource::menu_on_left_click, call.args.flag("onLeft"));
}

nlohmann::ordered_json set_show_menu_on_right_click(const ComponentCall& call) {
  return write_locked(tray_arg(call), &TrayResource::menu_on_right_click,
                      call.args.flag("onRight"));
}

// A missing title clears the stored one.
nlohmann::ordered_json set_title(const ComponentCall& call) {
  return write_locked(tray_arg(call), &TrayResource::title, call.args.optional_text("title"));
}

// A missing tooltip is sent as empty text, as in new_tray().
nlohmann::ordered_json set_tooltip(const ComponentCall& call) {
  auto resource = tray_arg(call);
  check(resource->tray->set_tooltip(call.args.optional_text("tooltip").value_or("")));
  return nullptr;
}

nlohmann::ordered_json set_visible(const ComponentCall& call) {
  auto resource = tray_arg(call);
  check(resource->tray->set_visible(call.args.flag("visible") ? Visible::Yes : Visible::No));
  return nullptr;
}

// The icon goes to the desktop as pixels, so no temporary files are written.
nlohmann::ordered_json set_temp_dir_path(const ComponentCall& call) {
  return write_locked(tray_arg(call), &TrayResource::temp_dir_path,
                      call.args.optional_text("path"));
}

// The names pages call, each with its function. Four names share macos_only because they need the
// same answer.
constexpr OperationEntry kOperations[] = {
    {"new", new_tray},
    {"get_by_id", get_by_id},
    {"remove_by_id", remove_by_id},
    {"set_icon", set_icon},
    {"set_icon_from_native", macos_only},
    {"set_icon_as_template", macos_only},
    {"set_template_icon", macos_only},
    {"set_template_icon_from_native", macos_only},
    {"set_menu", set_menu},
    {"show_menu", show_menu},
    {"set_show_menu_on_left_click", set_show_menu_on_left_click},
    {"set_show_menu_on_right_click", set_show_menu_on_right_click},
    {"set_title", set_title},
    {"set_tooltip", set_tooltip},
    {"set_visible", set_visible},
    {"set_temp_dir_path", set_temp_dir_path},
};

}  // namespace

std::span<const OperationEntry> tray_operations() {
  return kOperations;
}

}  // namespace platform
