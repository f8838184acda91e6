// An input method's edits of the Wayland answer box: deletions counted in UTF-8 bytes, commits under the box's
// length and line rules, and a preedit that never shows a masked answer's characters.
#include "platform/linux/widgets/imedit.h"

#include <gtest/gtest.h>

namespace tamblo::widgets {
namespace {

struct ChangeCase {
  const char* name;
  Text start;
  std::size_t caret;
  ImeChange change;
  Text expected;
  std::size_t caretAfter;
};

// Deletion counts are UTF-8 bytes, not characters. In "a€bc" with the caret at 1, deleting 4 bytes
// after it takes "€" (three bytes) and "b" (one), leaving "ac". Deleting 2 bytes before the caret
// in "aéb" takes only "é". Commits go in at the caret, are held to 40 characters and are cut at a
// line break, so "one\ntwo" commits "one". Deletions larger than the text stop at its ends.
TEST(ImeChange, DeletesAroundTheCaretThenCommitsByTheBoxRules) {
  const Text fifty(50, U'x');
  const ChangeCase cases[] = {
      {"commit at the caret", U"ab", 1, {{}, U"XY", 0, 0}, U"aXYb", 3},
      {"50 committed characters keep 40", U"", 0, {{}, fifty, 0, 0}, Text(40, U'x'), 40},
      {"commit fills what is left", Text(38, U'a'), 38, {{}, U"xyz", 0, 0}, Text(38, U'a') + U"xy", 40},
      {"commit cut at its line break", U"", 0, {{}, U"one\ntwo", 0, 0}, U"one", 3},
      {"bytes before: a two-byte character", U"aéb", 2, {{}, U"", 2, 0}, U"ab", 1},
      {"bytes after: a three-byte and an ASCII one", U"a€bc", 1, {{}, U"", 0, 4}, U"ac", 1},
      {"deletion then commit replaces a word", U"hello wrld", 10, {{}, U"world", 4, 0}, U"hello world", 11},
      {"deletion held to the text", U"ab", 1, {{}, U"", 9, 9}, U"", 0},
      {"a preedit alone changes nothing", U"ab", 2, {U"pre", U"", 0, 0}, U"ab", 2},
  };
  // Each case gets a new box, unmasked and given its own start text and caret, so nothing carries
  // over from the case before.
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    AnswrBox box;
    box.SetMasked(false);
    box.SetText(c.start);
    box.MoveTo(c.caret, false);
    ApplyImeChange(box, c.change);
    EXPECT_EQ(box.RealText(), c.expected);
    EXPECT_EQ(box.Caret(), c.caretAfter);
  }
}

// The masked box's content type has a nonzero purpose and two hint bits set; the plain box's has
// both fields zero.
TEST(ImeChange, MaskedBoxAsksForAHiddenSensitivePassword) {
  const ContentType masked = ContentTypeFor(true);
  EXPECT_EQ(masked.purpose, 8u);
  EXPECT_EQ(masked.hints, 0x80u | 0x40u);
  const ContentType plain = ContentTypeFor(false);
  EXPECT_EQ(plain.purpose, 0u);
  EXPECT_EQ(plain.hints, 0u);
}

// While masked, each preedit character is shown as one mask character, so two CJK characters
// become "**"; unmasked, the preedit is shown as it is.
TEST(ImeChange, PreeditShowsOnlyMaskCharactersWhileMasked) {
  EXPECT_EQ(ShownPreedit(U"中文", true), U"**");
  EXPECT_EQ(ShownPreedit(U"中文", false), U"中文");
}

}  // namespace
}  // namespace tamblo::widgets
