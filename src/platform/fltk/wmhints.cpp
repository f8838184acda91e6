#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>

#include "platform/fltk/frontend.h"
#include "platform/fltk/startup.h"

namespace tamblo::fltk {

namespace {

// From the Motif window-manager hints that X window managers read.
constexpr long kHintsFunctions = 1L << 0;
constexpr long kHintsDecorations = 1L << 1;
constexpr long kFuncMove = 1L << 2;
constexpr long kFuncClose = 1L << 5;
constexpr long kDecorBorder = 1L << 1;
constexpr long kDecorTitle = 1L << 3;

// An EWMH window manager names its check window on the root window and on that window itself.
bool WindowManagerRuns() {
  const Atom check = XInternAtom(fl_display, "_NET_SUPPORTING_WM_CHECK", False);
  auto readCheck = [&](Window on) -> Window {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    Window found = None;
    if (XGetWindowProperty(fl_display, on, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
            Success &&
        type == XA_WINDOW && format == 32 && count == 1) {
      found = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
    }
    if (data != nullptr) XFree(data);
    return found;
  };
  const Window wm = readCheck(XDefaultRootWindow(fl_display));
  return wm != None && readCheck(wm) == wm;
}

// FLTK asks for static gravity, which puts the client area at the window's position; north-west gravity puts
// the frame's outer corner there, as Windows does.
void PlaceFrame(Window xid) {
  XSizeHints* hints = XAllocSizeHints();
  if (hints == nullptr) return;
  long supplied = 0;
  if (XGetWMNormalHints(fl_display, xid, hints, &supplied) != 0) {
    hints->flags |= PWinGravity;
    hints->win_gravity = NorthWestGravity;
    XSetWMNormalHints(fl_display, xid, hints);
  }
  XFree(hints);
}

}  // namespace

// Motif hints cannot drop the close button and keep the close command; the command stays, because it is
// how the user closes Tamblo (Alt+F4 sends WM_DELETE_WINDOW), so some window managers still show the button.
void MapWithDialogHints(Fl_Window& window) {
  // FLTK writes its own hints and maps the window in one go; holding the server until ours replace them
  // keeps the window manager from reading FLTK's.
  XGrabServer(fl_display);
  window.show();
  const Window xid = fl_xid(&window);
  if (xid != 0) {
    const Atom hints = XInternAtom(fl_display, "_MOTIF_WM_HINTS", False);
    long prop[5] = {kHintsFunctions | kHintsDecorations, kFuncMove | kFuncClose, kDecorBorder | kDecorTitle, 0, 0};
    XChangeProperty(fl_display, xid, hints, hints, 32, PropModeReplace, reinterpret_cast<unsigned char*>(prop), 5);
    PlaceFrame(xid);
    MarkFirstWindow(xid);
  }
  XUngrabServer(fl_display);
  XFlush(fl_display);
  // Without a window manager nobody gives the new window the keyboard; it is mapped by now, so it asks.
  if (xid != 0 && !WindowManagerRuns()) XSetInputFocus(fl_display, xid, RevertToParent, CurrentTime);
}

}  // namespace tamblo::fltk
