// The event loop's own file descriptors and timers, beside the window system's connection: what the screen-reader
// plugin watches (its bus) and the calls it defers. Nothing here runs unless something was added.
#pragma once

#include <poll.h>

#include <vector>

namespace tamblo::widgets {

// Calls ready(fd, arg) whenever fd is readable (write false) or writable (write true), until unwatched; one callback
// for each fd and direction, the latest winning.
void WatchFd(int fd, bool write, void (*ready)(int fd, void* arg), void* arg);
void UnwatchFd(int fd, bool write);

// Calls fire(arg) once after `seconds`, unless removed first; removing takes every pending timer of fire and arg.
void AddTimer(double seconds, void (*fire)(void* arg), void* arg);
void RemoveTimer(void (*fire)(void* arg), void* arg);

// Appends the watched descriptors to a poll set, and returns poll's timeout in milliseconds: -1 without timers.
int AddWatches(std::vector<pollfd>& fds);

// Runs the callbacks of the descriptors AddWatches appended from `first` on that poll found ready, then the timers due.
void RunWatches(const std::vector<pollfd>& fds, std::size_t first);

}  // namespace tamblo::widgets
