// Tamblo's top-level windows on X: made with the hints a fixed-size dialog gives the window manager (title, class,
// icon, size, place, close command and ping), mapped and withdrawn, and the window manager's messages to them.
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/design/icon.h"
#include "platform/design/layout.h"
#include "platform/linux/x11/client.h"

namespace tamblo::x11 {

namespace {

// From the Motif window-manager hints that X window managers read: a title bar and border, moving and closing only.
constexpr long kHintsFunctions = 1L << 0;
constexpr long kHintsDecorations = 1L << 1;
constexpr long kFuncMove = 1L << 2;
constexpr long kFuncClose = 1L << 5;
constexpr long kDecorBorder = 1L << 1;
constexpr long kDecorTitle = 1L << 3;

// Long enough for a busy window manager to map a new window; one still unexposed by then is drawn later, from the
// event loop, like any other.
constexpr std::chrono::milliseconds kExposeWait{2000};

constexpr long kEventMask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                            PointerMotionMask | EnterWindowMask | LeaveWindowMask | FocusChangeMask |
                            StructureNotifyMask | PropertyChangeMask;

// _NET_WM_ICON's data: each picture's width and height, then its pixels as ARGB, one a long.
template <std::size_t Size>
void AppendIcon(std::vector<unsigned long>& data, const char* const (&rows)[Size]) {
  data.push_back(Size);
  data.push_back(Size);
  for (const char* row : rows) {
    for (std::size_t x = 0; x < Size; ++x) {
      const int index = icon::PaletteIndex(row[x]);
      if (index < 0) {
        data.push_back(0);
        continue;
      }
      const icon::Rgb& rgb = icon::kPalette[static_cast<std::size_t>(index)];
      data.push_back(0xFF000000UL | (static_cast<unsigned long>(rgb.red) << 16) |
                     (static_cast<unsigned long>(rgb.green) << 8) | rgb.blue);
    }
  }
}

void SetIcon(const Client& c, Window window) {
  static const std::vector<unsigned long> data = [] {
    std::vector<unsigned long> d;
    AppendIcon(d, icon::kIcon32);
    AppendIcon(d, icon::kIcon16);
    return d;
  }();
  XChangeProperty(c.display, window, c.atoms.netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
}

// The title as window managers read it: UTF-8 in the EWMH names, Latin-1 text in the ICCCM ones.
void SetTitle(const Client& c, Window window, const char* title) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(title);
  const int length = static_cast<int>(std::strlen(title));
  XChangeProperty(c.display, window, c.atoms.netWmName, c.atoms.utf8String, 8, PropModeReplace, bytes, length);
  XChangeProperty(c.display, window, c.atoms.netWmIconName, c.atoms.utf8String, 8, PropModeReplace, bytes, length);
  XChangeProperty(c.display, window, XA_WM_NAME, XA_STRING, 8, PropModeReplace, bytes, length);
  XChangeProperty(c.display, window, XA_WM_ICON_NAME, XA_STRING, 8, PropModeReplace, bytes, length);
}

// Fixed size, and the place given as the user's, with the frame's outer corner there (north-west gravity), as
// Windows puts a window.
void SetSizeHints(const Client& c, Window window, int x, int y, int width, int height) {
  XSizeHints* hints = XAllocSizeHints();
  if (hints == nullptr) return;
  hints->flags = USPosition | PMinSize | PMaxSize | PWinGravity;
  hints->x = x;
  hints->y = y;
  hints->min_width = hints->max_width = width;
  hints->min_height = hints->max_height = height;
  hints->win_gravity = NorthWestGravity;
  XSetWMNormalHints(c.display, window, hints);
  XFree(hints);
}

// Who the window is: its class, the process and host for the ping, and the hints that keep the close command.
void SetIdentity(const Client& c, Window window) {
  XClassHint classHint{const_cast<char*>("tamblo"), const_cast<char*>("Tamblo")};
  XSetClassHint(c.display, window, &classHint);
  XWMHints* wmHints = XAllocWMHints();
  if (wmHints != nullptr) {
    wmHints->flags = InputHint;
    wmHints->input = True;
    XSetWMHints(c.display, window, wmHints);
    XFree(wmHints);
  }
  const long pid = getpid();
  XChangeProperty(c.display, window, c.atoms.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  std::array<char, 256> host{};
  if (gethostname(host.data(), host.size() - 1) == 0) {
    XChangeProperty(c.display, window, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(host.data()), static_cast<int>(std::strlen(host.data())));
  }
  Atom protocols[] = {c.atoms.wmDeleteWindow, c.atoms.netWmPing};
  XSetWMProtocols(c.display, window, protocols, 2);
  // Motif hints cannot drop the close button and keep the close command; the command stays, because it is how the
  // user closes Tamblo (Alt+F4 sends WM_DELETE_WINDOW), so some window managers still show the button.
  const long motif[5] = {kHintsFunctions | kHintsDecorations, kFuncMove | kFuncClose, kDecorBorder | kDecorTitle, 0, 0};
  XChangeProperty(c.display, window, c.atoms.motifWmHints, c.atoms.motifWmHints, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(motif), 5);
}

// A box over a shown window is its modal dialog: the window manager keeps it above that one.
void SetParent(const Client& c, Window window, const Win* parent) {
  if (parent == nullptr || !parent->mapped) return;
  XSetTransientForHint(c.display, window, parent->id);
  XChangeProperty(c.display, window, c.atoms.netWmState, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&c.atoms.netWmStateModal), 1);
}

// An EWMH window manager names its check window on the root window and on that window itself.
bool WindowManagerRuns(const Client& c) {
  const auto readCheck = [&c](Window on) -> Window {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    Window found = None;
    if (XGetWindowProperty(c.display, on, c.atoms.netSupportingWmCheck, 0, 1, False, XA_WINDOW, &type, &format,
                           &count, &after, &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1) {
      found = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
    }
    if (data != nullptr) XFree(data);
    return found;
  };
  const Window wm = readCheck(c.root);
  return wm != None && readCheck(wm) == wm;
}

// XCheckIfEvent fixes the predicate's type, argument included.
Bool IsExposeOf(Display* /*display*/, XEvent* event, XPointer window) {  // NOLINT(readability-non-const-parameter)
  return event->type == Expose && event->xexpose.window == *reinterpret_cast<Window*>(window) ? True : False;
}

// Waits a bounded time for the window's first Expose, handling no other event meanwhile, so keys and focus stay
// queued, in order, until the keymap and the input method exist; true when it came.
bool AwaitExpose(Client& c, Window window) {
  const auto deadline = std::chrono::steady_clock::now() + kExposeWait;
  XEvent event{};
  XFlush(c.display);
  while (!c.lost && XCheckIfEvent(c.display, &event, IsExposeOf, reinterpret_cast<XPointer>(&window)) == False) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd connection{ConnectionNumber(c.display), POLLIN, 0};
    poll(&connection, 1, static_cast<int>(left.count()));
  }
  // The rest of this exposure comes with it; one drawing covers them all.
  while (XCheckIfEvent(c.display, &event, IsExposeOf, reinterpret_cast<XPointer>(&window)) == True) {
  }
  return !c.lost;
}

}  // namespace

Win* WindowOf(WindowId id) {
  Client& c = TheClient();
  if (id == WindowId::Query) return &c.query;
  return id == WindowId::Failure ? &c.failure : nullptr;
}

WindowId IdOf(Window window) {
  const Client& c = TheClient();
  if (window != None && window == c.query.id) return WindowId::Query;
  if (window != None && window == c.failure.id) return WindowId::Failure;
  return widgets::kNoWindow;
}

double ScaleOf(WindowId /*id*/) { return TheClient().scale; }

int DevicePixels(int logical) { return static_cast<int>(std::lround(logical * TheClient().scale)); }

bool WindowOrigin(WindowId id, int& x, int& y) {
  const Client& c = TheClient();
  const Win* window = WindowOf(id);
  if (window == nullptr || window->id == None || c.lost) return false;
  Window child = None;
  if (XTranslateCoordinates(c.display, window->id, c.root, 0, 0, &x, &y, &child) == 0) return false;
  x = static_cast<int>(std::lround(x / c.scale));
  y = static_cast<int>(std::lround(y / c.scale));
  return true;
}

bool CreateWindow(WindowId id, const char* title, int width, int height, WindowId parent) {
  Client& c = TheClient();
  Win* window = WindowOf(id);
  if (window == nullptr || c.lost) return false;
  if (window->id != None) return true;
  window->width = width;
  window->height = height;
  const int w = DevicePixels(width);
  const int h = DevicePixels(height);
  // The query window goes where the design puts it; the failure box in the middle of the screen.
  const int x = id == WindowId::Query ? layout::ToPixels(layout::kWindow.left, c.dpi)
                                      : (DisplayWidth(c.display, c.screen) - w) / 2;
  const int y = id == WindowId::Query ? layout::ToPixels(layout::kWindow.top, c.dpi)
                                      : (DisplayHeight(c.display, c.screen) - h) / 2;
  XSetWindowAttributes attributes{};
  attributes.background_pixel = WhitePixel(c.display, c.screen);
  attributes.border_pixel = 0;
  attributes.colormap = c.colormap;
  attributes.bit_gravity = NorthWestGravity;
  attributes.event_mask = kEventMask;
  window->id = XCreateWindow(c.display, c.root, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), 0, c.depth,
                             InputOutput, c.visual,
                             CWBackPixel | CWBorderPixel | CWColormap | CWBitGravity | CWEventMask, &attributes);
  window->gc = XCreateGC(c.display, window->id, 0, nullptr);
  SetTitle(c, window->id, title);
  SetIdentity(c, window->id);
  SetSizeHints(c, window->id, x, y, w, h);
  SetIcon(c, window->id);
  SetParent(c, window->id, WindowOf(parent));
  return !c.lost;
}

bool MapWindow(WindowId id) {
  Client& c = TheClient();
  Win& window = *WindowOf(id);
  if (c.lost) return false;
  MarkFirstWindow(window.id);
  XMapWindow(c.display, window.id);
  window.mapped = true;
  window.exposed = false;
  // Without a window manager nobody gives the new window the keyboard; it is mapped by now, so it asks.
  if (!WindowManagerRuns(c)) XSetInputFocus(c.display, window.id, RevertToParent, CurrentTime);
  if (AwaitExpose(c, window.id)) {
    window.exposed = true;
    widgets::InputConfigured(id);
  }
  return !c.lost;
}

void UnmapWindow(WindowId id) {
  Client& c = TheClient();
  Win& window = *WindowOf(id);
  if (c.lost || window.id == None) return;
  XWithdrawWindow(c.display, window.id, c.screen);
  window.mapped = false;
  window.exposed = false;
  XFlush(c.display);
}

void WindowMessage(XEvent& event) {
  Client& c = TheClient();
  const XClientMessageEvent& message = event.xclient;
  if (message.message_type != c.atoms.wmProtocols || message.format != 32) return;
  const auto protocol = static_cast<Atom>(message.data.l[0]);
  if (protocol == c.atoms.wmDeleteWindow) {
    widgets::InputCloseRequest(IdOf(message.window));
  } else if (protocol == c.atoms.netWmPing) {
    // The ping goes back to the root window, which tells the window manager that Tamblo still answers.
    XEvent reply = event;
    reply.xclient.window = c.root;
    XSendEvent(c.display, c.root, False, SubstructureNotifyMask | SubstructureRedirectMask, &reply);
  }
}

}  // namespace tamblo::x11
