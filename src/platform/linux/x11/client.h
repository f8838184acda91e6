// What the X11 driver's files share: the connection and its atoms, the keyboard's keymap, and the two windows' X
// resources. One client a process, on the main thread only; the widgets' own state is theirs (../widgets).
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <pixman.h>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <poll.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/linux/widgets/driver.h"

// Xlib's name for XSendEvent's focus destination, which Tamblo never sends to, is the widgets' focus report.
#undef InputFocus

namespace tamblo::x11 {

using widgets::WindowId;

// The atoms the driver names, interned in one batch at connect (display.cpp).
struct Atoms {
  Atom wmProtocols, wmDeleteWindow, netWmPing, netWmName, netWmIconName, netWmIcon, netWmPid, utf8String,
      netWmState, netWmStateModal, motifWmHints, netSupportingWmCheck,
      netStartupId, netWmUserTime, netStartupInfoBegin, netStartupInfo, clipboard;
};

// A frame's pixels: shared with the server through MIT-SHM, or the driver's own memory sent with XPutImage.
struct Pixels {
  XImage* image = nullptr;
  XShmSegmentInfo shm{.shmseg = 0, .shmid = -1, .shmaddr = nullptr, .readOnly = False};  // shmid -1 without MIT-SHM
  std::vector<std::uint32_t> own;  // the pixels without MIT-SHM
  int width = 0;  // in device pixels
  int height = 0;
};

// A top-level window of fixed size.
struct Win {
  Window id = None;
  int width = 0;  // the client area in logical pixels
  int height = 0;
  bool mapped = false;   // mapped and not yet withdrawn
  bool exposed = false;  // exposed since it was last mapped: it can be drawn
  GC gc = nullptr;
  Pixels pixels;
};

struct Client {
  Display* display = nullptr;
  int screen = 0;
  Window root = None;
  Visual* visual = nullptr;
  int depth = 0;
  Colormap colormap = None;
  Atoms atoms{};
  double scale = 1;  // device pixels a logical pixel: Xft.dpi over 96
  int dpi = 96;
  bool shmTried = false;  // whether MIT-SHM was tried yet, on the first frame
  bool shm = false;  // MIT-SHM usable: the server has it and shares memory with this process
  bool lost = false;
  bool firstFrameOut = false;  // the first frame is drawn: what was put off till then is done

  // The keyboard through xkbcommon-x11, made after the first frame; stale once the server's mapping changed.
  xkb_context* xkb = nullptr;
  xkb_keymap* keymap = nullptr;
  xkb_state* keyState = nullptr;
  xkb_compose_state* compose = nullptr;
  std::int32_t keyboardDevice = -1;
  bool keymapStale = false;
  int xkbEventBase = -1;  // Xlib's XKB events, -1 without XKB

  Time eventTime = CurrentTime;  // the server time of the latest event that carried one
  Time inputTime = CurrentTime;  // the latest key press's or click's, which a program started by it carries

  Win query;
  Win failure;
};

Client& TheClient();

// The driver's window for one of the widgets' windows, null for None; and the widgets' window an X window is.
Win* WindowOf(WindowId id);
WindowId IdOf(Window window);

// Connects to the server DISPLAY names, interns the atoms, reads the scale and fills in the widgets' driver table;
// false, with nothing left behind, when there is no server (widgets::Connect).
bool ConnectX11(widgets::Driver& driver, bool needDecorations);

// The driver table's window members (window.cpp): see widgets/driver.h.
bool CreateWindow(WindowId id, const char* title, int width, int height, WindowId parent);
bool MapWindow(WindowId id);
void UnmapWindow(WindowId id);
double ScaleOf(WindowId id);
bool WindowOrigin(WindowId id, int& x, int& y);
// A length in logical pixels in the window's device pixels.
int DevicePixels(int logical);

// Presenting a frame (present.cpp): the driver table's redraw, and the frame's pixels given back when the window
// goes.
bool Redraw(WindowId id);
void FreePixels(Win& window);

// The driver table's loop members (loop.cpp): see widgets/driver.h.
bool Lost();
bool Dispatch();
bool Wait(pollfd* fds, std::size_t count, int timeoutMs);
// Handles one event from the server, the input method and the selections first.
void HandleEvent(XEvent& event);
// The window manager's messages to a window: close and ping (window.cpp).
void WindowMessage(XEvent& event);

// The keyboard (keys.cpp). FinishKeyboard makes the keymap and compose state, which no key needs before the first
// frame is out; idempotent. KeymapChanged marks the keymap to be read anew before the next key.
void FinishKeyboard();
void KeymapChanged();
// A key event from the server: offered to the screen reader, then handled unless it holds it.
void KeyEvent(XKeyEvent& event);
// Handles a key event now, as it comes or let through by the screen reader.
void HandleKey(XKeyEvent& event);
// Shift, Control and Alt from an event's state.
widgets::KeyMods ModsOf(unsigned int state);

// Offers a key event to the screen reader: true when it holds it, kept until KeyDecided (a11y.cpp).
bool HoldKey(const XKeyEvent& event);
void KeyDecided(bool consumed);

// The pointer's events (pointer.cpp), and its image over Tamblo's windows (cursor.cpp): widgets' setPointerShape.
void PointerEvent(XEvent& event);
void SetPointerShape(widgets::PointerShape shape);

// freedesktop start-up notification (startup.cpp): the first window shown carries the launch's ID; the driver
// table's useLaunchToken ends the launch, and launchEntry hands a started program one of its own.
void MarkFirstWindow(Window window);
void UseLaunchToken(WindowId id);
std::size_t LaunchEntry(char* out, std::size_t size);

}  // namespace tamblo::x11
