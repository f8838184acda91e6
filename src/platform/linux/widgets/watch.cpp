// The event loop's extra file descriptors and timers, polled beside the window system's connection.
#include "platform/linux/widgets/watch.h"

#include <chrono>
#include <cstddef>

namespace tamblo::widgets {

namespace {

using Clock = std::chrono::steady_clock;

struct Watch {
  int fd;
  bool write;
  void (*ready)(int, void*);
  void* arg;
};

struct Timer {
  Clock::time_point due;
  void (*fire)(void*);
  void* arg;
  unsigned long id;
};

struct Watches {
  std::vector<Watch> fds;
  std::vector<Timer> timers;
  unsigned long nextId = 0;
};

Watches& TheWatches() {
  static Watches watches;
  return watches;
}

// The watch still registered for fd and direction; callbacks may unwatch, or watch anew, as they run.
const Watch* Find(int fd, bool write) {
  for (const Watch& watch : TheWatches().fds) {
    if (watch.fd == fd && watch.write == write) return &watch;
  }
  return nullptr;
}

void RunDueTimers() {
  Watches& w = TheWatches();
  const Clock::time_point now = Clock::now();
  // Only the timers due now: those their callbacks add wait for the loop's next round, so a zero timer that adds
  // itself again cannot hold the loop.
  std::vector<unsigned long> due;
  for (const Timer& timer : w.timers) {
    if (timer.due <= now) due.push_back(timer.id);
  }
  for (const unsigned long id : due) {
    for (auto it = w.timers.begin(); it != w.timers.end(); ++it) {
      if (it->id != id) continue;
      const Timer timer = *it;
      w.timers.erase(it);
      timer.fire(timer.arg);
      break;
    }
  }
}

}  // namespace

void WatchFd(int fd, bool write, void (*ready)(int, void*), void* arg) {
  UnwatchFd(fd, write);
  TheWatches().fds.push_back({fd, write, ready, arg});
}

void UnwatchFd(int fd, bool write) {
  std::erase_if(TheWatches().fds, [fd, write](const Watch& watch) { return watch.fd == fd && watch.write == write; });
}

void AddTimer(double seconds, void (*fire)(void*), void* arg) {
  Watches& w = TheWatches();
  const auto delay = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  w.timers.push_back({Clock::now() + delay, fire, arg, w.nextId++});
}

void RemoveTimer(void (*fire)(void*), void* arg) {
  std::erase_if(TheWatches().timers, [fire, arg](const Timer& timer) { return timer.fire == fire && timer.arg == arg; });
}

int AddWatches(std::vector<pollfd>& fds) {
  const Watches& w = TheWatches();
  for (const Watch& watch : w.fds) {
    fds.push_back({watch.fd, static_cast<short>(watch.write ? POLLOUT : POLLIN), 0});
  }
  if (w.timers.empty()) return -1;
  Clock::time_point first = w.timers.front().due;
  for (const Timer& timer : w.timers) {
    if (timer.due < first) first = timer.due;
  }
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(first - Clock::now()).count();
  constexpr long long kLongest = 86'400'000;  // poll takes an int; a day is long enough to come round again
  return left <= 0 ? 0 : static_cast<int>(left < kLongest ? left : kLongest);
}

void RunWatches(const std::vector<pollfd>& fds, std::size_t first) {
  for (std::size_t i = first; i < fds.size(); ++i) {
    if (fds[i].revents == 0) continue;
    const bool write = (fds[i].events & POLLOUT) != 0;
    // A descriptor in error or hung up counts as ready, so its owner reads the end and unwatches it.
    if (const Watch* watch = Find(fds[i].fd, write)) {
      const Watch called = *watch;
      called.ready(called.fd, called.arg);
    }
  }
  RunDueTimers();
}

}  // namespace tamblo::widgets
