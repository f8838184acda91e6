// The floor: a bare Xlib program that opens and maps one titled 410x86 window, the size of Tamblo's,
// and ends on Enter. Nothing that shows a window on X can be faster than this.
#include <X11/keysym.h>

#include "floor.h"

int main(int argc, char** argv) {
  const char* title = argc > 1 ? argv[1] : "Bench floor";
  Display* d = XOpenDisplay(NULL);
  if (!d) return 2;
  map_floor_window(d, title);
  for (;;) {
    XEvent ev;
    XNextEvent(d, &ev);
    if (ev.type == KeyPress && XLookupKeysym(&ev.xkey, 0) == XK_Return) return 0;
  }
}
