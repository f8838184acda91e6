// The seam between a Linux front end and libtamblo-a11y, the plugin that shows Tamblo's windows to screen readers over
// AT-SPI. The front end's loader (switch.h) loads the plugin only when assistive technology is on. Only C types cross
// here (plain structs, function pointers, UTF-8), so neither side sees the other's toolkit and the plugin exports a
// single extern "C" function. Every call, both ways, runs on the event loop's thread.
#pragma once

#include <cstddef>

// Raised whenever either side's structures change shape.
inline constexpr unsigned kTamA11yAbi = 3;

// The controls: the query window's in tab order, then the failure box's text and its OK button.
enum TamA11yControl : int {
  kTamPrompt = 0,
  kTamAnswr = 1,
  kTamEMsg = 2,
  kTamOKbut = 3,
  kTamFailText = 4,
  kTamFailOK = 5,
  kTamControls = 6
};

// The windows, where a call takes a window instead of a control.
enum TamA11yWindow : int { kTamQuery = -1, kTamFailure = -2 };

// A rectangle in pixels.
struct TamA11yRect {
  int x;
  int y;
  int width;
  int height;
};

// One key event as the window system reported it, before the window handles it.
struct TamA11yKey {
  int pressed;         // 1 for a press, 0 for a release
  unsigned keysym;     // the X keysym, with the modifiers applied
  unsigned keycode;    // the hardware key code
  unsigned modifiers;  // the X modifier mask
  unsigned time;       // the window system's time of the event, in milliseconds
  const char* text;    // UTF-8: what the key types, or the keysym's name when it types nothing
  int isText;          // true when the key types printable text
};

// What the plugin may read from the windows and ask of them. `data` goes back as the first argument of every call.
struct TamA11yHost {
  unsigned abi;
  void* data;
  // The query window's title and the toolkit's name and version, UTF-8, valid while the plugin runs.
  const char* title;
  const char* toolkit;
  const char* toolkitVersion;

  // A control's text as the window shows it, UTF-8, valid until the next call: the masked answer box gives one "*"
  // per character, never the answer.
  const char* (*shownText)(void* data, int control);
  // True while the answer box masks its characters.
  int (*masked)(void* data);
  // True when OK would take the answer as it stands: it is long enough.
  int (*answerValid)(void* data);
  // The caret's position in the answer box, in characters.
  int (*caret)(void* data);
  // The control that has the keyboard focus, or -1 when neither window has it.
  int (*focus)(void* data);
  // True while the window (kTamQuery or kTamFailure) is mapped.
  int (*shown)(void* data, int window);
  // A window's client area on the screen (kTamQuery, kTamFailure), or a control's place within its window; false
  // when unknown.
  int (*extents)(void* data, int control, TamA11yRect* out);
  // The box of character `offset` (a code point of shownText) in a control, in the coordinates extents gives the
  // control in, where it is drawn (a share of its cluster, its own line); false when no such character shows.
  int (*characterBox)(void* data, int control, int offset, TamA11yRect* out);
  // The character of a control whose box holds the point x, y (extents' coordinates for the control), or -1.
  int (*offsetAtPoint)(void* data, int control, int x, int y);

  // Edits the answer box as typing would: inserts `bytes` bytes of UTF-8 at a character position, removes the
  // characters from..to (to -1: the end), replaces the whole text, or moves the caret. False when refused.
  int (*insertText)(void* data, int at, const char* utf8, std::size_t bytes);
  int (*deleteText)(void* data, int from, int to);
  int (*setText)(void* data, const char* utf8);
  int (*setCaret)(void* data, int at);
  // Gives a control the keyboard focus; false when it takes none.
  int (*grabFocus)(void* data, int control);
  // Presses a button (kTamOKbut or kTamFailOK) exactly as a click does, from the event loop once the current call
  // has returned.
  void (*press)(void* data, int control);

  // From now on the front end offers every key event of its windows to the plugin's offerKey before handling it.
  void (*holdKeys)(void* data);
  // Decides the oldest key event the plugin holds: the front end handles it now, or drops it when a screen reader
  // consumed it.
  void (*keyDecided)(void* data, int consumed);

  // The event loop: calls ready(fd, arg) whenever fd is readable (write 0) or writable (write 1), until unwatched;
  // calls fire(arg) once after `seconds`, unless removed first.
  void (*watchFd)(void* data, int fd, int write, void (*ready)(int fd, void* arg), void* arg);
  void (*unwatchFd)(void* data, int fd, int write);
  void (*addTimer)(void* data, double seconds, void (*fire)(void* arg), void* arg);
  void (*removeTimer)(void* data, void (*fire)(void* arg), void* arg);
};

// What the front end calls in the plugin.
struct TamA11yPlugin {
  // The windows' texts, focus or masking may have changed: the plugin reads them anew and reports what differs.
  void (*changed)();
  // Offers a key event to the screen reader before the window handles it. True when the plugin holds it: it then
  // calls keyDecided once for it, for the keys it holds in the order they were offered. False when it holds no key
  // and takes none, and the front end handles the key at once.
  int (*offerKey)(const TamA11yKey* key);
};

// The plugin's one exported function, named kTamA11yStart: connects to the accessibility bus at `address` (a Unix
// socket address, already checked) without holding up the event loop, and shows the windows there. Returns null,
// leaving nothing behind, when it cannot start; Tamblo then runs as it would without the plugin. `host` must outlive
// the plugin.
using TamA11yStart = const TamA11yPlugin* (*)(const TamA11yHost* host, const char* address);
inline constexpr const char* kTamA11yStart = "tamblo_a11y_start";
