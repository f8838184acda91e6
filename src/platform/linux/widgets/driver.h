// The one table through which Tamblo's widgets use a window system, and the entry points through which a driver
// reports back to them, as GLFW's platform table and its _glfwInput functions are: a driver fills in Driver when it
// connects, the widgets call only through it, and the driver calls the Input functions from its event handlers.
// Plain data and function pointers cross here, no window system's types; everything runs on the main thread.
#pragma once

#include <pixman.h>
#include <poll.h>

#include <cstddef>
#include <cstdint>

#include "platform/a11y/plugin.h"
#include "platform/linux/widgets/answrkeys.h"
#include "platform/linux/widgets/imedit.h"
#include "types/text.h"

namespace tamblo::widgets {

// Xlib's headers define None and InputFocus as macros, and an X11 driver's sources may have read them first: they are
// set aside for this header's names and brought back at its end.
#pragma push_macro("None")
#pragma push_macro("InputFocus")
#undef None
#undef InputFocus

// Tamblo's two windows; None stands for no window, or for a surface of the driver's own such as a title bar, which
// an X11 driver names kNoWindow.
enum class WindowId : int { None = -1, Query = 0, Failure = 1 };
inline constexpr WindowId kNoWindow = WindowId::None;

// What the input method is told of the answer box: whether it takes text (the box has the focus), whether the
// answer is masked, and the caret's rectangle in the query window's logical pixels.
struct ImeState {
  bool enabled;
  bool masked;
  int caretX, caretY, caretWidth, caretHeight;
};

// The pointer images the widgets ask for: the arrow, and the I-beam over the answer box's text.
enum class PointerShape { Arrow, Text };

// The pointer's buttons the widgets read: the main one selects and presses, the middle one pastes.
enum class PointerButton { Main, Middle };

// What a driver does for the widgets. Every member is set by a driver that connected.
struct Driver {
  // The window system's name and version, as the screen reader reports the toolkit.
  const char* name;
  const char* version;
  // Makes `window` unless it exists, unmapped, `width` by `height` logical pixels of fixed size with `title`, a
  // child of `parent` where that one is shown (None for none); false when the connection broke.
  bool (*createWindow)(WindowId window, const char* title, int width, int height, WindowId parent);
  // Shows the window and waits, within the driver's bound, for it to be configured and drawn once (InputConfigured);
  // false when it was not, the connection then counting as lost.
  bool (*mapWindow)(WindowId window);
  // Takes the window off the screen and sends that, leaving the other as it was; a driver that cannot unmap the
  // window destroys it, and createWindow makes it anew.
  void (*unmapWindow)(WindowId window);
  // Draws the window now: makes a buffer at its scale, has PaintWindow paint it and presents it; false, drawing
  // nothing, while the window is not configured or the connection is lost.
  bool (*redraw)(WindowId window);
  // The scale the window is drawn at, buffer pixels to a logical pixel.
  double (*scaleOf)(WindowId window);
  // Where the window's client area is on the screen, in logical pixels; false where the window system tells a
  // client no such thing (Wayland).
  bool (*windowOrigin)(WindowId window, int& x, int& y);
  // True once the connection broke or a window was not shown in time: nothing more is shown.
  bool (*lost)();
  // Handles what the window system already sent, input put off by a paste first, without waiting; the first call
  // also finishes what the driver put off until the first frame was out. False when the connection broke.
  bool (*dispatch)();
  // Waits up to timeoutMs (-1 without limit) for the window system or one of the widgets' `count` descriptors, handles
  // the window system's events and key repeat, and sets the descriptors' revents; false when the connection broke.
  bool (*wait)(pollfd* fds, std::size_t count, int timeoutMs);
  // The clipboard's text, read while the driver's events are handled and input is put off, within its deadline;
  // empty when it holds no text, the deadline passes or abandon() turns true first.
  Text (*readClipboard)(bool (*abandon)());
  // Puts text on the clipboard from the input being handled on, keeping a copy that is wiped once another client
  // takes the clipboard or the text is replaced.
  void (*setClipboard)(const Text& text);
  // Makes text the primary selection as setClipboard does the clipboard; nothing where the window system has none.
  void (*setPrimary)(const Text& text);
  // The primary selection's text, read as readClipboard reads the clipboard's.
  Text (*readPrimary)(bool (*abandon)());
  // Shows `shape` as the pointer's image on Tamblo's windows; called at each pointer enter and when the shape changes.
  void (*setPointerShape)(PointerShape shape);
  // Hands the input method the answer box's state as InputMethodState gives it, sending only what changed and only
  // once the method has caught up with what was sent before.
  void (*syncInputMethod)();
  // The answer box's text was set anew: the method starts afresh at the next sync, and what it sent is written over.
  void (*resetInputMethod)();
  // The screen reader decided on the oldest key it holds (InputOfferKey): dropped when consumed, else handled now,
  // with the modifiers that were active when it came.
  void (*keyDecided)(bool consumed);
  // Activates the window with the token Tamblo's launcher gave it, once, and sends that: the token is spent.
  void (*useLaunchToken)(WindowId window);
  // The environment entry (NAME=value) that hands a program started by the input being handled its launch, as
  // the window system names it, copied NUL-terminated into out; its length, 0 when there is none within the
  // driver's bound or it does not fit.
  std::size_t (*launchEntry)(char* out, std::size_t size);
};

// A driver's connect function: fills in the table and returns true when the window system can show Tamblo's windows
// (with title bars when needDecorations is true), else false, leaving nothing behind.
using Connect = bool (*)(Driver& driver, bool needDecorations);

// What a driver reports, each as the event comes or, while a paste is read, in order once it is in.

// Paints the window into image, buffer pixels at `scale` times its logical size.
void PaintWindow(WindowId window, pixman_image_t* image, double scale);
// The window was configured: it counts as shown until unmapped, and is drawn anew.
void InputConfigured(WindowId window);
// The window's scale changed: it is drawn anew at the new one.
void InputScale(WindowId window);
// The window system asked to close the window.
void InputCloseRequest(WindowId window);
// The keyboard's focus came to (in) or left the window.
void InputFocus(WindowId window, bool in);
// The seat's keyboard, or its pointer, went away: its focus, or the pointer's place, is dropped without drawing.
void InputKeyboardGone();
void InputPointerGone();
// A key was pressed or repeated where the keyboard's focus is: its keysym and text after the keymap and compose,
// and the modifiers held.
void InputKey(std::uint32_t sym, const Text& text, KeyMods mods);
// Offers a key event to the screen reader before the driver handles it: true when it holds the event, which the
// driver keeps until keyDecided.
bool InputOfferKey(const TamA11yKey& key);
// The pointer came onto the window at x, y in its logical pixels, moved there, or left Tamblo's windows.
void InputPointerEnter(WindowId window, double x, double y);
void InputPointerMotion(double x, double y);
void InputPointerLeave();
// A pointer button was pressed or released, with these modifiers held, at the window system's time in milliseconds.
void InputPointerButton(PointerButton button, bool pressed, KeyMods mods, std::uint32_t timeMs);
// The input method's done event: its deletions, committed text and preedit apply to the answer box.
void InputImeDone(const ImeChange& change);
// The input method's composition is gone (disabled or restarted): the preedit goes, shown gone at the next drawing.
void InputPreeditGone();
// The input method left the query window: the preedit goes and the window is drawn anew.
void InputImeLeft();
// The answer box's state for the input method now.
ImeState InputMethodState();
// Ends the widgets' font start-up thread; a driver calls it before it changes the environment that thread may read.
void AwaitFontSetup();

}  // namespace tamblo::widgets

#pragma pop_macro("InputFocus")
#pragma pop_macro("None")
