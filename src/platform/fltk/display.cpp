#include <FL/Fl.H>
#include <FL/x.H>
#include <fcntl.h>

#include <clocale>
#include <cmath>
#include <cstdlib>

#include "platform/fltk/frontend.h"
#include "window/layout.h"

namespace tamblo::fltk {

namespace {

constexpr int kDefaultDpi = 96;

bool gHaveDisplay = false;
int gDpi = kDefaultDpi;

// Xlib's default handler ends the program on any protocol error; a refused request is not worth that.
int IgnoreXError(Display* /*display*/, XErrorEvent* /*error*/) { return 0; }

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
  // What FLTK's own opener does first, so that input methods and composed characters work.
  std::setlocale(LC_CTYPE, "");
  XSetLocaleModifiers("@im=");
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  // The started program must not inherit the X connection.
  fcntl(XConnectionNumber(display), F_SETFD, FD_CLOEXEC);
  XSetErrorHandler(IgnoreXError);
  fl_open_display(display);
  gDpi = ReadDpi(display);
  gHaveDisplay = true;
  return true;
}

bool HaveDisplay() { return gHaveDisplay; }

int Dpi() { return gDpi; }

int Scale(int pixelsAt96) { return layout::ToPixels(pixelsAt96 * (layout::kTwipsPerInch / kDefaultDpi), gDpi); }

}  // namespace tamblo::fltk
