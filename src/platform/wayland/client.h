// What the Wayland plugin's files share: the connection and its globals, the seat's devices, the two windows and
// the query window's state. One client a process, on the main thread only.
#pragma once

#include <pixman.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <poll.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/select/plugin.h"
#include "platform/wayland/answrbox.h"
#include "types/text.h"
#include "fractional-scale-v1-client.h"
#include "text-input-unstable-v3-client.h"
#include "viewporter-client.h"
#include "xdg-activation-v1-client.h"
#include "xdg-decoration-unstable-v1-client.h"
#include "xdg-shell-client.h"

struct fcft_font;
struct libdecor_frame;

namespace tamblo::wayland {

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
  bool closeAsked = false;
  void (*paint)(pixman_image_t* image, double scale) = nullptr;
};

// An output and its integer scale, as the compositor last reported it.
struct Output {
  wl_output* output;
  int scale;
};

// The query window's controls that take the keyboard focus.
enum class Focus { Answr, OKbut };

struct Client {
  const TamWlHost* host = nullptr;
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
  wl_surface* keyboardOn = nullptr;  // the surface with the keyboard focus
  wl_surface* pointerOn = nullptr;
  double pointerX = 0;
  double pointerY = 0;
  bool okPressed = false;  // a click on OK is held down
  bool answrDragged = false;  // a click in the answer box is held down: moving the pointer selects

  Text prompt;
  Text emsg;
  AnswrBox answr;
  int answrCaretX = 0;  // the caret's place in the answer's text, in buffer pixels, as last drawn
  Text preedit;        // an input method's text being composed, drawn at the caret but not part of the answer
  int answrScroll = 0;  // how far the answer's text is scrolled left, in buffer pixels at the query window's scale
  Focus focus = Focus::Answr;
  bool failureUp = false;
  bool failurePressed = false;
  bool okPending = false;  // OK was pressed; the loop tells the host once the event has been handled
};

Client& TheClient();

// Connects and binds the globals; false, with nothing left behind, when the compositor lacks what is needed.
bool Connect(bool needDecorations);

// Creates a window's surface and toplevel, unmapped, with its title and fixed size.
void CreateWindow(Window& window, const char* title, int width, int height);

// Maps a window: commits it, waits for its first configure and draws it; a compositor that sends none within 5 s
// counts as lost.
void MapWindow(Window& window);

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

// Draws a window anew into a fresh buffer.
void Redraw(Window& window);

// Runs the event loop until done() is true or the connection breaks; false when it broke.
bool Loop(bool (*done)());
// One turn of the loop's reading: flushes, polls the connection, which it puts in fds[0], and the rest of fds for up
// to timeoutMs, then reads and dispatches what came; false, with the connection marked lost, when it broke.
bool Turn(std::vector<pollfd>& fds, int timeoutMs);
// Turns until done() is true, for at most timeoutMs; false when time ran out or the connection broke.
bool WaitFor(bool (*done)(), int timeoutMs);
// Keeps an input event for later while a paste is read, or while earlier kept ones wait; false when it is to be
// handled now. The loop handles the kept events in order once the paste is in.
bool PutOffInput(std::function<void()> event);
void SetPasting(bool pasting);

// Activates a window with the token Tamblo's launcher gave it, once: the token is spent.
void UseLaunchToken(const Window& window);

// The query window's painting, and the pixel geometry both windows and the pointer share.
void PaintQuery(pixman_image_t* image, double scale);
int Px(int twips);
bool Inside(const layout::Box& box, double x, double y);

// The scale a window is drawn at: the compositor's fractional one when it offers it, else the integer one.
double ScaleOf(const Window& window);
// A length in logical pixels as buffer pixels at a scale, and a line's thickness there (at least a pixel).
int Scaled(int logical, double scale);
int Thick(double scale);

// Opens the first frame's fonts on a thread of its own while the main thread connects and maps the window, once
// awaitHost has returned (the binary's fontconfig set-up ended); every fcft call on the main thread waits for the
// thread first (FontOfPoints). AwaitFontSetup joins it; idempotent.
void StartFontSetup(void (*awaitHost)());
void AwaitFontSetup();
// Fonts through fcft, opened once: by design font and size in pixels at scale 1, times the scale.
fcft_font* FontOf(const layout::Font& font, double scale);
fcft_font* FontOfPoints(double points, bool bold, double scale);
// A rectangle in buffer pixels.
struct Rect {
  int x, y, width, height;
};

// The shaded edges FLTK's default scheme draws around a box, outermost first: top and left, then bottom and right.
struct BevelColours {
  std::uint32_t topLeft[2];
  std::uint32_t bottomRight[2];
};
inline constexpr BevelColours kDownBevel{{0x008A8A8Au, 0x00000000u}, {0x00F5F5F5u, 0x00AAAAAAu}};
inline constexpr BevelColours kUpBevel{{0x00D5D5D5u, 0x00D5D5D5u}, {0x008A8A8Au, 0x008A8A8Au}};
inline constexpr BevelColours kPressedBevel{{0x008A8A8Au, 0x008A8A8Au}, {0x00D5D5D5u, 0x00D5D5D5u}};

// Draws a box's bevel, t pixels a ring, and the dotted frame FLTK marks the focused button with.
void Bevel(pixman_image_t* image, const Rect& r, int t, const BevelColours& colours);
void DottedFrame(pixman_image_t* image, const Rect& r, int t);
// Where FLTK draws a button's focus frame: inside its frame and bevel, one pixel short on the right and bottom.
Rect FocusFrameOf(const Rect& button, int t);

// A line's height in the font as FLTK takes it on X11 (Xft's ascent plus descent), not the font's own line gap.
int LineHeight(const fcft_font* font);
// A text's width in pixels, and each character's advance, in the font.
double Measure(fcft_font* font, const char32_t* text, std::size_t count);
// Draws a text with its baseline at y, in colour 0x00BBGGRR.
void DrawText(pixman_image_t* image, fcft_font* font, const char32_t* text, std::size_t count, int x, int y,
              std::uint32_t colour);
// A colour of the layout's (0x00BBGGRR) as pixman takes it, opaque.
pixman_color_t ColourOf(std::uint32_t bgr);
// Marks the access key at x, as FLTK does: the font's own underscore drawn over the letter.
void DrawAccessMark(pixman_image_t* image, fcft_font* font, int x, int y, std::uint32_t colour);
void FillRect(pixman_image_t* image, int x, int y, int width, int height, std::uint32_t colour);

// The keyboard, the pointer and the clipboard, set up from the seat's capabilities.
void SetUpKeyboard();
// Compiles the keymap and the compose table, which no key needs before the first frame is out; idempotent.
void FinishKeyboard();
void SetUpPointer();
void SetUpClipboard();
// The clipboard's text, read now; empty when it holds none.
Text ReadClipboard();
// Input methods: the seat's text input, made once; enabled, with content type and caret, while the answer box has
// the focus, disabled otherwise (textinput.cpp).
void SetUpTextInput();
void SyncTextInput();
// The answer box's text was set from outside: any composition is dropped, the method starts afresh, and what it
// sent is written over where libwayland kept it.
void ResetTextInput();
// Writes over libwayland's freed copies of the events just handled, and, through round trips, over the bytes the
// connection received (scrub.cpp).
void ScrubFreedEvents();
void ScrubReceived();
// Ends any key repeat.
void StopRepeat();
void RepeatKey();

// The failure box; false when it could not be shown.
bool ShowFailureBox();
void PaintFailure(pixman_image_t* image, double scale);
void FailureKey(std::uint32_t sym);
void FailureButton(bool pressed);

// The query window's key press, after composition; text is what it types.
void QueryKey(std::uint32_t sym, const Text& text);

}  // namespace tamblo::wayland

namespace tamblo::wayland {

// The answer box's shown text (without a preedit) laid out by the text layer where it is not simple (answrline.cpp):
// its caret stops on screen for the arrow keys, empty for a simple or masked line, which moves by characters; and
// the caret offset nearest to x, in logical pixels from the text's start, for a click.
ScreenStops AnswrStops();
std::size_t AnswrHit(double x);

// Fills in the operations on the query window's controls (controls.cpp).
void FillControlOps(TamWlOps& ops);

}  // namespace tamblo::wayland
