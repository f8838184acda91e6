// The drawn-prompt floor: floor.c's bare window, which also draws one line of text with Xft in the font Tamblo's
// prompt uses (sans, 13 pixels: 9.75 points at 96 dpi), every step after the other: open the display, create and
// map the window, set up fontconfig and open the font, draw on the first Expose. It ends on Enter.
#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <string.h>

int main(int argc, char** argv) {
  const char* title = argc > 1 ? argv[1] : "Bench floor Xft";
  const char* text = argc > 2 ? argv[2] : "Your name?";
  Display* d = XOpenDisplay(NULL);
  if (!d) return 2;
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
  XFlush(d);
  XftFont* font = XftFontOpen(d, screen, XFT_FAMILY, XftTypeString, "sans", XFT_PIXEL_SIZE, XftTypeDouble, 13.0,
                              NULL);
  if (!font) return 3;
  Visual* visual = DefaultVisual(d, screen);
  Colormap colormap = DefaultColormap(d, screen);
  XftDraw* draw = XftDrawCreate(d, w, visual, colormap);
  XftColor black;
  XftColorAllocName(d, visual, colormap, "black", &black);
  for (;;) {
    XEvent ev;
    XNextEvent(d, &ev);
    if (ev.type == Expose && ev.xexpose.count == 0) {
      XftDrawStringUtf8(draw, &black, font, 8, 16 + font->ascent, (const FcChar8*)text, (int)strlen(text));
      XFlush(d);
    }
    if (ev.type == KeyPress && XLookupKeysym(&ev.xkey, 0) == XK_Return) return 0;
  }
}
