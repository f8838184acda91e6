// The X input method: a stand-in that opens none and takes no event, until the input method is written.
#include "platform/linux/x11/xim.h"

namespace tamblo::x11 {

void XimOpen(Display* /*display*/, Window /*query*/) {}

bool XimFilter(XEvent& /*event*/) { return false; }

bool XimCommit(XKeyEvent& /*event*/, Text& /*text*/) { return false; }

void XimSync(const widgets::ImeState& /*state*/) {}

void XimReset() {}

}  // namespace tamblo::x11
