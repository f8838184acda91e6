#include "platform/win32/batch.h"

#include <utility>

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

// The last part of a path: after the last backslash or slash, or after the drive of "C:cmd".
std::wstring_view BaseName(std::wstring_view path) {
  const std::size_t slash = path.find_last_of(L"\\/:");
  return slash == std::wstring_view::npos ? path : path.substr(slash + 1);
}

bool HasExtension(std::wstring_view base) { return base.find(L'.') != std::wstring_view::npos; }

// True when two file names name the same program once CreateProcessW has added ".exe" to a name without
// an extension.
bool SameProgram(std::wstring_view a, std::wstring_view b) {
  if (HasExtension(a) == HasExtension(b)) return EqualNoCase(a, b);
  if (!HasExtension(a)) std::swap(a, b);
  return a.size() == b.size() + 4 && EqualNoCase(a.substr(0, b.size()), b) && EqualNoCase(a.substr(b.size()), L".exe");
}

bool RunsInCmd(std::wstring_view name, std::wstring_view comSpecBase) {
  name = FileName(name);
  if (EndsWithNoCase(name, L".bat") || EndsWithNoCase(name, L".cmd")) return true;
  const std::wstring_view base = BaseName(name);
  if (base.empty()) return false;
  return SameProgram(base, L"cmd.exe") || (!comSpecBase.empty() && SameProgram(base, comSpecBase));
}

}  // namespace

bool CmdParses(std::wstring_view exepgm, std::wstring_view comSpec) {
  if (comSpec.size() >= 2 && comSpec.front() == L'"' && comSpec.back() == L'"') {
    comSpec = comSpec.substr(1, comSpec.size() - 2);
  }
  const std::wstring_view comSpecBase = BaseName(FileName(comSpec));
  while (!exepgm.empty() && IsBlank(exepgm.front())) exepgm.remove_prefix(1);
  if (!exepgm.empty() && exepgm.front() == L'"') {
    exepgm.remove_prefix(1);
    return RunsInCmd(exepgm.substr(0, exepgm.find(L'"')), comSpecBase);
  }
  // An unquoted name may hold spaces: CreateProcessW tries every text that ends at a blank.
  for (std::size_t i = 0; i < exepgm.size(); ++i) {
    if (IsBlank(exepgm[i]) && RunsInCmd(exepgm.substr(0, i), comSpecBase)) return true;
  }
  return RunsInCmd(exepgm, comSpecBase);
}

bool SafeForCmd(std::u32string_view answer) {
  for (char32_t ch : answer) {
    if (ch < U' ' || ch == 0x7F) return false;
    if (std::u32string_view(U"\"%!^&|<>()").find(ch) != std::u32string_view::npos) return false;
  }
  return true;
}

}  // namespace tamblo::win32
