// The drawn-prompt floor: floor.c's bare window, which also draws one line of text with Xft in the font Tamblo's
// prompt uses (sans, 13 pixels: 9.75 points at 96 dpi), every step after the other: open the display, create and
// map the window, set up fontconfig and open the font, draw on the first Expose. It ends on Enter.
#include <X11/Xft/Xft.h>
#include <X11/keysym.h>

#include "floor.h"

int main(int argc, char** argv) {
  const char* title = argc > 1 ? argv[1] : "Bench floor Xft";
  const char* text = argc > 2 ? argv[2] : "Your name?";
  Display* d = XOpenDisplay(NULL);
  if (!d) return 2;
  int screen = DefaultScreen(d);
  Window w = map_floor_window(d, title);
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
