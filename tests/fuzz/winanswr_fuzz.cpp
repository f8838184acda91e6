// Any UTF-16 text as what reaches the Windows answer box: a text put in whole keeps one line without control
// characters; the fix after a change leaves no line break or control character and keeps the rest in order;
// the held text is one clean line of at most 40 characters; a paste fits the room without splitting a pair.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.h"
#include "platform/win32/limit.h"
#include "platform/win32/oneline.h"
#include "types/text.h"
#include "wideinput.h"

namespace {

using tamblo::win32::CountChars;
using tamblo::win32::Cut;
using tamblo::win32::FixLine;
using tamblo::win32::HeldText;
using tamblo::win32::LineFix;
using tamblo::win32::OneLine;
using tamblo::win32::PastedText;

bool Clean(std::wstring_view text) {
  return std::ranges::none_of(text, [](wchar_t unit) {
    return tamblo::IsControl(static_cast<char32_t>(unit)) || tamblo::IsLineBreak(static_cast<char32_t>(unit));
  });
}

// True when every unit of part appears in whole, in order.
bool InOrder(std::wstring_view part, std::wstring_view whole) {
  std::size_t i = 0;
  for (const wchar_t unit : part) {
    while (i < whole.size() && whole[i] != unit) ++i;
    if (i == whole.size()) return false;
    ++i;
  }
  return true;
}

// True when cutting whole at the size of part leaves the two halves of a surrogate pair apart.
bool SplitsAPair(std::wstring_view part, std::wstring_view whole) {
  return !part.empty() && part.size() < whole.size() && part.back() >= 0xD800 && part.back() <= 0xDBFF &&
         whole[part.size()] >= 0xDC00 && whole[part.size()] <= 0xDFFF;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first byte places the caret and sets the room; the rest is the text.
  const std::size_t pick = data[0];
  const std::wstring text = WideInput(data + 2, size - 2);
  const std::size_t caret = text.empty() ? 0 : pick % (text.size() + 1);

  const std::wstring line = OneLine(text);
  FUZZ_CHECK(Clean(line));
  FUZZ_CHECK(InOrder(line, text));
  FUZZ_CHECK(OneLine(line) == line);
  if (Clean(text)) FUZZ_CHECK(line == text);

  const LineFix fix = FixLine(text, caret);
  std::wstring left = text;
  std::size_t removedBeforeCaret = 0;
  for (std::size_t k = fix.cuts.size(); k-- > 0;) {
    const Cut& cut = fix.cuts[k];
    FUZZ_CHECK(cut.start < cut.end && cut.end <= text.size());
    if (k > 0) FUZZ_CHECK(fix.cuts[k - 1].end < cut.start);
    if (cut.start < caret) removedBeforeCaret += (cut.end < caret ? cut.end : caret) - cut.start;
    left.erase(cut.start, cut.end - cut.start);
  }
  FUZZ_CHECK(Clean(left));
  FUZZ_CHECK(fix.caret == caret - removedBeforeCaret);
  if (Clean(text)) FUZZ_CHECK(fix.cuts.empty());

  const std::wstring held = HeldText(text, caret, 40);
  FUZZ_CHECK(Clean(held));
  FUZZ_CHECK(CountChars(held) <= 40);
  FUZZ_CHECK(InOrder(held, left));

  const std::size_t room = pick % 41;
  const std::wstring pasted = PastedText(text, room);
  FUZZ_CHECK(Clean(pasted));
  FUZZ_CHECK(CountChars(pasted) <= room);
  const std::wstring pastedLine = OneLine(text.substr(0, text.find(L'\0')));
  FUZZ_CHECK(pasted == pastedLine.substr(0, pasted.size()));
  FUZZ_CHECK(!SplitsAPair(pasted, pastedLine));
  return 0;
}
