#include "platform/linux/widgets/a11y.h"

#include <wayland-version.h>

#include <cstring>
#include <deque>
#include <string>

#include "platform/design/failbox.h"
#include "platform/design/layout.h"
#include "platform/linux/wayland/client.h"
#include "platform/linux/widgets/watch.h"

namespace tamblo::wayland {

namespace {

// A key event the screen reader holds, with the modifiers that were active when it came, which it is handled with.
struct HeldKey {
  std::uint32_t serial;
  std::uint32_t key;
  std::uint32_t state;
  xkb_mod_mask_t depressed;
  xkb_mod_mask_t latched;
  xkb_mod_mask_t locked;
  xkb_layout_index_t layout;
};

struct Access {
  TamA11yHost host{};
  bool started = false;
  bool holding = false;
  std::deque<HeldKey> held;
  std::string shown;  // the last text handed out, wiped before the next
};

Access& TheAccess() {
  static Access access;
  return access;
}

bool QueryUp() {
  const Client& c = TheClient();
  return c.query.configured && !c.failureUp;
}

const char* ShownText(void* /*data*/, int control) {
  Access& a = TheAccess();
  const Client& c = TheClient();
  Wipe(a.shown);
  switch (control) {
    case kTamPrompt: a.shown = ToUtf8(c.prompt); break;
    case kTamAnswr: {
      Text shown = c.answr.ShownText();  // one mask character each while masked, never the answer
      a.shown = ToUtf8(shown);
      Wipe(shown);
      break;
    }
    case kTamEMsg: a.shown = ToUtf8(c.emsg); break;
    case kTamOKbut:
    case kTamFailOK: a.shown = "OK"; break;
    case kTamFailText: a.shown = failbox::kText; break;
    default: a.shown.clear(); break;
  }
  return a.shown.c_str();
}

int Masked(void* /*data*/) { return TheClient().answr.Masked() ? 1 : 0; }

int AnswerValid(void* /*data*/) {
  const Client& c = TheClient();
  std::string utf8 = ToUtf8(c.answr.RealText());
  const int valid = c.host->accepts(c.host->data, utf8.data(), utf8.size());
  Wipe(utf8);
  return valid;
}

int Caret(void* /*data*/) { return static_cast<int>(TheClient().answr.Caret()); }

int FocusOf(void* /*data*/) {
  const Client& c = TheClient();
  if (c.keyboardOn == nullptr) return -1;
  if (c.failureUp) return c.keyboardOn == c.failure.surface ? kTamFailOK : -1;
  if (c.keyboardOn != c.query.surface) return -1;
  return c.focus == Focus::Answr ? kTamAnswr : kTamOKbut;
}

int Shown(void* /*data*/, int window) {
  const Client& c = TheClient();
  if (window == kTamQuery) return c.query.configured ? 1 : 0;
  return window == kTamFailure && c.failureUp && c.failure.configured ? 1 : 0;
}

TamA11yRect RectOf(const layout::Box& box) { return {Px(box.left), Px(box.top), Px(box.width), Px(box.height)}; }

// Wayland gives a client no global coordinates: a window's place is given as its origin, so every extent is relative
// to the window's own client area.
int Extents(void* /*data*/, int control, TamA11yRect* out) {
  const Client& c = TheClient();
  switch (control) {
    case kTamQuery: *out = {0, 0, c.query.width, c.query.height}; return 1;
    case kTamPrompt: *out = RectOf(layout::kPrompt); return 1;
    case kTamAnswr: *out = RectOf(layout::kAnswr); return 1;
    case kTamEMsg: *out = RectOf(layout::kEMsg); return 1;
    case kTamOKbut: *out = RectOf(layout::kOKbut); return 1;
    default: return FailureExtents(control, *out) ? 1 : 0;
  }
}

// The answer box changed under the screen reader's hand: drawn anew, which tells the screen reader too.
int Edited() {
  Redraw(TheClient().query);
  return 1;
}

bool InText(int at) { return at >= 0 && static_cast<std::size_t>(at) <= TheClient().answr.RealText().size(); }

int InsertText(void* /*data*/, int at, const char* utf8, std::size_t bytes) {
  if (!InText(at)) return 0;
  Text inserted = FromUtf8(std::string_view(utf8, bytes));
  TheClient().answr.Replace(static_cast<std::size_t>(at), static_cast<std::size_t>(at), inserted);
  Wipe(inserted);
  return Edited();
}

int DeleteText(void* /*data*/, int from, int to) {
  const std::size_t length = TheClient().answr.RealText().size();
  const std::size_t start = InText(from) ? static_cast<std::size_t>(from) : length;
  const std::size_t end = InText(to) ? static_cast<std::size_t>(to) : length;
  if (start > end) return 0;
  TheClient().answr.Replace(start, end, Text());
  return Edited();
}

int SetText(void* /*data*/, const char* utf8) {
  Client& c = TheClient();
  Text text = FromUtf8(utf8);
  c.answr.SetText(text);
  Wipe(text);
  c.answrScroll = 0;
  return Edited();
}

int SetCaret(void* /*data*/, int at) {
  if (!InText(at)) return 0;
  TheClient().answr.MoveTo(static_cast<std::size_t>(at), false);
  return Edited();
}

// Within Tamblo's windows only: a Wayland client cannot take the keyboard from another window.
int GrabFocus(void* /*data*/, int control) {
  Client& c = TheClient();
  if (control == kTamFailOK) return c.failureUp ? 1 : 0;
  if ((control != kTamAnswr && control != kTamOKbut) || !QueryUp()) return 0;
  c.focus = control == kTamAnswr ? Focus::Answr : Focus::OKbut;
  Redraw(c.query);
  return 1;
}

// Runs from the event loop, which hands the press to the binary as it does a click's.
void ClickOK(void* /*arg*/) {
  if (QueryUp()) TheClient().okPending = true;
}

void ClickFailOK(void* /*arg*/) {
  if (TheClient().failureUp) DismissFailure();
}

void Press(void* /*data*/, int control) {
  if (control == kTamOKbut) AddTimer(0.0, ClickOK, nullptr);
  if (control == kTamFailOK) AddTimer(0.0, ClickFailOK, nullptr);
}

void HoldKeys(void* /*data*/) { TheAccess().holding = true; }

void KeyDecided(void* /*data*/, int consumed) {
  Access& a = TheAccess();
  if (a.held.empty()) return;
  const HeldKey key = a.held.front();
  a.held.pop_front();
  const Client& c = TheClient();
  if (consumed != 0 || c.keyState == nullptr) return;
  // Handled with the modifiers it came with, then those of now again.
  const auto now = [&c](xkb_state_component component) { return xkb_state_serialize_mods(c.keyState, component); };
  const xkb_mod_mask_t depressed = now(XKB_STATE_MODS_DEPRESSED);
  const xkb_mod_mask_t latched = now(XKB_STATE_MODS_LATCHED);
  const xkb_mod_mask_t locked = now(XKB_STATE_MODS_LOCKED);
  const xkb_layout_index_t layout = xkb_state_serialize_layout(c.keyState, XKB_STATE_LAYOUT_EFFECTIVE);
  xkb_state_update_mask(c.keyState, key.depressed, key.latched, key.locked, 0, 0, key.layout);
  HandleKey(key.serial, key.key, key.state);
  if (c.keyState != nullptr) xkb_state_update_mask(c.keyState, depressed, latched, locked, 0, 0, layout);
}

void WatchFdFor(void* /*data*/, int fd, int write, void (*ready)(int, void*), void* arg) {
  WatchFd(fd, write != 0, ready, arg);
}

void UnwatchFdFor(void* /*data*/, int fd, int write) { UnwatchFd(fd, write != 0); }

void AddTimerFor(void* /*data*/, double seconds, void (*fire)(void*), void* arg) { AddTimer(seconds, fire, arg); }

void RemoveTimerFor(void* /*data*/, void (*fire)(void*), void* arg) { RemoveTimer(fire, arg); }

}  // namespace

void StartAccessibility() {
  Access& a = TheAccess();
  const Client& c = TheClient();
  if (a.started || c.host == nullptr) return;
  a.started = true;
  a.host = TamA11yHost{.abi = kTamA11yAbi,
                       .data = nullptr,
                       .title = layout::kTitle,
                       .toolkit = "Wayland",
                       .toolkitVersion = WAYLAND_VERSION,
                       .shownText = ShownText,
                       .masked = Masked,
                       .answerValid = AnswerValid,
                       .caret = Caret,
                       .focus = FocusOf,
                       .shown = Shown,
                       .extents = Extents,
                       .insertText = InsertText,
                       .deleteText = DeleteText,
                       .setText = SetText,
                       .setCaret = SetCaret,
                       .grabFocus = GrabFocus,
                       .press = Press,
                       .holdKeys = HoldKeys,
                       .keyDecided = KeyDecided,
                       .watchFd = WatchFdFor,
                       .unwatchFd = UnwatchFdFor,
                       .addTimer = AddTimerFor,
                       .removeTimer = RemoveTimerFor};
  c.host->startAccessibility(c.host->data, &a.host);
}

void AccessibilityChanged() {
  const Client& c = TheClient();
  if (TheAccess().started) c.host->accessibilityChanged(c.host->data);
}

bool HoldKey(std::uint32_t serial, std::uint32_t time, std::uint32_t key, std::uint32_t state) {
  Access& a = TheAccess();
  const Client& c = TheClient();
  if (!a.holding || c.keyState == nullptr) return false;
  const xkb_keycode_t code = key + 8;  // X's key code, as xkbcommon numbers keys
  const xkb_keysym_t sym = xkb_state_key_get_one_sym(c.keyState, code);
  char utf8[64];
  xkb_state_key_get_utf8(c.keyState, code, utf8, sizeof utf8);
  const auto first = static_cast<unsigned char>(utf8[0]);
  const bool printable = first >= 0x20 && first != 0x7F;
  if (!printable) xkb_keysym_get_name(sym, utf8, sizeof utf8);
  // xkbcommon's keysyms are X's, and a keymap's first eight modifiers are X's core ones, bit for bit.
  const TamA11yKey offered{.pressed = state == WL_KEYBOARD_KEY_STATE_PRESSED ? 1 : 0,
                           .keysym = sym,
                           .keycode = code,
                           .modifiers = xkb_state_serialize_mods(c.keyState, XKB_STATE_MODS_EFFECTIVE) & 0xFFU,
                           .time = time,
                           .text = utf8,
                           .isText = printable ? 1 : 0};
  const bool kept = c.host->offerKey(c.host->data, &offered) != 0;
  explicit_bzero(utf8, sizeof utf8);
  if (!kept) return false;
  a.held.push_back({serial, key, state, xkb_state_serialize_mods(c.keyState, XKB_STATE_MODS_DEPRESSED),
                    xkb_state_serialize_mods(c.keyState, XKB_STATE_MODS_LATCHED),
                    xkb_state_serialize_mods(c.keyState, XKB_STATE_MODS_LOCKED),
                    xkb_state_serialize_layout(c.keyState, XKB_STATE_LAYOUT_EFFECTIVE)});
  return true;
}

}  // namespace tamblo::wayland
