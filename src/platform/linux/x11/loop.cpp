// The loop's turns on X: what the server sent is handled in order, the input method and the selections first, and
// the wait is one poll() on the connection and the widgets' descriptors, without a timeout when nothing is due, so
// an idle Tamblo makes no system call.
#include <poll.h>

#include <cerrno>
#include <vector>

#include "platform/linux/x11/client.h"
#include "platform/linux/x11/selection.h"
#include "platform/linux/x11/xim.h"

namespace tamblo::x11 {

namespace {

// The server time an event carries, for those that carry one.
Time TimeOf(const XEvent& event) {
  switch (event.type) {
    case KeyPress:
    case KeyRelease: return event.xkey.time;
    case ButtonPress:
    case ButtonRelease: return event.xbutton.time;
    case MotionNotify: return event.xmotion.time;
    case EnterNotify:
    case LeaveNotify: return event.xcrossing.time;
    case PropertyNotify: return event.xproperty.time;
    default: return CurrentTime;
  }
}

void OnExpose(const XExposeEvent& expose) {
  if (expose.count != 0) return;
  const WindowId id = IdOf(expose.window);
  Win* window = WindowOf(id);
  if (window == nullptr || !window->mapped) return;
  window->exposed = true;
  widgets::InputConfigured(id);
}

// Focus that moves with the pointer or to a window's own children, and a grab's passing focus, leave the keyboard
// where it was.
void OnFocus(const XFocusChangeEvent& focus) {
  if (focus.detail == NotifyPointer || focus.detail == NotifyInferior) return;
  if (focus.mode == NotifyGrab || focus.mode == NotifyUngrab) return;
  widgets::InputFocus(IdOf(focus.window), focus.type == FocusIn);
}

// Handles every event that has come in, without waiting; false when the connection broke.
bool HandleQueued() {
  Client& c = TheClient();
  while (!c.lost && XEventsQueued(c.display, QueuedAfterReading) > 0) {
    XEvent event{};
    XNextEvent(c.display, &event);
    HandleEvent(event);
  }
  return !c.lost;
}

}  // namespace

void HandleEvent(XEvent& event) {
  Client& c = TheClient();
  if (XimFilter(event)) return;
  if (SelectionEvent(event)) return;
  if (const Time time = TimeOf(event); time != CurrentTime) c.eventTime = time;
  switch (event.type) {
    case Expose: OnExpose(event.xexpose); break;
    case UnmapNotify:
      if (Win* window = WindowOf(IdOf(event.xunmap.window)); window != nullptr) window->exposed = false;
      break;
    case ClientMessage: WindowMessage(event); break;
    case FocusIn:
    case FocusOut: OnFocus(event.xfocus); break;
    case KeyPress:
    case KeyRelease: KeyEvent(event.xkey); break;
    case ButtonPress:
    case ButtonRelease:
    case MotionNotify:
    case EnterNotify:
    case LeaveNotify: PointerEvent(event); break;
    case MappingNotify:
      if (event.xmapping.request != MappingPointer) {
        XRefreshKeyboardMapping(&event.xmapping);
        KeymapChanged();
      }
      break;
    default:
      if (c.xkbEventBase >= 0 && event.type == c.xkbEventBase) KeymapChanged();
      break;
  }
}

bool Lost() { return TheClient().lost; }

bool Dispatch() {
  Client& c = TheClient();
  if (c.lost) return false;
  // The first frame is out by the time the widgets' loop runs: what no key needs before it is done now.
  if (!c.firstFrameOut) {
    c.firstFrameOut = true;
    FinishKeyboard();
    XimOpen(c.display, c.query.id);
    SelectionStart(c.display, c.query.id, WindowMessage);
  }
  return HandleQueued();
}

bool Wait(pollfd* fds, std::size_t count, int timeoutMs) {
  Client& c = TheClient();
  if (c.lost) return false;
  XFlush(c.display);
  // Events Xlib has read already (during a round trip) are handled at once rather than waited for.
  const bool queued = XEventsQueued(c.display, QueuedAlready) > 0;
  std::vector<pollfd> all{{ConnectionNumber(c.display), POLLIN, 0}};
  all.insert(all.end(), fds, fds + count);
  if (poll(all.data(), all.size(), queued ? 0 : timeoutMs) < 0 && errno != EINTR) {
    c.lost = true;
    return false;
  }
  for (std::size_t i = 0; i < count; ++i) fds[i].revents = all[i + 1].revents;
  if (queued || (all[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0) return HandleQueued();
  return !c.lost;
}

}  // namespace tamblo::x11
