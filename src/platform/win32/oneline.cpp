// Keeping the answer box to one line without control characters, whatever put the text in.
#include "platform/win32/oneline.h"

#include "types/text.h"

namespace tamblo::win32 {

namespace {

// Line breaks and control characters all lie below U+D800, so a UTF-16 unit is judged on its own.
bool IsBreakAt(std::wstring_view text, std::size_t i) { return IsLineBreak(static_cast<char32_t>(text[i])); }

std::size_t FirstBreak(std::wstring_view text, std::size_t from) {
  for (std::size_t i = from; i < text.size(); ++i) {
    if (IsBreakAt(text, i)) return i;
  }
  return std::wstring_view::npos;
}

}  // namespace

std::wstring OneLine(std::wstring_view text) {
  text = text.substr(0, FirstBreak(text, 0));
  std::wstring line;
  line.reserve(text.size());
  for (const wchar_t unit : text) {
    if (!IsControl(static_cast<char32_t>(unit))) line.push_back(unit);
  }
  return line;
}

LineFix FixLine(std::wstring_view text, std::size_t caret) {
  caret = caret < text.size() ? caret : text.size();
  const std::size_t first = FirstBreak(text, 0);
  // The cut that the first line break starts ends at the caret when the caret follows it; a line break at or
  // after the caret then starts a second cut, to the end. npos stands for none.
  const std::size_t firstEnd = first < caret ? caret : text.size();
  const std::size_t second = first < caret ? FirstBreak(text, caret) : std::wstring_view::npos;
  LineFix fix{{}, caret};
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool cut = (i >= first && i < firstEnd) || i >= second || IsControl(static_cast<char32_t>(text[i]));
    if (!cut) continue;
    if (!fix.cuts.empty() && fix.cuts.back().end == i) {
      ++fix.cuts.back().end;
    } else {
      fix.cuts.push_back({i, i + 1});
    }
    if (i < caret) --fix.caret;
  }
  return fix;
}

}  // namespace tamblo::win32
