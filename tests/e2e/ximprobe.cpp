// A window of its own that runs the X11 driver's input method (xim.cpp) as the driver does, for the tests of the
// method alone: `tamblo_ximprobe plain|masked` opens it once the window is drawn and prints, a line each, "ready"
// then "commit <text>" for the method's committed text and "key <keysym name>" for every other key press; F5
// drops the composition ("reset"), F6 gives the focus to a control other than the answer box and F7 back to it.
// Before Xlib, whose None macro would stand in for the widgets' WindowId::None.
#include "platform/linux/widgets/driver.h"
// NOLINTNEXTLINE(llvm-include-order)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/linux/x11/xim.h"

namespace tamblo {

void widgets::AwaitFontSetup() {}

namespace x11 {
// The probe's window is drawn at scale 1.
int DevicePixels(int logical) { return logical; }
}  // namespace x11

namespace {

void Say(const char* what, const std::string& detail) {
  std::printf("%s %s\n", what, detail.c_str());
  std::fflush(stdout);
}

widgets::ImeState StateOf(bool masked, bool answrFocused, int caretX) {
  return {.enabled = answrFocused, .masked = masked, .caretX = caretX, .caretY = 10, .caretWidth = 1,
          .caretHeight = 20};
}

int Run(bool masked) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 2;
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 300, 60, 0, 0, 0xffffff);
  XStoreName(display, window, "Tamblo XIM probe");
  XSelectInput(display, window, ExposureMask | KeyPressMask | KeyReleaseMask | FocusChangeMask);
  XMapWindow(display, window);
  XEvent event{};
  do {
    XNextEvent(display, &event);
  } while (event.type != Expose);
  x11::XimOpen(display, window);
  bool answrFocused = true;
  int caretX = 5;
  x11::XimSync(StateOf(masked, answrFocused, caretX));
  Say("ready", "");
  for (;;) {
    XNextEvent(display, &event);
    if (x11::XimFilter(event) || event.type != KeyPress) continue;
    Text text;
    if (x11::XimCommit(event.xkey, text)) {
      Say("commit", ToUtf8(text));
      caretX += 10 * static_cast<int>(text.size());
      x11::XimSync(StateOf(masked, answrFocused, caretX));
      continue;
    }
    char bytes[32] = {};
    KeySym sym = NoSymbol;
    XLookupString(&event.xkey, bytes, sizeof bytes, &sym, nullptr);
    const char* name = XKeysymToString(sym);
    Say("key", name != nullptr ? name : "NoSymbol");
    if (sym == XK_F5) {
      x11::XimReset();
      Say("reset", "");
    } else if (sym == XK_F6 || sym == XK_F7) {
      answrFocused = sym == XK_F7;
      x11::XimSync(StateOf(masked, answrFocused, caretX));
    }
  }
}

}  // namespace

}  // namespace tamblo

int main(int argc, char** argv) {
  if (argc != 2 || (std::strcmp(argv[1], "plain") != 0 && std::strcmp(argv[1], "masked") != 0)) return 2;
  return tamblo::Run(std::strcmp(argv[1], "masked") == 0);
}
