// The widgets' event loop: the driver's events, then a pending OK handed to the host, then a wait on the window
// system and the screen reader's watches and timers.
#include <poll.h>

#include <vector>

#include "platform/linux/widgets/watch.h"
#include "platform/linux/widgets/widgets.h"

namespace tamblo::widgets {

namespace {

// Hands a pending OK press to the host, outside the driver's event handlers.
void DeliverOK() {
  Widgets& c = TheWidgets();
  if (!c.okPending) return;
  c.okPending = false;
  c.host->okClicked(c.host->data);
}

}  // namespace

bool Loop(bool (*done)()) {
  const Driver& driver = TheDriver();
  while (!driver.lost() && !done()) {
    if (!driver.dispatch()) break;
    DeliverOK();
    if (done()) break;
    std::vector<pollfd> fds;
    const int timeout = AddWatches(fds);
    if (!driver.wait(fds.data(), fds.size(), timeout)) break;
    RunWatches(fds, 0);
  }
  return !driver.lost();
}

}  // namespace tamblo::widgets
