// The X11 selections: a stand-in that owns nothing and reads nothing, until the selections are written.
#include "platform/linux/x11/selection.h"

namespace tamblo::x11 {

void SelectionStart(Display* /*display*/, Window /*owner*/, void (*/*windowMessage*/)(XEvent& event)) {}

bool SelectionEvent(XEvent& /*event*/) { return false; }

Text ReadSelection(Atom /*selection*/, Time /*time*/, bool (*/*abandon*/)()) { return {}; }

void OwnSelection(Atom /*selection*/, const Text& /*text*/, Time /*time*/) {}

}  // namespace tamblo::x11
