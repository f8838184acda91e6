// The event loop: one poll() for the connection, key repeat and the screen reader's watches; bounded waits for the
// compositor's answers; and input put off while a paste is read, so keys keep their order around it.
#include <poll.h>

#include <cerrno>
#include <chrono>
#include <deque>
#include <functional>
#include <vector>

#include "platform/linux/wayland/client.h"
#include "platform/linux/widgets/watch.h"

namespace tamblo::wayland {

namespace {

// Input events that came while a paste was read, handled in order once it is in.
struct PutOff {
  std::deque<std::function<void()>> events;
  bool pasting = false;
  bool replaying = false;
};

PutOff& ThePutOff() {
  static PutOff putOff;
  return putOff;
}

bool Lose() {
  TheClient().lost = true;
  return false;
}

// Hands a pending OK press to the host, outside the compositor's event handlers.
void DeliverOK() {
  Client& c = TheClient();
  if (!c.okPending) return;
  c.okPending = false;
  c.host->okClicked(c.host->data);
}

// Handles the input that waited for a paste, unless another paste starts meanwhile.
void ReplayPutOff() {
  PutOff& p = ThePutOff();
  while (!p.events.empty() && !p.pasting) {
    const std::function<void()> event = std::move(p.events.front());
    p.events.pop_front();
    p.replaying = true;
    event();
    p.replaying = false;
  }
}

}  // namespace

bool Turn(std::vector<pollfd>& fds, int timeoutMs) {
  Client& c = TheClient();
  if (!DispatchDecorations()) return Lose();
  while (wl_display_prepare_read(c.display) != 0) {
    if (wl_display_dispatch_pending(c.display) < 0) return Lose();
  }
  if (wl_display_flush(c.display) < 0 && errno != EAGAIN) {
    wl_display_cancel_read(c.display);
    return Lose();
  }
  fds[0] = {wl_display_get_fd(c.display), POLLIN, 0};
  if (poll(fds.data(), fds.size(), timeoutMs) < 0 && errno != EINTR) {
    wl_display_cancel_read(c.display);
    return Lose();
  }
  if ((fds[0].revents & POLLIN) != 0) {
    if (wl_display_read_events(c.display) < 0) return Lose();
  } else {
    wl_display_cancel_read(c.display);
    if ((fds[0].revents & (POLLERR | POLLHUP)) != 0) return Lose();
  }
  return wl_display_dispatch_pending(c.display) >= 0 || Lose();
}

bool WaitFor(bool (*done)(), int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  const Client& c = TheClient();
  std::vector<pollfd> fds(1);
  while (!c.lost && !done()) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    if (!Turn(fds, static_cast<int>(left))) return false;
  }
  return !c.lost;
}

bool PutOffInput(std::function<void()> event) {
  PutOff& p = ThePutOff();
  if (!p.pasting && (p.replaying || p.events.empty())) return false;
  p.events.push_back(std::move(event));
  return true;
}

void SetPasting(bool pasting) { ThePutOff().pasting = pasting; }

bool Loop(bool (*done)()) {
  Client& c = TheClient();
  // The first frame is out by the time a loop runs.
  FinishKeyboard();
  while (!c.lost && !done()) {
    ReplayPutOff();
    if (wl_display_dispatch_pending(c.display) < 0) break;
    DeliverOK();
    if (done()) break;
    // A negative descriptor is skipped by poll: key repeat may have none.
    std::vector<pollfd> fds{{-1, POLLIN, 0}, {c.repeatFd, POLLIN, 0}};
    const int timeout = AddWatches(fds);
    if (!Turn(fds, timeout)) break;
    // The compositor's events go first, so a key's release that came with its repeat stops it first.
    if (c.repeatFd >= 0 && (fds[1].revents & POLLIN) != 0) RepeatKey();
    RunWatches(fds, 2);
  }
  if (!done()) c.lost = true;
  return !c.lost;
}

}  // namespace tamblo::wayland
