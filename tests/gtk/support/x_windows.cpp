#include "gtk/support/x_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstring>
#include <functional>

namespace test_support {
namespace {

bool belongs_to(Display* display, Window window, Atom pid_atom, pid_t pid) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) != Success)
    return false;
  const bool ours = data && format == 32 && count == 1 &&
                    static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid;
  if (data) XFree(data);
  return ours;
}

// Calls `visit` for each shown top-level window of `pid` until it answers false;
// gives how many it was called for.
int for_each_window_of(
    pid_t pid, const std::function<bool(Display*, Window, const XWindowAttributes&)>& visit) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 0;
  const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  int visited = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count; ++i) {
      XWindowAttributes attributes{};
      if (!XGetWindowAttributes(display, children[i], &attributes) ||
          attributes.map_state != IsViewable || !belongs_to(display, children[i], pid_atom, pid))
        continue;
      ++visited;
      if (!visit(display, children[i], attributes)) break;
    }
    if (children) XFree(children);
  }
  XSync(display, False);
  XCloseDisplay(display);
  return visited;
}

// A press and a release of the first button at (x, y) inside `window`, as
// the display's test extension makes them: real input, which the desktop
// libraries take as the user's (events sent to a window are not). The server
// is held meanwhile, so no other program's window can come in between.
bool click(Display* display, Window window, int x, int y) {
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) return false;
  XGrabServer(display);
  XRaiseWindow(display, window);
  int root_x = 0, root_y = 0;
  Window child = None;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &root_x, &root_y,
                        &child);
  XTestFakeMotionEvent(display, -1, root_x, root_y, CurrentTime);
  XTestFakeButtonEvent(display, Button1, True, CurrentTime);
  XTestFakeButtonEvent(display, Button1, False, CurrentTime);
  XUngrabServer(display);
  XSync(display, False);
  return true;
}

}  // namespace

bool click_window(unsigned long window, int x, int y) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  const bool clicked = click(display, window, x, y);
  XCloseDisplay(display);
  return clicked;
}

bool click_window_of(pid_t pid, int x, int y) {
  bool clicked = false;
  for_each_window_of(pid, [&](Display* display, Window window, const XWindowAttributes&) {
    clicked = click(display, window, x, y);
    return false;
  });
  return clicked;
}

bool press_keys_in(pid_t pid, std::initializer_list<const char*> keys) {
  // The largest window is the main one: a pop-up of the same process may be
  // shown beside it.
  Window largest = 0;
  long best = 0;
  for_each_window_of(pid, [&](Display*, Window window, const XWindowAttributes& attributes) {
    const long area = static_cast<long>(attributes.width) * attributes.height;
    if (area > best) {
      best = area;
      largest = window;
    }
    return true;
  });
  if (!largest) return false;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  XRaiseWindow(display, largest);
  XSetInputFocus(display, largest, RevertToParent, CurrentTime);
  bool pressed = true;
  const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
  for (const char* key : keys) {
    const bool shifted = std::strncmp(key, "Shift+", 6) == 0;
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(shifted ? key + 6 : key));
    if (!code || (shifted && !shift)) {
      pressed = false;
      break;
    }
    if (shifted) XTestFakeKeyEvent(display, shift, True, CurrentTime);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    if (shifted) XTestFakeKeyEvent(display, shift, False, CurrentTime);
    XSync(display, False);
  }
  XCloseDisplay(display);
  return pressed;
}

int close_windows_of(pid_t pid) {
  return for_each_window_of(pid, [](Display* display, Window window, const XWindowAttributes&) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    return true;
  });
}

std::optional<WindowFrame> window_frame_of(pid_t pid) {
  std::optional<WindowFrame> frame;
  for_each_window_of(pid, [&](Display*, Window, const XWindowAttributes& attributes) {
    // Without a window manager a top-level window is a child of the root, so
    // its place is on the screen.
    frame = WindowFrame{attributes.x, attributes.y, attributes.width, attributes.height};
    return false;
  });
  return frame;
}

int resize_windows_of(pid_t pid, int width, int height) {
  return for_each_window_of(pid, [&](Display* display, Window window, const XWindowAttributes&) {
    XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    return true;
  });
}

int count_windows_of(pid_t pid) {
  return for_each_window_of(pid, [](Display*, Window, const XWindowAttributes&) { return true; });
}

}  // namespace test_support
