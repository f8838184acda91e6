// The answer box's rules: one line without control characters, of at most 40 characters. A paste and another
// program's WM_SETTEXT or EM_REPLACESEL go in as one line, and typing and pasting are fitted to the room left,
// before they change the text; and after every message the box handles, whatever it was (a control key, an
// input method's composition), line breaks and control characters are taken out and a text past the limit is
// cut back to it.
#include <string>
#include <string_view>
#include <utility>

#include "platform/design/layout.h"
#include "platform/win32/frontend.h"
#include "platform/win32/limit.h"
#include "platform/win32/oneline.h"
#include "platform/win32/utf16.h"
#include "platform/win32/wide.h"

namespace tamblo::win32 {

namespace {

constexpr std::size_t kMaxChars = layout::kAnswrMaxLen;

WNDPROC editProc = nullptr;
wchar_t pendingHigh = 0;  // the first half of a surrogate pair, held until its second half is typed
bool holding = false;     // the rules are being restored; the box's messages to itself meanwhile are not checked
bool composing = false;   // an input method's composition is open in the box

// The box's text, in a buffer of its exact size that the caller wipes.
std::wstring ReadText(HWND answr) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(answr)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(answr, text.data(), static_cast<int>(text.size()))));
  return text;
}

// The characters the box can still take in place of its selection.
std::size_t RoomNow(HWND answr) {
  std::wstring text = ReadText(answr);
  DWORD start = 0;
  DWORD end = 0;
  SendMessageW(answr, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  const std::size_t room = Room(text, start, end, kMaxChars);
  Wipe(text);
  return room;
}

void Remove(HWND answr, std::size_t start, std::size_t end) {
  SendMessageW(answr, EM_SETSEL, start, static_cast<LPARAM>(end));
  SendMessageW(answr, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L""));
}

// Takes out the line breaks and control characters that a change put in, leaving the caret where it was.
void HoldToLine(HWND answr) {
  if (GetWindowTextLengthW(answr) == 0) return;
  std::wstring text = ReadText(answr);
  DWORD start = 0;
  DWORD end = 0;
  SendMessageW(answr, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  const LineFix fix = FixLine(text, end);
  Wipe(text);
  if (fix.cuts.empty()) return;
  for (std::size_t k = fix.cuts.size(); k-- > 0;) Remove(answr, fix.cuts[k].start, fix.cuts[k].end);
  SendMessageW(answr, EM_SETSEL, fix.caret, static_cast<LPARAM>(fix.caret));
  // The undo buffer would bring the removed characters back.
  SendMessageW(answr, EM_EMPTYUNDOBUFFER, 0, 0);
}

// Cuts a text past the limit back to it, leaving the caret where the removal before it began.
void HoldToLimit(HWND answr) {
  // Every character takes at least one UTF-16 unit, so a text of no more units is within the limit.
  if (static_cast<std::size_t>(GetWindowTextLengthW(answr)) <= kMaxChars) return;
  std::wstring text = ReadText(answr);
  DWORD start = 0;
  DWORD end = 0;
  SendMessageW(answr, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  const Excess excess = FindExcess(text, end, kMaxChars);
  const std::size_t size = text.size();
  Wipe(text);
  if (excess.tail < size) Remove(answr, excess.tail, size);
  if (excess.beforeCaret < excess.caret) Remove(answr, excess.beforeCaret, excess.caret);
  SendMessageW(answr, EM_SETSEL, excess.beforeCaret, static_cast<LPARAM>(excess.beforeCaret));
  // The undo buffer would bring the removed characters back.
  SendMessageW(answr, EM_EMPTYUNDOBUFFER, 0, 0);
}

// Pastes the clipboard's first line, cut to the room left, as the edit control cuts at its own limit.
void Paste(HWND answr) {
  if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(answr)) return;
  const std::size_t room = RoomNow(answr);
  std::wstring text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
      // Another program wrote the block, and nothing makes it end the text with a NUL: it is read no
      // further than the block's size.
      text = PastedText(std::wstring_view(chars, GlobalSize(data) / sizeof(wchar_t)), room);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  SendMessageW(answr, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
  Wipe(text);
}

// A text put in whole by a message, from this program or another, goes in as one line.
LRESULT PutText(HWND answr, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto* chars = reinterpret_cast<const wchar_t*>(lParam);
  if (chars == nullptr) return CallWindowProcW(editProc, answr, message, wParam, lParam);
  std::wstring line = OneLine(chars);
  const LRESULT result = CallWindowProcW(editProc, answr, message, wParam, reinterpret_cast<LPARAM>(line.c_str()));
  Wipe(line);
  return result;
}

// Typed characters, from the keyboard (WM_CHAR) or an input method (WM_IME_CHAR), go in only where there is room.
LRESULT Char(HWND answr, UINT message, WPARAM unit, LPARAM lParam) {
  // A character beyond U+FFFF arrives as two messages; both go in, or neither.
  if (IsHigh(unit)) {
    pendingHigh = static_cast<wchar_t>(unit);
    return 0;
  }
  const wchar_t high = std::exchange(pendingHigh, L'\0');
  if (IsLow(unit)) {
    if (high == L'\0' || RoomNow(answr) == 0) return 0;
    CallWindowProcW(editProc, answr, message, high, lParam);
  } else if (unit >= L' ' && unit != 0x7F && RoomNow(answr) == 0) {
    // Control characters pass: the box reads its editing keys from them. Those it puts in as text (Windows'
    // edit control puts U+007F in for Ctrl+Backspace) are taken out again afterwards.
    return 0;
  }
  return CallWindowProcW(editProc, answr, message, unit, lParam);
}

LRESULT Handle(HWND answr, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_IME_STARTCOMPOSITION:
      composing = true;
      break;
    case WM_IME_ENDCOMPOSITION:
      composing = false;
      break;
    case WM_PASTE:
      Paste(answr);
      return 0;
    case WM_KEYDOWN:
      // Shift+Insert pastes as Ctrl+V does; some edit controls paste without a WM_PASTE for it.
      if (wParam == VK_INSERT && GetKeyState(VK_SHIFT) < 0 && GetKeyState(VK_CONTROL) >= 0) {
        SendMessageW(answr, WM_PASTE, 0, 0);
        return 0;
      }
      break;
    case WM_SETTEXT:
    case EM_REPLACESEL:
      return PutText(answr, message, wParam, lParam);
    case WM_CHAR:
    case WM_IME_CHAR:
      return Char(answr, message, wParam, lParam);
    default:
      break;
  }
  return CallWindowProcW(editProc, answr, message, wParam, lParam);
}

LRESULT CALLBACK AnswrProc(HWND answr, UINT message, WPARAM wParam, LPARAM lParam) {
  if (holding) return CallWindowProcW(editProc, answr, message, wParam, lParam);
  const LRESULT result = Handle(answr, message, wParam, lParam);
  // The box keeps the range of an open composition, which must not shrink under it: Wine's edit control
  // miscomputes its buffer's size then, and crashes. The text is held once the composition ends, and what
  // is read from the box meanwhile is held as it is read (HeldAnswr).
  if (composing) return result;
  holding = true;
  HoldToLine(answr);
  HoldToLimit(answr);
  holding = false;
  return result;
}

}  // namespace

std::wstring HeldAnswr(HWND answr) {
  std::wstring text = ReadText(answr);
  DWORD start = 0;
  DWORD end = 0;
  SendMessageW(answr, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  std::wstring held = HeldText(text, end, kMaxChars);
  Wipe(text);
  return held;
}

void LimitAnswr(HWND answr) {
  // The control's own limit, in UTF-16 units: forty characters take at most twice as many. Some changes
  // ignore it (WM_SETTEXT), so it only keeps texts short until HoldToLimit cuts them.
  SendMessageW(answr, EM_LIMITTEXT, 2 * kMaxChars, 0);
  editProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(answr, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AnswrProc)));
}

}  // namespace tamblo::win32
