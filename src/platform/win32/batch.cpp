// Whether a program runs through cmd.exe, and which answers such a program may be given.
#include "platform/win32/batch.h"

#include <string>
#include <utility>

#include "platform/win32/fullpath.h"

namespace tamblo::win32 {

namespace {

bool IsBlank(wchar_t ch) { return ch == L' ' || ch == L'\t'; }

// Letter case as Windows file names ignore it, for the ASCII names compared here.
wchar_t Lower(wchar_t ch) { return ch >= L'A' && ch <= L'Z' ? static_cast<wchar_t>(ch + (L'a' - L'A')) : ch; }

bool EqualNoCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

bool EndsWithNoCase(std::wstring_view text, std::wstring_view suffix) {
  return text.size() >= suffix.size() && EqualNoCase(text.substr(text.size() - suffix.size()), suffix);
}

// A file name as Windows opens it: a file's unnamed data stream may be named outright, and trailing dots
// and spaces are dropped, so "run.bat. " and "run.bat::$DATA" both open run.bat.
std::wstring_view FileName(std::wstring_view name) {
  for (bool changed = true; changed;) {
    changed = false;
    if (EndsWithNoCase(name, L"::$DATA")) {
      name.remove_suffix(7);
      changed = true;
    }
    while (!name.empty() && (name.back() == L'.' || name.back() == L' ')) {
      name.remove_suffix(1);
      changed = true;
    }
  }
  return name;
}

bool HasExtension(std::wstring_view base) { return base.find(L'.') != std::wstring_view::npos; }

// True when two file names name the same program once CreateProcessW has added ".exe" to a name without
// an extension.
bool SameProgram(std::wstring_view a, std::wstring_view b) {
  if (HasExtension(a) == HasExtension(b)) return EqualNoCase(a, b);
  if (!HasExtension(a)) std::swap(a, b);
  return a.size() == b.size() + 4 && EqualNoCase(a.substr(0, b.size()), b) && EqualNoCase(a.substr(b.size()), L".exe");
}

// True when the program named is a batch file or cmd.exe, judged by the file Windows opens for the name.
bool RunsInCmd(std::wstring_view name, std::wstring_view comSpecName) {
  const std::wstring opened = OpenedName(name);
  const std::wstring_view file = FileName(opened);
  if (EndsWithNoCase(file, L".bat") || EndsWithNoCase(file, L".cmd")) return true;
  if (file.empty()) return false;
  return SameProgram(file, L"cmd.exe") || (!comSpecName.empty() && SameProgram(file, comSpecName));
}

}  // namespace

bool CmdParses(std::wstring_view exepgm, std::wstring_view comSpec) {
  if (comSpec.size() >= 2 && comSpec.front() == L'"' && comSpec.back() == L'"') {
    comSpec = comSpec.substr(1, comSpec.size() - 2);
  }
  const std::wstring comSpecOpened = OpenedName(comSpec);
  const std::wstring_view comSpecName = FileName(comSpecOpened);
  while (!exepgm.empty() && IsBlank(exepgm.front())) exepgm.remove_prefix(1);
  if (!exepgm.empty() && exepgm.front() == L'"') {
    exepgm.remove_prefix(1);
    return RunsInCmd(exepgm.substr(0, exepgm.find(L'"')), comSpecName);
  }
  // An unquoted name may hold spaces: CreateProcessW tries every text that ends at a blank.
  for (std::size_t i = 0; i < exepgm.size(); ++i) {
    if (IsBlank(exepgm[i]) && RunsInCmd(exepgm.substr(0, i), comSpecName)) return true;
  }
  return RunsInCmd(exepgm, comSpecName);
}

bool SafeForCmd(std::u32string_view answer) {
  for (char32_t ch : answer) {
    if (ch < U' ' || ch == 0x7F) return false;
    if (std::u32string_view(U"\"%!^&|<>()").find(ch) != std::u32string_view::npos) return false;
  }
  return true;
}

}  // namespace tamblo::win32
