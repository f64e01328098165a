// What a page may ask of its window beyond the shell's own use: its state,
// the maximize toggle, the developer tools, and calls back into the page.
#include "src/platform/bridge/bridge_script.h"
#include "src/platform/bridge/components/component.h"
#include "src/platform/gtk/app.h"
#include "src/platform/gtk/screen.h"
#include "src/platform/gtk/tray/tray.h"
#include "src/platform/gtk/web_window.h"

namespace platform {
namespace {

// Dark when the preference is set or the theme's name says so, as in "Adwaita-dark" or
// "Adwaita:dark"; the comparison is case-sensitive. None when GTK has no default settings object.
std::optional<Theme> desktop_theme() {
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return std::nullopt;
  gboolean prefer_dark = FALSE;
  gchar* theme_name = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name",
               &theme_name, nullptr);
  std::string name = theme_name ? theme_name : "";
  g_free(theme_name);
  bool dark = prefer_dark || name.ends_with("-dark") || name.ends_with(":dark");
  return dark ? Theme::Dark : Theme::Light;
}

}  // namespace

// The answer starts as NotFound and is replaced only if the window still exists on the main
// thread. The call blocks until the lambda has run, so capturing locals by reference works.
Result<WindowFacts> GtkWebWindow::facts() const {
  Result<WindowFacts> answer =
      fail(Error::Code::NotFound, "the window `" + m_label + "` has closed");
  m_app.run_on_main_and_wait([&] {
    if (!m_window) return;
    GtkWidget* widget = GTK_WIDGET(m_window);
    GdkWindow* surface = gtk_widget_get_window(widget);
    WindowFacts facts;
    // GTK measures in logical pixels while the facts are in physical ones: at scale 2 a window of
    // 800 x 600 is reported as 1600 x 1200.
    const int scale = gtk_widget_get_scale_factor(widget);
    facts.title = gtk_window_get_title(m_window) ? gtk_window_get_title(m_window) : "";
    facts.theme = desktop_theme();
    facts.scale_factor = scale;
    int width = 0;
    int height = 0;
    gtk_window_get_size(m_window, &width, &height);
    // Clamped first, since a negative size would turn into a huge unsigned number.
    facts.inner_size = {std::uint32_t(std::max(width, 0) * scale),
                        std::uint32_t(std::max(height, 0) * scale)};
    // Stands in for the outer size until the window is realized. Without a surface, the positions,
    // state flags and monitor keep their defaults.
    facts.outer_size = facts.inner_size;
    if (surface) {
      int x = 0;
      int y = 0;
      gdk_window_get_origin(surface, &x, &y);
      facts.inner_position = {x * scale, y * scale};
      GdkRectangle frame;
      // The frame includes the window manager's decorations, whereas the origin above is that of
      // the surface itself.
      gdk_window_get_frame_extents(surface, &frame);
      facts.outer_position = {frame.x * scale, frame.y * scale};
      facts.outer_size = {std::uint32_t(std::max(frame.width, 0) * scale),
                          std::uint32_t(std::max(frame.height, 0) * scale)};
      GdkWindowState state = gdk_window_get_state(surface);
      facts.always_on_top = state & GDK_WINDOW_STATE_ABOVE;
      facts.fullscreen = state & GDK_WINDOW_STATE_FULLSCREEN;
      facts.minimized = state & GDK_WINDOW_STATE_ICONIFIED;
      GdkDisplay* display = gtk_widget_get_display(widget);
      facts.monitor =
          describe_monitor_of(display, gdk_display_get_monitor_at_window(display, surface));
    }
    if (m_web_view) {
      GtkWidget* view = GTK_WIDGET(m_web_view);
      int x = 0;
      int y = 0;
      // Gives the view's corner relative to the window, not to the screen.
      gtk_widget_translate_coordinates(view, widget, 0, 0, &x, &y);
      facts.webview_position = {x * scale, y * scale};
      facts.webview_size = {std::uint32_t(gtk_widget_get_allocated_width(view) * scale),
                            std::uint32_t(gtk_widget_get_allocated_height(view) * scale)};
    }
    facts.closable = gtk_window_get_deletable(m_window);
    facts.decorated = gtk_window_get_decorated(m_window);
    facts.enabled = gtk_widget_get_sensitive(widget);
    facts.focused = gtk_window_is_active(m_window);
    facts.resizable = gtk_window_get_resizable(m_window);
    // Follows resizable, as GTK 3 has no query of its own for this; minimizable below is a
    // constant for the same reason.
    facts.maximizable = facts.resizable;
    facts.maximized = gtk_window_is_maximized(m_window);
    facts.minimizable = true;
    facts.visible = gtk_widget_get_visible(widget);
    answer = std::move(facts);
  });
  return answer;
}

// Reads the state and asks for the change within one main-thread task. Success means that the
// request was made; the window manager carries it out later and may decline.
Result<void> GtkWebWindow::toggle_maximize() {
  Result<void> done = fail(Error::Code::NotFound, "the window `" + m_label + "` has closed");
  m_app.run_on_main_and_wait([&] {
    if (!m_window) return;
    if (gtk_window_is_maximized(m_window)) {
      gtk_window_unmaximize(m_window);
    } else {
      gtk_window_maximize(m_window);
    }
    done = {};
  });
  return done;
}

Result<void> GtkWebWindow::toggle_devtools() {
  Result<void> done = fail(Error::Code::NotFound, "the window `" + m_label + "` has closed");
  m_app.run_on_main_and_wait([&] {
    if (!m_web_view) return;
    WebKitSettings* settings = webkit_web_view_get_settings(m_web_view);
    // The inspector opens only with developer extras enabled. The setting stays on after the
    // inspector is closed.
    webkit_settings_set_enable_developer_extras(settings, TRUE);
    WebKitWebInspector* inspector = webkit_web_view_get_inspector(m_web_view);
    // The inspector has a web view of its own only while it is open, which makes this the test for
    // closing it.
    if (webkit_web_inspector_get_web_view(inspector)) {
      webkit_web_inspector_close(inspector);
    } else {
      webkit_web_inspector_show(inspector);
    }
    done = {};
  });
  return done;
}

// `menu` must not be null. NotFound also covers a window that is not realized yet, since the
// pop-up needs a surface. Success means the menu was asked to open; the user's choice arrives
// later through `on_menu_event`.
Result<void> GtkWebWindow::popup_menu(std::shared_ptr<Menu> menu, MenuEventHandler on_menu_event,
                                      std::optional<PhysicalPosition> at) {
  Result<void> done = fail(Error::Code::NotFound, "the window `" + m_label + "` has closed");
  m_app.run_on_main_and_wait([&] {
    GdkWindow* surface = m_window ? gtk_widget_get_window(GTK_WIDGET(m_window)) : nullptr;
    if (!surface) return;
    GtkWidget* widget = popup_menu_widget(m_app, *menu, std::move(on_menu_event));
    if (!widget) {
      done = fail(Error::Code::InvalidInput, "a menu of another tray service");
      return;
    }
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(m_window));
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(surface));
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    // A one-pixel anchor in logical coordinates relative to the surface. With scale 2, a position
    // of 301, 200 becomes 150, 100. Without a position the pointer's place is used, and without a
    // pointer the surface's top left corner.
    GdkRectangle place{0, 0, 1, 1};
    if (at) {
      place.x = at->x / scale;
      place.y = at->y / scale;
    } else if (pointer) {
      gdk_window_get_device_position(surface, pointer, &place.x, &place.y, nullptr);
    }
    // The page's call comes from no input event of GTK's; the menu grabs the
    // pointer as though a click had opened it.
    GdkEvent* trigger = nullptr;
    if (pointer) {
      trigger = gdk_event_new(GDK_BUTTON_PRESS);
      // gdk_event_free releases the event's window, so the event needs a reference of its own.
      trigger->button.window = GDK_WINDOW(g_object_ref(surface));
      trigger->button.time = GDK_CURRENT_TIME;
      gdk_event_set_device(trigger, pointer);
    }
    // The widget lives only as long as its menu, so the menu is kept beyond this call; the one
    // shown before is let go here.
    m_popup = std::move(menu);
    gtk_menu_popup_at_rect(GTK_MENU(widget), surface, &place, GDK_GRAVITY_NORTH_WEST,
                           GDK_GRAVITY_NORTH_WEST, trigger);
    if (trigger) gdk_event_free(trigger);
    done = {};
  });
  return done;
}

// Works from any thread. The closure holds a weak pointer, so a queued call does not prolong the
// window's life and is dropped if the window has closed by then. No completion callback is given,
// so an error in the script is not reported to the caller.
void GtkWebWindow::deliver_to_page(std::uint64_t callback, const nlohmann::json& payload) {
  std::string script = bridge_callback_script(m_app.spec().invoke_key, callback, payload);
  std::weak_ptr<GtkWebWindow> weak = weak_from_this();
  auto run = [weak, script = std::move(script)] {
    auto self = weak.lock();
    if (!self || !self->m_web_view) return;
    webkit_web_view_evaluate_javascript(self->m_web_view, script.c_str(),
                                        static_cast<gssize>(script.size()), kBridgeWorld, nullptr,
                                        nullptr, nullptr, nullptr);
  };
  if (m_app.on_main_thread()) {
    run();
  } else {
    m_app.run_on_main_thread(std::move(run));
  }
}

// At commit the new document replaces the old one, whose callbacks can no longer be reached. When
// a load merely starts, the old page is still running and may stay if the load fails, so earlier
// events are ignored.
void GtkWebWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto* window = static_cast<GtkWebWindow*>(self);
  forget_page_callbacks(window->m_app, window->m_label);
}

}  // namespace platform
