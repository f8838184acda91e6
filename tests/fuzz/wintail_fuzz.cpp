// Any UTF-16 text as a Windows command line: the program's name is skipped as the C runtime skips it, and what
// is left is the rest of the line from its first character after the blanks that end the name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.h"
#include "platform/win32/cmdline.h"
#include "wideinput.h"

namespace {

using tamblo::win32::SkipProgramName;

bool IsBlank(wchar_t ch) { return ch <= L' '; }

// The line with the blanks at its start taken off.
std::wstring_view NoLeadingBlanks(std::wstring_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  return text.substr(i);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::wstring input = WideInput(data, size);
  const std::wstring_view line = std::wstring_view(input).substr(0, input.find(L'\0'));
  const std::wstring_view tail = SkipProgramName(input);

  // The tail is the end of the line before any NUL, and starts with no blank.
  FUZZ_CHECK(tail.size() <= line.size());
  FUZZ_CHECK(line.substr(line.size() - tail.size()) == tail);
  FUZZ_CHECK(tail.empty() || !IsBlank(tail.front()));

  // What was skipped is a name, whose blanks all lie inside quotes, and the blanks after it; it ends at a
  // blank outside quotes unless it takes the whole line.
  const std::wstring_view skipped = line.substr(0, line.size() - tail.size());
  std::size_t i = 0;
  bool quoted = false;
  for (; i < skipped.size() && (quoted || !IsBlank(skipped[i])); ++i) {
    if (skipped[i] == L'"') quoted = !quoted;
  }
  FUZZ_CHECK(NoLeadingBlanks(skipped.substr(i)).empty());
  if (!tail.empty()) FUZZ_CHECK(i < skipped.size());

  // A name without quotes or blanks, or any name in quotes, ends the same way before any tail.
  std::wstring plain;
  for (const wchar_t ch : line) {
    if (ch != L'"' && !IsBlank(ch)) plain.push_back(ch);
  }
  const std::wstring_view rest = NoLeadingBlanks(line);
  FUZZ_CHECK(SkipProgramName(plain + L" " + std::wstring(rest)) == rest);
  FUZZ_CHECK(SkipProgramName(L"\"" + plain + L" x\"\t" + std::wstring(rest)) == rest);
  return 0;
}
