// The menu component: menus, submenus and items on the resource table, built
// and changed by the page, shown in a tray (see tray.cpp) or as a pop-up.
// Menu bars are not shown on this platform.
#include "src/platform/bridge/components/menu.h"

#include <algorithm>

#include "src/platform/bridge/components/image.h"

namespace platform {
namespace {

// Kinds are kept as text and compared exactly, so "menu" is refused. The spelling is also what the
// page gets back in [rid, kind] pairs.
constexpr std::string_view kKinds[] = {"Menu",  "Submenu", "MenuItem",
                                       "Check", "Icon",    "Predefined"};

std::string kind_arg(const ComponentArgs& args) {
  std::string kind = args.text("kind");
  if (std::find(std::begin(kKinds), std::end(kKinds), kind) == std::end(kKinds)) {
    args.invalid("kind", "one of Menu, Submenu, MenuItem, Check, Icon or Predefined is required");
  }
  return kind;
}

// Every node a page names is looked up through here, so an id that belongs to another sort of
// resource, such as an image, is not taken for a menu.
std::shared_ptr<MenuNode> node_of(const ComponentCall& call, std::uint32_t rid) {
  return component_state(call.app).resources.get<MenuNode>(rid, "a menu or menu item");
}

std::shared_ptr<MenuNode> node_arg(const ComponentCall& call) {
  return node_of(call, call.args.rid("rid"));
}

// An item reference: a resource id, or [rid, kind] as `items` answers.
std::shared_ptr<MenuNode> item_ref(const ComponentCall& call, const nlohmann::json& value,
                                   const char* key) {
  const nlohmann::json* rid = &value;
  // Only the id of a pair is used. The kind beside it is not compared with the node, whose own
  // kind decides.
  if (value.is_array() && value.size() == 2) rid = &value[0];
  if (!rid->is_number_unsigned() || rid->get<std::uint64_t>() > UINT32_MAX) {
    call.args.invalid(key, "menu items as resource ids or [rid, kind] pairs are required");
  }
  auto node = node_of(call, rid->get<std::uint32_t>());
  // Only submenus nest. Because new_node and insert_items both read their items through this
  // function, a "Menu" node is always the top of its tree.
  if (node->kind == "Menu") throw ComponentError("a menu cannot be an item of another menu");
  return node;
}

std::vector<std::shared_ptr<MenuNode>> items_arg(const ComponentCall& call) {
  const auto& value = call.args.value("items");
  std::vector<std::shared_ptr<MenuNode>> items;
  // A single [rid, kind] pair and a list of two ids are both arrays of length two, and the text in
  // second place tells them apart. [7, "Check"] is one item, [7, 8] is two, and [[7, "Check"], [8,
  // "Icon"]] is two as well. An empty array gives no items.
  if (value.is_array() && !(value.size() == 2 && value[1].is_string())) {
    for (const auto& entry : value) items.push_back(item_ref(call, entry, "items"));
  } else {
    items.push_back(item_ref(call, value, "items"));
  }
  return items;
}

nlohmann::ordered_json ref_json(const MenuNode& node) {
  // Comes out as a JSON array such as [7, "Check"]. The library builds an object from a braced
  // list only when each element is itself a pair that starts with a text.
  return {node.rid, node.kind};
}

// Keeps the operations on `entries` to nodes that can have them; any other kind is refused with
// its id in the message.
std::shared_ptr<MenuNode> container_arg(const ComponentCall& call) {
  auto node = node_arg(call);
  if (!node->container())
    throw ComponentError("resource id " + std::to_string(node->rid) + " is not a menu or submenu");
  return node;
}

// Searches the whole tree below `menu` by identity, not by id text. Each level's lock is held
// while the levels below it are searched, so locks are taken from parent to child.
bool holds(const MenuNode& menu, const MenuNode& item) {
  if (&menu == &item) return true;
  std::lock_guard lock(menu.mutex);
  return std::any_of(menu.entries.begin(), menu.entries.end(),
                     [&](const auto& entry) { return holds(*entry, item); });
}

void insert_items(const ComponentCall& call, std::ptrdiff_t position) {
  auto menu = container_arg(call);
  auto items = items_arg(call);
  // Asks whether an item to be inserted already contains the target menu. If submenu 4 lies inside
  // submenu 3, inserting 3 into 4 is refused, and so is inserting 4 into itself. The tree walks
  // here recurse without a depth limit and would not end on such a loop. All items are tested
  // before the first is inserted, so a refused call changes nothing.
  for (const auto& item : items) {
    if (holds(*item, *menu)) throw ComponentError("a submenu cannot hold itself");
  }
  std::lock_guard lock(menu->mutex);
  auto& entries = menu->entries;
  // A negative position means the end and is resolved under the lock, where the size cannot change
  // before the insert.
  if (position < 0) position = std::ptrdiff_t(entries.size());
  // The position one past the last entry is valid: with three entries, 0 to 3 are accepted and 4
  // is refused.
  if (std::size_t(position) > entries.size()) {
    call.args.invalid("position", "a position within the menu is required");
  }
  // The new items stay together in the order given: prepending [a, b] to a menu of [c] gives [a,
  // b, c].
  entries.insert(entries.begin() + position, items.begin(), items.end());
}

nlohmann::ordered_json make_node(const ComponentCall& call, std::shared_ptr<MenuNode> node) {
  ComponentState& state = component_state(call.app);
  // The id is fixed before the node is shared.
  node->rid = state.resources.add(node);
  // The default id is built from the resource id, so it can only be set after the add: resource 12
  // becomes "menu-12". An id chosen by the page is kept as it is and not checked for duplicates.
  if (node->id.empty()) node->id = "menu-" + std::to_string(node->rid);
  return {node->rid, node->id};
}

// The names a page may ask for. Each except "Separator" also has a text in predefined_text, so a
// name added here needs an entry there or its item shows no text by default.
const char* const kPredefined[] = {
    "Separator", "Copy",        "Cut",      "Paste",      "SelectAll", "Undo",
    "Redo",      "Minimize",    "Maximize", "Fullscreen", "Hide",      "HideOthers",
    "ShowAll",   "CloseWindow", "Quit",     "About",      "Services",  "BringAllToFront"};

std::string predefined_text(const std::string& item) {
  static constexpr std::pair<const char*, const char*> kTexts[] = {
      {"Copy", "Copy"},
      {"Cut", "Cut"},
      {"Paste", "Paste"},
      {"SelectAll", "Select All"},
      {"Undo", "Undo"},
      {"Redo", "Redo"},
      {"Minimize", "Minimize"},
      {"Maximize", "Maximize"},
      {"Fullscreen", "Fullscreen"},
      {"Hide", "Hide"},
      {"HideOthers", "Hide Others"},
      {"ShowAll", "Show All"},
      {"CloseWindow", "Close Window"},
      {"Quit", "Quit"},
      {"About", "About"},
      {"Services", "Services"},
      {"BringAllToFront", "Bring All to Front"}};
  for (const auto& [name, text] : kTexts)
    if (item == name) return text;
  // Reached for "Separator", which has no text of its own.
  return "";
}

// Builds the node completely before make_node puts it on the resource table, so a bad option
// leaves no half-made item behind. No test for loops is needed: the node has no resource id yet,
// so none of its items can already contain it.
nlohmann::ordered_json new_node(const ComponentCall& call) {
  auto node = std::make_shared<MenuNode>();
  node->kind = kind_arg(call.args);
  if (call.args.has("options")) {
    const auto& options = call.args.value("options");
    if (!options.is_object()) call.args.invalid("options", "an object is required");
    // The options are wrapped as a call's arguments of their own, so the same readers and error
    // texts serve the nested object. `args` points into `inner`, which must therefore stay alive
    // as long as `args` is used.
    CommandArgs inner = nlohmann::json(options);
    ComponentArgs args(inner, call.args.operation());
    node->id = args.optional_text("id").value_or("");
    node->text = args.optional_text("text").value_or("");
    node->enabled = args.optional_flag("enabled").value_or(true);
    node->accelerator = args.optional_text("accelerator");
    if (args.has("handler")) {
      node->handler = args.count("handler");
      // Stored together with the callback number, because a later selection must be delivered to
      // the page that made the item, whichever window shows the menu.
      node->handler_window = call.caller.window_label;
    }
    // Only check items get a value here; for other kinds `checked` stays empty. An item made
    // without options gets false in the last branch below.
    if (node->kind == "Check") node->checked = args.optional_flag("checked").value_or(false);
    if (node->kind == "Icon" && args.has("icon")) {
      // image_arg reads from the arguments of the call it is given, so a call with the same app
      // and caller but the nested arguments is made for it. The items below are read in the same
      // way.
      ComponentCall icon_call{call.app, args, call.caller};
      node->icon = image_arg(icon_call, "icon");
    }
    if (node->kind == "Predefined") {
      node->predefined = args.text("item");
      // Checked before the node is registered, since predefined_text gives an unknown name an
      // empty text rather than an error.
      if (std::find(std::begin(kPredefined), std::end(kPredefined), node->predefined) ==
          std::end(kPredefined)) {
        args.invalid("item", "a predefined item such as Separator, Copy or Quit is required");
      }
      // A text given by the page wins over the standard one.
      if (node->text.empty()) node->text = predefined_text(node->predefined);
    }
    if (node->container() && args.has("items")) {
      ComponentCall items_call{call.app, args, call.caller};
      node->entries = items_arg(items_call);
    }
  } else if (node->kind == "Predefined") {
    call.args.invalid("options", "the predefined item is required");
  } else if (node->kind == "Check") {
    node->checked = false;
  }
  return make_node(call, node);
}

// Unlike new_node, this does not check the name, so callers must pass one from kPredefined.
std::shared_ptr<MenuNode> predefined(const ComponentCall& call, std::string item) {
  auto node = std::make_shared<MenuNode>();
  node->kind = "Predefined";
  node->predefined = std::move(item);
  node->text = predefined_text(node->predefined);
  make_node(call, node);
  return node;
}

std::shared_ptr<MenuNode> submenu(const ComponentCall& call, std::string text,
                                  std::initializer_list<const char*> items) {
  auto node = std::make_shared<MenuNode>();
  node->kind = "Submenu";
  node->text = std::move(text);
  // Each child goes on the resource table before its submenu does, so every entry already has an
  // id when `items` or `get` reports it.
  for (const char* item : items) node->entries.push_back(predefined(call, item));
  make_node(call, node);
  return node;
}

nlohmann::ordered_json create_default(const ComponentCall& call) {
  auto menu = std::make_shared<MenuNode>();
  menu->kind = "Menu";
  // A braced list is evaluated from left to right, so File, Edit and Window are registered in that
  // order and the outer menu last. The page gets only the outer menu's ids and reaches the rest
  // through `items`.
  menu->entries = {
      submenu(call, "File", {"CloseWindow", "Separator", "Quit"}),
      submenu(call, "Edit", {"Undo", "Redo", "Separator", "Cut", "Copy", "Paste", "SelectAll"}),
      submenu(call, "Window", {"Minimize", "Maximize", "Separator", "CloseWindow"}),
  };
  return make_node(call, menu);
}

nlohmann::ordered_json append(const ComponentCall& call) {
  // -1 stands for the end of the menu, whatever its length is when the insert happens.
  insert_items(call, -1);
  return nullptr;
}

nlohmann::ordered_json prepend(const ComponentCall& call) {
  insert_items(call, 0);
  return nullptr;
}

nlohmann::ordered_json insert(const ComponentCall& call) {
  insert_items(call, call.args.count("position"));
  return nullptr;
}

nlohmann::ordered_json remove(const ComponentCall& call) {
  auto menu = container_arg(call);
  auto item = item_ref(call, call.args.value("item"), "item");
  std::lock_guard lock(menu->mutex);
  // Looks only at the menu's direct entries and compares nodes by identity. An item inside a
  // submenu is not found, and one that was added twice loses its first place only.
  auto it = std::find(menu->entries.begin(), menu->entries.end(), item);
  if (it == menu->entries.end()) throw ComponentError("the item is not in this menu");
  menu->entries.erase(it);
  return nullptr;
}

nlohmann::ordered_json remove_at(const ComponentCall& call) {
  auto menu = container_arg(call);
  std::uint32_t position = call.args.count("position");
  std::lock_guard lock(menu->mutex);
  // A position past the end answers null and is no error: with three entries, position 3 removes
  // nothing.
  if (position >= menu->entries.size()) return nullptr;
  // The shared pointer keeps the node alive after its entry is erased, so its id and kind can
  // still be answered.
  auto removed = menu->entries[position];
  menu->entries.erase(menu->entries.begin() + position);
  return ref_json(*removed);
}

nlohmann::ordered_json items(const ComponentCall& call) {
  auto menu = container_arg(call);
  std::lock_guard lock(menu->mutex);
  auto refs = nlohmann::ordered_json::array();
  for (const auto& entry : menu->entries) refs.push_back(ref_json(*entry));
  return refs;
}

std::shared_ptr<MenuNode> find_by_id(const MenuNode& menu, const std::string& id) {
  std::lock_guard lock(menu.mutex);
  // Searches depth first in menu order, testing an entry before what it contains. When two items
  // share an id, the first in that order is found.
  for (const auto& entry : menu.entries) {
    if (entry->id == id) return entry;
    if (entry->container()) {
      if (auto found = find_by_id(*entry, id)) return found;
    }
  }
  return nullptr;
}

nlohmann::ordered_json get(const ComponentCall& call) {
  auto found = find_by_id(*container_arg(call), call.args.text("id"));
  // An unknown id answers null; only a bad `rid` or a missing `id` is an error.
  return found ? ref_json(*found) : nlohmann::ordered_json(nullptr);
}

// Submenus pass, as they have a text and an enabled state like any item; only the top-level menu
// is refused.
std::shared_ptr<MenuNode> item_arg(const ComponentCall& call) {
  auto node = node_arg(call);
  if (node->kind == "Menu") throw ComponentError("a menu has no text or state of its own");
  return node;
}

nlohmann::ordered_json text(const ComponentCall& call) {
  return read_locked(item_arg(call), &MenuNode::text);
}

// Changes what a tray shows as well.
template <typename Member, typename Value>
nlohmann::ordered_json write_shown(const std::shared_ptr<MenuNode>& node, Member MenuNode::*member,
                                   Value value) {
  // The write comes first because refresh_shown takes the text and the enabled state from the
  // node, not from its caller.
  write_locked(node, member, std::move(value));
  refresh_shown(*node);
  return nullptr;
}

nlohmann::ordered_json set_text(const ComponentCall& call) {
  return write_shown(item_arg(call), &MenuNode::text, call.args.text("text"));
}

nlohmann::ordered_json is_enabled(const ComponentCall& call) {
  return read_locked(item_arg(call), &MenuNode::enabled);
}

nlohmann::ordered_json set_enabled(const ComponentCall& call) {
  return write_shown(item_arg(call), &MenuNode::enabled, call.args.flag("enabled"));
}

// Guards both checked operations, so `checked` is not set on an item of another kind.
std::shared_ptr<MenuNode> check_item_arg(const ComponentCall& call) {
  auto node = node_arg(call);
  if (node->kind != "Check") throw ComponentError("only a check item is checked or not");
  return node;
}

nlohmann::ordered_json is_checked(const ComponentCall& call) {
  auto node = check_item_arg(call);
  std::lock_guard lock(node->mutex);
  return node->checked.value_or(false);
}

nlohmann::ordered_json set_checked(const ComponentCall& call) {
  // The flag is wrapped to match the member, which is an optional. The platform item is then
  // updated through shown_text() and the enabled state, the only two things refresh_shown passes
  // on.
  return write_shown(check_item_arg(call), &MenuNode::checked,
                     std::optional<bool>(call.args.flag("checked")));
}

nlohmann::ordered_json set_accelerator(const ComponentCall& call) {
  auto node = item_arg(call);
  if (node->container() || node->kind == "Predefined") {
    throw ComponentError("only a menu item takes a keyboard accelerator");
  }
  // A missing or null accelerator clears the one that was set.
  return write_locked(node, &MenuNode::accelerator, call.args.optional_text("accelerator"));
}

nlohmann::ordered_json set_icon(const ComponentCall& call) {
  auto node = node_arg(call);
  if (node->kind != "Icon" && node->kind != "Submenu") {
    throw ComponentError("only an icon item or a submenu shows an icon");
  }
  std::optional<RgbaImage> icon;
  // The image is looked up before the node is written, so a bad id leaves the old icon in place. A
  // missing or null icon removes it.
  if (call.args.has("icon")) icon = image_arg(call, "icon");
  return write_locked(node, &MenuNode::icon, std::move(icon));
}

// The platform's menus hold plain items: submenus are laid out flat in their
// place and separators are left out.
void flatten(const MenuNode& node, App& app, std::vector<std::shared_ptr<MenuItem>>& items,
             std::vector<std::shared_ptr<MenuNode>>& nodes) {
  // Works on a copy of the entries, so the menu's lock is not held while platform items are
  // created or submenus are walked. For example [Open, Separator, Recent[a, b], Quit] becomes
  // Open, a, b, Quit.
  std::vector<std::shared_ptr<MenuNode>> entries;
  {
    std::lock_guard lock(node.mutex);
    entries = node.entries;
  }
  for (const auto& entry : entries) {
    if (entry->container()) {
      flatten(*entry, app, items, nodes);
      continue;
    }
    if (entry->kind == "Predefined" && entry->predefined == "Separator") continue;
    MenuItemOptions options;
    {
      std::lock_guard lock(entry->mutex);
      options.id = entry->id;
      options.text = entry->shown_text();
      options.enabled = entry->enabled ? Enabled::Yes : Enabled::No;
    }
    // If the platform refuses one item, the exception ends the whole build and no menu is shown.
    auto item = take(app.create_menu_item(options));
    {
      std::lock_guard lock(entry->mutex);
      // Remembers the platform item without keeping it alive, so refresh_shown can update it for
      // as long as a menu holds it. One node can have several, one for each time it was laid out.
      entry->shown.push_back(item);
    }
    // Both lists grow together, so the item and the node at the same index belong together.
    items.push_back(std::move(item));
    nodes.push_back(entry);
  }
}

nlohmann::ordered_json popup(const ComponentCall& call) {
  auto menu = container_arg(call);
  // Without a label the menu opens in the window whose page made the call.
  std::string label = call.args.optional_text("window").value_or(call.caller.window_label);
  auto window = call.app.get_window(label);
  if (!window) throw ComponentError("no window has the label `" + label + "`");
  std::optional<PhysicalPosition> at;
  if (call.args.has("at")) {
    const auto& place = call.args.value("at");
    if (!place.is_object() || !place.contains("x") || !place.contains("y") ||
        !place["x"].is_number() || !place["y"].is_number()) {
      call.args.invalid("at", "a position {x, y} in physical pixels is required");
    }
    // Fractions are cut off towards zero, so x = 10.7 becomes 10. Without `at` the position stays
    // empty, and the choice of place is left to the window.
    at = PhysicalPosition{place["x"].get<std::int32_t>(), place["y"].get<std::int32_t>()};
  }
  PlatformMenu shown = platform_menu(call.app, *menu);
  check(window->popup_menu(std::move(shown.menu), std::move(shown.on_menu_event), at));
  return nullptr;
}

nlohmann::ordered_json no_menu_bars(const ComponentCall& call) {
  // The id is checked first, so a wrong one is reported as such. A valid menu is then rejected
  // with the text below, which tells the page that nothing was shown.
  container_arg(call);
  throw ComponentError("menu bars are not shown on this platform");
}

// The macOS application, Window and Help menus have no counterpart here.
nlohmann::ordered_json macos_only(const ComponentCall& call) {
  // A wrong id is still an error, but for a valid menu the call succeeds without doing anything,
  // unlike no_menu_bars.
  container_arg(call);
  return nullptr;
}

// Several names may share a function, as the set_as_ entries do. The names are what pages send, so
// renaming one breaks the pages that call it.
constexpr OperationEntry kOperations[] = {
    {"new", new_node},
    {"create_default", create_default},
    {"append", append},
    {"prepend", prepend},
    {"insert", insert},
    {"remove", remove},
    {"remove_at", remove_at},
    {"items", items},
    {"get", get},
    {"text", text},
    {"set_text", set_text},
    {"is_enabled", is_enabled},
    {"set_enabled", set_enabled},
    {"is_checked", is_checked},
    {"set_checked", set_checked},
    {"set_accelerator", set_accelerator},
    {"set_icon", set_icon},
    {"popup", popup},
    {"set_as_app_menu", no_menu_bars},
    {"set_as_window_menu", no_menu_bars},
    {"set_as_macos_window_menu", macos_only},
    {"set_as_macos_help_menu", macos_only},
};

}  // namespace

void refresh_shown(MenuNode& node) {
  std::vector<std::shared_ptr<MenuItem>> items;
  std::string text;
  bool enabled = true;
  {
    // Collects strong references and copies the values under the lock, then calls the platform
    // after releasing it. The node's lock is thus never held during a platform call.
    std::lock_guard lock(node.mutex);
    // Drops the entries of menus that are gone, which would otherwise pile up with every pop-up.
    // An item can still end between this step and the next, so each lock() is tested.
    std::erase_if(node.shown, [](const auto& item) { return item.expired(); });
    for (const auto& item : node.shown)
      if (auto live = item.lock()) items.push_back(std::move(live));
    text = node.shown_text();
    enabled = node.enabled;
  }
  // What the platform cannot change stays as it was; the page's value holds.
  for (const auto& item : items) {
    (void)item->set_text(text);
    (void)item->set_enabled(enabled ? Enabled::Yes : Enabled::No);
  }
}

PlatformMenu platform_menu(App& app, const MenuNode& menu) {
  std::vector<std::shared_ptr<MenuItem>> items;
  std::vector<std::shared_ptr<MenuNode>> nodes;
  // The result is a snapshot: items added to or removed from the page's menu later do not change a
  // platform menu already built. Text and enabled state do follow, through refresh_shown.
  flatten(menu, app, items, nodes);
  PlatformMenu built;
  built.menu = take(app.create_menu(std::move(items)));
  // A selection goes to the item's page function as {id}.
  built.on_menu_event = [nodes = std::move(nodes)](App& app, const MenuEvent& event) {
    for (const auto& node : nodes) {
      // The loop does not stop at the first match: if two items share the id and both have a
      // handler, both are called. Items without a handler are passed over, as are those whose
      // window has closed.
      if (node->id != event.id || !node->handler) continue;
      if (auto window = app.get_window(node->handler_window)) {
        window->deliver_to_page(*node->handler, {{"id", event.id}});
      }
    }
  };
  return built;
}

std::shared_ptr<MenuNode> menu_arg(const ComponentCall& call, const char* key) {
  auto node = node_of(call, call.args.rid(key));
  // Stricter than container_arg: a submenu is refused too, so callers always get the top of a menu
  // tree.
  if (node->kind != "Menu")
    throw ComponentError("resource id " + std::to_string(node->rid) + " is not a menu");
  return node;
}

std::span<const OperationEntry> menu_operations() {
  return kOperations;
}

}  // namespace platform
