#include <FL/Fl.H>
#include <FL/x.H>
#include <fcntl.h>

#include <clocale>
#include <csetjmp>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "platform/fltk/fallback.h"
#include "platform/fltk/fontsetup.h"
#include "platform/fltk/frontend.h"
#include "platform/design/layout.h"

namespace tamblo::fltk {

namespace {

constexpr int kDefaultDpi = 96;

bool gHaveDisplay = false;
int gDpi = kDefaultDpi;

// Where a broken connection returns to: the innermost WhileConnected that is running, or none.
struct Guard {
  std::jmp_buf jump;
};
Guard* gGuard = nullptr;

// Xlib calls this when the connection breaks and ends the program if it returns; inside a guard it does not.
int OnConnectionLost(Display* /*display*/) {
  gHaveDisplay = false;
  // The frames skipped hold only FLTK's and Xlib's event handling and the step's own state, none of which is
  // used again: the logic ends Tamblo once told the display is gone.
  if (gGuard != nullptr) std::longjmp(gGuard->jump, 1);  // NOLINT(cert-err52-cpp)
  return 0;
}

// Xlib's default handler ends the program on any protocol error; a refused request is not worth that.
int IgnoreXError(Display* /*display*/, XErrorEvent* /*error*/) { return 0; }

// Every atom FLTK's opener and Tamblo's window ask for before the first frame, the launch's included. FLTK
// interns them one by one, a round trip each; interned here in one batch, Xlib answers the later single requests
// (and Tamblo's own batches) from its own cache.
constexpr const char* kAtomsBeforeFirstFrame[] = {
    "WM_DELETE_WINDOW", "WM_PROTOCOLS", "_MOTIF_WM_HINTS", "TARGETS", "CLIPBOARD", "TIMESTAMP",
    "PRIMARY_TIMESTAMP", "CLIPBOARD_TIMESTAMP", "XdndAware", "XdndSelection", "XdndEnter", "XdndTypeList",
    "XdndPosition", "XdndLeave", "XdndDrop", "XdndStatus", "XdndActionCopy", "XdndFinished", "text/uri-list",
    "text/plain;charset=UTF-8", "text/plain;charset=utf-8", "text/plain", "TEXT", "COMPOUND_TEXT", "UTF8_STRING",
    "image/bmp", "image/png", "INCR", "_NET_WM_PID", "_NET_WM_NAME", "_NET_WM_ICON_NAME",
    "_NET_SUPPORTING_WM_CHECK", "_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN", "_NET_WM_FULLSCREEN_MONITORS",
    "_NET_WORKAREA", "_NET_WM_ICON", "_NET_ACTIVE_WINDOW", "WM_LOCALE_NAME", "_NET_STARTUP_ID",
    "_NET_WM_USER_TIME",
};

void InternAtomsAtOnce(Display* display) {
  Atom atoms[std::size(kAtomsBeforeFirstFrame)] = {};
  XInternAtoms(display, const_cast<char**>(kAtomsBeforeFirstFrame), static_cast<int>(std::size(atoms)), False,
               atoms);
}

int ReadDpi(Display* display) {
  const char* value = XGetDefault(display, "Xft", "dpi");
  if (value == nullptr) return kDefaultDpi;
  char* end = nullptr;
  const double dpi = std::strtod(value, &end);
  if (end == value || !(dpi >= 24.0 && dpi <= 960.0)) return kDefaultDpi;
  return static_cast<int>(std::lround(dpi));
}

}  // namespace

bool OpenDisplay() {
  // What FLTK's own opener does first, so that input methods and composed characters work; Xlib's side of it
  // waits for the input method (show.cpp).
  std::setlocale(LC_CTYPE, "");
  // After setlocale, which must not run beside another thread that uses the locale.
  StartFontSetup();
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  // The started program must not inherit the X connection.
  fcntl(XConnectionNumber(display), F_SETFD, FD_CLOEXEC);
  XSetErrorHandler(IgnoreXError);
  InternAtomsAtOnce(display);
  fl_open_display(display);
  // FLTK's own handler would end Tamblo as if the user had closed the window.
  XSetIOErrorHandler(OnConnectionLost);
  UseFallbackFonts();
  gDpi = ReadDpi(display);
  gHaveDisplay = true;
  return true;
}

bool WhileConnected(void (*step)(void*), void* context) {
  if (!gHaveDisplay) return false;
  Guard* const outer = gGuard;
  Guard here{};
  gGuard = &here;
  if (setjmp(here.jump) != 0) {  // NOLINT(cert-err52-cpp)
    gGuard = outer;
    return false;
  }
  step(context);
  gGuard = outer;
  return gHaveDisplay;
}

int Dpi() { return gDpi; }

int Scale(int pixelsAt96) { return layout::ToPixels(pixelsAt96 * (layout::kTwipsPerInch / kDefaultDpi), gDpi); }

}  // namespace tamblo::fltk
