// The answer box's edit tracking: finding FLTK's edit of the shown "*" text and applying it to the real text.
#include "platform/fltk/maskedit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamblo::fltk {
namespace {

// One scenario: the shown text before FLTK's edit, the selection then (its ends may come in either
// order), the text and caret after the edit, and the edit FindEdit should report: where it starts,
// how many characters it removed and what it inserted.
struct FindCase {
  const char* name;
  const char32_t* before;
  std::size_t selStart, selEnd;
  const char32_t* after;
  std::size_t caretAfter;
  std::size_t at, removed;
  const char32_t* inserted;
};

// Every shown character is "*", so a typed star cannot be placed from the texts alone; the caret
// after the edit places it. In "star over a selection", "*****" with 1..3 selected becomes "****"
// with the caret at 2: at 1, 2 removed, "*" inserted. When the caret cannot fit the texts, as with
// "abc" to "abXc" and caret 0, the plain difference is used instead, giving at 2.
TEST(FindEdit, LocatesFltksEditFromTheCaret) {
  const std::vector<FindCase> cases = {
      {"type at the end", U"***", 3, 3, U"***x", 4, 3, 0, U"x"},
      {"type a star at the start", U"***", 0, 0, U"****", 1, 0, 0, U"*"},
      {"type a star in the middle", U"***", 1, 1, U"****", 2, 1, 0, U"*"},
      {"backspace in the middle", U"***", 2, 2, U"**", 1, 1, 1, U""},
      {"delete forward in the middle", U"***", 1, 1, U"**", 1, 1, 1, U""},
      {"star over a selection", U"*****", 1, 3, U"****", 2, 1, 2, U"*"},
      {"selection made leftwards", U"*****", 3, 1, U"****", 2, 1, 2, U"*"},
      {"delete a selection", U"*****", 1, 4, U"**", 1, 1, 3, U""},
      {"star over one selected star", U"***", 1, 2, U"***", 2, 1, 1, U"*"},
      {"delete the word left of the caret", U"***", 3, 3, U"", 0, 0, 3, U""},
      {"non-ASCII letter", U"**", 1, 1, U"*\u00e9*", 2, 1, 0, U"\u00e9"},
      {"several characters at once", U"**", 2, 2, U"**\u65e5\u672c", 4, 2, 0, U"\u65e5\u672c"},
      {"caret that does not fit falls back to the difference", U"abc", 0, 0, U"abXc", 0, 2, 0, U"X"},
      {"whole text replaced", U"abc", 0, 3, U"z", 1, 0, 3, U"z"},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Edit edit = FindEdit(c.before, c.selStart, c.selEnd, c.after, c.caretAfter);
    EXPECT_EQ(edit.at, c.at);
    EXPECT_EQ(edit.removed, c.removed);
    EXPECT_EQ(edit.inserted, Text(c.inserted));
  }
}

// One scenario: the real text, the edit and the length limit, then the text expected after
// ApplyEdit and the caret it returns.
struct ApplyCase {
  const char* name;
  Text text;
  std::size_t at, removed;
  const char32_t* inserted;
  std::size_t maxLength;
  Text expected;
  std::size_t caret;
};

// The inserted text is first cut to one line, then to the room left after the removal. In
// "insertion cut to the room left", "abc" with limit 5 leaves room for 2, so only "wx" of "wxyz"
// goes in at 1, giving "awxbc" and caret 3. The limit counts characters: one emoji after 39 CJK
// characters fills the box to 40.
TEST(ApplyEdit, KeepsTheTextOnOneLineAndWithinItsLength) {
  const Text forty(40, U'a');
  const std::vector<ApplyCase> cases = {
      {"append", U"abc", 3, 0, U"d", 40, U"abcd", 4},
      {"replace in the middle", U"abc", 1, 1, U"XY", 40, U"aXYc", 3},
      {"full box takes nothing more", forty, 40, 0, U"b", 40, forty, 40},
      {"insertion cut to the room left", U"abc", 1, 0, U"wxyz", 5, U"awxbc", 3},
      {"removal makes room", forty, 0, 40, U"z", 40, U"z", 1},
      {"cut at the first line feed", U"ab", 2, 0, U"cd\nef", 40, U"abcd", 4},
      {"cut at a carriage return", U"", 0, 0, U"\r\nxyz", 40, U"", 0},
      {"other controls dropped", U"", 0, 0, U"a\tb\x01" U"c\x7f", 40, U"abc", 3},
      {"removal past the end is held to it", U"ab", 1, 5, U"", 40, U"a", 1},
      {"edit past the end appends", U"ab", 7, 0, U"c", 40, U"abc", 3},
      {"characters counted, not bytes", Text(39, U'\u65e5'), 39, 0, U"\U0001F600x", 40,
       Text(39, U'\u65e5') + U"\U0001F600", 40},
  };
  for (const ApplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    Text text = c.text;
    // ApplyEdit changes the text in place and returns the caret, which sits just after the
    // inserted characters.
    EXPECT_EQ(ApplyEdit(text, Edit{c.at, c.removed, c.inserted}, c.maxLength), c.caret);
    EXPECT_EQ(text, c.expected);
  }
}

// A line feed, carriage return, vertical tab, U+0085, U+2028 or U+2029 ends the text there; other
// control characters, such as tab, ESC and U+009B, are dropped. Spaces, stars and non-ASCII
// characters pass unchanged.
TEST(SingleLine, CutsAtALineBreakAndDropsControls) {
  const std::vector<std::pair<Text, Text>> cases = {
      {U"plain text", U"plain text"},
      {U"a\nb", U"a"},
      {U"a\rb", U"a"},
      {U"a\vb", U"a"},
      {U"a\u0085b", U"a"},
      {U"a\u2028b", U"a"},
      {U"a\u2029b", U"a"},
      {U"\ta b\x1b", U"a b"},
      {U"a\u009bb", U"ab"},
      {U" \u00e9\u65e5\U0001F600 ", U" \u00e9\u65e5\U0001F600 "},
      {U"**", U"**"},
  };
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(ToUtf8(in));
    EXPECT_EQ(SingleLine(in), out);
  }
}

// Replays edits as FLTK makes them on a box that shows "*" for each character, and checks the real text.
struct Step {
  // The selection when the user acts; its ends may come in either order, and equal ends mean a
  // plain caret.
  std::size_t selStart, selEnd;
  Text typed;  // empty: the selection (or the character before the caret) is deleted
};

// Each step builds the shown text from the real one, makes FLTK's edit of it, then has FindEdit
// and ApplyEdit carry that edit over to the real text. In "backspace then star", "abc" loses "b"
// to a backspace at 2, giving "ac", and a star typed at 1 gives "a*c".
TEST(MaskedTyping, RealTextFollowsEditsOfTheStars) {
  struct Sequence {
    const char* name;
    std::vector<Step> steps;
    Text expected;
  };
  const std::vector<Sequence> sequences = {
      {"stars typed among letters", {{0, 0, U"a"}, {1, 1, U"*"}, {0, 0, U"*"}, {1, 1, U"b"}}, U"*ba*"},
      {"backspace then star", {{0, 0, U"abc"}, {2, 2, U""}, {1, 1, U"*"}}, U"a*c"},
      {"star over a selection", {{0, 0, U"wxyz"}, {1, 3, U"*"}}, U"w*z"},
      {"delete a selection", {{0, 0, U"wxyz"}, {3, 1, U""}}, U"wz"},
      {"pasted multi-character text", {{0, 0, U"ab"}, {1, 1, U"\u65e5*\u672c"}}, U"a\u65e5*\u672cb"},
  };
  for (const Sequence& s : sequences) {
    SCOPED_TRACE(s.name);
    Text real;
    for (const Step& step : s.steps) {
      // The masked box shows one star for each real character, so the shown text is rebuilt before
      // each step.
      const Text shown(real.size(), U'*');
      std::size_t from = std::min(step.selStart, step.selEnd);
      std::size_t to = std::max(step.selStart, step.selEnd);
      // A backspace with no selection removes the character before the caret, so the removed range
      // starts one earlier.
      if (step.typed.empty() && from == to) --from;  // backspace
      const Text after = shown.substr(0, from) + step.typed + shown.substr(to);
      // The caret after the edit sits just past the typed text, which is what FindEdit uses to
      // place the edit.
      const Edit edit = FindEdit(shown, step.selStart, step.selEnd, after, from + step.typed.size());
      // 40 is the box's length limit, which none of these sequences reaches.
      ApplyEdit(real, edit, 40);
    }
    EXPECT_EQ(real, s.expected);
  }
}

}  // namespace
}  // namespace tamblo::fltk
