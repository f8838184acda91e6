// The loop's turns on Wayland: one poll() for the connection, key repeat and the widgets' descriptors; bounded waits
// for the compositor's answers; and input put off while a paste is read, so keys keep their order around it.
#include <poll.h>

#include <cerrno>
#include <chrono>
#include <deque>
#include <functional>
#include <vector>

#include "platform/linux/wayland/client.h"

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

bool Lost() { return TheClient().lost; }

bool Dispatch() {
  Client& c = TheClient();
  if (c.lost) return false;
  // The first frame is out by the time the widgets' loop runs.
  FinishKeyboard();
  ReplayPutOff();
  return wl_display_dispatch_pending(c.display) >= 0 || Lose();
}

bool Wait(pollfd* fds, std::size_t count, int timeoutMs) {
  const Client& c = TheClient();
  // A negative descriptor is skipped by poll: key repeat may have none.
  std::vector<pollfd> all{{-1, POLLIN, 0}, {c.repeatFd, POLLIN, 0}};
  all.insert(all.end(), fds, fds + count);
  if (!Turn(all, timeoutMs)) return false;
  // The compositor's events go first, so a key's release that came with its repeat stops it first.
  if (c.repeatFd >= 0 && (all[1].revents & POLLIN) != 0) RepeatKey();
  for (std::size_t i = 0; i < count; ++i) fds[i].revents = all[i + 2].revents;
  return true;
}

}  // namespace tamblo::wayland
