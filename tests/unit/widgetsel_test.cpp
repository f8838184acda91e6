// The widgets' text to and from other programs and their pointer images, through the fake driver (widgetsfake.h):
// copies and cuts to the clipboard, the plain box's selection as the primary selection, the middle button's paste,
// double clicks and the I-beam over the answer box.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/design/layout.h"
#include "platform/linux/widgets/draw.h"
#include "platform/linux/widgets/widgets.h"
#include "widgetsfake.h"

namespace tamblo::widgets {
namespace {

constexpr std::uint32_t kLetterC = 'c';
constexpr std::uint32_t kLetterX = 'x';

// A point in the answer box's text, at its start or far past its end, where every font puts caret 0 or the last.
double AnswrX(bool end) { return end ? Px(layout::kAnswr.left + layout::kAnswr.width) - 8 : Px(layout::kAnswr.left) + 3; }
double AnswrY() { return Px(layout::kAnswr.top) + 5; }

void Type(const char* text) { InputKey(0, FromUtf8(text), {}); }

std::string Answer() { return ToUtf8(TheWidgets().answr.RealText()); }

// The query window with the keyboard and `text` in the answer box, all of it selected.
void AllSelected(const char* text, bool masked) {
  Widgets& c = TheWidgets();
  c.keyboardOn = WindowId::Query;
  c.answr.SetText(FromUtf8(text));
  c.answr.SetMasked(masked);
  InputKey('a', {}, {.ctrl = true});
}

void Click(PointerButton button, double x, std::uint32_t timeMs, KeyMods mods = {}) {
  InputPointerMotion(x, AnswrY());
  InputPointerButton(button, true, mods, timeMs);
  InputPointerButton(button, false, mods, timeMs);
}

TEST_F(WidgetsTest, CopyAndCutPutThePlainSelectionOnTheClipboardAndNothingOfAMaskedOne) {
  struct Case {
    const char* name;
    std::uint32_t sym;
    KeyMods mods;
    bool masked;
    std::vector<std::string> copied;
    const char* answer;
  };
  const std::vector<Case> cases = {
      {"Ctrl+C", kLetterC, {.ctrl = true}, false, {"secret"}, "secret"},
      {"Ctrl+X", kLetterX, {.ctrl = true}, false, {"secret"}, ""},
      {"Ctrl+Insert", keysym::kInsert, {.ctrl = true}, false, {"secret"}, "secret"},
      {"Shift+Delete", keysym::kDelete, {.shift = true}, false, {"secret"}, ""},
      {"Ctrl+C masked", kLetterC, {.ctrl = true}, true, {}, "secret"},
      {"Ctrl+X masked", kLetterX, {.ctrl = true}, true, {}, "secret"},
      {"Ctrl+Insert masked", keysym::kInsert, {.ctrl = true}, true, {}, "secret"},
      {"Shift+Delete masked", keysym::kDelete, {.shift = true}, true, {}, "secret"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetUp();
    AllSelected("secret", k.masked);
    Rec().copied.clear();
    InputKey(k.sym, {}, k.mods);
    EXPECT_EQ(Rec().copied, k.copied);
    EXPECT_EQ(Answer(), k.answer);
  }
}

TEST_F(WidgetsTest, SelectingMakesThePlainSelectionThePrimaryOnceAndAMaskedOneNever) {
  struct Case {
    const char* name;
    bool masked;
    std::vector<std::string> selected;
  };
  const std::vector<Case> cases = {
      {"plain", false, {"d", "cd"}},
      {"masked", true, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetUp();
    TheWidgets().keyboardOn = WindowId::Query;
    TheWidgets().answr.SetMasked(k.masked);
    Type("abcd");
    InputKey(keysym::kLeft, {}, {.shift = true});
    InputKey(keysym::kLeft, {}, {.shift = true});
    // A key that leaves the selection as it is offers it no second time.
    InputKey(keysym::kEscape, {}, {});
    EXPECT_EQ(Rec().selected, k.selected);
  }
}

TEST_F(WidgetsTest, TheMiddleButtonPastesThePrimarySelectionAtTheClick) {
  struct Case {
    const char* name;
    bool end;
    bool masked;
    const char* answer;
  };
  const std::vector<Case> cases = {
      {"at the start", false, false, "XYab"},
      {"at the end", true, false, "abXY"},
      {"masked, at the start", false, true, "XYab"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetUp();
    TheWidgets().answr.SetText(FromUtf8("ab"));
    TheWidgets().answr.SetMasked(k.masked);
    Rec().primary = FromUtf8("XY");
    InputPointerEnter(WindowId::Query, AnswrX(k.end), AnswrY());
    Click(PointerButton::Middle, AnswrX(k.end), 0);
    EXPECT_EQ(Answer(), k.answer);
  }
}

TEST_F(WidgetsTest, ADoubleClickSelectsTheWordAtTheClickAndTheWholeOfAMaskedAnswer) {
  struct Case {
    const char* name;
    bool masked;
    std::uint32_t secondMs;  // the second press's time; the first's is 1000
    double secondDx;         // how far right of the first the second press is
    bool end;
    const char* answer;  // after typing "Z"
  };
  const std::vector<Case> cases = {
      {"on the first word", false, 1300, 0, false, "Z world"},
      {"on the last word", false, 1300, 0, true, "hello Z"},
      {"too slow: a second click", false, 1500, 0, true, "hello worldZ"},
      {"too far apart: a second click", false, 1300, -12, true, "hello worldZ"},
      {"masked: all of it", true, 1300, 0, false, "Z"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetUp();
    TheWidgets().keyboardOn = WindowId::Query;
    TheWidgets().answr.SetText(FromUtf8("hello world"));
    TheWidgets().answr.SetMasked(k.masked);
    InputPointerEnter(WindowId::Query, AnswrX(k.end), AnswrY());
    Click(PointerButton::Main, AnswrX(k.end), 1000);
    Click(PointerButton::Main, AnswrX(k.end) + k.secondDx, k.secondMs);
    Type("Z");
    EXPECT_EQ(Answer(), k.answer);
  }
}

TEST_F(WidgetsTest, ThePointerShowsAnIBeamOverTheAnswerBoxAndAnArrowElsewhere) {
  const double inX = AnswrX(false);
  const double outX = Px(layout::kOKbut.left) + 5;
  const double outY = Px(layout::kOKbut.top) + 5;
  InputPointerEnter(WindowId::Query, outX, outY);
  InputPointerMotion(outX + 1, outY);
  InputPointerMotion(inX, AnswrY());
  InputPointerMotion(inX + 1, AnswrY());
  InputPointerMotion(outX, outY);
  InputPointerLeave();
  InputPointerEnter(WindowId::Query, inX, AnswrY());
  InputPointerEnter(WindowId::None, inX, AnswrY());
  const std::vector<PointerShape> shapes = {PointerShape::Arrow, PointerShape::Text, PointerShape::Arrow,
                                            PointerShape::Text};
  EXPECT_EQ(Rec().shapes, shapes);
}

}  // namespace
}  // namespace tamblo::widgets
