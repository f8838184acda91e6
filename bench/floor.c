// The floor: a bare Xlib program that opens and maps one titled 410x86 window, the size of Tamblo's,
// and ends on Enter. Nothing that shows a window on X can be faster than this.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <string.h>

int main(int argc, char** argv) {
  const char* title = argc > 1 ? argv[1] : "Bench floor";
  Display* d = XOpenDisplay(NULL);
  if (!d) return 2;
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 161, 274, 410, 86, 0, BlackPixel(d, DefaultScreen(d)),
                                 WhitePixel(d, DefaultScreen(d)));
  XStoreName(d, w, title);
  XChangeProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), XInternAtom(d, "UTF8_STRING", False), 8,
                  PropModeReplace, (const unsigned char*)title, (int)strlen(title));
  XSizeHints hints = {.flags = PMinSize | PMaxSize, .min_width = 410, .max_width = 410, .min_height = 86,
                      .max_height = 86};
  XSetWMNormalHints(d, w, &hints);
  XSelectInput(d, w, KeyPressMask | ExposureMask);
  XMapWindow(d, w);
  for (;;) {
    XEvent ev;
    XNextEvent(d, &ev);
    if (ev.type == KeyPress && XLookupKeysym(&ev.xkey, 0) == XK_Return) return 0;
  }
}
