// The floors' window: a titled 410x86 window, the size of Tamblo's, fixed in size, taking keys and Expose events,
// created and mapped on the default screen.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <string.h>

static Window map_floor_window(Display* d, const char* title) {
  int screen = DefaultScreen(d);
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 161, 274, 410, 86, 0, BlackPixel(d, screen),
                                 WhitePixel(d, screen));
  XStoreName(d, w, title);
  XChangeProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), XInternAtom(d, "UTF8_STRING", False), 8,
                  PropModeReplace, (const unsigned char*)title, (int)strlen(title));
  XSizeHints hints = {.flags = PMinSize | PMaxSize, .min_width = 410, .max_width = 410, .min_height = 86,
                      .max_height = 86};
  XSetWMNormalHints(d, w, &hints);
  XSelectInput(d, w, KeyPressMask | ExposureMask);
  XMapWindow(d, w);
  return w;
}
