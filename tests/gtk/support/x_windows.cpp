#include "gtk/support/x_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>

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

// The shown top-level windows of `pid`.
std::vector<Window> shown_windows_of(Display* display, pid_t pid) {
  const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  std::vector<Window> shown;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
    return shown;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, children[i], &attributes) &&
        attributes.map_state == IsViewable && belongs_to(display, children[i], pid_atom, pid))
      shown.push_back(children[i]);
  }
  if (children) XFree(children);
  return shown;
}

}  // namespace

int close_windows_of(pid_t pid) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 0;
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
  const std::vector<Window> shown = shown_windows_of(display, pid);
  for (const Window window : shown) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(delete_window);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
  }
  XCloseDisplay(display);
  return static_cast<int>(shown.size());
}

int count_windows_of(pid_t pid) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 0;
  const int count = static_cast<int>(shown_windows_of(display, pid).size());
  XCloseDisplay(display);
  return count;
}

}  // namespace test_support
