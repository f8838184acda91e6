// The fake front end's answer box against the Linux widgets' one: the same text pasted into each keeps the same
// characters, so the logic's tests on the fake hold for the windows users see.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/fake.h"
#include "platform/linux/widgets/answrbox.h"
#include "types/text.h"
#include "window/tamblof.h"

namespace tamblo {
namespace {

// The box's text as OK takes it, after typing `typed` and pasting `pasted` on the fake front end.
Text FakeBox(const Text& typed, const Text& pasted) {
  fake::Reset();
  fake::Fake().script = {fake::Type(typed), fake::Paste(pasted), fake::kClickOK};
  TAMBLOf form;
  const auto ended = fake::EndStatusOf([&] { form.Run(FromUtf8("[Name] [tamblo_recorder] [P=N]")); });
  EXPECT_TRUE(ended.has_value() && fake::Fake().started.has_value());
  return fake::Fake().started ? fake::Fake().started->answer : Text{};
}

Text WidgetsBox(const Text& typed, const Text& pasted) {
  widgets::AnswrBox box;
  box.SetMasked(false);
  box.Insert(typed);
  box.Paste(pasted);
  return box.RealText();
}

TEST(BoxRules, FakeKeepsWhatTheRealBoxesKeep) {
  const struct {
    const char* name;
    std::u32string typed;
    std::u32string pasted;
  } rows[] = {
      {"plain", U"ab", U"cd"},
      {"line feed ends the paste", U"", U"one\ntwo"},
      {"carriage return", U"", U"one\rtwo"},
      {"vertical tab and form feed are line breaks", U"", U"a\vb\fc"},
      {"next line (NEL)", U"", U"a\u0085b"},
      {"line and paragraph separators", U"x", U"a\u2028b\u2029c"},
      {"tabs and other C0 controls dropped", U"", U"a\tb\u0001c\u001Fd"},
      {"delete and C1 controls dropped", U"", U"a\u007Fb\u0080c\u009Fd"},
      {"cut to 40 characters", U"", std::u32string(45, U'x')},
      {"cut to the room left", std::u32string(38, U'y'), U"abcd"},
      {"full box takes nothing", std::u32string(40, U'z'), U"more"},
      {"characters beyond the BMP count once", U"", std::u32string(41, U'\U0001F600')},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Text fake = FakeBox(row.typed, row.pasted);
    EXPECT_EQ(fake, WidgetsBox(row.typed, row.pasted));
  }
}

}  // namespace
}  // namespace tamblo
