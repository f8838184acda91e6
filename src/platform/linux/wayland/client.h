// What the Wayland driver's files share: the connection and its globals, the seat's devices and the two windows'
// Wayland objects. One client a process, on the main thread only; the widgets' own state is theirs (../widgets).
#pragma once

#include <pixman.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <poll.h>

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "platform/linux/widgets/driver.h"
#include "fractional-scale-v1-client.h"
#include "primary-selection-unstable-v1-client.h"
#include "text-input-unstable-v3-client.h"
#include "viewporter-client.h"
#include "xdg-activation-v1-client.h"
#include "xdg-decoration-unstable-v1-client.h"
#include "xdg-shell-client.h"

struct libdecor_frame;

namespace tamblo::wayland {

using widgets::WindowId;

// A top-level window drawn into shared-memory buffers.
struct Window {
  wl_surface* surface = nullptr;
  xdg_surface* xdg = nullptr;
  xdg_toplevel* toplevel = nullptr;
  zxdg_toplevel_decoration_v1* decoration = nullptr;
  libdecor_frame* frame = nullptr;  // instead of xdg and toplevel where Tamblo draws the title bar
  int width = 0;  // the client area in logical pixels
  int height = 0;
  int scale = 1;  // the buffer's integer scale: the largest of the outputs the window is on
  wp_viewport* viewport = nullptr;  // with fractional scaling: maps the buffer onto the logical size
  wp_fractional_scale_v1* fractional = nullptr;
  int preferred = 0;  // the compositor's preferred scale in 120ths, 0 until it says or without fractional scaling
  std::vector<wl_output*> on;  // the outputs the window is on
  bool configured = false;
};

// An output and its integer scale, as the compositor last reported it.
struct Output {
  wl_output* output;
  int scale;
};

struct Client {
  wl_display* display = nullptr;
  wl_registry* registry = nullptr;
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  xdg_wm_base* wmBase = nullptr;
  zxdg_decoration_manager_v1* decorations = nullptr;
  xdg_activation_v1* activation = nullptr;
  wp_viewporter* viewporter = nullptr;
  wp_fractional_scale_manager_v1* fractionalScale = nullptr;
  zwp_text_input_manager_v3* textInputManager = nullptr;
  zwp_text_input_v3* textInput = nullptr;
  wl_surface* textInputOn = nullptr;  // the surface with the seat's text-input focus
  wl_seat* seat = nullptr;
  wl_keyboard* keyboard = nullptr;
  wl_pointer* pointer = nullptr;
  wl_data_device_manager* dataManager = nullptr;
  wl_data_device* dataDevice = nullptr;
  wl_data_offer* selection = nullptr;  // the clipboard's offer, when it holds text
  zwp_primary_selection_device_manager_v1* primaryManager = nullptr;
  zwp_primary_selection_device_v1* primaryDevice = nullptr;
  zwp_primary_selection_offer_v1* primary = nullptr;  // the primary selection's offer, when it holds text
  std::uint32_t pointerSerial = 0;  // the pointer's last enter, for setting its image
  std::vector<Output> outputs;
  bool hasSubcompositor = false;
  bool lost = false;

  xkb_context* xkb = nullptr;
  xkb_keymap* keymap = nullptr;
  xkb_state* keyState = nullptr;
  xkb_compose_state* compose = nullptr;
  int pendingKeymap = -1;  // the compositor's keymap, kept uncompiled until FinishKeyboard
  std::uint32_t pendingKeymapSize = 0;
  int repeatRate = 25;  // keys a second, 0 for none
  int repeatDelay = 600;
  std::uint32_t repeatKey = 0;
  int repeatFd = -1;
  std::uint32_t inputSerial = 0;  // the last key press's or click's, for the activation token
  // The keyboard as the compositor last told it, ahead of the screen reader's holding or a paste's putting off:
  // the keys down, and whether Tamblo has the focus. Key repeat follows these.
  bool keyboardFocused = false;
  std::set<std::uint32_t> keysDown;

  Window query;
  Window failure;
};

Client& TheClient();

// The driver's window for one of the widgets' windows, null for None; the widgets' name for a window; and the
// widgets' window a surface is, None for one of the driver's own (a title bar's) or none.
Window* WindowOf(WindowId id);
WindowId IdOf(const Window& window);
WindowId IdOf(const wl_surface* surface);

// Connects and binds the globals, and fills in the widgets' driver table; false, with nothing left behind, when the
// compositor lacks what is needed (widgets::Connect).
bool ConnectWayland(widgets::Driver& driver, bool needDecorations);

// The driver table's window members (window.cpp): see widgets/driver.h.
bool CreateWindow(WindowId id, const char* title, int width, int height, WindowId parent);
bool MapWindow(WindowId id);
void UnmapWindow(WindowId id);
bool Redraw(WindowId id);
double ScaleOf(WindowId id);

// Destroys a window and leaves it as a new Window, to be created again.
void DestroyWindow(Window& window);

// Title bars drawn by Tamblo through libdecor (decor.cpp). CanDecorate: libdecor and a plugin that draws load.
// StartDecorations: libdecor takes the connection; false when it cannot. Decorating: it has.
bool CanDecorate();
bool StartDecorations();
bool Decorating();
// Lets libdecor handle what has come in, without waiting; false when the connection broke.
bool DispatchDecorations();
// Makes the window's toplevel through libdecor, with its title, fixed size and app ID; MapDecorated asks for its
// first configure.
void Decorate(Window& window, const char* title);
void MapDecorated(const Window& window);
void SetDecoratedParent(const Window& child, const Window& parent);
void Undecorate(Window& window);

// Binds an output to follow its scale.
void AddOutput(wl_registry* registry, std::uint32_t name, std::uint32_t version);

// The driver table's loop members (loop.cpp): see widgets/driver.h.
bool Lost();
bool Dispatch();
bool Wait(pollfd* fds, std::size_t count, int timeoutMs);
// One turn of the loop's reading: flushes, polls the connection, which it puts in fds[0], and the rest of fds for up
// to timeoutMs, then reads and dispatches what came; false, with the connection marked lost, when it broke.
bool Turn(std::vector<pollfd>& fds, int timeoutMs);
// Turns until done() is true, for at most timeoutMs; false when time ran out or the connection broke.
bool WaitFor(bool (*done)(), int timeoutMs);
// Keeps an input event for later while a paste is read, or while earlier kept ones wait; false when it is to be
// handled now. The loop handles the kept events in order once the paste is in.
bool PutOffInput(std::function<void()> event);
void SetPasting(bool pasting);

// Activation tokens (activation.cpp): the driver table's members.
void UseLaunchToken(WindowId id);
std::size_t LaunchEntry(char* out, std::size_t size);

// The keyboard, the pointer and the clipboard, set up from the seat's capabilities.
void SetUpKeyboard();
// Compiles the keymap and the compose table, which no key needs before the first frame is out; idempotent.
void FinishKeyboard();
void SetUpPointer();
void SetUpClipboard();
// The clipboard's text (widgets' readClipboard).
Text ReadClipboard(bool (*abandon)());
// Reads text as UTF-8 from an owner that `receive` asks to write it into the given fd, within the paste's deadline,
// while the loop turns and input is put off; empty when the deadline passes, abandon() turns true or it fails.
Text ReadPasted(void (*receive)(int fd), bool (*abandon)());
// The primary selection's device where the compositor has it, and its text (primary.cpp): widgets' readPrimary.
void SetUpPrimary();
Text ReadPrimary(bool (*abandon)());
// Tamblo's own clipboard and primary selection (selection.cpp): the widgets' setClipboard and setPrimary.
void SetClipboard(const Text& text);
void SetPrimary(const Text& text);
// The pointer's image from the cursor theme, loaded at the first call (cursor.cpp): widgets' setPointerShape.
void SetPointerShape(widgets::PointerShape shape);
// Input methods: the seat's text input, made once; enabled, with content type and caret, while the widgets say the
// answer box takes text and the query window has the method's focus (textinput.cpp); the table's members.
void SetUpTextInput();
void SyncTextInput();
void ResetTextInput();
// Writes over libwayland's freed copies of the events just handled, and, through round trips, over the bytes the
// connection received (scrub.cpp).
void ScrubFreedEvents();
void ScrubReceived();
// Shift, Control and Alt as the keyboard holds them now; none before the keymap is in.
widgets::KeyMods ModsNow();
// Ends any key repeat.
void StopRepeat();
void RepeatKey();

// The keyboard's handling of one key event, from the compositor or held by the screen reader and let through.
void HandleKey(std::uint32_t serial, std::uint32_t key, std::uint32_t state);
// Offers a key event to the screen reader: true when it holds it, kept until KeyDecided (a11y.cpp).
bool HoldKey(std::uint32_t serial, std::uint32_t time, std::uint32_t key, std::uint32_t state);
void KeyDecided(bool consumed);

}  // namespace tamblo::wayland
