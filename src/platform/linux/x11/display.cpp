// The connection to the X server: its opening, the atoms Tamblo names, the scale from Xft.dpi, the handlers that
// keep a broken connection from ending Tamblo behind the logic's back, and the driver table.
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <fcntl.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>

#include "platform/linux/x11/client.h"
#include "platform/linux/x11/selection.h"
#include "platform/linux/x11/xim.h"

namespace tamblo::x11 {

namespace {

constexpr int kDefaultDpi = 96;

// The names of Atoms' members, in their order, interned in one round trip.
constexpr const char* kAtomNames[] = {
    "WM_PROTOCOLS", "WM_DELETE_WINDOW", "_NET_WM_PING", "_NET_WM_NAME", "_NET_WM_ICON_NAME", "_NET_WM_ICON",
    "_NET_WM_PID", "UTF8_STRING", "_NET_WM_STATE",
    "_NET_WM_STATE_MODAL", "_MOTIF_WM_HINTS", "_NET_SUPPORTING_WM_CHECK", "_NET_STARTUP_ID", "_NET_WM_USER_TIME",
    "_NET_STARTUP_INFO_BEGIN", "_NET_STARTUP_INFO", "CLIPBOARD",
};
static_assert(std::size(kAtomNames) * sizeof(Atom) == sizeof(Atoms));

// Xlib calls this when the connection breaks; the exit handler below then keeps Xlib from ending the process, and
// every later request returns at once, so the loop sees the loss and the logic ends Tamblo as it decides.
int OnConnectionLost(Display* /*display*/) {
  TheClient().lost = true;
  return 0;
}

void OnConnectionLostExit(Display* /*display*/, void* /*data*/) { TheClient().lost = true; }

// Xlib's default handler ends the program on any protocol error; a refused request is not worth that.
int IgnoreXError(Display* /*display*/, XErrorEvent* /*error*/) { return 0; }

// Xft.dpi as the resource string the server handed over with the connection has it, as Xft and GTK read it; 96
// without one, or for a value out of reason.
int ReadDpi(Display* display) {
  const char* resources = XResourceManagerString(display);
  if (resources == nullptr) return kDefaultDpi;
  constexpr std::string_view kName = "Xft.dpi:";
  for (std::string_view rest = resources; !rest.empty();) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.substr(0, kName.size()) != kName) continue;
    const std::string value(line.substr(kName.size()));
    char* stop = nullptr;
    const double dpi = std::strtod(value.c_str(), &stop);
    if (stop == value.c_str() || !(dpi >= 24.0 && dpi <= 960.0)) return kDefaultDpi;
    return static_cast<int>(std::lround(dpi));
  }
  return kDefaultDpi;
}

// A visual the widgets' pixels go to as they are: 24-bit true colour, red, green and blue from high to low.
bool ChooseVisual(Client& c) {
  XVisualInfo info{};
  if (XMatchVisualInfo(c.display, c.screen, 24, TrueColor, &info) == 0) return false;
  if (info.red_mask != 0xFF0000 || info.green_mask != 0x00FF00 || info.blue_mask != 0x0000FF) return false;
  c.visual = info.visual;
  c.depth = info.depth;
  c.colormap = info.visual == DefaultVisual(c.display, c.screen)
                   ? DefaultColormap(c.display, c.screen)
                   : XCreateColormap(c.display, c.root, info.visual, AllocNone);
  return true;
}

Text ReadClipboard(bool (*abandon)()) {
  const Client& c = TheClient();
  return ReadSelection(c.atoms.clipboard, c.eventTime, abandon);
}

Text ReadPrimary(bool (*abandon)()) { return ReadSelection(XA_PRIMARY, TheClient().eventTime, abandon); }

void SetClipboard(const Text& text) {
  const Client& c = TheClient();
  OwnSelection(c.atoms.clipboard, text, c.eventTime);
}

void SetPrimary(const Text& text) { OwnSelection(XA_PRIMARY, text, TheClient().eventTime); }

void SyncInputMethod() { XimSync(widgets::InputMethodState()); }

}  // namespace

Client& TheClient() {
  static Client client;
  return client;
}

// The window manager draws the title bars, so needDecorations asks nothing more of the server.
bool ConnectX11(widgets::Driver& driver, bool /*needDecorations*/) {
  Client& c = TheClient();
  c.display = XOpenDisplay(nullptr);
  if (c.display == nullptr) return false;
  c.screen = DefaultScreen(c.display);
  c.root = RootWindow(c.display, c.screen);
  if (!ChooseVisual(c)) {
    XCloseDisplay(c.display);
    c.display = nullptr;
    return false;
  }
  // The started program must not inherit the connection.
  fcntl(ConnectionNumber(c.display), F_SETFD, FD_CLOEXEC);
  XSetErrorHandler(IgnoreXError);
  XSetIOErrorHandler(OnConnectionLost);
  XSetIOErrorExitHandler(c.display, OnConnectionLostExit, nullptr);
  XInternAtoms(c.display, const_cast<char**>(kAtomNames), static_cast<int>(std::size(kAtomNames)), False,
               reinterpret_cast<Atom*>(&c.atoms));
  c.dpi = ReadDpi(c.display);
  c.scale = c.dpi / static_cast<double>(kDefaultDpi);
  driver = widgets::Driver{.name = "X11",
                           .version = "11.0",
                           .createWindow = CreateWindow,
                           .mapWindow = MapWindow,
                           .unmapWindow = UnmapWindow,
                           .redraw = Redraw,
                           .scaleOf = ScaleOf,
                           .windowOrigin = WindowOrigin,
                           .lost = Lost,
                           .dispatch = Dispatch,
                           .wait = Wait,
                           .readClipboard = ReadClipboard,
                           .setClipboard = SetClipboard,
                           .setPrimary = SetPrimary,
                           .readPrimary = ReadPrimary,
                           .setPointerShape = SetPointerShape,
                           .syncInputMethod = SyncInputMethod,
                           .resetInputMethod = XimReset,
                           .keyDecided = KeyDecided,
                           .useLaunchToken = UseLaunchToken,
                           .launchEntry = LaunchEntry};
  return true;
}

}  // namespace tamblo::x11
