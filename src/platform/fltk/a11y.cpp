#include "platform/fltk/a11y.h"

#include <FL/Fl.H>
#include <dlfcn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/a11y/plugin.h"
#include "platform/a11y/status.h"
#include "platform/fltk/window.h"

namespace tamblo::fltk {

namespace {

struct Accessibility {
  TamblofWindow* window = nullptr;
  int statusFd = -1;
  a11y::StatusReply reply;
  const TamA11yPlugin* plugin = nullptr;
  bool noticePending = false;
  std::string toolkitVersion;
  TamA11yHost host{};
};

Accessibility& State() {
  static Accessibility state;
  return state;
}

TamblofWindow& Window(void* data) { return *static_cast<TamblofWindow*>(data); }

const char* ShownText(void* data, int control) {
  TamblofWindow& window = Window(data);
  switch (control) {
    case kTamPrompt: return window.prompt->Text().c_str();
    case kTamAnswr: return window.answr->value();  // FLTK holds only what the box shows: "*"s while masked
    case kTamEMsg: return window.emsg->Text().c_str();
    case kTamOKbut: return window.okbut->label();
    default: return "";
  }
}

int Masked(void* data) { return Window(data).answr->Masked() ? 1 : 0; }

int Caret(void* data) { return static_cast<int>(Window(data).answr->Caret()); }

int Focus(void* data) {
  const TamblofWindow& window = Window(data);
  if (Fl::focus() == window.answr) return kTamAnswr;
  if (Fl::focus() == window.okbut) return kTamOKbut;
  return -1;
}

int Shown(void* data) { return Window(data).shown() != 0 && Window(data).visible() != 0 ? 1 : 0; }

int Extents(void* data, int control, TamA11yRect* out) {
  TamblofWindow& window = Window(data);
  const std::array<Fl_Widget*, kTamControls> widgets{window.prompt, window.answr, window.emsg, window.okbut};
  Fl_Widget* widget = control >= 0 && control < kTamControls ? widgets[static_cast<std::size_t>(control)] : &window;
  // A top-level window's place is on the screen; its children's places are within it.
  *out = TamA11yRect{widget->x(), widget->y(), widget->w(), widget->h()};
  return 1;
}

std::size_t Position(int at, std::size_t length) {
  return at < 0 || static_cast<std::size_t>(at) > length ? length : static_cast<std::size_t>(at);
}

int InsertText(void* data, int at, const char* utf8, std::size_t bytes) {
  MaskedInput& answr = *Window(data).answr;
  if (at < 0 || static_cast<std::size_t>(at) > answr.RealText().size()) return 0;
  Text inserted = FromUtf8(std::string_view(utf8, bytes));
  answr.Replace(static_cast<std::size_t>(at), static_cast<std::size_t>(at), inserted);
  Wipe(inserted);
  return 1;
}

int DeleteText(void* data, int from, int to) {
  MaskedInput& answr = *Window(data).answr;
  const std::size_t length = answr.RealText().size();
  const std::size_t start = Position(from, length);
  const std::size_t end = Position(to, length);
  if (start > end) return 0;
  answr.Replace(start, end, Text());
  return 1;
}

int SetText(void* data, const char* utf8) {
  Text text = FromUtf8(utf8);
  Window(data).answr->SetText(text);
  Wipe(text);
  return 1;
}

int SetCaret(void* data, int at) {
  MaskedInput& answr = *Window(data).answr;
  if (at < 0 || static_cast<std::size_t>(at) > answr.RealText().size()) return 0;
  answr.MoveCaret(static_cast<std::size_t>(at));
  return 1;
}

int GrabFocus(void* data, int control) {
  TamblofWindow& window = Window(data);
  if (control == kTamAnswr) return window.answr->take_focus();
  if (control == kTamOKbut) return window.okbut->take_focus();
  return 0;
}

// Runs from the event loop, as a click's callback does.
void ClickOK(void* data) { Window(data).okbut->Press(); }

void PressOK(void* data) { Fl::add_timeout(0.0, ClickOK, data); }

void WatchFd(void* /*data*/, int fd, int write, void (*ready)(int, void*), void* arg) {
  Fl::add_fd(fd, write != 0 ? FL_WRITE : FL_READ, ready, arg);
}

void UnwatchFd(void* /*data*/, int fd, int write) { Fl::remove_fd(fd, write != 0 ? FL_WRITE : FL_READ); }

void AddTimer(void* /*data*/, double seconds, void (*fire)(void*), void* arg) { Fl::add_timeout(seconds, fire, arg); }

void RemoveTimer(void* /*data*/, void (*fire)(void*), void* arg) { Fl::remove_timeout(fire, arg); }

// The plugin's place, relative to the running binary, as installed and in the build tree alike.
std::string PluginPath() {
  std::array<char, PATH_MAX> self{};
  const ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (length <= 0) return {};
  std::string path(self.data(), static_cast<std::size_t>(length));
  path.erase(path.rfind('/') + 1);
  return path + TAMBLO_A11Y_PLUGIN;
}

void LoadPlugin(bool statusKnown) {
  Accessibility& state = State();
  const std::string path = PluginPath();
  // Never unloaded: a plugin that declined has left nothing running, and one that started runs to the end.
  void* library = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return;
  const auto start = reinterpret_cast<TamA11yStart>(dlsym(library, kTamA11yStart));
  if (start == nullptr) return;
  const int version = Fl::api_version();
  state.toolkitVersion =
      std::to_string(version / 10000) + "." + std::to_string(version / 100 % 100) + "." + std::to_string(version % 100);
  TamA11yHost& host = state.host;
  host = TamA11yHost{.abi = kTamA11yAbi,
                     .data = state.window,
                     .title = state.window->label(),
                     .toolkit = "FLTK",
                     .toolkitVersion = state.toolkitVersion.c_str(),
                     .statusKnown = statusKnown ? 1 : 0,
                     .shownText = ShownText,
                     .masked = Masked,
                     .caret = Caret,
                     .focus = Focus,
                     .shown = Shown,
                     .extents = Extents,
                     .insertText = InsertText,
                     .deleteText = DeleteText,
                     .setText = SetText,
                     .setCaret = SetCaret,
                     .grabFocus = GrabFocus,
                     .pressOK = PressOK,
                     .watchFd = WatchFd,
                     .unwatchFd = UnwatchFd,
                     .addTimer = AddTimer,
                     .removeTimer = RemoveTimer};
  state.plugin = start(&host);
}

void EndStatusQuery() {
  Accessibility& state = State();
  Fl::remove_fd(state.statusFd);
  close(state.statusFd);
  state.statusFd = -1;
}

void OnStatus(int fd, void* /*data*/) {
  Accessibility& state = State();
  std::array<char, 4096> buffer{};
  const ssize_t got = recv(fd, buffer.data(), buffer.size(), 0);
  if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
  const a11y::AtStatus status =
      got > 0 ? state.reply.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(got))) : state.reply.Closed();
  if (status == a11y::AtStatus::Asking) return;
  // A bus that would not talk to Tamblo's few bytes may still talk to libdbus, which then asks again. The query's
  // connection ends only once the plugin is loaded, so the bus sees it go once Tamblo has decided.
  if (status == a11y::AtStatus::On || status == a11y::AtStatus::Unknown) LoadPlugin(status == a11y::AtStatus::On);
  EndStatusQuery();
}

void Notify(void* /*data*/) {
  Accessibility& state = State();
  state.noticePending = false;
  state.plugin->changed();
}

}  // namespace

void StartAccessibility(TamblofWindow& window) {
  Accessibility& state = State();
  if (state.window != nullptr) return;
  state.window = &window;
  // The switch GTK's bridge to AT-SPI honours, for a session that wants no bridge at all.
  const char* noBridge = std::getenv("NO_AT_BRIDGE");
  if (noBridge != nullptr && std::strcmp(noBridge, "1") == 0) return;
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address == nullptr || *address == '\0') return;
  const std::optional<a11y::BusSocket> socket = a11y::UnixSocketOf(address);
  if (!socket) {
    LoadPlugin(false);
    return;
  }
  state.statusFd = a11y::SendStatusRequest(*socket);
  if (state.statusFd >= 0) Fl::add_fd(state.statusFd, FL_READ, OnStatus, nullptr);
}

void AccessibilityChanged() {
  Accessibility& state = State();
  if (state.plugin == nullptr || state.noticePending) return;
  state.noticePending = true;
  Fl::add_timeout(0.0, Notify, nullptr);
}

}  // namespace tamblo::fltk
