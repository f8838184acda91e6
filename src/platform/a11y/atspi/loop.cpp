// libdbus on the host's event loop: its sockets become watched file descriptors, its timeouts one-shot timers,
// and queued messages are dispatched from a zero-delay timer, never from inside libdbus.
#include <set>

#include "platform/a11y/atspi/atspi.h"

namespace tamblo::a11y {

namespace {

struct Loop {
  const TamA11yHost* host = nullptr;
  DBusConnection* bus = nullptr;
  std::set<DBusTimeout*> timeouts;  // those libdbus has added and not yet removed
};

Loop& TheLoop() {
  static Loop loop;
  return loop;
}

void DispatchAll(void* /*arg*/) {
  DBusConnection* bus = TheLoop().bus;
  while (dbus_connection_dispatch(bus) == DBUS_DISPATCH_DATA_REMAINS) {
  }
}

void HandleWatch(void* arg, unsigned condition) {
  dbus_watch_handle(static_cast<DBusWatch*>(arg), condition);
  DispatchAll(nullptr);
}

void OnReadable(int /*fd*/, void* arg) { HandleWatch(arg, DBUS_WATCH_READABLE); }

void OnWritable(int /*fd*/, void* arg) { HandleWatch(arg, DBUS_WATCH_WRITABLE); }

void Unwatch(DBusWatch* watch) {
  const TamA11yHost& host = *TheLoop().host;
  const unsigned flags = dbus_watch_get_flags(watch);
  const int fd = dbus_watch_get_unix_fd(watch);
  if ((flags & DBUS_WATCH_READABLE) != 0) host.unwatchFd(host.data, fd, 0);
  if ((flags & DBUS_WATCH_WRITABLE) != 0) host.unwatchFd(host.data, fd, 1);
}

dbus_bool_t AddWatch(DBusWatch* watch, void* /*data*/) {
  if (dbus_watch_get_enabled(watch) == FALSE) return TRUE;
  const TamA11yHost& host = *TheLoop().host;
  const unsigned flags = dbus_watch_get_flags(watch);
  const int fd = dbus_watch_get_unix_fd(watch);
  if ((flags & DBUS_WATCH_READABLE) != 0) host.watchFd(host.data, fd, 0, OnReadable, watch);
  if ((flags & DBUS_WATCH_WRITABLE) != 0) host.watchFd(host.data, fd, 1, OnWritable, watch);
  return TRUE;
}

void RemoveWatch(DBusWatch* watch, void* /*data*/) { Unwatch(watch); }

void ToggleWatch(DBusWatch* watch, void* data) {
  if (dbus_watch_get_enabled(watch) == FALSE) {
    Unwatch(watch);
  } else {
    AddWatch(watch, data);
  }
}

void OnTimer(void* arg) {
  auto* timeout = static_cast<DBusTimeout*>(arg);
  Loop& loop = TheLoop();
  dbus_timeout_handle(timeout);
  // Handling may have removed the timeout; one still there and enabled fires again after its interval.
  if (loop.timeouts.contains(timeout) && dbus_timeout_get_enabled(timeout) != FALSE) {
    loop.host->addTimer(loop.host->data, dbus_timeout_get_interval(timeout) / 1000.0, OnTimer, timeout);
  }
  DispatchAll(nullptr);
}

dbus_bool_t AddTimeout(DBusTimeout* timeout, void* /*data*/) {
  Loop& loop = TheLoop();
  loop.timeouts.insert(timeout);
  if (dbus_timeout_get_enabled(timeout) != FALSE) {
    loop.host->addTimer(loop.host->data, dbus_timeout_get_interval(timeout) / 1000.0, OnTimer, timeout);
  }
  return TRUE;
}

void RemoveTimeout(DBusTimeout* timeout, void* /*data*/) {
  Loop& loop = TheLoop();
  loop.timeouts.erase(timeout);
  loop.host->removeTimer(loop.host->data, OnTimer, timeout);
}

void ToggleTimeout(DBusTimeout* timeout, void* data) {
  TheLoop().host->removeTimer(TheLoop().host->data, OnTimer, timeout);
  if (dbus_timeout_get_enabled(timeout) != FALSE) AddTimeout(timeout, data);
}

// Messages can be queued without their socket becoming readable (read during a blocking call); they are
// dispatched once the event loop comes round again.
void OnDispatchStatus(DBusConnection* /*bus*/, DBusDispatchStatus status, void* /*data*/) {
  if (status != DBUS_DISPATCH_DATA_REMAINS) return;
  const TamA11yHost& host = *TheLoop().host;
  host.removeTimer(host.data, DispatchAll, nullptr);
  host.addTimer(host.data, 0.0, DispatchAll, nullptr);
}

}  // namespace

void AttachToLoop(DBusConnection* bus, const TamA11yHost& host) {
  Loop& loop = TheLoop();
  loop.host = &host;
  loop.bus = bus;
  dbus_connection_set_watch_functions(bus, AddWatch, RemoveWatch, ToggleWatch, nullptr, nullptr);
  dbus_connection_set_timeout_functions(bus, AddTimeout, RemoveTimeout, ToggleTimeout, nullptr, nullptr);
  dbus_connection_set_dispatch_status_function(bus, OnDispatchStatus, nullptr, nullptr);
  if (dbus_connection_get_dispatch_status(bus) == DBUS_DISPATCH_DATA_REMAINS)
    OnDispatchStatus(bus, DBUS_DISPATCH_DATA_REMAINS, nullptr);
}

}  // namespace tamblo::a11y
