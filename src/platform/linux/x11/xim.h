// The X input method (XIM) for the answer box, when XMODIFIERS names one.
#pragma once
#include <X11/Xlib.h>
#include "platform/linux/widgets/driver.h"
#include "types/text.h"
namespace tamblo::x11 {
// Opens the input method XMODIFIERS names, for `query`; nothing when it names none or none answers. Called once the
// first frame is out.
void XimOpen(Display* display, Window query);
// XFilterEvent for every event before the driver handles it; true when the method took the event.
bool XimFilter(XEvent& event);
// True when a KeyPress carries text the method committed, and that text.
bool XimCommit(XKeyEvent& event, Text& text);
// Follows the widgets' state: the method has the focus only while the plain answer box has it; the spot follows the caret.
void XimSync(const widgets::ImeState& state);
// The answer box's text was set anew: the method's composition is dropped.
void XimReset();
}  // namespace tamblo::x11
