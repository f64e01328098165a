// What the GTK back end tells pages about the desktop: windows, screens, the
// pointer, the user's folders and images; and showing items in the file manager.
#include <cstdlib>

#include "src/platform/gtk/app.h"
#include "src/platform/gtk/compat.h"
#include "src/platform/gtk/glib_handles.h"
#include "src/platform/gtk/screen.h"
#include "src/platform/gtk/web_window.h"

namespace platform {
namespace {

// GDK 3 reports logical units, so physical pixels are the product with the scale: (100, 50) at
// scale 2 becomes (200, 100).
PhysicalPosition physical(int x, int y, int scale) {
  return {x * scale, y * scale};
}

PhysicalSize physical_size(int width, int height, int scale) {
  // Clamping comes before the unsigned cast, since a width of -1 would otherwise turn into
  // 4294967295.
  return {static_cast<std::uint32_t>(std::max(width, 0) * scale),
          static_cast<std::uint32_t>(std::max(height, 0) * scale)};
}

// Takes ownership of a GLib string and frees it. Null becomes an empty string, which
// reveal_in_folder reads as a failed conversion.
std::string owned_text(char* text) {
  std::string copy = text ? text : "";
  g_free(text);
  return copy;
}

}  // namespace

Monitor describe_monitor(GdkMonitor* monitor, int index) {
  Monitor out;
  const char* model = gdk_monitor_get_model(monitor);
  // A missing or empty model falls back to a number counted from one, so index 0 gives "Monitor
  // 1".
  out.name = model && *model ? model : "Monitor " + std::to_string(index + 1);
  int scale = gdk_monitor_get_scale_factor(monitor);
  GdkRectangle area;
  gdk_monitor_get_geometry(monitor, &area);
  out.position = physical(area.x, area.y, scale);
  out.size = physical_size(area.width, area.height, scale);
  // The same rectangle is reused, so the full geometry has to be copied out before this call
  // overwrites it.
  gdk_monitor_get_workarea(monitor, &area);
  out.work_area_position = physical(area.x, area.y, scale);
  out.work_area_size = physical_size(area.width, area.height, scale);
  out.scale_factor = scale;
  return out;
}

// Finds the monitor's index by comparing pointers, because describe_monitor needs one for its
// fallback name. A monitor that is not in the display's list is described as index 0, and a null
// one gives no result.
std::optional<Monitor> describe_monitor_of(GdkDisplay* display, GdkMonitor* monitor) {
  if (!monitor) return std::nullopt;
  int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i) {
    if (gdk_display_get_monitor(display, i) == monitor) return describe_monitor(monitor, i);
  }
  return describe_monitor(monitor, 0);
}

std::vector<std::shared_ptr<Window>> GtkApp::windows() {
  std::vector<std::shared_ptr<Window>> open;
  run_on_main_and_wait([&] {
    for (const auto& window : m_windows)
      if (window->alive()) open.push_back(window);
  });
  return open;
}

std::vector<Monitor> GtkApp::monitors() const {
  std::vector<Monitor> found;
  // The wait helper is not const, though this query changes nothing in the App; the cast bridges
  // that for the const queries here.
  const_cast<GtkApp*>(this)->run_on_main_and_wait([&] {
    GdkDisplay* display = gdk_display_get_default();
    // Without a display the list stays empty, which callers cannot tell from a display without
    // monitors.
    if (!display) return;
    int count = gdk_display_get_n_monitors(display);
    for (int i = 0; i < count; ++i)
      found.push_back(describe_monitor(gdk_display_get_monitor(display, i), i));
  });
  return found;
}

std::optional<Monitor> GtkApp::primary_monitor() const {
  std::optional<Monitor> found;
  const_cast<GtkApp*>(this)->run_on_main_and_wait([&] {
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return;
    // X servers without RandR's primary output name none; the first stands in.
    GdkMonitor* primary = gdk_display_get_primary_monitor(display);
    // With no monitors at all `primary` stays null, and describe_monitor_of turns that into no
    // result.
    if (!primary && gdk_display_get_n_monitors(display) > 0)
      primary = gdk_display_get_monitor(display, 0);
    found = describe_monitor_of(display, primary);
  });
  return found;
}

std::optional<PhysicalPosition> GtkApp::cursor_position() const {
  std::optional<PhysicalPosition> found;
  const_cast<GtkApp*>(this)->run_on_main_and_wait([&] {
    GdkDisplay* display = gdk_display_get_default();
    // Display, seat and pointer can each be absent, for instance on a machine without a mouse; a
    // null at one step carries through to the check below.
    GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) return;
    int x = 0;
    int y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, x, y);
    // The scale comes from the monitor at the pointer: (300, 200) on a monitor with scale 2 is
    // reported as (600, 400). Scale 1 is used when GDK names no monitor.
    found = physical(x, y, monitor ? gdk_monitor_get_scale_factor(monitor) : 1);
  });
  return found;
}

Result<void> GtkApp::reveal_in_folder(const std::filesystem::path& path) {
  // GLib makes file URIs from absolute paths only, so a relative path is refused here as well.
  std::string uri = owned_text(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  if (uri.empty())
    return fail(Error::Code::InvalidInput, "the path cannot be shown: " + path.string());
  // The file manager's own interface selects the item; a desktop without one
  // opens the folder that holds it.
  GError* raw = nullptr;
  // The bus work runs on the calling thread and blocks it; the call below waits up to 3000
  // milliseconds for its reply.
  GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
  GErrorPtr error(raw);
  if (bus) {
    const char* uris[] = {uri.c_str(), nullptr};
    raw = nullptr;
    // "^as" builds the string array from the null-terminated `uris`, and the call consumes the
    // floating variant, so only the reply needs an unref. Without auto-start, the call fails when
    // nothing owns the bus name instead of launching a service.
    GVariant* reply = g_dbus_connection_call_sync(
        bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
        G_DBUS_CALL_FLAGS_NO_AUTO_START, 3000, nullptr, &raw);
    // The error is kept only so that it gets freed. A failed call is not reported but leads on to
    // opening the folder.
    error.reset(raw);
    if (reply) {
      g_variant_unref(reply);
      return {};
    }
  }
  // "/home/u/a.txt" opens "/home/u". A root path has no relative part and is opened itself.
  std::filesystem::path folder = path.has_relative_path() ? path.parent_path() : path;
  std::string folder_uri = owned_text(g_filename_to_uri(folder.c_str(), nullptr, nullptr));
  return open_url(folder_uri);
}

Result<RgbaImage> GtkApp::decode_image(std::span<const std::uint8_t> bytes) const {
  GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
  GError* raw = nullptr;
  bool written = gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), &raw);
  // A loader is always closed; after a failed write its error is the one told.
  bool closed = gdk_pixbuf_loader_close(loader.get(), written ? &raw : nullptr);
  GErrorPtr error(raw);
  // The pixbuf is borrowed from the loader, so its pixels have to be copied out before the loader
  // is released.
  GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
  if (!pixbuf) {
    return fail(Error::Code::InvalidInput, std::string("the image cannot be read: ") +
                                               (error ? error->message : "no image in the bytes"));
  }
  RgbaImage image;
  image.width = static_cast<std::uint32_t>(gdk_pixbuf_get_width(pixbuf));
  image.height = static_cast<std::uint32_t>(gdk_pixbuf_get_height(pixbuf));
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  // Rows can end in padding, so the stride may exceed width times channels: three RGB pixels fill
  // 9 bytes, yet the next row may start at 12. Row offsets below therefore use the stride.
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
  const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
  // Widening first keeps the product out of 32-bit arithmetic: 40000 by 40000 pixels need
  // 6400000000 bytes.
  image.rgba.reserve(std::size_t(image.width) * image.height * 4);
  for (std::uint32_t y = 0; y < image.height; ++y) {
    const guchar* row = pixels + std::size_t(y) * stride;
    for (std::uint32_t x = 0; x < image.width; ++x) {
      const guchar* pixel = row + std::size_t(x) * channels;
      // Without alpha a pixel has no fourth byte of its own, and reading it would pick up the next
      // pixel or padding, so opaque 255 is written.
      image.rgba.insert(image.rgba.end(),
                        {pixel[0], pixel[1], pixel[2], alpha ? pixel[3] : guchar(255)});
    }
  }
  return image;
}

std::optional<std::filesystem::path> GtkApp::user_folder(UserFolder kind) const {
  // GLib returns null for a special folder that is not configured, and a path must not be built
  // from null.
  auto special = [](GUserDirectory directory) -> std::optional<std::filesystem::path> {
    const char* folder = g_get_user_special_dir(directory);
    if (!folder) return std::nullopt;
    return std::filesystem::path(folder);
  };
  switch (kind) {
    case UserFolder::Audio:
      return special(G_USER_DIRECTORY_MUSIC);
    case UserFolder::Cache:
      return std::filesystem::path(g_get_user_cache_dir());
    case UserFolder::Config:
      return std::filesystem::path(g_get_user_config_dir());
    // Both kinds share the one user data folder here.
    case UserFolder::Data:
    case UserFolder::LocalData:
      return std::filesystem::path(g_get_user_data_dir());
    case UserFolder::Desktop:
      return special(G_USER_DIRECTORY_DESKTOP);
    case UserFolder::Document:
      return special(G_USER_DIRECTORY_DOCUMENTS);
    case UserFolder::Download:
      return special(G_USER_DIRECTORY_DOWNLOAD);
    case UserFolder::Executable: {
      const char* bin = std::getenv("XDG_BIN_HOME");
      // Only an absolute value counts; unset, empty or relative ones such as "bin" fall back to
      // ".local/bin" in the home folder.
      if (bin && *bin == '/') return std::filesystem::path(bin);
      return std::filesystem::path(g_get_home_dir()) / ".local/bin";
    }
    case UserFolder::Font:
      return std::filesystem::path(g_get_user_data_dir()) / "fonts";
    case UserFolder::Home:
      return std::filesystem::path(g_get_home_dir());
    case UserFolder::Picture:
      return special(G_USER_DIRECTORY_PICTURES);
    case UserFolder::Public:
      return special(G_USER_DIRECTORY_PUBLIC_SHARE);
    case UserFolder::Runtime: {
      // GLib falls back to the cache folder; a page asking for the runtime
      // folder wants the real one or none.
      const char* runtime = std::getenv("XDG_RUNTIME_DIR");
      if (!runtime || *runtime != '/') return std::nullopt;
      return std::filesystem::path(runtime);
    }
    case UserFolder::Template:
      return special(G_USER_DIRECTORY_TEMPLATES);
    case UserFolder::Video:
      return special(G_USER_DIRECTORY_VIDEOS);
  }
  // Reached only for a value outside the cases above.
  return std::nullopt;
}

std::optional<std::string> GtkApp::bundle_type() const {
  const char* appimage = std::getenv("APPIMAGE");
  // The AppImage runtime sets this variable for the program it starts; an empty value counts as
  // unset.
  if (appimage && *appimage) return "appimage";
  return std::nullopt;
}

}  // namespace platform
