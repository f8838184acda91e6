// How Tamblo's window gets on screen sooner than FLTK alone would put it there. Three things are deferred or skipped.
// The X input method is not opened while the display is opened, as FLTK does, but once the first frame is drawn:
// opening it makes libX11 parse the locale's whole Compose table, a large part of the time before the window mapped,
// which nothing needs before the first key (bash bench/profile shows the timeline). The first frame is drawn from the
// window's own Expose events alone, so focus and key events wait in the queue, in order, until the input method exists;
// the end-to-end test test_dead_keys_and_compose_sequences (tests/e2e/test_keys.py) fails when either step is done the
// plain FLTK way. And FLTK's options are set in memory, so it never reads or writes its preference files.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <array>
#include <chrono>

#include "platform/fltk/frontend.h"
#include "platform/fltk/startup.h"

namespace {

using OpenIM = XIM (*)(Display*, XrmDatabase, char*, char*);

bool gInputMethodHeld = true;

}  // namespace

// Tamblo's own XOpenIM stands in for libX11's: until the first window is drawn it answers that there is none.
extern "C" XIM XOpenIM(Display* display, XrmDatabase database, char* resName, char* resClass) {
  if (gInputMethodHeld) return nullptr;
  // RTLD_NEXT finds the definition this one hides: libX11's.
  static const auto real = reinterpret_cast<OpenIM>(dlsym(RTLD_NEXT, "XOpenIM"));
  return real == nullptr ? nullptr : real(display, database, resName, resClass);
}

namespace tamblo::fltk {

namespace {

// Long enough for a busy window manager to map a new window; a window still unmapped by then is drawn later,
// from the event loop, like any other.
constexpr std::chrono::milliseconds kExposeWait{2000};

using OptionValues = std::array<unsigned char, Fl::OPTION_LAST>;

// FLTK 1.3 reads its options from preference files under /etc/fltk and ~/.fltk the first time it needs one,
// and writes them back; Tamblo reads and writes no files. FLTK keeps the options in private members with no
// setter that skips the files; naming them in an explicit instantiation is the one way the language allows to
// reach them.
template <unsigned char (*Options)[Fl::OPTION_LAST], unsigned char* OptionsRead>
struct OptionStore {
  friend void StoreOptions(const OptionValues& values) {
    std::copy(values.begin(), values.end(), *Options);
    *OptionsRead = 1;
  }
};

void StoreOptions(const OptionValues& values);

template struct OptionStore<&Fl::options_, &Fl::options_read_>;

// XCheckIfEvent fixes the predicate's type, argument included.
Bool IsExposeOf(Display* /*display*/, XEvent* event, XPointer window) {  // NOLINT(readability-non-const-parameter)
  return event->type == Expose && event->xexpose.window == *reinterpret_cast<Window*>(window) ? True : False;
}

// Draws a window that has just been mapped as soon as the server exposes it, waiting a bounded time for that
// and handling no other event meanwhile.
void DrawFirstFrame(Fl_Window& window) {
  Window xid = fl_xid(&window);
  if (xid == 0) return;
  const auto deadline = std::chrono::steady_clock::now() + kExposeWait;
  XEvent event{};
  while (XCheckIfEvent(fl_display, &event, IsExposeOf, reinterpret_cast<XPointer>(&xid)) == False) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    pollfd connection{ConnectionNumber(fl_display), POLLIN, 0};
    poll(&connection, 1, static_cast<int>(left.count()));
  }
  do {
    fl_handle(event);
  } while (XCheckIfEvent(fl_display, &event, IsExposeOf, reinterpret_cast<XPointer>(&xid)) == True);
  Fl::flush();
}

// Opens the X input method for a shown window, the first time only.
void AllowInputMethod(Fl_Window& window) {
  if (!gInputMethodHeld) return;
  gInputMethodHeld = false;
  const Window xid = fl_xid(&window);
  if (xid == 0) return;
  // Xlib loads its locale database here, not while the window is still to be mapped.
  XSetLocaleModifiers("@im=");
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

}  // namespace

void SetOptions() {
  OptionValues values{};
  values[Fl::OPTION_ARROW_FOCUS] = 0;    // arrow keys move the caret, not the focus
  values[Fl::OPTION_VISIBLE_FOCUS] = 1;  // the focused control shows its focus frame
  values[Fl::OPTION_DND_TEXT] = 0;       // dragging would move the shown stars, not the real text
  values[Fl::OPTION_SHOW_TOOLTIPS] = 0;
  StoreOptions(values);
}

void ShowDialog(Fl_Window& window) {
  MapWithDialogHints(window);
  DrawFirstFrame(window);
  EndLaunch();
  AllowInputMethod(window);
}

}  // namespace tamblo::fltk
