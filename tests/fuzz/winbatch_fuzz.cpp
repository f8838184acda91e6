// Any UTF-16 text as a program group and as a path: normalising a path is stable; the cmd.exe check ignores
// letter case; and every spelling that Windows opens as the same file is judged as that file, so appending
// "\.", "\x\.." or trailing dots, or writing "/" for "\", never changes the judgement. Answers: the check of
// the answer holds for a text exactly when it holds for each of its parts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.h"
#include "platform/win32/batch.h"
#include "platform/win32/fullpath.h"
#include "wideinput.h"

namespace {

using tamblo::win32::CmdParses;
using tamblo::win32::FullPathName;
using tamblo::win32::OpenedName;

constexpr wchar_t kComSpec[] = L"C:\\Windows\\system32\\cmd.exe";

bool IsSeparator(wchar_t ch) { return ch == L'\\' || ch == L'/'; }

// The one prefix that turns normalisation off, or one that becomes it once "/" is written "\".
bool MayBeVerbatim(std::wstring_view path) {
  return path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[1]) && path[2] == L'?' && IsSeparator(path[3]);
}

std::wstring UpperAscii(std::wstring text) {
  for (wchar_t& ch : text) {
    if (ch >= L'a' && ch <= L'z') ch = static_cast<wchar_t>(ch - (L'a' - L'A'));
  }
  return text;
}

std::wstring Slashed(std::wstring text) {
  for (wchar_t& ch : text) {
    if (ch == L'\\') ch = L'/';
  }
  return text;
}

bool Judged(const std::wstring& program, std::wstring_view rest, std::wstring_view comSpec) {
  return CmdParses(L"\"" + program + L"\"" + std::wstring(rest), comSpec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::wstring input = WideInput(data, size);

  // The input as a path.
  if (!MayBeVerbatim(input)) {
    const std::wstring full = FullPathName(input);
    FUZZ_CHECK(!full.empty());
    FUZZ_CHECK(FullPathName(full) == full);
    const std::wstring name = OpenedName(input);
    FUZZ_CHECK(name.find_first_of(L"\\/") == std::wstring::npos);
    FUZZ_CHECK(full.size() >= name.size() && full.compare(full.size() - name.size(), name.size(), name) == 0);
    FUZZ_CHECK(name.empty() || (name.back() != L'.' && name.back() != L' '));
  }

  // The input as a program group, with and without %ComSpec%.
  for (const std::wstring_view comSpec : {std::wstring_view(kComSpec), std::wstring_view()}) {
    const bool parsed = CmdParses(input, comSpec);
    FUZZ_CHECK(CmdParses(UpperAscii(input), UpperAscii(std::wstring(comSpec))) == parsed);
  }

  // The input as a quoted program that names a file, then a rest of the group.
  const std::size_t quote = input.find(L'"');
  const std::wstring program = input.substr(0, quote);
  const std::wstring_view rest = quote == std::wstring::npos ? std::wstring_view() : std::wstring_view(input).substr(quote);
  if (!MayBeVerbatim(program) && !program.empty() && !IsSeparator(program.back()) && !OpenedName(program).empty()) {
    const bool parsed = Judged(program, rest, kComSpec);
    FUZZ_CHECK(Judged(program + L"\\.", rest, kComSpec) == parsed);
    FUZZ_CHECK(Judged(program + L"/x/..", rest, kComSpec) == parsed);
    // Trailing dots and spaces go from a name, but make a "." or ".." part a name of its own.
    const std::wstring_view last = std::wstring_view(program).substr(program.find_last_of(L"\\/") + 1);
    if (last != L"." && last != L"..") FUZZ_CHECK(Judged(program + L". .", rest, kComSpec) == parsed);
    FUZZ_CHECK(Judged(Slashed(program), rest, kComSpec) == parsed);
    FUZZ_CHECK(Judged(program + L"\\cmd.exe\\..", rest, kComSpec) == parsed);
  }

  // The input as an answer, split in two anywhere.
  const std::u32string answer(input.begin(), input.end());
  const std::size_t cut = answer.size() / 2;
  FUZZ_CHECK(tamblo::win32::SafeForCmd(answer) ==
             (tamblo::win32::SafeForCmd(answer.substr(0, cut)) && tamblo::win32::SafeForCmd(answer.substr(cut))));
  return 0;
}
