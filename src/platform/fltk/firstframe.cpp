#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>

#include "platform/fltk/frontend.h"

namespace tamblo::fltk {

namespace {

// Long enough for a busy window manager to map a new window; a window still unmapped by then is drawn later,
// from the event loop, like any other.
constexpr std::chrono::milliseconds kExposeWait{2000};

// XCheckIfEvent fixes the predicate's type, argument included.
Bool IsExposeOf(Display* /*display*/, XEvent* event, XPointer window) {  // NOLINT(readability-non-const-parameter)
  return event->type == Expose && event->xexpose.window == *reinterpret_cast<Window*>(window) ? True : False;
}

}  // namespace

void DrawFirstFrame(Fl_Window& window) {
  Window xid = fl_xid(&window);
  if (xid == 0) return;
  const auto deadline = std::chrono::steady_clock::now() + kExposeWait;
  XEvent event{};
  // Only the window's Expose events are taken out of the queue; focus and key events stay in it, in order, for
  // the event loop, which runs once the input method is open.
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

}  // namespace tamblo::fltk
