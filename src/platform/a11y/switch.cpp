// Turning screen-reader support on: the session bus watched from the front end's loop, the plugin loaded once it is on.
#include "platform/a11y/switch.h"

#include <dlfcn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/a11y/status.h"
#include "platform/linux/pluginpath.h"

namespace tamblo::a11y {

namespace {

struct Switch {
  const TamA11yHost* host = nullptr;
  int fd = -1;
  StatusWatch watch;
  std::optional<BusSocket> preset;  // the accessibility bus the session names itself, if any
  const TamA11yPlugin* plugin = nullptr;
  bool noticePending = false;
};

Switch& State() {
  static Switch state;
  return state;
}

void LoadPlugin(const BusSocket& bus) {
  Switch& state = State();
  const std::string path = platform::BesideBinary(TAMBLO_A11Y_PLUGIN);
  // Never unloaded: a plugin that declined has left nothing running, and one that started runs to the end.
  void* library = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return;
  const auto start = reinterpret_cast<TamA11yStart>(dlsym(library, kTamA11yStart));
  if (start == nullptr) return;
  const std::string address = AddressOf(bus);
  state.plugin = start(state.host, address.c_str());
  if (state.plugin != nullptr) state.host->holdKeys(state.host->data);
}

void EndWatch() {
  Switch& state = State();
  state.host->unwatchFd(state.host->data, state.fd, 0);
  close(state.fd);
  state.fd = -1;
}

void OnStatus(int fd, void* /*arg*/) {
  Switch& state = State();
  std::array<char, 4096> buffer{};
  const ssize_t got = recv(fd, buffer.data(), buffer.size(), 0);
  if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
  AtStatus status =
      got > 0 ? state.watch.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(got))) : state.watch.Closed();
  if (!SendRequests(fd, state.watch.TakeRequests())) status = AtStatus::Unknown;
  // Off goes on watching while the bus is there: a screen reader may be turned on later.
  if ((status == AtStatus::Asking || status == AtStatus::Off) && got > 0) return;
  // The watch's connection ends only once the plugin is loaded, so the bus sees it go once Tamblo has decided.
  if (status == AtStatus::On) LoadPlugin(state.preset ? *state.preset : *state.watch.Address());
  EndWatch();
}

void Notify(void* /*arg*/) {
  Switch& state = State();
  state.noticePending = false;
  if (state.plugin != nullptr) state.plugin->changed();
}

const char* Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr || *value == '\0' ? nullptr : value;
}

// The session bus to ask, when the session has one on a Unix socket and does not turn the bridge off.
std::optional<BusSocket> SessionBus() {
  // The switch GTK's bridge to AT-SPI honours, for a session that wants no bridge at all.
  const char* noBridge = Environment("NO_AT_BRIDGE");
  if (noBridge != nullptr && std::strcmp(noBridge, "1") == 0) return std::nullopt;
  // Only Unix sockets are talked to: libdbus would also run programs (unixexec:, autolaunch:) or use the network.
  const char* session = Environment("DBUS_SESSION_BUS_ADDRESS");
  return session == nullptr ? std::nullopt : UnixSocketOf(session);
}

}  // namespace

void StartAccessibility(const TamA11yHost& host) {
  Switch& state = State();
  if (state.host != nullptr) return;
  state.host = &host;
  const std::optional<BusSocket> socket = SessionBus();
  if (!socket) return;
  if (const char* preset = Environment("AT_SPI_BUS_ADDRESS")) {
    state.preset = UnixSocketOf(preset);
    if (!state.preset) return;
  }
  state.watch = StatusWatch(!state.preset);
  state.fd = SendStatusRequest(*socket);
  if (state.fd >= 0) host.watchFd(host.data, state.fd, 0, OnStatus, nullptr);
}

void AccessibilityChanged() {
  Switch& state = State();
  if (state.plugin == nullptr || state.noticePending) return;
  state.noticePending = true;
  state.host->addTimer(state.host->data, 0.0, Notify, nullptr);
}

bool OfferKey(const TamA11yKey& key) {
  const Switch& state = State();
  return state.plugin != nullptr && state.plugin->offerKey(&key) != 0;
}

}  // namespace tamblo::a11y
