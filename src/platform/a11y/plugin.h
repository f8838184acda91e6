// The seam between the Linux front end and libtamblo-a11y, the plugin that shows the query window to screen
// readers over AT-SPI. The front end loads the plugin only when assistive technology is on. Only C types cross
// here (plain structs, function pointers, UTF-8), so neither side sees the other's toolkit and the plugin exports a
// single extern "C" function. Every call, both ways, runs on the event loop's thread.
#pragma once

#include <cstddef>

// Raised whenever either side's structures change shape.
inline constexpr unsigned kTamA11yAbi = 1;

// The window's controls, in tab order.
enum TamA11yControl : int { kTamPrompt = 0, kTamAnswr = 1, kTamEMsg = 2, kTamOKbut = 3, kTamControls = 4 };

// A rectangle in pixels.
struct TamA11yRect {
  int x;
  int y;
  int width;
  int height;
};

// What the plugin may read from the window and ask of it. `data` goes back as the first argument of every call.
struct TamA11yHost {
  unsigned abi;
  void* data;
  // The window's title and the toolkit's name and version, UTF-8, valid while the plugin runs.
  const char* title;
  const char* toolkit;
  const char* toolkitVersion;
  // True when the session bus has already said that assistive technology is on; false when the front end could not
  // ask it, and the plugin asks itself.
  int statusKnown;

  // A control's text as the window shows it, UTF-8, valid until the next call: the masked answer box gives one "*"
  // per character, never the answer.
  const char* (*shownText)(void* data, int control);
  // True while the answer box masks its characters.
  int (*masked)(void* data);
  // The caret's position in the answer box, in characters.
  int (*caret)(void* data);
  // The control that has the keyboard focus, or -1 when the window does not have it.
  int (*focus)(void* data);
  // True while the window is mapped.
  int (*shown)(void* data);
  // The window's client area on the screen (control -1), or a control's place within that area; false when unknown.
  int (*extents)(void* data, int control, TamA11yRect* out);

  // Edits the answer box as typing would: inserts `bytes` bytes of UTF-8 at a character position, removes the
  // characters from..to (to -1: the end), replaces the whole text, or moves the caret. False when refused.
  int (*insertText)(void* data, int at, const char* utf8, std::size_t bytes);
  int (*deleteText)(void* data, int from, int to);
  int (*setText)(void* data, const char* utf8);
  int (*setCaret)(void* data, int at);
  // Gives a control the keyboard focus; false when it takes none.
  int (*grabFocus)(void* data, int control);
  // Presses OK exactly as a click does, from the event loop once the current call has returned.
  void (*pressOK)(void* data);

  // The event loop: calls ready(fd, arg) whenever fd is readable (write 0) or writable (write 1), until unwatched;
  // calls fire(arg) once after `seconds`, unless removed first.
  void (*watchFd)(void* data, int fd, int write, void (*ready)(int fd, void* arg), void* arg);
  void (*unwatchFd)(void* data, int fd, int write);
  void (*addTimer)(void* data, double seconds, void (*fire)(void* arg), void* arg);
  void (*removeTimer)(void* data, void (*fire)(void* arg), void* arg);
};

// What the window calls in the plugin.
struct TamA11yPlugin {
  // The window's texts, focus or masking may have changed: the plugin reads them anew and reports what differs.
  void (*changed)();
};

// The plugin's one exported function, named kTamA11yStart: connects to the accessibility bus and shows the window
// there. Returns null, leaving nothing behind, when assistive technology is off after all or the bus cannot be
// reached; Tamblo then runs as it would without the plugin. `host` must outlive the plugin.
using TamA11yStart = const TamA11yPlugin* (*)(const TamA11yHost* host);
inline constexpr const char* kTamA11yStart = "tamblo_a11y_start";
