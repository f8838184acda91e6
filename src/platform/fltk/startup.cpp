#include "platform/fltk/startup.h"

#include <FL/x.H>
#include <X11/Xatom.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/fltk/startupid.h"

namespace tamblo::fltk {

namespace {

constexpr const char* kStartupVariable = "DESKTOP_STARTUP_ID";

// The ID of the launch that started Tamblo, while its first window is on its way; empty otherwise.
std::string gLaunch;
bool gLaunchTaken = false;

}  // namespace

// Start-up notification: a launcher that set DESKTOP_STARTUP_ID shows that Tamblo is starting until Tamblo's
// first window carries the ID and a "remove" message for it goes to the root window.
void MarkFirstWindow(unsigned long xid) {
  if (gLaunchTaken) return;
  gLaunchTaken = true;
  const char* id = std::getenv(kStartupVariable);
  if (id == nullptr || *id == '\0') return;
  gLaunch = id;
  // Taken: it names this launch only, so nothing Tamblo starts may inherit it.
  unsetenv(kStartupVariable);
  const char* names[] = {"_NET_STARTUP_ID", "UTF8_STRING", "_NET_WM_USER_TIME"};
  Atom atoms[3] = {};
  XInternAtoms(fl_display, const_cast<char**>(names), 3, False, atoms);
  XChangeProperty(fl_display, xid, atoms[0], atoms[1], 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(gLaunch.data()), static_cast<int>(gLaunch.size()));
  // The time of the user's action that launched Tamblo lets a window manager that prevents focus stealing
  // give the window the focus. A time of 0 would ask it never to, so an ID without a time sets none.
  if (const auto time = StartupTime(gLaunch); time && *time != 0) {
    long value = static_cast<long>(*time);
    XChangeProperty(fl_display, xid, atoms[2], XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&value), 1);
  }
}

void EndLaunch() {
  if (gLaunch.empty()) return;
  const char* names[] = {"_NET_STARTUP_INFO_BEGIN", "_NET_STARTUP_INFO"};
  Atom atoms[2] = {};
  XInternAtoms(fl_display, const_cast<char**>(names), 2, False, atoms);
  // The message's pieces are told apart from other messages' by a window that exists only to name them.
  const Window root = XDefaultRootWindow(fl_display);
  const Window sender = XCreateSimpleWindow(fl_display, root, -1, -1, 1, 1, 0, 0, 0);
  bool first = true;
  for (const auto& piece : MessagePieces(RemoveMessage(gLaunch))) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = sender;
    event.xclient.message_type = first ? atoms[0] : atoms[1];
    event.xclient.format = 8;
    std::memcpy(event.xclient.data.b, piece.data(), piece.size());
    XSendEvent(fl_display, root, False, PropertyChangeMask, &event);
    first = false;
  }
  XDestroyWindow(fl_display, sender);
  XFlush(fl_display);
  gLaunch.clear();
}

// The program is started by this press or click, so its own launch carries that time. No "new" message
// announces it: a program that knows nothing of start-up notification would never end the launch, and Tamblo,
// gone at once, could not end it either. A program that knows the protocol still finds the time in the ID.
std::string StartupEntryForProgram() {
  if (fl_xevent == nullptr) return {};
  const int type = fl_xevent->type;
  if (type != KeyPress && type != ButtonPress && type != ButtonRelease) return {};
  const auto time = static_cast<std::uint32_t>(fl_event_time);
  if (time == 0) return {};
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  return std::string(kStartupVariable) + '=' + NewStartupId(host, getpid(), time);
}

}  // namespace tamblo::fltk
