// The Wayland answer box's editing: limits and line cutting, selections, undo, and what a masked answer keeps back.
#include "platform/linux/widgets/answrbox.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace tamblo::widgets {
namespace {

// Builds a key edit; extend set means the move keeps the anchor and moves only the caret, as Shift
// does in the cases below.
constexpr KeyEdit Key(EditAction action, bool extend = false) { return KeyEdit{action, extend}; }

// A box holding `text` with the anchor and caret where given.
void Prepare(AnswrBox& box, const Text& text, bool masked, std::size_t anchor, std::size_t caret) {
  box.SetMasked(masked);
  box.SetText(text);
  // The first move, not extending, puts anchor and caret together; the second extends, so the
  // anchor stays and only the caret moves, which selects the span between them. The anchor may
  // come after the caret, as in the leftward-selection cases.
  box.MoveTo(anchor, false);
  box.MoveTo(caret, true);
}

// One edit against the one-line, forty-character rules: the box starts with start and the given
// anchor and caret, then input is pasted when paste is set and typed otherwise; expected and
// caretAfter are the text and caret afterwards.
struct LimitCase {
  const char* name;
  Text start;
  std::size_t anchor, caret;
  bool paste;
  Text input;
  Text expected;
  std::size_t caretAfter;
};

TEST(AnswrBox, TakesOneLineAndNoMoreThanFortyCharacters) {
  const Text forty(40, U'a');
  const Text han39(39, U'\u65e5');
  // Worked numbers: with 37 characters there is room for 3, so wxyz keeps wxy and the caret ends
  // at 3; with 20 of 40 selected, the selection's room takes both é and the caret lands at 10 + 2
  // = 12; after 39 han characters the emoji fills the fortieth place on its own and é is dropped.
  const std::vector<LimitCase> cases = {
      {"typed in the middle", U"ac", 1, 1, false, U"b", U"abc", 2},
      {"pasted text cut at its first line feed", U"ab", 2, 2, true, U"cd\nef", U"abcd", 4},
      {"pasted text starting with CR LF adds nothing", U"ab", 1, 1, true, U"\r\nxyz", U"ab", 1},
      {"cut at a line separator", U"", 0, 0, true, U"x\u2028y", U"x", 1},
      {"controls dropped, tab too", U"", 0, 0, true, U"a\tb\x01" U"c\x7f\u0085d", U"abc", 3},
      {"full box takes nothing", forty, 40, 40, false, U"b", forty, 40},
      {"full box takes nothing in the middle", forty, 3, 3, true, U"bb", forty, 3},
      {"insertion cut to the room left", Text(37, U'a'), 0, 0, true, U"wxyz",
       U"wxy" + Text(37, U'a'), 3},
      {"characters counted, not bytes", han39, 39, 39, true, U"\U0001F600\u00e9",
       han39 + U"\U0001F600", 40},
      {"a selection makes room", forty, 10, 30, false, U"\u00e9\u00e9",
       Text(10, U'a') + U"\u00e9\u00e9" + Text(10, U'a'), 12},
      {"a dropped line still replaces the selection", U"abcd", 1, 3, true, U"\nzz", U"ad", 1},
      {"selection made leftwards is replaced", U"abcd", 3, 1, false, U"X", U"aXd", 2},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    AnswrBox box;
    Prepare(box, c.start, false, c.anchor, c.caret);
    if (c.paste) {
      box.Paste(c.input);
    } else {
      box.Insert(c.input);
    }
    EXPECT_EQ(box.RealText(), c.expected);
    EXPECT_EQ(box.Caret(), c.caretAfter);
    // Every case ends with no selection, including the one whose paste is cut to nothing: the
    // selection is still replaced.
    EXPECT_FALSE(box.HasSelection());
  }
}

TEST(AnswrBox, SetTextKeepsTheSameRulesAndForgetsTheOldText) {
  AnswrBox box;
  box.SetMasked(false);
  box.Insert(U"secret");
  // The text is cut at its line feed as a paste is, and the caret ends after the ten characters
  // kept.
  box.SetText(U"first line\nsecond" + Text(50, U'x'));
  EXPECT_EQ(box.RealText(), U"first line");
  EXPECT_EQ(box.Caret(), 10U);
  box.SetText(Text(45, U'y'));
  EXPECT_EQ(box.RealText(), Text(40, U'y'));
  // Clear leaves nothing for undo either: neither the forty y's nor the typed text comes back.
  box.Clear();
  // Undo after a replaced text brings back nothing of the text before.
  box.Apply(Key(EditAction::kUndo));
  EXPECT_EQ(box.RealText(), U"");
}

// Keys are applied in order to one box; anchorAfter and caretAfter are where both ends stand
// afterwards, equal when nothing is selected.
struct EditCase {
  const char* name;
  Text start;
  bool masked;
  std::size_t anchor, caret;
  std::vector<KeyEdit> keys;
  Text expected;
  std::size_t anchorAfter, caretAfter;
};

TEST(AnswrBox, KeysEditAndMoveAsTheX11BoxDoes) {
  using A = EditAction;
  // In "one two  three" the caret at 9 stands before "three", so Word Left crosses the two spaces
  // and "two" to 4. After Backspace on the selection from 3 back to 1, Undo brings back "bc" with
  // both ends at 3, not the old selection. When masked, word moves and deletes treat the whole
  // text as one word, and cut and undo change nothing.
  const std::vector<EditCase> cases = {
      {"backspace takes the character before", U"ab\u00e9d", false, 3, 3, {Key(A::kBackspace)}, U"abd", 2, 2},
      {"backspace at the start does nothing", U"ab", false, 0, 0, {Key(A::kBackspace)}, U"ab", 0, 0},
      {"backspace takes the selection only", U"abcdef", false, 4, 1, {Key(A::kBackspace)}, U"aef", 1, 1},
      {"delete takes the character after", U"abc", false, 1, 1, {Key(A::kDelete)}, U"ac", 1, 1},
      {"delete at the end does nothing", U"abc", false, 3, 3, {Key(A::kDelete)}, U"abc", 3, 3},
      {"shift+delete without a selection deletes", U"abc", false, 0, 0, {Key(A::kCutOrDelete)}, U"bc", 0, 0},
      {"word left over spaces and a word", U"one two  three", false, 9, 9, {Key(A::kWordLeft)}, U"one two  three",
       4, 4},
      {"word right to the end of the next word", U"one two", false, 3, 3, {Key(A::kWordRight)}, U"one two", 7, 7},
      {"signs split words, @ and - do not", U"a.b-c@d e", false, 0, 0, {Key(A::kWordRight), Key(A::kWordRight)},
       U"a.b-c@d e", 7, 7},
      {"non-ASCII letters are word characters", U"x \u00e9t\u00e9", false, 5, 5, {Key(A::kWordLeft)},
       U"x \u00e9t\u00e9", 2, 2},
      {"delete word left", U"one two", false, 7, 7, {Key(A::kDeleteWordLeft)}, U"one ", 4, 4},
      {"delete word right", U"one two", false, 0, 0, {Key(A::kDeleteWordRight)}, U" two", 0, 0},
      {"delete word left takes a selection only", U"one two", false, 5, 7, {Key(A::kDeleteWordLeft)}, U"one t", 5,
       5},
      {"shift extends, the anchor stays", U"abcd", false, 1, 1,
       {Key(A::kRight, true), Key(A::kRight, true), Key(A::kEnd, true)}, U"abcd", 1, 4},
      {"a plain move drops the selection from the caret", U"abcd", false, 0, 3, {Key(A::kLeft)}, U"abcd", 2, 2},
      {"select all puts the caret at the start", U"abc", false, 1, 1, {Key(A::kSelectAll)}, U"abc", 3, 0},
      {"moves stop at the ends", U"ab", false, 2, 2, {Key(A::kRight), Key(A::kHome), Key(A::kLeft)}, U"ab", 0, 0},
      {"masked word moves cross the whole text", U"one two", true, 4, 4, {Key(A::kWordLeft)}, U"one two", 0, 0},
      {"masked word right goes to the end", U"one two", true, 0, 0, {Key(A::kWordRight, true)}, U"one two", 0, 7},
      {"masked delete word left takes all before", U"ab cd ef", true, 6, 6, {Key(A::kDeleteWordLeft)}, U"ef", 0,
       0},
      {"masked cut is refused and changes nothing", U"abcd", true, 1, 3, {Key(A::kCut)}, U"abcd", 1, 3},
      {"masked shift+delete on a selection does nothing", U"abcd", true, 1, 3, {Key(A::kCutOrDelete)}, U"abcd", 1,
       3},
      {"cut removes the selection", U"abcd", false, 1, 3, {Key(A::kCut)}, U"ad", 1, 1},
      {"masked undo is refused", U"ab", true, 2, 2, {Key(A::kBackspace), Key(A::kUndo)}, U"a", 1, 1},
      {"undo restores a deleted selection", U"abcd", false, 1, 3, {Key(A::kBackspace), Key(A::kUndo)}, U"abcd", 3,
       3},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    AnswrBox box;
    Prepare(box, c.start, c.masked, c.anchor, c.caret);
    // No screen stops are passed, so the expected positions are those of stepping through the text
    // in its own order.
    for (const KeyEdit& key : c.keys) box.Apply(key);
    EXPECT_EQ(box.RealText(), c.expected);
    EXPECT_EQ(box.Anchor(), c.anchorAfter);
    EXPECT_EQ(box.Caret(), c.caretAfter);
  }
}

TEST(AnswrBox, UndoTakesBackTypingAsOneRunAndToggles) {
  AnswrBox box;
  box.SetMasked(false);
  box.Insert(U"ab");
  box.Apply(Key(EditAction::kLeft));
  box.Insert(U"x");
  box.Insert(U"y");
  ASSERT_EQ(box.RealText(), U"axyb");
  // The Left move ends the run begun by "ab", so the first Undo takes back x and y together and
  // puts the caret where they went in; the second Undo redoes them, leaving the caret after y.
  box.Apply(Key(EditAction::kUndo));
  EXPECT_EQ(box.RealText(), U"ab");
  EXPECT_EQ(box.Caret(), 1U);
  box.Apply(Key(EditAction::kUndo));
  EXPECT_EQ(box.RealText(), U"axyb");
  EXPECT_EQ(box.Caret(), 3U);
}

TEST(AnswrBox, NothingOfAMaskedAnswerLeavesTheBox) {
  struct Case {
    const char* name;
    bool masked;
    Text shown, selected, copied;
  };
  const std::vector<Case> cases = {
      {"masked", true, U"*****", U"", U""},
      {"plain", false, U"a\u00e9 \U0001F600b", U"\u00e9 \U0001F600", U"\u00e9 \U0001F600"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnswrBox box;
    // The text has five characters, the emoji counting once, so the masked box shows five stars,
    // and the selection from 1 to 4 covers é, the space and the emoji.
    Prepare(box, U"a\u00e9 \U0001F600b", c.masked, 1, 4);
    EXPECT_EQ(box.ShownText(), c.shown);
    EXPECT_EQ(box.Selected(), c.selected);
    // Apply returns the copied text for Copy; a masked box gives back an empty one, as it does for
    // Selected.
    EXPECT_EQ(box.Apply(Key(EditAction::kCopy)), c.copied);
    // The shown caret and selection are the real ones: one shown character a character.
    EXPECT_EQ(box.SelStart(), 1U);
    EXPECT_EQ(box.SelEnd(), 4U);
    // Selecting the word at 0 stops at the space in plain text, giving 0 to 2, but takes all five
    // characters when masked.
    box.SelectWord(0);
    EXPECT_EQ(box.SelStart(), 0U);
    EXPECT_EQ(box.SelEnd(), c.masked ? 5U : 2U);
  }
}

struct ScreenCase {
  const char* name;
  bool masked;
  std::size_t caret;
  KeyEdit edit;
  std::size_t expected;
};

// The stops of "aאבג" (on screen "aגבא"), worked out by hand by Pango's rules: 0 a 1 ג 3 ב 2 א 4 from the left. A
// masked box shows mask characters left to right, so its moves go by characters whatever the stops say.
TEST(AnswrBox, MovesOnScreenWithTheStopsGiven) {
  using A = EditAction;
  // The first list is the caret stops in screen order from the left, as described above: Left and
  // Right step to the neighbouring stop in it, so from 4 Left goes to 2 and from 1 Right goes to
  // 3.
  const ScreenStops screen{{0, 1, 3, 2, 4}, {0, 3, 2, 1}};
  const std::vector<ScreenCase> cases = {
      {"Left from the end crosses א", false, 4, Key(A::kLeft), 2},
      {"Left from between ב and א crosses ב", false, 2, Key(A::kLeft), 3},
      {"Right from after a crosses ג", false, 1, Key(A::kRight), 3},
      {"Shift+Right extends on screen", false, 3, Key(A::kRight, true), 2},
      {"Ctrl+Left from the end crosses the whole word", false, 4, Key(A::kWordLeft), 0},
      {"masked: Left goes back a character", true, 4, Key(A::kLeft), 3},
      {"masked: Right goes on a character", true, 1, Key(A::kRight), 2},
  };
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(c.name);
    AnswrBox box;
    Prepare(box, U"a\u05d0\u05d1\u05d2", c.masked, c.caret, c.caret);
    box.Apply(c.edit, &screen);
    EXPECT_EQ(box.Caret(), c.expected);
    // An extending move keeps the anchor where the caret started; a plain one brings the anchor
    // along with the caret.
    EXPECT_EQ(box.Anchor(), c.edit.extend ? c.caret : c.expected);
  }
}

TEST(AnswrBox, MovesByCharactersWhereTheStopsDoNotFit) {
  using A = EditAction;
  // The caret at 2 stands between a letter and its mark, a place no stop stands for.
  const ScreenStops between{{0, 3}, {0}};
  // Stops without a grapheme between each two are no layout at all.
  const ScreenStops broken{{0, 1, 2, 3}, {0}};
  const std::vector<std::pair<const char*, const ScreenStops*>> screens = {{"between", &between}, {"broken", &broken}};
  for (const auto& [name, screen] : screens) {
    SCOPED_TRACE(name);
    AnswrBox box;
    Prepare(box, U"e\u0301x", false, 2, 2);
    // With either set of stops, Left from 2 falls back to one character back, to 1, even though
    // that splits e from its combining mark.
    box.Apply(Key(A::kLeft), screen);
    EXPECT_EQ(box.Caret(), 1u);
    // Word Right from 1 then reaches 3, the end of the text.
    box.Apply(Key(A::kWordRight), screen);
    EXPECT_EQ(box.Caret(), 3u);
  }
}

}  // namespace
}  // namespace tamblo::widgets
