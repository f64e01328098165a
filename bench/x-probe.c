// The benchmarks' hands and eyes on the X display: reads commands from
// standard input, one a line, and answers each with one line.
//
//   count                    pixels of the screen by colour: "<orange> <star>"
//   save <path>              the screen as a PNG file
//   focus <pid>              gives the input focus to that process's window
//   move <x> <y>             moves the pointer
//   key <keysym>             presses and releases a key ("Down", "g", "Shift+t")
//   hide <pid> / show <pid>  unmaps / maps that process's top-level windows
//   resize <pid> <w> <h>     resizes that process's main window
//
// "orange" counts the bright pixels of the asset stars' colour (#f09350 and
// its glow), "star" every bright, clearly tinted pixel. Times are not taken
// here: the caller stamps each answer as it arrives.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static Display* display;

static int is_orange(int r, int g, int b) { return r >= 140 && r - g >= 40 && g - b >= 35; }

static int is_star(int r, int g, int b) {
  int high = r > g ? (r > b ? r : b) : (g > b ? g : b);
  int low = r < g ? (r < b ? r : b) : (g < b ? g : b);
  return high > 140 && high - low > 70;
}

static XImage* grab(void) {
  Window root = DefaultRootWindow(display);
  XWindowAttributes attributes;
  XGetWindowAttributes(display, root, &attributes);
  return XGetImage(display, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
}

static void save(const char* path) {
  XImage* image = grab();
  FILE* file = image ? fopen(path, "wb") : NULL;
  png_structp png = file ? png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL) : NULL;
  png_infop info = png ? png_create_info_struct(png) : NULL;
  if (!info || setjmp(png_jmpbuf(png))) {
    printf("error cannot save %s\n", path);
  } else {
    png_init_io(png, file);
    png_set_IHDR(png, info, image->width, image->height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_bytep row = malloc(3 * (size_t)image->width);
    for (int y = 0; y < image->height; ++y) {
      for (int x = 0; x < image->width; ++x) {
        unsigned long pixel = XGetPixel(image, x, y);
        row[3 * x] = (pixel >> 16) & 0xff;
        row[3 * x + 1] = (pixel >> 8) & 0xff;
        row[3 * x + 2] = pixel & 0xff;
      }
      png_write_row(png, row);
    }
    free(row);
    png_write_end(png, NULL);
    printf("ok\n");
  }
  if (png) png_destroy_write_struct(&png, info ? &info : NULL);
  if (file) fclose(file);
  if (image) XDestroyImage(image);
}

static void count(void) {
  XImage* image = grab();
  if (!image) {
    printf("0 0\n");
    return;
  }
  long orange = 0, star = 0;
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      unsigned long pixel = XGetPixel(image, x, y);
      int r = (pixel >> 16) & 0xff, g = (pixel >> 8) & 0xff, b = pixel & 0xff;
      orange += is_orange(r, g, b);
      star += is_star(r, g, b);
    }
  }
  XDestroyImage(image);
  printf("%ld %ld\n", orange, star);
}

// The process id a window carries in _NET_WM_PID, or 0.
static long window_pid(Window window) {
  Atom pid_atom = XInternAtom(display, "_NET_WM_PID", True);
  if (pid_atom == None) return 0;
  Atom type;
  int format;
  unsigned long items, after;
  unsigned char* data = NULL;
  long pid = 0;
  if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                         &data) == Success &&
      data && items == 1)
    pid = *(unsigned long*)data;
  if (data) XFree(data);
  return pid;
}

// The largest top-level window of the process, or 0; with `each`, applied to all of them.
static Window windows_of(long pid, void (*each)(Window)) {
  Window root = DefaultRootWindow(display), parent, *children = NULL, found = 0;
  unsigned int n = 0;
  long best = 0;
  if (!XQueryTree(display, root, &root, &parent, &children, &n)) return 0;
  for (unsigned int i = 0; i < n; ++i) {
    if (window_pid(children[i]) != pid) continue;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, children[i], &attributes)) continue;
    if (each) each(children[i]);
    long area = (long)attributes.width * attributes.height;
    if (attributes.map_state == IsViewable && area > best) {
      best = area;
      found = children[i];
    }
  }
  if (children) XFree(children);
  return found;
}

static void unmap(Window window) { XUnmapWindow(display, window); }
static void map(Window window) { XMapWindow(display, window); }

static void key(const char* name) {
  int shifted = strncmp(name, "Shift+", 6) == 0;
  KeySym sym = XStringToKeysym(shifted ? name + 6 : name);
  KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
  KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
  if (!code) {
    printf("error unknown key %s\n", name);
    return;
  }
  if (shifted) XTestFakeKeyEvent(display, shift, True, CurrentTime);
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  if (shifted) XTestFakeKeyEvent(display, shift, False, CurrentTime);
  XFlush(display);
  printf("ok\n");
}

int main(void) {
  display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "x-probe: no display\n");
    return 1;
  }
  char line[256];
  setvbuf(stdout, NULL, _IOLBF, 0);
  while (fgets(line, sizeof line, stdin)) {
    char word[32] = "", arg[128] = "";
    int x = 0, y = 0, width = 0;
    if (sscanf(line, "%31s", word) != 1) continue;
    if (strcmp(word, "count") == 0) {
      count();
    } else if (strcmp(word, "save") == 0 && sscanf(line, "%*s %127s", arg) == 1) {
      save(arg);
    } else if (strcmp(word, "key") == 0 && sscanf(line, "%*s %127s", arg) == 1) {
      key(arg);
    } else if (strcmp(word, "move") == 0 && sscanf(line, "%*s %d %d", &x, &y) == 2) {
      XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
      XFlush(display);
      printf("ok\n");
    } else if (strcmp(word, "focus") == 0 && sscanf(line, "%*s %d", &x) == 1) {
      Window window = windows_of(x, NULL);
      if (window) {
        XRaiseWindow(display, window);
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        XSync(display, False);
        printf("ok\n");
      } else {
        printf("error no window\n");
      }
    } else if (strcmp(word, "resize") == 0 && sscanf(line, "%*s %d %d %d", &x, &y, &width) == 3) {
      Window window = windows_of(x, NULL);
      if (window) XResizeWindow(display, window, y, width);
      XSync(display, False);
      printf(window ? "ok\n" : "error no window\n");
    } else if ((strcmp(word, "hide") == 0 || strcmp(word, "show") == 0) && sscanf(line, "%*s %d", &x) == 1) {
      windows_of(x, word[0] == 'h' ? unmap : map);
      XSync(display, False);
      printf("ok\n");
    } else {
      printf("error unknown command\n");
    }
  }
  XCloseDisplay(display);
  return 0;
}
