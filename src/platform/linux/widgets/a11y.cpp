// The screen reader's host, read from the widgets' state alone; the keys it holds wait in the driver (keyDecided).
#include "platform/linux/widgets/a11y.h"

#include <string>

#include "platform/design/failbox.h"
#include "platform/design/layout.h"
#include "platform/linux/widgets/draw.h"
#include "platform/linux/widgets/watch.h"
#include "platform/linux/widgets/widgets.h"

namespace tamblo::widgets {

namespace {

struct Access {
  TamA11yHost host{};
  bool started = false;
  bool holding = false;
  std::string shown;  // the last text handed out, wiped before the next
};

Access& TheAccess() {
  static Access access;
  return access;
}

bool QueryUp() {
  const Widgets& c = TheWidgets();
  return Shown(WindowId::Query) && !c.failureUp;
}

const char* ShownText(void* /*data*/, int control) {
  Access& a = TheAccess();
  const Widgets& c = TheWidgets();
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
    // The buttons' captions with their access key marked, which the screen reader reads as the key binding.
    case kTamOKbut:
    case kTamFailOK: a.shown = layout::kOKbutCaption; break;
    case kTamFailText: a.shown = failbox::kText; break;
    default: a.shown.clear(); break;
  }
  return a.shown.c_str();
}

int Masked(void* /*data*/) { return TheWidgets().answr.Masked() ? 1 : 0; }

int AnswerValid(void* /*data*/) {
  const Widgets& c = TheWidgets();
  std::string utf8 = ToUtf8(c.answr.RealText());
  const int valid = c.host->accepts(c.host->data, utf8.data(), utf8.size());
  Wipe(utf8);
  return valid;
}

int Caret(void* /*data*/) { return static_cast<int>(TheWidgets().answr.Caret()); }

int FocusOf(void* /*data*/) {
  const Widgets& c = TheWidgets();
  if (c.keyboardOn == WindowId::None) return -1;
  if (c.failureUp) return c.keyboardOn == WindowId::Failure ? kTamFailOK : -1;
  if (c.keyboardOn != WindowId::Query) return -1;
  return c.focus == Focus::Answr ? kTamAnswr : kTamOKbut;
}

int WindowShown(void* /*data*/, int window) {
  const Widgets& c = TheWidgets();
  if (window == kTamQuery) return Shown(WindowId::Query) ? 1 : 0;
  return window == kTamFailure && c.failureUp && Shown(WindowId::Failure) ? 1 : 0;
}

TamA11yRect RectOf(const layout::Box& box) { return {Px(box.left), Px(box.top), Px(box.width), Px(box.height)}; }

// A window's place on the screen where the window system tells it; Wayland gives a client no global coordinates, so
// there a window's place is given as its origin. A control's place is within its window's client area.
void PlaceOnScreen(WindowId window, TamA11yRect& out) {
  const auto origin = TheDriver().windowOrigin;
  int x = 0;
  int y = 0;
  if (origin == nullptr || !origin(window, x, y)) return;
  out.x += x;
  out.y += y;
}

int Extents(void* /*data*/, int control, TamA11yRect* out) {
  const Widgets& c = TheWidgets();
  switch (control) {
    case kTamQuery:
      *out = {0, 0, c.queryWidth, c.queryHeight};
      PlaceOnScreen(WindowId::Query, *out);
      return 1;
    case kTamFailure:
      if (!FailureExtents(control, *out)) return 0;
      PlaceOnScreen(WindowId::Failure, *out);
      return 1;
    case kTamPrompt: *out = RectOf(layout::kPrompt); return 1;
    case kTamAnswr: *out = RectOf(layout::kAnswr); return 1;
    case kTamEMsg: *out = RectOf(layout::kEMsg); return 1;
    case kTamOKbut: *out = RectOf(layout::kOKbut); return 1;
    default: return FailureExtents(control, *out) ? 1 : 0;
  }
}

int CharacterBoxFor(void* /*data*/, int control, int offset, TamA11yRect* out) {
  return CharacterBox(control, offset, *out) ? 1 : 0;
}

int OffsetAtPoint(void* /*data*/, int control, int x, int y) { return CharacterAt(control, x, y); }

// The answer box changed under the screen reader's hand: drawn anew, which tells the screen reader too.
int Edited() {
  Redraw(WindowId::Query);
  return 1;
}

bool InText(int at) { return at >= 0 && static_cast<std::size_t>(at) <= TheWidgets().answr.RealText().size(); }

int InsertText(void* /*data*/, int at, const char* utf8, std::size_t bytes) {
  if (!InText(at)) return 0;
  Text inserted = FromUtf8(std::string_view(utf8, bytes));
  TheWidgets().answr.Replace(static_cast<std::size_t>(at), static_cast<std::size_t>(at), inserted);
  Wipe(inserted);
  return Edited();
}

int DeleteText(void* /*data*/, int from, int to) {
  const std::size_t length = TheWidgets().answr.RealText().size();
  const std::size_t start = InText(from) ? static_cast<std::size_t>(from) : length;
  const std::size_t end = InText(to) ? static_cast<std::size_t>(to) : length;
  if (start > end) return 0;
  TheWidgets().answr.Replace(start, end, Text());
  return Edited();
}

int SetText(void* /*data*/, const char* utf8) {
  Widgets& c = TheWidgets();
  Text text = FromUtf8(utf8);
  c.answr.SetText(text);
  Wipe(text);
  c.answrScroll = 0;
  return Edited();
}

int SetCaret(void* /*data*/, int at) {
  if (!InText(at)) return 0;
  TheWidgets().answr.MoveTo(static_cast<std::size_t>(at), false);
  return Edited();
}

// Within Tamblo's windows only: a Wayland client cannot take the keyboard from another window.
int GrabFocus(void* /*data*/, int control) {
  Widgets& c = TheWidgets();
  if (control == kTamFailOK) return c.failureUp ? 1 : 0;
  if ((control != kTamAnswr && control != kTamOKbut) || !QueryUp()) return 0;
  c.focus = control == kTamAnswr ? Focus::Answr : Focus::OKbut;
  Redraw(WindowId::Query);
  return 1;
}

// Runs from the event loop, which hands the press to the binary as it does a click's.
void ClickOK(void* /*arg*/) {
  if (QueryUp()) TheWidgets().okPending = true;
}

void ClickFailOK(void* /*arg*/) {
  if (TheWidgets().failureUp) DismissFailure();
}

void Press(void* /*data*/, int control) {
  if (control == kTamOKbut) AddTimer(0.0, ClickOK, nullptr);
  if (control == kTamFailOK) AddTimer(0.0, ClickFailOK, nullptr);
}

void HoldKeys(void* /*data*/) { TheAccess().holding = true; }

void KeyDecided(void* /*data*/, int consumed) { TheDriver().keyDecided(consumed != 0); }

void WatchFdFor(void* /*data*/, int fd, int write, void (*ready)(int, void*), void* arg) {
  WatchFd(fd, write != 0, ready, arg);
}

void UnwatchFdFor(void* /*data*/, int fd, int write) { UnwatchFd(fd, write != 0); }

void AddTimerFor(void* /*data*/, double seconds, void (*fire)(void*), void* arg) { AddTimer(seconds, fire, arg); }

void RemoveTimerFor(void* /*data*/, void (*fire)(void*), void* arg) { RemoveTimer(fire, arg); }

}  // namespace

void StartAccessibility() {
  Access& a = TheAccess();
  const Widgets& c = TheWidgets();
  if (a.started || c.host == nullptr) return;
  a.started = true;
  a.host = TamA11yHost{.abi = kTamA11yAbi,
                       .data = nullptr,
                       .title = layout::kTitle,
                       .toolkit = TheDriver().name,
                       .toolkitVersion = TheDriver().version,
                       .shownText = ShownText,
                       .masked = Masked,
                       .answerValid = AnswerValid,
                       .caret = Caret,
                       .focus = FocusOf,
                       .shown = WindowShown,
                       .extents = Extents,
                       .characterBox = CharacterBoxFor,
                       .offsetAtPoint = OffsetAtPoint,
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
  const Widgets& c = TheWidgets();
  if (TheAccess().started) c.host->accessibilityChanged(c.host->data);
}

bool InputOfferKey(const TamA11yKey& key) {
  const Widgets& c = TheWidgets();
  return TheAccess().holding && c.host->offerKey(c.host->data, &key) != 0;
}

}  // namespace tamblo::widgets
