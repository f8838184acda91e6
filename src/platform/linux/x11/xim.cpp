// The X input method (XIM) for the answer box: opened once the first frame is out when XMODIFIERS names a method,
// focused only while the plain answer box has the keyboard, and dropped without harm when the method goes away.
#include "platform/linux/x11/xim.h"

#include <X11/Xutil.h>
#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/linux/x11/client.h"

namespace tamblo::x11 {

namespace {

// The method and its one input context, and what the method was last told.
struct Xim {
  Display* display = nullptr;
  Window window = None;
  XIM im = nullptr;
  XIC ic = nullptr;
  bool overTheSpot = false;    // the method draws its preedit at the spot, which follows the caret
  bool windowFocused = false;  // the query window has the keyboard's focus
  bool wanted = false;         // the widgets want the method: the plain answer box has their focus
  bool focused = false;        // the method was told it has the focus
  XPoint spot{-1, -1};         // the spot last sent, in the window's device pixels
};

Xim gXim;

// Xlib's own values for the methods that are not input-method servers: Xlib's compose, which xkbcommon already
// does, and none at all.
bool NamesServer(std::string_view name) { return !name.empty() && name != "local" && name != "none"; }

// True when XMODIFIERS names an input-method server: "@im=name", possibly among other modifiers.
bool MethodNamed() {
  const char* modifiers = std::getenv("XMODIFIERS");
  if (modifiers == nullptr) return false;
  const std::string_view all = modifiers;
  const std::size_t at = all.find("@im=");
  if (at == std::string_view::npos) return false;
  const std::string_view rest = all.substr(at + 4);
  return NamesServer(rest.substr(0, rest.find('@')));
}

// Xlib takes the method's encoding from LC_CTYPE as XOpenIM runs, while Tamblo's process keeps the "C" locale it
// starts in, its text being UTF-8 and UTF-32 whatever the locale. LC_CTYPE is set only around the opening, as the
// method keeps the encoding it was opened with, and nothing is written to the environment, so the started program
// inherits the locale variables Tamblo was given. The cost: the locale's data is read, Xlib parses its locale
// database, and the method's handshake takes several round trips; all after the first frame, so only keys typed at
// once wait for it.
class ImLocale {
 public:
  ImLocale() {
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    if (current != nullptr) previous_ = current;
    // The user's locale, or UTF-8 where that is not: committed text in any script then reaches the answer box.
    const char* chosen = std::setlocale(LC_CTYPE, "");
    if (chosen == nullptr || std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
      chosen = std::setlocale(LC_CTYPE, "C.UTF-8");
    }
    usable_ = chosen != nullptr && XSupportsLocale() == True && XSetLocaleModifiers("") != nullptr;
  }
  ~ImLocale() {
    if (!previous_.empty()) std::setlocale(LC_CTYPE, previous_.c_str());
  }
  ImLocale(const ImLocale&) = delete;
  ImLocale& operator=(const ImLocale&) = delete;
  ImLocale(ImLocale&&) = delete;
  ImLocale& operator=(ImLocale&&) = delete;

  [[nodiscard]] bool usable() const { return usable_; }

 private:
  std::string previous_;
  bool usable_ = false;
};

// Xlib closes a method that went away, and its contexts, before it calls this: they are forgotten, not closed.
void OnMethodGone(XIM /*im*/, XPointer /*clientData*/, XPointer /*callData*/) {
  gXim.im = nullptr;
  gXim.ic = nullptr;
  gXim.focused = false;
}

// The styles Tamblo uses, in order of preference: the preedit at the caret, else in the method's own window.
constexpr XIMStyle kOverTheSpot = XIMPreeditPosition | XIMStatusNothing;
constexpr XIMStyle kRoot = XIMPreeditNothing | XIMStatusNothing;

bool Offers(XIM im, XIMStyle style) {
  XIMStyles* styles = nullptr;
  if (XGetIMValues(im, XNQueryInputStyle, &styles, nullptr) != nullptr || styles == nullptr) return false;
  bool found = false;
  for (unsigned short i = 0; i < styles->count_styles; ++i) found = found || styles->supported_styles[i] == style;
  XFree(styles);
  return found;
}

// The font set an over-the-spot context must be created with, for a method that draws the preedit itself; kept for
// the process's life, as the context is. Made in the method's locale, whose character sets it covers.
XFontSet PreeditFonts(Display* display) {
  static XFontSet fonts = nullptr;
  if (fonts != nullptr) return fonts;
  char** missing = nullptr;
  int missingCount = 0;
  // Any font the server has for each of the locale's character sets: a listing of the server's fonts and the
  // metrics of one font per character set, paid once and only for a method that offers the spot.
  fonts = XCreateFontSet(display, "*", &missing, &missingCount, nullptr);
  if (missing != nullptr) XFreeStringList(missing);
  return fonts;
}

// An input context for the query window in `style`; null when the method refuses it.
XIC CreateContext(XIM im, Window window, XIMStyle style) {
  if (style == kRoot) {
    return XCreateIC(im, XNInputStyle, style, XNClientWindow, window, XNFocusWindow, window, nullptr);
  }
  // Xlib will not create an over-the-spot context without a font set.
  XFontSet fonts = PreeditFonts(XDisplayOfIM(im));
  if (fonts == nullptr) return nullptr;
  XPoint spot{0, 0};
  XVaNestedList preedit = XVaCreateNestedList(0, XNSpotLocation, &spot, XNFontSet, fonts, nullptr);
  if (preedit == nullptr) return nullptr;
  XIC ic = XCreateIC(im, XNInputStyle, style, XNClientWindow, window, XNFocusWindow, window, XNPreeditAttributes,
                     preedit, nullptr);
  XFree(preedit);
  return ic;
}

// The window takes the events the method filters, besides those the driver chose.
void SelectFilterEvents(Display* display, Window window, XIC ic) {
  unsigned long filtered = 0;
  if (XGetICValues(ic, XNFilterEvents, &filtered, nullptr) != nullptr || filtered == 0) return;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) == 0) return;
  XSelectInput(display, window, attributes.your_event_mask | static_cast<long>(filtered));
}

// True when the keyboard's focus is on the window.
bool HasInputFocus(Display* display, Window window) {
  Window focus = None;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  return focus == window;
}

// Tells the method what changed: the spot first, so its preedit shows at the caret when it takes the focus.
void Apply(const widgets::ImeState* state) {
  if (gXim.ic == nullptr) return;
  const bool focus = gXim.wanted && gXim.windowFocused;
  if (focus && state != nullptr && gXim.overTheSpot) {
    const XPoint spot{static_cast<short>(DevicePixels(state->caretX)),
                      static_cast<short>(DevicePixels(state->caretY + state->caretHeight))};
    if (spot.x != gXim.spot.x || spot.y != gXim.spot.y) {
      XPoint sent = spot;
      XVaNestedList preedit = XVaCreateNestedList(0, XNSpotLocation, &sent, nullptr);
      if (preedit != nullptr) {
        XSetICValues(gXim.ic, XNPreeditAttributes, preedit, nullptr);
        XFree(preedit);
        gXim.spot = spot;
      }
    }
  }
  if (focus == gXim.focused) return;
  if (focus) {
    XSetICFocus(gXim.ic);
  } else {
    XUnsetICFocus(gXim.ic);
  }
  gXim.focused = focus;
}

}  // namespace

void XimOpen(Display* display, Window query) {
  if (gXim.display != nullptr || display == nullptr || query == None) return;
  gXim.display = display;
  gXim.window = query;
  if (!MethodNamed()) return;
  // setlocale must not run beside the widgets' font thread, which may read the locale.
  widgets::AwaitFontSetup();
  XIM im = nullptr;
  XIC ic = nullptr;
  XIMStyle style = 0;
  {
    const ImLocale locale;
    if (!locale.usable()) return;
    im = XOpenIM(display, nullptr, nullptr, nullptr);
    if (im == nullptr) return;
    static XIMCallback gone{nullptr, OnMethodGone};
    XSetIMValues(im, XNDestroyCallback, &gone, nullptr);
    // A method that offers the spot but will not take it without a font set still gets the root style.
    if (Offers(im, kOverTheSpot)) {
      style = kOverTheSpot;
      ic = CreateContext(im, query, style);
    }
    if (ic == nullptr && Offers(im, kRoot)) {
      style = kRoot;
      ic = CreateContext(im, query, style);
    }
  }
  if (ic == nullptr) {
    XCloseIM(im);
    return;
  }
  gXim.im = im;
  gXim.ic = ic;
  gXim.overTheSpot = style == kOverTheSpot;
  // Unfocused before any key can reach it: the method takes the focus only once XimSync says the plain box has it.
  XUnsetICFocus(ic);
  SelectFilterEvents(display, query, ic);
  gXim.windowFocused = HasInputFocus(display, query);
  // The box may have had the focus all along, with no drawing to come that would sync it.
  XimSync(widgets::InputMethodState());
}

bool XimFilter(XEvent& event) {
  if (gXim.im == nullptr) return false;
  if ((event.type == FocusIn || event.type == FocusOut) && event.xfocus.window == gXim.window &&
      event.xfocus.detail != NotifyPointer && event.xfocus.detail != NotifyInferior) {
    gXim.windowFocused = event.type == FocusIn;
    Apply(nullptr);
  }
  // Keys reach the method only while it has the focus, whatever Xlib would forward.
  if ((event.type == KeyPress || event.type == KeyRelease) && !gXim.focused) return false;
  return XFilterEvent(&event, None) == True;
}

bool XimCommit(XKeyEvent& event, Text& text) {
  // Xlib hands a commit on as a key press of its own making, with no key code.
  if (gXim.ic == nullptr || event.type != KeyPress || event.keycode != 0) return false;
  std::string bytes(64, '\0');
  KeySym sym = NoSymbol;
  Status status = 0;
  int length = Xutf8LookupString(gXim.ic, &event, bytes.data(), static_cast<int>(bytes.size()), &sym, &status);
  if (status == XBufferOverflow) {
    Wipe(bytes);
    bytes.assign(static_cast<std::size_t>(length), '\0');
    length = Xutf8LookupString(gXim.ic, &event, bytes.data(), static_cast<int>(bytes.size()), &sym, &status);
  }
  const bool chars = (status == XLookupChars || status == XLookupBoth) && length > 0 && gXim.focused;
  if (chars) text = FromUtf8(std::string_view(bytes.data(), static_cast<std::size_t>(length)));
  Wipe(bytes);
  return chars;
}

void XimSync(const widgets::ImeState& state) {
  gXim.wanted = state.enabled && !state.masked;
  Apply(&state);
}

void XimReset() {
  if (gXim.ic == nullptr) return;
  // What the method was composing comes back; it is not part of the answer.
  char* composing = Xutf8ResetIC(gXim.ic);
  if (composing == nullptr) return;
  explicit_bzero(composing, std::strlen(composing));
  XFree(composing);
}

}  // namespace tamblo::x11
