#include "platform/win32/batch.h"

namespace tamblo::win32 {

namespace {

bool IsBlank(wchar_t ch) { return ch == L' ' || ch == L'\t'; }

wchar_t Lower(wchar_t ch) { return ch >= L'A' && ch <= L'Z' ? static_cast<wchar_t>(ch + (L'a' - L'A')) : ch; }

bool EndsWithNoCase(std::wstring_view text, std::wstring_view suffix) {
  if (text.size() < suffix.size()) return false;
  text.remove_prefix(text.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    if (Lower(text[i]) != suffix[i]) return false;
  }
  return true;
}

bool IsBatchName(std::wstring_view name) {
  // Windows drops trailing dots and spaces from a file name, so "run.bat. " opens run.bat.
  while (!name.empty() && (name.back() == L'.' || name.back() == L' ')) name.remove_suffix(1);
  return EndsWithNoCase(name, L".bat") || EndsWithNoCase(name, L".cmd");
}

}  // namespace

bool NamesBatchFile(std::wstring_view command) {
  while (!command.empty() && IsBlank(command.front())) command.remove_prefix(1);
  if (!command.empty() && command.front() == L'"') {
    command.remove_prefix(1);
    return IsBatchName(command.substr(0, command.find(L'"')));
  }
  // An unquoted name may hold spaces: CreateProcessW tries every prefix that ends at a blank.
  for (std::size_t i = 0; i < command.size(); ++i) {
    if (IsBlank(command[i]) && IsBatchName(command.substr(0, i))) return true;
  }
  return IsBatchName(command);
}

bool SafeForCmd(std::wstring_view answer) {
  for (wchar_t ch : answer) {
    if (ch < L' ' || ch == 0x7F) return false;
    if (std::wstring_view(L"\"%!^&|<>").find(ch) != std::wstring_view::npos) return false;
  }
  return true;
}

}  // namespace tamblo::win32
