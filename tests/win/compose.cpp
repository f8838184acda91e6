// Test helper: a hook DLL that tamblo_test_poke installs in Tamblo's thread. When the registered message
// "TambloTestCompose" reaches the answer box, it sets the text in the shared memory "TambloTestComposeText" as
// the composition string of the box's input context, completes it when the message's wParam is 1 (else the
// composition stays open, as while the user is still choosing characters), and signals the event
// "TambloTestComposed".
#include <windows.h>

#include <imm.h>

#include <string>

extern "C" __declspec(dllexport) LRESULT CALLBACK ComposeHook(int code, WPARAM wParam, LPARAM lParam) {
  static const UINT compose = RegisterWindowMessageW(L"TambloTestCompose");
  const auto* msg = reinterpret_cast<const MSG*>(lParam);
  if (code == HC_ACTION && wParam == PM_REMOVE && msg->message == compose) {
    std::wstring text;
    if (HANDLE shared = OpenFileMappingW(FILE_MAP_READ, FALSE, L"TambloTestComposeText")) {
      if (const void* view = MapViewOfFile(shared, FILE_MAP_READ, 0, 0, 0)) {
        text = static_cast<const wchar_t*>(view);
        UnmapViewOfFile(view);
      }
      CloseHandle(shared);
    }
    if (HIMC context = ImmGetContext(msg->hwnd)) {
      const auto bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
      if (ImmSetCompositionStringW(context, SCS_SETSTR, text.data(), bytes, nullptr, 0) && msg->wParam == 1) {
        ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
      }
      ImmReleaseContext(msg->hwnd, context);
    }
    if (HANDLE done = OpenEventW(EVENT_MODIFY_STATE, FALSE, L"TambloTestComposed")) {
      SetEvent(done);
      CloseHandle(done);
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
