// The pointer on X: where it is on which window, in logical pixels, and the main and middle buttons with the
// modifiers held, reported to the widgets (what a click does is theirs).
#include "platform/linux/x11/client.h"

namespace tamblo::x11 {

namespace {

double Logical(int device) { return device / TheClient().scale; }

void Button(const XButtonEvent& button) {
  if (button.button != Button1 && button.button != Button2) return;
  const bool pressed = button.type == ButtonPress;
  TheClient().inputTime = button.time;
  // A press on a window the pointer has not been seen to enter (a window manager's grab ended there) puts it there.
  widgets::InputPointerMotion(Logical(button.x), Logical(button.y));
  const auto which = button.button == Button1 ? widgets::PointerButton::Main : widgets::PointerButton::Middle;
  widgets::InputPointerButton(which, pressed, ModsOf(button.state), static_cast<std::uint32_t>(button.time));
  // A drag that ended outside the window left it then (PointerEvent kept its leave back).
  const Win* window = WindowOf(IdOf(button.window));
  const bool outside = window == nullptr || button.x < 0 || button.y < 0 || button.x >= DevicePixels(window->width) ||
                       button.y >= DevicePixels(window->height);
  if (!pressed && outside) widgets::InputPointerLeave();
}

}  // namespace

void PointerEvent(XEvent& event) {
  switch (event.type) {
    case EnterNotify:
      widgets::InputPointerEnter(IdOf(event.xcrossing.window), Logical(event.xcrossing.x), Logical(event.xcrossing.y));
      break;
    case LeaveNotify:
      // While a button is held the pointer's events stay with the window it was pressed on: the drag goes on.
      if (event.xcrossing.mode == NotifyNormal && (event.xcrossing.state & (Button1Mask | Button2Mask)) != 0) break;
      widgets::InputPointerLeave();
      break;
    case MotionNotify: widgets::InputPointerMotion(Logical(event.xmotion.x), Logical(event.xmotion.y)); break;
    case ButtonPress:
    case ButtonRelease: Button(event.xbutton); break;
    default: break;
  }
}

}  // namespace tamblo::x11
