#include "gtk/support/x_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstring>
#include <string>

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

// The largest viewable top-level window of the process, or 0.
Window main_window_of(Display* display, pid_t pid) {
  const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
  Window root = 0, parent = 0, found = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  long best = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, children[i], &attributes) ||
        attributes.map_state != IsViewable || !belongs_to(display, children[i], pid_atom, pid))
      continue;
    const long area = static_cast<long>(attributes.width) * attributes.height;
    if (area > best) {
      best = area;
      found = children[i];
    }
  }
  if (children) XFree(children);
  return found;
}

}  // namespace

bool press_keys_in(pid_t pid, std::initializer_list<const char*> keys) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  bool pressed = false;
  if (const Window window = main_window_of(display, pid)) {
    XRaiseWindow(display, window);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    pressed = true;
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
  }
  XCloseDisplay(display);
  return pressed;
}

int close_windows_of(pid_t pid) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 0;
  const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  int asked = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count; ++i) {
      XWindowAttributes attributes{};
      if (!XGetWindowAttributes(display, children[i], &attributes) ||
          attributes.map_state != IsViewable || !belongs_to(display, children[i], pid_atom, pid))
        continue;
      XEvent event{};
      event.xclient.type = ClientMessage;
      event.xclient.window = children[i];
      event.xclient.message_type = protocols;
      event.xclient.format = 32;
      event.xclient.data.l[0] = static_cast<long>(delete_window);
      event.xclient.data.l[1] = CurrentTime;
      XSendEvent(display, children[i], False, NoEventMask, &event);
      ++asked;
    }
    if (children) XFree(children);
  }
  XCloseDisplay(display);
  return asked;
}

}  // namespace test_support
