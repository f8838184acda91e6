#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <dlfcn.h>

#include "platform/fltk/frontend.h"

namespace {

using OpenIM = XIM (*)(Display*, XrmDatabase, char*, char*);

bool gInputMethodHeld = true;

}  // namespace

// Tamblo's own XOpenIM stands in for libX11's: opening an input method reads the locale's whole Compose table,
// which FLTK does in fl_open_display, before any window exists; until the first window is drawn it answers
// that there is none.
extern "C" XIM XOpenIM(Display* display, XrmDatabase database, char* resName, char* resClass) {
  if (gInputMethodHeld) return nullptr;
  // RTLD_NEXT finds the definition this one hides: libX11's.
  static const auto real = reinterpret_cast<OpenIM>(dlsym(RTLD_NEXT, "XOpenIM"));
  return real == nullptr ? nullptr : real(display, database, resName, resClass);
}

namespace tamblo::fltk {

void AllowInputMethod(Fl_Window& window) {
  if (!gInputMethodHeld) return;
  gInputMethodHeld = false;
  const Window xid = fl_xid(&window);
  if (xid == 0) return;
  // FLTK 1.3 opens a missing input method only when the pointer enters one of its windows, and its opener is
  // not exported; a pointer that enters and leaves again at once, outside every control, runs it now.
  XEvent crossing{};
  crossing.xcrossing.type = EnterNotify;
  crossing.xcrossing.display = fl_display;
  crossing.xcrossing.window = xid;
  crossing.xcrossing.detail = NotifyNonlinear;
  crossing.xcrossing.x = -1;
  crossing.xcrossing.y = -1;
  fl_handle(crossing);
  crossing.xcrossing.type = LeaveNotify;
  fl_handle(crossing);
}

}  // namespace tamblo::fltk
