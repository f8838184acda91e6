// Test helper: reads a window as a screen reader does, through oleacc (Microsoft Active Accessibility), from
// another process.
//   tamblo_test_reader TITLE   prints the window titled TITLE, then each of its child windows in creation (tab)
//                              order, as JSON objects, one a line
// An object's line holds its window class, what its IAccessible answers (role, state, name, value, null when
// refused, with valueResult, the HRESULT, and keyboard shortcut) and the window's WM_GETDLGCODE answer, which
// is where Windows' own button proxy reads the default button from; then the window's style and extended style
// (GWL_STYLE, GWL_EXSTYLE), which hold a label's alignment and reading order.
// Exits with 0 when done, 3 when something failed.
#include <windows.h>

#include <oleacc.h>

#include <cstdio>
#include <string>

namespace {

// A UTF-16 text as a JSON string, every character outside printable ASCII escaped.
std::string Json(const wchar_t* text, UINT length) {
  std::string json = "\"";
  for (UINT i = 0; i < length; ++i) {
    const wchar_t unit = text[i];
    if (unit >= 0x20 && unit < 0x7F && unit != L'"' && unit != L'\\') {
      json += static_cast<char>(unit);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(unit));
      json += escape;
    }
  }
  return json + "\"";
}

std::string Json(BSTR text) { return text ? Json(text, SysStringLen(text)) : "null"; }

// One of the object's texts as JSON, null when it has none; result gets the call's HRESULT.
template <typename Getter>
std::string Text(IAccessible* object, Getter getter, HRESULT* result = nullptr) {
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR text = nullptr;
  const HRESULT hr = (object->*getter)(self, &text);
  if (result) *result = hr;
  std::string json = hr == S_OK ? Json(text) : "null";
  SysFreeString(text);
  return json;
}

long Number(IAccessible* object, HRESULT (STDMETHODCALLTYPE IAccessible::*getter)(VARIANT, VARIANT*)) {
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  VARIANT value;
  VariantInit(&value);
  if ((object->*getter)(self, &value) != S_OK || value.vt != VT_I4) return -1;
  return value.lVal;
}

// The window's client object as a screen reader sees it, as one JSON line.
bool Describe(HWND window) {
  wchar_t cls[64];
  const int length = GetClassNameW(window, cls, 64);
  IAccessible* object = nullptr;
  // __uuidof: the import library's IID_IAccessible is a thunk into the DLL, not the IID, for x86-64.
  const HRESULT hr = AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                                reinterpret_cast<void**>(&object));
  if (FAILED(hr) || !object) {
    std::fprintf(stderr, "no IAccessible for a %ls window: %lx\n", cls, static_cast<unsigned long>(hr));
    return false;
  }
  HRESULT valueResult = S_OK;
  const std::string value = Text(object, &IAccessible::get_accValue, &valueResult);
  std::printf(
      "{\"class\": %s, \"role\": %ld, \"state\": %ld, \"name\": %s, \"value\": %s, \"valueResult\": %ld, "
      "\"shortcut\": %s, \"dialogCode\": %ld, \"style\": %lu, \"exStyle\": %lu}\n",
      Json(cls, static_cast<UINT>(length)).c_str(), Number(object, &IAccessible::get_accRole),
      Number(object, &IAccessible::get_accState), Text(object, &IAccessible::get_accName).c_str(), value.c_str(),
      static_cast<long>(valueResult), Text(object, &IAccessible::get_accKeyboardShortcut).c_str(),
      static_cast<long>(SendMessageW(window, WM_GETDLGCODE, 0, 0)),
      static_cast<unsigned long>(static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE))),
      static_cast<unsigned long>(static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE))));
  object->Release();
  return true;
}

int DescribeWindow(const wchar_t* title) {
  HWND window = FindWindowW(nullptr, title);
  if (!window || !Describe(window)) return 3;
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!Describe(child)) return 3;
  }
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (FAILED(CoInitialize(nullptr))) return 3;
  const int status = argc == 2 ? DescribeWindow(argv[1]) : 3;
  std::fflush(stdout);
  CoUninitialize();
  return status;
}
