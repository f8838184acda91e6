// What the widgets' files share: the state of Tamblo's two windows as the widgets see them, free of any window
// system, the driver they are shown through, and the steps each file offers the others. One state a process, on the
// main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/linux/plugin.h"
#include "platform/linux/widgets/answrbox.h"
#include "platform/linux/widgets/driver.h"
#include "types/text.h"

namespace tamblo::widgets {

// The query window's controls that take the keyboard focus.
enum class Focus { Answr, OKbut };

// The windows' state: their texts and controls, the input's place, and which window is up.
struct Widgets {
  const TamWinHost* host = nullptr;
  Text prompt;
  Text emsg;
  AnswrBox answr;
  int answrCaretX = 0;  // the caret's place in the answer's text, in buffer pixels, as last drawn
  Text preedit;        // an input method's text being composed, drawn at the caret but not part of the answer
  int answrScroll = 0;  // how far the answer's text is scrolled left, in buffer pixels at the query window's scale
  Focus focus = Focus::Answr;
  WindowId keyboardOn = WindowId::None;  // the window with the keyboard's focus
  WindowId pointerOn = WindowId::None;
  double pointerX = 0;  // the pointer's place on pointerOn, in logical pixels
  double pointerY = 0;
  bool okPressed = false;  // a click on OK is held down
  bool answrDragged = false;  // a click in the answer box is held down: moving the pointer selects
  bool middlePressed = false;  // the middle button went down in the answer box: its release pastes there
  PointerShape pointerShape = PointerShape::Arrow;  // the image last asked of the driver
  // The last click in the answer box that a second one may make a double click of: its time and place.
  bool clickCounts = false;
  std::uint32_t clickMs = 0;
  double clickX = 0;
  double clickY = 0;
  // The selection last made the primary selection, while the box still has it.
  bool primaryOffered = false;
  std::size_t primaryStart = 0;
  std::size_t primaryEnd = 0;
  bool okPending = false;  // OK was pressed; the loop tells the host once the event has been handled
  bool failureUp = false;
  bool failurePressed = false;
  int queryWidth = 0;  // the query window's size in logical pixels, once it is made
  int queryHeight = 0;
  bool shown[2] = {false, false};       // each window, configured since it was last mapped
  bool closeAsked[2] = {false, false};  // each window, since it was last mapped
};

Widgets& TheWidgets();

// The driver the widgets are shown through, filled in by its connect function.
Driver& TheDriver();

// Whether a window is shown, and whether the window system asked to close it; false for None.
bool Shown(WindowId window);
bool CloseAsked(WindowId window);

// Draws a window anew, which may read differently to a screen reader; the query window's drawing also hands the
// input method the state drawn.
void Redraw(WindowId window);

// Runs the driver's event loop until done() is true or the connection breaks, handing a pending OK to the host after
// each round of events; false when it broke.
bool Loop(bool (*done)());

// The query window's key press and painting (controls.cpp, draw.cpp).
void QueryKey(std::uint32_t sym, const Text& text, KeyMods mods);
void PaintQuery(pixman_image_t* image, double scale);

// The answer box's text to and from other programs (selection.cpp): CopyOut puts non-empty text on the clipboard and
// wipes it; OfferPrimary makes the plain box's selection the primary selection when it is new; PasteFrom pastes what
// `read` (a driver's reader) gives at the caret, ending the read early when the query window is to close.
void CopyOut(Text& text);
void OfferPrimary();
void PasteFrom(Text (*read)(bool (*abandon)()));

// The failure box; false when it could not be shown (failbox.cpp).
bool ShowFailureBox();
void PaintFailure(pixman_image_t* image, double scale);
void FailureKey(std::uint32_t sym);
void FailureButton(bool pressed);

// The answer box's shown text (without a preedit) laid out by the text layer where it is not simple (answrline.cpp):
// its caret stops on screen for the arrow keys, empty for a simple or masked line, which moves by characters; and
// the caret offset nearest to x, in logical pixels from the text's start, for a click.
ScreenStops AnswrStops();
std::size_t AnswrHit(double x);

// Fills in the host's operations on the query window's controls (controls.cpp).
void FillControlOps(TamWinOps& ops);

}  // namespace tamblo::widgets
