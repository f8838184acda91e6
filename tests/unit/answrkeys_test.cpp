// The Wayland answer box's keys and clicks: key presses mapped as the X11 box has them, and caret placement by x.
#include "platform/linux/widgets/answrkeys.h"

#include <gtest/gtest.h>

#include <vector>

namespace tamblo::widgets {
namespace {

// Builds the expected key edit, with extend false unless a Shift-held move is meant.
constexpr KeyEdit Key(EditAction action, bool extend = false) { return KeyEdit{action, extend}; }

// One key press: sym is the key's symbol, mods the modifiers held and typed the character the
// press produces, zero for keys producing none; expected is the edit MapKey should give.
struct KeyCase {
  const char* name;
  std::uint32_t sym;
  KeyMods mods;
  char32_t typed;
  KeyEdit expected;
};

TEST(MapKey, MapsKeysAsTheX11BoxDoes) {
  using A = EditAction;
  namespace k = keysym;
  const KeyMods none{};
  const KeyMods shift{.shift = true};
  const KeyMods ctrl{.ctrl = true};
  const KeyMods ctrlShift{.shift = true, .ctrl = true};
  const KeyMods alt{.alt = true};
  // The rules the rows fix: Ctrl or Alt with an ASCII letter never types, while Ctrl with é does;
  // Ctrl+H counts as Backspace; Shift+Delete asks for cut or delete; Alt+O presses OK but
  // Ctrl+Alt+O does nothing; Insert alone and Escape map to nothing; both Tab keys move focus.
  const std::vector<KeyCase> cases = {
      {"letter types", 'a', none, U'a', Key(A::kType)},
      {"space types", ' ', none, U' ', Key(A::kType)},
      {"AltGr letter types", 0x20ac, none, U'\u20ac', Key(A::kType)},
      {"Ctrl with a non-ASCII letter types", 0xe9, ctrl, U'\u00e9', Key(A::kType)},
      {"Ctrl+letter does not type", 'q', ctrl, U'\x11', Key(A::kNone)},
      {"Alt+letter does not type", 'q', alt, U'q', Key(A::kNone)},
      {"BackSpace", k::kBackSpace, none, U'\b', Key(A::kBackspace)},
      {"Shift+BackSpace", k::kBackSpace, shift, U'\b', Key(A::kBackspace)},
      {"Ctrl+H", 'h', ctrl, U'\b', Key(A::kBackspace)},
      {"Ctrl+BackSpace", k::kBackSpace, ctrl, 0, Key(A::kDeleteWordLeft)},
      {"Delete", k::kDelete, none, U'\x7f', Key(A::kDelete)},
      {"KP_Delete", k::kKpDelete, none, 0, Key(A::kDelete)},
      {"Shift+Delete", k::kDelete, shift, 0, Key(A::kCutOrDelete)},
      {"Ctrl+Delete", k::kDelete, ctrl, 0, Key(A::kDeleteWordRight)},
      {"Left", k::kLeft, none, 0, Key(A::kLeft)},
      {"Shift+KP_Right", k::kKpRight, shift, 0, Key(A::kRight, true)},
      {"Ctrl+Left", k::kLeft, ctrl, 0, Key(A::kWordLeft)},
      {"Ctrl+Shift+Right", k::kRight, ctrlShift, 0, Key(A::kWordRight, true)},
      {"Alt+Left does nothing", k::kLeft, alt, 0, Key(A::kNone)},
      {"KP_Home", k::kKpHome, none, 0, Key(A::kHome)},
      {"Ctrl+End", k::kEnd, ctrl, 0, Key(A::kEnd)},
      {"Shift+KP_End", k::kKpEnd, shift, 0, Key(A::kEnd, true)},
      {"Ctrl+A", 'a', ctrl, U'\x01', Key(A::kSelectAll)},
      {"Ctrl+Shift+A", 'A', ctrlShift, U'\x01', Key(A::kSelectAll)},
      {"Ctrl+C", 'c', ctrl, U'\x03', Key(A::kCopy)},
      {"Ctrl+Insert", k::kInsert, ctrl, 0, Key(A::kCopy)},
      {"Ctrl+X", 'x', ctrl, U'\x18', Key(A::kCut)},
      {"Ctrl+V", 'v', ctrl, U'\x16', Key(A::kPaste)},
      {"Shift+Insert", k::kInsert, shift, 0, Key(A::kPaste)},
      {"Shift+KP_Insert", k::kKpInsert, shift, 0, Key(A::kPaste)},
      {"Insert alone", k::kInsert, none, 0, Key(A::kNone)},
      {"Ctrl+Z", 'z', ctrl, U'\x1a', Key(A::kUndo)},
      {"Ctrl+Shift+Z", 'Z', ctrlShift, U'\x1a', Key(A::kUndo)},
      {"Return", k::kReturn, none, U'\r', Key(A::kPressOK)},
      {"Ctrl+KP_Enter", k::kKpEnter, ctrl, U'\r', Key(A::kPressOK)},
      {"Alt+O", 'o', alt, U'o', Key(A::kPressOK)},
      {"Alt+Shift+O", 'O', KeyMods{.shift = true, .alt = true}, U'O', Key(A::kPressOK)},
      {"Ctrl+Alt+O", 'o', KeyMods{.ctrl = true, .alt = true}, U'\x0f', Key(A::kNone)},
      {"Tab", k::kTab, none, U'\t', Key(A::kFocus)},
      {"ISO_Left_Tab", k::kIsoLeftTab, shift, U'\t', Key(A::kFocus)},
      {"Escape", k::kEscape, none, U'\x1b', Key(A::kNone)},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const KeyEdit got = MapKey(c.sym, c.mods, c.typed);
    // The action is compared as an integer so that a mismatch prints as a number.
    EXPECT_EQ(static_cast<int>(got.action), static_cast<int>(c.expected.action));
    EXPECT_EQ(got.extend, c.expected.extend);
  }
}

TEST(CaretAt, PicksTheNearestCharacterEdge) {
  // Character edges fall at 0, 10, 14 and 34. A click goes to the nearer edge, and a click exactly
  // halfway goes left: 5 gives 0 but 5.1 gives 1, 24 gives 2 but 24.5 gives 3. Clicks before the
  // text give 0, clicks past it the character count, and with no characters the caret is 0.
  const std::vector<double> advances = {10, 4, 20};
  const struct {
    double x;
    std::size_t caret;
  } cases[] = {{-5, 0}, {0, 0}, {4.9, 0}, {5, 0}, {5.1, 1}, {11.9, 1}, {12.1, 2}, {24, 2}, {24.5, 3}, {80, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(CaretAt(c.x, advances), c.caret);
  }
  EXPECT_EQ(CaretAt(3, {}), 0U);
}

TEST(ScrollFor, KeepsTheCaretInViewAsFltkDoes) {
  // A box 100 pixels wide with an 8-pixel margin.
  const struct {
    const char* name;
    int scroll, caretX, textWidth;
    int expected;
  } cases[] = {
      {"caret well inside stays put", 0, 50, 200, 0},
      {"text that fits never scrolls", 0, 60, 60, 0},
      {"caret into the right margin scrolls it out", 0, 95, 200, 3},
      {"the text's end stops 4 pixels short of the edge", 0, 200, 200, 104},
      {"a barely long text scrolls only as far as its end", 0, 97, 97, 1},
      {"caret inside a scrolled view keeps the scroll", 104, 150, 200, 104},
      {"caret into the left margin scrolls back", 104, 110, 200, 102},
      {"scroll never goes below 0", 50, 5, 200, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // With width 100 and margin 8 the caret may stand up to 92 pixels into the view, so a caret at
    // 95 scrolls by 3; scrolling stops where the text ends 4 pixels short of the right edge, 200 -
    // 96 = 104, so a text of 97 scrolls only 1; on the left a caret at 110 keeps its 8-pixel
    // margin, 110 - 8 = 102, and scroll never drops below 0.
    EXPECT_EQ(ScrollFor(c.scroll, c.caretX, c.textWidth, 100, 8), c.expected);
  }
}

}  // namespace
}  // namespace tamblo::widgets
