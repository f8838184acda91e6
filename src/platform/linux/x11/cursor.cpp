// The pointer's image on X: the arrow the window manager set on the root window, or the I-beam over the answer box,
// from the cursor theme through libXcursor where it is installed, else the core cursor font's. Loaded at the first
// call, a pointer enter, so the first frame never waits on the theme's files.
#include <X11/cursorfont.h>
#include <dlfcn.h>

#include <initializer_list>

#include "platform/linux/x11/client.h"

namespace tamblo::x11 {

namespace {

// libXcursor's loader of a themed cursor by name, as its header declares it; opened at run time, so the plugin
// needs it only where it is.
using LoadCursorByName = Cursor (*)(Display* display, const char* name);

Cursor LoadTextCursor(Display* display) {
  void* library = dlopen("libXcursor.so.1", RTLD_NOW | RTLD_LOCAL);
  const auto load = library == nullptr ? nullptr
                                       : reinterpret_cast<LoadCursorByName>(dlsym(library, "XcursorLibraryLoadCursor"));
  // Themes name the I-beam "text" after the CSS cursors, older ones "xterm".
  for (const char* name : {"text", "xterm"}) {
    const Cursor cursor = load == nullptr ? None : load(display, name);
    if (cursor != None) return cursor;
  }
  return XCreateFontCursor(display, XC_xterm);
}

}  // namespace

void SetPointerShape(widgets::PointerShape shape) {
  const Client& c = TheClient();
  static Cursor text = None;
  if (c.lost) return;
  if (shape == widgets::PointerShape::Text && text == None) text = LoadTextCursor(c.display);
  for (const Win* window : {&c.query, &c.failure}) {
    if (window->id == None) continue;
    if (shape == widgets::PointerShape::Text) {
      XDefineCursor(c.display, window->id, text);
    } else {
      XUndefineCursor(c.display, window->id);
    }
  }
  XFlush(c.display);
}

}  // namespace tamblo::x11
