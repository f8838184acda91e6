// The query window as a Win32 window: its controls, fonts and colours, and the handlers of its messages.
#include "platform/win32/window.h"

#include <string>

#include "platform/design/layout.h"
#include "platform/win32/frontend.h"
#include "platform/win32/wide.h"
#include "window/tamblof.h"

namespace tamblo::win32 {

namespace {

constexpr wchar_t kClassName[] = L"TAMBLOf";

// Control identifiers; OKbut is IDOK because IsDialogMessage turns Enter into a click of IDOK when the
// window answers no DM_GETDEFID, as a plain window does.
constexpr int kIdPrompt = 101;
constexpr int kIdAnswr = 102;
constexpr int kIdEMsg = 103;
constexpr int kIdOKbut = IDOK;

HWND mainWindow = nullptr;
int systemDpi = 96;  // read once, before the window is created

// The fonts and brushes the controls are drawn with; they live as long as the process.
struct Look {
  HFONT windowFont, promptFont, okbutFont, emsgFont;
  HBRUSH answrBack, okbutBack;
};
Look look;

// The system's DPI: GetDpiForSystem where Windows has it (10, version 1607 on), else the screen's LOGPIXELSY.
int SystemDpi() {
  using GetDpiForSystemFn = UINT(WINAPI*)();
  if (HMODULE user32 = GetModuleHandleW(L"user32.dll")) {
    if (FARPROC proc = GetProcAddress(user32, "GetDpiForSystem")) {
      return static_cast<int>(reinterpret_cast<GetDpiForSystemFn>(reinterpret_cast<void*>(proc))());
    }
  }
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

std::wstring Wide(const char* utf8) { return ToWide(FromUtf8(utf8)); }

// A 0x00BBGGRR colour, or a system colour marked with the high bit, as a COLORREF.
COLORREF Colour(std::uint32_t colour) {
  if (colour & 0x80000000u) return GetSysColor(static_cast<int>(colour & 0xFFu));
  return RGB(layout::Red(colour), layout::Green(colour), layout::Blue(colour));
}

HBRUSH Brush(std::uint32_t colour) {
  if (colour & 0x80000000u) return GetSysColorBrush(static_cast<int>(colour & 0xFFu));
  return CreateSolidBrush(Colour(colour));
}

HFONT Font(const layout::Font& font) {
  return CreateFontW(-layout::PointsToPixels(font.points, systemDpi), 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE,
                     FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_SWISS, Wide(layout::kFontFace).c_str());
}

// Twips to pixels at the system DPI, rounded as MulDiv(twips, dpi, 1440) rounds.
int Px(int twips) { return layout::ToPixels(twips, systemDpi); }

HWND AddControl(HWND parent, const wchar_t* cls, const std::wstring& text, DWORD exStyle, DWORD style, int id,
                const layout::Box& box, HFONT font) {
  HWND control = CreateWindowExW(exStyle, cls, text.c_str(), WS_CHILD | WS_VISIBLE | style, Px(box.left),
                                 Px(box.top), Px(box.width), Px(box.height), parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  if (control) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return control;
}

LRESULT OnColour(HWND control, HDC dc) {
  const int id = GetDlgCtrlID(control);
  if (id == kIdAnswr) {
    SetTextColor(dc, Colour(layout::kAnswrText));
    SetBkColor(dc, Colour(layout::kAnswrBack));
    return reinterpret_cast<LRESULT>(look.answrBack);
  }
  if (id == kIdOKbut) return reinterpret_cast<LRESULT>(look.okbutBack);
  // The labels: the system's window colours.
  SetTextColor(dc, Colour(layout::kSysWindowText));
  SetBkColor(dc, Colour(layout::kSysWindow));
  return reinterpret_cast<LRESULT>(Brush(layout::kSysWindow));
}

}  // namespace

// Creates the controls in tab order: Prompt, Answr, EMsg (labels take no focus), OKbut.
bool TamblofWindow::OnCreate(HWND window) {
  look = {Font(layout::kWindowFont), Font(layout::kPromptFont), Font(layout::kOKbutFont),
          Font(layout::kEMsgFont),   Brush(layout::kAnswrBack),     Brush(layout::kOKbutBack)};
  // A label shows its text as given: SS_NOPREFIX keeps an "&" in a prompt from becoming an access key.
  HWND prompt = AddControl(window, L"STATIC", {}, 0, SS_LEFT | SS_NOPREFIX, kIdPrompt, layout::kPrompt,
                           look.promptFont);
  HWND answr = AddControl(window, L"EDIT", {}, WS_EX_CLIENTEDGE,
                          WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD | ES_NOHIDESEL, kIdAnswr, layout::kAnswr,
                          look.windowFont);
  HWND emsg = AddControl(window, L"STATIC", {}, 0, SS_CENTER | SS_NOPREFIX, kIdEMsg, layout::kEMsg,
                         look.emsgFont);
  // A standard push button, as the design's button is: its back colour shows only around the face, as
  // a Visual Basic command button's does outside the graphical style. Owner drawing would paint it all,
  // but would lose the themed look and the default-button style that makes Enter press it.
  HWND okbut = AddControl(window, L"BUTTON", Wide(layout::kOKbutCaption), 0, WS_TABSTOP | BS_DEFPUSHBUTTON,
                          kIdOKbut, layout::kOKbut, look.okbutFont);
  if (!prompt || !answr || !emsg || !okbut) return false;
  // Common controls 6 mask with a dot by default; the design's mask is "*".
  SendMessageW(answr, EM_SETPASSWORDCHAR, static_cast<WPARAM>(layout::kMaskChar), 0);
  LimitAnswr(answr);
  return true;
}

bool TamblofWindow::OnActivate(HWND window, WPARAM wParam) {
  // A plain window does not keep its focused control across deactivation as a dialog does.
  if (LOWORD(wParam) == WA_INACTIVE) {
    lastFocus_ = GetFocus();
    return false;
  }
  if (!lastFocus_ || !IsChild(window, lastFocus_)) return false;
  ::SetFocus(lastFocus_);
  return true;
}

void TamblofWindow::OnClose(HWND window) {
  form_.Form_Unload();
  DestroyWindow(window);
}

LRESULT TamblofWindow::Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return OnCreate(window) ? 0 : -1;
    case WM_COMMAND:
      // IDCANCEL, which IsDialogMessage sends for Escape, is ignored: the window has no Cancel.
      if (LOWORD(wParam) == kIdOKbut && HIWORD(wParam) == BN_CLICKED) form_.OKbut_Click();
      return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return OnColour(reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam));
    case WM_ACTIVATE:
      if (OnActivate(window, wParam)) return 0;
      break;
    case WM_CLOSE:
      OnClose(window);
      return 0;
    case WM_DESTROY:
      // Ends the message loop, which reports the close.
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK TamblofWindow::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    // The one place a window handle is tied to its object; the object lives as long as the process.
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    auto* self = new TamblofWindow(*static_cast<TAMBLOf*>(create->lpCreateParams));
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<TamblofWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  return self->Handle(window, message, wParam, lParam);
}

HWND TamblofWindow::Create(TAMBLOf& form) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW cls{};
  cls.cbSize = sizeof cls;
  cls.lpfnWndProc = &TamblofWindow::Proc;
  cls.hInstance = instance;
  cls.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  cls.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                              GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  cls.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  cls.hbrBackground = Brush(layout::kWindowBack);
  cls.lpszClassName = kClassName;
  if (!RegisterClassExW(&cls)) return nullptr;

  // A fixed dialog frame with a caption only: no system menu, so no close box and no minimize or maximize.
  const DWORD style = WS_CAPTION | WS_BORDER;
  const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_APPWINDOW;
  systemDpi = SystemDpi();
  RECT frame{0, 0, Px(layout::kWindow.width), Px(layout::kWindow.height)};
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  mainWindow = CreateWindowExW(exStyle, kClassName, Wide(layout::kTitle).c_str(), style, Px(layout::kWindow.left),
                               Px(layout::kWindow.top), frame.right - frame.left, frame.bottom - frame.top,
                               nullptr, nullptr, instance, &form);
  return mainWindow;
}

HWND MainWindow() { return mainWindow; }

HWND ControlWindow(platform::Control control) {
  switch (control) {
    case platform::Control::Prompt:
      return GetDlgItem(mainWindow, kIdPrompt);
    case platform::Control::Answr:
      return GetDlgItem(mainWindow, kIdAnswr);
    case platform::Control::EMsg:
      return GetDlgItem(mainWindow, kIdEMsg);
  }
  return nullptr;
}

void SetPromptDirection(TextDirection direction) {
  HWND prompt = GetDlgItem(mainWindow, kIdPrompt);
  const auto style = static_cast<DWORD>(GetWindowLongW(prompt, GWL_STYLE));
  const auto exStyle = static_cast<DWORD>(GetWindowLongW(prompt, GWL_EXSTYLE));
  // SS_RIGHT rather than WS_EX_RIGHT: the static control documents SS_RIGHT's alignment and its wrapping to
  // right-aligned lines, while WS_EX_RIGHT's meaning is left to each class and tied to the shell's language.
  const bool rtl = direction == TextDirection::RightToLeft;
  const DWORD wanted = (style & ~static_cast<DWORD>(SS_TYPEMASK)) | (rtl ? SS_RIGHT : SS_LEFT);
  const DWORD wantedEx = rtl ? exStyle | WS_EX_RTLREADING : exStyle & ~static_cast<DWORD>(WS_EX_RTLREADING);
  if (wanted == style && wantedEx == exStyle) return;
  SetWindowLongW(prompt, GWL_STYLE, static_cast<LONG>(wanted));
  SetWindowLongW(prompt, GWL_EXSTYLE, static_cast<LONG>(wantedEx));
  InvalidateRect(prompt, nullptr, TRUE);
}

}  // namespace tamblo::win32
