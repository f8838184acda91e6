// freedesktop.org start-up notification on X: ending the launch that started Tamblo, and handing the program Tamblo
// starts a launch ID of its own.
#include <X11/Xatom.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/linux/x11/client.h"
#include "platform/linux/x11/startupid.h"

namespace tamblo::x11 {

namespace {

constexpr const char* kStartupVariable = "DESKTOP_STARTUP_ID";

// The ID of the launch that started Tamblo, from its first window's mapping until the launch is ended; and whether
// the first window was marked yet.
struct Launch {
  std::string id;
  bool marked = false;
};

Launch& TheLaunch() {
  static Launch launch;
  return launch;
}

// Tells the launcher that Tamblo's first window is up: the "remove" message for the launch's ID, once.
void EndLaunch(Client& c, Launch& launch) {
  if (launch.id.empty()) return;
  // The message's pieces are told apart from other messages' by a window that exists only to name them.
  const Window sender = XCreateSimpleWindow(c.display, c.root, -1, -1, 1, 1, 0, 0, 0);
  bool first = true;
  for (const auto& piece : MessagePieces(RemoveMessage(launch.id))) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = sender;
    event.xclient.message_type = first ? c.atoms.netStartupInfoBegin : c.atoms.netStartupInfo;
    event.xclient.format = 8;
    std::memcpy(event.xclient.data.b, piece.data(), piece.size());
    XSendEvent(c.display, c.root, False, PropertyChangeMask, &event);
    first = false;
  }
  XDestroyWindow(c.display, sender);
  XFlush(c.display);
  launch.id.clear();
}

}  // namespace

// A launcher that set DESKTOP_STARTUP_ID shows that Tamblo is starting until Tamblo's first window carries the ID and
// a "remove" message for it goes to the root window. The variable is read here, beside the font thread, and taken
// out of the environment only once that thread has ended (UseLaunchToken).
void MarkFirstWindow(Window window) {
  Client& c = TheClient();
  Launch& launch = TheLaunch();
  if (launch.marked) return;
  launch.marked = true;
  const char* id = std::getenv(kStartupVariable);
  if (id == nullptr || *id == '\0') return;
  launch.id = id;
  XChangeProperty(c.display, window, c.atoms.netStartupId, c.atoms.utf8String, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(launch.id.data()), static_cast<int>(launch.id.size()));
  // The time of the user's action that launched Tamblo lets a window manager that prevents focus stealing give the
  // window the focus. A time of 0 would ask it never to, so an ID without a time sets none.
  if (const auto time = StartupTime(launch.id); time && *time != 0) {
    const long value = static_cast<long>(*time);
    XChangeProperty(c.display, window, c.atoms.netWmUserTime, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
  }
}

// The ID names this launch only, so nothing Tamblo starts may inherit it.
void UseLaunchToken(WindowId /*id*/) {
  widgets::AwaitFontSetup();
  unsetenv(kStartupVariable);
  Client& c = TheClient();
  if (!c.lost) EndLaunch(c, TheLaunch());
}

// The program is started by the latest key press or click, so its own launch carries that time. No "new" message
// announces it: a program that knows nothing of start-up notification would never end the launch, and Tamblo, gone
// at once, could not end it either. A program that knows the protocol still finds the time in the ID.
std::size_t LaunchEntry(char* out, std::size_t size) {
  const Client& c = TheClient();
  if (c.inputTime == CurrentTime) return 0;
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  const std::string entry = std::string(kStartupVariable) + '=' +
                            NewStartupId(host, getpid(), static_cast<std::uint32_t>(c.inputTime));
  if (entry.size() + 1 > size) return 0;
  std::memcpy(out, entry.c_str(), entry.size() + 1);
  return entry.size();
}

}  // namespace tamblo::x11
