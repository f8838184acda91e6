// The answer box's typing and pasting, held to the answer's length limit in characters.
#include <string>
#include <utility>

#include "platform/win32/limit.h"
#include "platform/win32/wide.h"
#include "platform/win32/frontend.h"
#include "platform/design/layout.h"

namespace tamblo::win32 {

namespace {

constexpr std::size_t kMaxChars = layout::kAnswrMaxLen;

WNDPROC editProc = nullptr;
wchar_t pendingHigh = 0;  // the first half of a surrogate pair, held until its second half is typed

bool IsHigh(WPARAM unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLow(WPARAM unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The characters the box can still take in place of its selection.
std::size_t RoomNow(HWND answr) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(answr)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(answr, text.data(), static_cast<int>(text.size()))));
  DWORD start = 0;
  DWORD end = 0;
  SendMessageW(answr, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  const std::size_t room = Room(text, start, end, kMaxChars);
  Wipe(text);
  return room;
}

// Pastes the clipboard's first line, cut to the room left, as the edit control cuts at its own limit.
void Paste(HWND answr) {
  if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(answr)) return;
  std::wstring text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = chars;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  const std::size_t lineEnd = text.find_first_of(L"\r\n");
  if (lineEnd != std::wstring::npos) text.resize(lineEnd);
  text.resize(FitChars(text, RoomNow(answr)));
  SendMessageW(answr, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
  Wipe(text);
}

LRESULT CALLBACK AnswrProc(HWND answr, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PASTE) {
    Paste(answr);
    return 0;
  }
  if (message == WM_CHAR) {
    // A character beyond U+FFFF arrives as two WM_CHARs; both go in, or neither.
    if (IsHigh(wParam)) {
      pendingHigh = static_cast<wchar_t>(wParam);
      return 0;
    }
    const wchar_t high = std::exchange(pendingHigh, L'\0');
    if (IsLow(wParam)) {
      if (high == L'\0' || RoomNow(answr) == 0) return 0;
      CallWindowProcW(editProc, answr, WM_CHAR, high, lParam);
    } else if (wParam >= L' ' && wParam != 0x7F && RoomNow(answr) == 0) {
      return 0;
    }
  }
  return CallWindowProcW(editProc, answr, message, wParam, lParam);
}

}  // namespace

void LimitAnswr(HWND answr) {
  // The control's own limit, in UTF-16 units, only bounds input that bypasses WM_CHAR and WM_PASTE
  // (an input method's composition): forty characters take at most twice as many units.
  SendMessageW(answr, EM_LIMITTEXT, 2 * kMaxChars, 0);
  editProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(answr, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AnswrProc)));
}

}  // namespace tamblo::win32
