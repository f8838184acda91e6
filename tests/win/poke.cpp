// Test helper: acts on Tamblo's answer box from another process, as any program on the same desktop can.
//   tamblo_test_poke settext|replacesel|imechar|compose|commit   with the text in TAMBLO_TEST_TEXT
//   tamblo_test_poke where                                prints the middle of the box in screen pixels
// settext and replacesel send WM_SETTEXT and EM_REPLACESEL; imechar sends the text as WM_IME_CHAR messages;
// compose has the hook DLL beside this exe (tamblo_test_compose.dll) make it an input method's composition
// string inside Tamblo, handing it over in the shared memory "TambloTestComposeText", and leaves it open;
// commit completes it. Exits with 0 when done, 3 when something failed.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr wchar_t kTitle[] = L"Tamblo v1.1";

// The one edit control among the window's children; its class is "Edit" or a versioned name ending in it.
BOOL CALLBACK FindEdit(HWND child, LPARAM found) {
  wchar_t name[64];
  const int length = GetClassNameW(child, name, 64);
  if (length >= 4 && lstrcmpiW(name + length - 4, L"Edit") == 0) {
    *reinterpret_cast<HWND*>(found) = child;
    return FALSE;
  }
  return TRUE;
}

HWND AnswerBox() {
  HWND window = FindWindowW(nullptr, kTitle);
  HWND box = nullptr;
  if (window) EnumChildWindows(window, &FindEdit, reinterpret_cast<LPARAM>(&box));
  return box;
}

std::wstring Text() {
  const DWORD size = GetEnvironmentVariableW(L"TAMBLO_TEST_TEXT", nullptr, 0);
  std::wstring text(size, L'\0');
  text.resize(size ? GetEnvironmentVariableW(L"TAMBLO_TEST_TEXT", text.data(), size) : 0);
  return text;
}

// Has the hook DLL run in Tamblo's thread, where the box's input context is, and waits until it has.
bool Compose(HWND box, const std::wstring& text, bool commit) {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return false;
  std::wstring dll(path, length);
  dll.replace(dll.find_last_of(L'\\') + 1, std::wstring::npos, L"tamblo_test_compose.dll");
  HMODULE module = LoadLibraryW(dll.c_str());
  FARPROC hook = module ? GetProcAddress(module, "ComposeHook") : nullptr;
  if (!hook) return false;
  // The text goes to the hook through shared memory: Tamblo's environment was fixed when it started.
  const auto bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
  HANDLE shared = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, bytes, L"TambloTestComposeText");
  void* view = shared ? MapViewOfFile(shared, FILE_MAP_WRITE, 0, 0, bytes) : nullptr;
  if (!view) return false;
  std::memcpy(view, text.c_str(), bytes);
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, L"TambloTestComposed");
  HHOOK installed = SetWindowsHookExW(WH_GETMESSAGE, reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(hook)),
                                      module, GetWindowThreadProcessId(box, nullptr));
  bool ok = false;
  if (done && installed) {
    PostMessageW(box, RegisterWindowMessageW(L"TambloTestCompose"), commit ? 1 : 0, 0);
    ok = WaitForSingleObject(done, 30000) == WAIT_OBJECT_0;
  }
  if (installed) UnhookWindowsHookEx(installed);
  if (done) CloseHandle(done);
  UnmapViewOfFile(view);
  CloseHandle(shared);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 3;
  HWND box = AnswerBox();
  if (!box) return 3;
  const std::string action = argv[1];
  const std::wstring text = Text();
  if (action == "settext") {
    return SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())) ? 0 : 3;
  }
  if (action == "replacesel") {
    SendMessageW(box, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
    return 0;
  }
  if (action == "imechar") {
    for (wchar_t unit : text) SendMessageW(box, WM_IME_CHAR, unit, 1);
    return 0;
  }
  if (action == "compose" || action == "commit") return Compose(box, text, action == "commit") ? 0 : 3;
  if (action == "where") {
    RECT rect;
    if (!GetWindowRect(box, &rect)) return 3;
    std::printf("%ld %ld\n", (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    return 0;
  }
  return 3;
}
