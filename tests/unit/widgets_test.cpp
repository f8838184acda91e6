// The widgets without a display: a fake driver in the driver table, and the window system's reports through the
// Input entry points; where a key, a focus change or a click goes, and the screen reader's host read from the
// widgets' state alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/design/layout.h"
#include "platform/linux/widgets/a11y.h"
#include "platform/linux/widgets/draw.h"
#include "platform/linux/widgets/widgets.h"

#include "widgetsfake.h"

namespace tamblo::widgets {
namespace {

struct KeyCase {
  const char* name;
  const char* typed;
  const char* answer;  // the answer after the key, which starts as "ab"
  std::uint32_t sym;
  WindowId keyboardOn;
  Focus focus;
  Focus focusAfter;
  KeyMods mods;
  bool failureUp;
  bool okPending;
};

TEST_F(WidgetsTest, KeysGoToTheFocusedControlOfTheQueryWindowOnly) {
  const KeyMods none{};
  const KeyMods alt{false, false, true};
  const KeyMods ctrl{false, true, false};
  const WindowId query = WindowId::Query;
  const std::vector<KeyCase> cases = {
      {"typed text goes in", "c", "abc", 'c', query, Focus::Answr, Focus::Answr, none, false, false},
      {"Backspace deletes", "\b", "a", keysym::kBackSpace, query, Focus::Answr, Focus::Answr, none, false, false},
      {"Return presses OK", "\r", "ab", keysym::kReturn, query, Focus::Answr, Focus::Answr, none, false, true},
      {"Alt+O presses OK", "o", "ab", 'o', query, Focus::Answr, Focus::Answr, alt, false, true},
      {"Tab moves the focus", "\t", "ab", keysym::kTab, query, Focus::Answr, Focus::OKbut, none, false, false},
      {"Space presses a focused OK", " ", "ab", keysym::kSpace, query, Focus::OKbut, Focus::OKbut, none, false, true},
      {"a focused OK takes no text", "c", "ab", 'c', query, Focus::OKbut, Focus::OKbut, none, false, false},
      {"Ctrl+V pastes the first line", "\x16", "abxy", 'v', query, Focus::Answr, Focus::Answr, ctrl, false, false},
      {"no focus, no key", "c", "ab", 'c', WindowId::None, Focus::Answr, Focus::Answr, none, false, false},
      {"keys on the failure box pass the answer by", "c", "ab", 'c', WindowId::Failure, Focus::Answr, Focus::Answr,
       none, true, false},
      {"a failure box up holds the query's keys", "\r", "ab", keysym::kReturn, query, Focus::Answr, Focus::Answr,
       none, true, false},
  };
  for (const KeyCase& k : cases) {
    SetUp();
    Widgets& c = TheWidgets();
    c.answr.SetText(FromUtf8("ab"));
    Rec().clipboard = FromUtf8("xy\nz");
    c.keyboardOn = k.keyboardOn;
    c.failureUp = k.failureUp;
    c.focus = k.focus;
    InputKey(k.sym, FromUtf8(k.typed), k.mods);
    EXPECT_EQ(ToUtf8(c.answr.RealText()), k.answer) << k.name;
    EXPECT_EQ(c.focus, k.focusAfter) << k.name;
    EXPECT_EQ(c.okPending, k.okPending) << k.name;
  }
}

TEST_F(WidgetsTest, QueryKeysRedrawTheQueryWindowWhichSyncsTheInputMethod) {
  TheWidgets().keyboardOn = WindowId::Query;
  InputKey('c', FromUtf8("c"), {});
  EXPECT_EQ(Rec().redraws, std::vector<WindowId>{WindowId::Query});
  EXPECT_EQ(Rec().syncs, 1);
}

TEST_F(WidgetsTest, FocusFollowsTheWindowSystem) {
  const Widgets& c = TheWidgets();
  InputFocus(WindowId::Query, true);
  EXPECT_EQ(c.keyboardOn, WindowId::Query);
  // A leave of another surface leaves the focus where it is.
  InputFocus(WindowId::None, false);
  EXPECT_EQ(c.keyboardOn, WindowId::Query);
  InputFocus(WindowId::Query, false);
  EXPECT_EQ(c.keyboardOn, WindowId::None);
  InputFocus(WindowId::Failure, true);
  EXPECT_EQ(c.keyboardOn, WindowId::Failure);
  const std::vector<WindowId> drawn{WindowId::Query, WindowId::Query, WindowId::Query, WindowId::Failure};
  EXPECT_EQ(Rec().redraws, drawn);
  InputKeyboardGone();
  EXPECT_EQ(c.keyboardOn, WindowId::None);
  EXPECT_EQ(Rec().redraws.size(), drawn.size());
}

TEST_F(WidgetsTest, AClickOnOKPressesItWhenReleasedInside) {
  const double x = Px(layout::kOKbut.left) + 5;
  const double y = Px(layout::kOKbut.top) + 5;
  struct Case {
    const char* name;
    double releaseX;
    WindowId on;
    bool pending;
  };
  const std::vector<Case> cases = {
      {"pressed and released inside", x, WindowId::Query, true},
      {"released outside", 1, WindowId::Query, false},
      {"on a title bar", x, WindowId::None, false},
  };
  for (const Case& k : cases) {
    SetUp();
    InputPointerEnter(k.on, x, y);
    InputPointerButton(PointerButton::Main, true, {}, 0);
    InputPointerMotion(k.releaseX, y);
    InputPointerButton(PointerButton::Main, false, {}, 0);
    EXPECT_EQ(TheWidgets().okPending, k.pending) << k.name;
  }
}

TEST_F(WidgetsTest, CloseRequestsAndConfiguresAreKeptPerWindow) {
  InputConfigured(WindowId::Query);
  InputCloseRequest(WindowId::Failure);
  EXPECT_TRUE(Shown(WindowId::Query));
  EXPECT_FALSE(Shown(WindowId::Failure));
  EXPECT_FALSE(CloseAsked(WindowId::Query));
  EXPECT_TRUE(CloseAsked(WindowId::Failure));
  EXPECT_FALSE(Shown(WindowId::None));
}

TEST_F(WidgetsTest, TheInputMethodIsToldTheCaretOrWhileMaskedTheWholeBox) {
  Widgets& c = TheWidgets();
  c.answrCaretX = 20;
  c.answrScroll = 5;
  ImeState state = InputMethodState();
  EXPECT_TRUE(state.enabled);
  EXPECT_FALSE(state.masked);
  EXPECT_EQ(state.caretX, Px(layout::kAnswr.left) + 3 + 15);
  EXPECT_EQ(state.caretWidth, 1);
  c.answr.SetMasked(true);
  state = InputMethodState();
  EXPECT_EQ(state.caretX, Px(layout::kAnswr.left));
  EXPECT_EQ(state.caretWidth, Px(layout::kAnswr.width));
  c.focus = Focus::OKbut;
  EXPECT_FALSE(InputMethodState().enabled);
  c.focus = Focus::Answr;
  c.failureUp = true;
  EXPECT_FALSE(InputMethodState().enabled);
}

TEST_F(WidgetsTest, TheScreenReaderReadsTheWidgetsStateAlone) {
  const TamA11yHost* a = Rec().a11y;
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(a->toolkit, "Fake");
  Widgets& c = TheWidgets();
  c.answr.SetText(FromUtf8("secret"));
  c.answr.SetMasked(true);
  EXPECT_STREQ(a->shownText(a->data, kTamAnswr), "******");
  EXPECT_STREQ(a->shownText(a->data, kTamPrompt), "Name");
  EXPECT_EQ(a->focus(a->data), -1);
  c.keyboardOn = WindowId::Query;
  EXPECT_EQ(a->focus(a->data), kTamAnswr);
  c.failureUp = true;
  EXPECT_EQ(a->focus(a->data), -1);
  c.keyboardOn = WindowId::Failure;
  EXPECT_EQ(a->focus(a->data), kTamFailOK);
  c.failureUp = false;
  EXPECT_EQ(a->shown(a->data, kTamQuery), 0);
  EXPECT_EQ(a->grabFocus(a->data, kTamOKbut), 0);
  InputConfigured(WindowId::Query);
  EXPECT_EQ(a->shown(a->data, kTamQuery), 1);
  EXPECT_EQ(a->grabFocus(a->data, kTamOKbut), 1);
  EXPECT_EQ(c.focus, Focus::OKbut);
  // The query window has no size until it is made.
  TamA11yRect rect{};
  ASSERT_EQ(a->extents(a->data, kTamQuery, &rect), 1);
  EXPECT_EQ(rect.width, 0);
  c.queryWidth = Px(layout::kWindow.width);
  c.queryHeight = Px(layout::kWindow.height);
  ASSERT_EQ(a->extents(a->data, kTamQuery, &rect), 1);
  EXPECT_EQ(rect.x, 0);
  EXPECT_EQ(rect.y, 0);
  EXPECT_EQ(rect.width, Px(layout::kWindow.width));
  EXPECT_EQ(rect.height, Px(layout::kWindow.height));
}

TEST_F(WidgetsTest, TheScreenReaderEditsTheAnswer) {
  const TamA11yHost* a = Rec().a11y;
  ASSERT_NE(a, nullptr);
  const Widgets& c = TheWidgets();
  EXPECT_EQ(a->setText(a->data, "abc"), 1);
  EXPECT_EQ(a->insertText(a->data, 1, "XY", 2), 1);
  EXPECT_EQ(ToUtf8(c.answr.RealText()), "aXYbc");
  EXPECT_EQ(a->deleteText(a->data, 0, 2), 1);
  EXPECT_EQ(ToUtf8(c.answr.RealText()), "Ybc");
  EXPECT_EQ(a->insertText(a->data, 9, "Z", 1), 0);
  EXPECT_EQ(a->setCaret(a->data, 1), 1);
  EXPECT_EQ(a->caret(a->data), 1);
  EXPECT_FALSE(Rec().redraws.empty());
}

TEST_F(WidgetsTest, KeysAreOfferedToTheScreenReaderOnlyWhileItHoldsThemAndItsDecisionGoesToTheDriver) {
  const TamA11yHost* a = Rec().a11y;
  ASSERT_NE(a, nullptr);
  const TamA11yKey key{.pressed = 1, .keysym = 'a', .keycode = 38, .modifiers = 0, .time = 0, .text = "a", .isText = 1};
  Rec().holdOffered = true;
  // Nothing is offered until the screen reader asks to hold keys.
  EXPECT_FALSE(InputOfferKey(key));
  EXPECT_EQ(Rec().offered, 0);
  a->holdKeys(a->data);
  EXPECT_TRUE(InputOfferKey(key));
  EXPECT_EQ(Rec().offered, 1);
  a->keyDecided(a->data, 0);
  a->keyDecided(a->data, 1);
  EXPECT_EQ(Rec().decided, (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace tamblo::widgets
