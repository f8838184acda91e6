#include "platform/fltk/a11y.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/a11y/switch.h"
#include "platform/design/layout.h"
#include "platform/fltk/window.h"
#include "window/tamblof.h"

namespace tamblo::fltk {

namespace {

// Tamblo's windows as the plugin sees them; either may be missing.
struct Windows {
  TamblofWindow* query = nullptr;
  Fl_Window* failBox = nullptr;
  Label* failText = nullptr;
  DefaultButton* failOK = nullptr;
  std::string toolkitVersion;
  TamA11yHost host{};
  bool started = false;
};

Windows& State() {
  static Windows windows;
  return windows;
}

MaskedInput* Answr() { return State().query == nullptr ? nullptr : State().query->answr; }

Fl_Widget* WidgetOf(int control) {
  const Windows& windows = State();
  TamblofWindow* query = windows.query;
  switch (control) {
    case kTamPrompt: return query == nullptr ? nullptr : query->prompt;
    case kTamAnswr: return query == nullptr ? nullptr : query->answr;
    case kTamEMsg: return query == nullptr ? nullptr : query->emsg;
    case kTamOKbut: return query == nullptr ? nullptr : query->okbut;
    case kTamFailText: return windows.failText;
    case kTamFailOK: return windows.failOK;
    case kTamQuery: return query;
    case kTamFailure: return windows.failBox;
    default: return nullptr;
  }
}

// The label and button behind a control, typed, or null.
Label* LabelOf(int control) {
  const Windows& windows = State();
  switch (control) {
    case kTamPrompt: return windows.query == nullptr ? nullptr : windows.query->prompt;
    case kTamEMsg: return windows.query == nullptr ? nullptr : windows.query->emsg;
    case kTamFailText: return windows.failText;
    default: return nullptr;
  }
}

DefaultButton* ButtonOf(int control) {
  const Windows& windows = State();
  if (control == kTamOKbut) return windows.query == nullptr ? nullptr : windows.query->okbut;
  return control == kTamFailOK ? windows.failOK : nullptr;
}

const char* ShownText(void* /*data*/, int control) {
  if (control == kTamAnswr) return Answr() == nullptr ? "" : Answr()->value();  // "*"s while masked
  if (const Label* label = LabelOf(control)) return label->Text().c_str();
  if (const DefaultButton* button = ButtonOf(control)) return button->label();
  return "";
}

int Masked(void* /*data*/) { return Answr() == nullptr || Answr()->Masked() ? 1 : 0; }

int AnswerValid(void* /*data*/) {
  const TamblofWindow* query = State().query;
  return query != nullptr && query->form.Accepts(query->answr->RealText()) ? 1 : 0;
}

int Caret(void* /*data*/) { return Answr() == nullptr ? 0 : static_cast<int>(Answr()->Caret()); }

int Focus(void* /*data*/) {
  for (const int control : {kTamAnswr, kTamOKbut, kTamFailOK}) {
    if (const Fl_Widget* widget = WidgetOf(control); widget != nullptr && Fl::focus() == widget) return control;
  }
  return -1;
}

int Shown(void* /*data*/, int window) {
  Fl_Widget* widget = WidgetOf(window);
  return widget != nullptr && widget->as_window()->shown() != 0 && widget->visible() != 0 ? 1 : 0;
}

int Extents(void* /*data*/, int control, TamA11yRect* out) {
  Fl_Widget* widget = WidgetOf(control);
  if (widget == nullptr) return 0;
  // A top-level window's place is on the screen; its children's places are within it.
  *out = TamA11yRect{widget->x(), widget->y(), widget->w(), widget->h()};
  return 1;
}

// FLTK lays the prompt's wrapped label and the answer's scrolled line out inside its own drawing and tells no
// one where a character went, so the control's box stands in for each of its characters' boxes, and no point is
// said to fall on one character rather than another.
int CharacterBox(void* data, int control, int offset, TamA11yRect* out) {
  const std::string_view shown = ShownText(data, control);
  const auto count = static_cast<int>(std::count_if(shown.begin(), shown.end(), [](char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0U) != 0x80U;
  }));
  return offset >= 0 && offset < count ? Extents(data, control, out) : 0;
}

int OffsetAtPoint(void* /*data*/, int /*control*/, int /*x*/, int /*y*/) { return -1; }

std::size_t Position(int at, std::size_t length) {
  return at < 0 || static_cast<std::size_t>(at) > length ? length : static_cast<std::size_t>(at);
}

int InsertText(void* /*data*/, int at, const char* utf8, std::size_t bytes) {
  MaskedInput* answr = Answr();
  if (answr == nullptr || at < 0 || static_cast<std::size_t>(at) > answr->RealText().size()) return 0;
  Text inserted = FromUtf8(std::string_view(utf8, bytes));
  answr->Replace(static_cast<std::size_t>(at), static_cast<std::size_t>(at), inserted);
  Wipe(inserted);
  return 1;
}

int DeleteText(void* /*data*/, int from, int to) {
  MaskedInput* answr = Answr();
  if (answr == nullptr) return 0;
  const std::size_t length = answr->RealText().size();
  const std::size_t start = Position(from, length);
  const std::size_t end = Position(to, length);
  if (start > end) return 0;
  answr->Replace(start, end, Text());
  return 1;
}

int SetText(void* /*data*/, const char* utf8) {
  if (Answr() == nullptr) return 0;
  Text text = FromUtf8(utf8);
  Answr()->SetText(text);
  Wipe(text);
  return 1;
}

int SetCaret(void* /*data*/, int at) {
  MaskedInput* answr = Answr();
  if (answr == nullptr || at < 0 || static_cast<std::size_t>(at) > answr->RealText().size()) return 0;
  answr->MoveCaret(static_cast<std::size_t>(at));
  return 1;
}

int GrabFocus(void* /*data*/, int control) {
  if (control != kTamAnswr && control != kTamOKbut && control != kTamFailOK) return 0;
  Fl_Widget* widget = WidgetOf(control);
  return widget != nullptr ? widget->take_focus() : 0;
}

// Runs from the event loop, as a click's callback does.
void Click(void* button) { static_cast<DefaultButton*>(button)->Press(); }

void Press(void* /*data*/, int control) {
  if (DefaultButton* button = ButtonOf(control)) Fl::add_timeout(0.0, Click, button);
}

void HoldKeysFor(void* /*data*/) { HoldKeys(); }

void KeyDecidedFor(void* /*data*/, int consumed) { KeyDecided(consumed != 0); }

void WatchFd(void* /*data*/, int fd, int write, void (*ready)(int, void*), void* arg) {
  Fl::add_fd(fd, write != 0 ? FL_WRITE : FL_READ, ready, arg);
}

void UnwatchFd(void* /*data*/, int fd, int write) { Fl::remove_fd(fd, write != 0 ? FL_WRITE : FL_READ); }

void AddTimer(void* /*data*/, double seconds, void (*fire)(void*), void* arg) { Fl::add_timeout(seconds, fire, arg); }

void RemoveTimer(void* /*data*/, void (*fire)(void*), void* arg) { Fl::remove_timeout(fire, arg); }

// The host is filled in once, the first time a window comes up; the windows it reads may come and go.
void Start() {
  Windows& windows = State();
  if (windows.started) return;
  windows.started = true;
  const int version = Fl::api_version();
  windows.toolkitVersion =
      std::to_string(version / 10000) + "." + std::to_string(version / 100 % 100) + "." + std::to_string(version % 100);
  windows.host = TamA11yHost{.abi = kTamA11yAbi,
                             .data = nullptr,
                             .title = layout::kTitle,
                             .toolkit = "FLTK",
                             .toolkitVersion = windows.toolkitVersion.c_str(),
                             .shownText = ShownText,
                             .masked = Masked,
                             .answerValid = AnswerValid,
                             .caret = Caret,
                             .focus = Focus,
                             .shown = Shown,
                             .extents = Extents,
                             .characterBox = CharacterBox,
                             .offsetAtPoint = OffsetAtPoint,
                             .insertText = InsertText,
                             .deleteText = DeleteText,
                             .setText = SetText,
                             .setCaret = SetCaret,
                             .grabFocus = GrabFocus,
                             .press = Press,
                             .holdKeys = HoldKeysFor,
                             .keyDecided = KeyDecidedFor,
                             .watchFd = WatchFd,
                             .unwatchFd = UnwatchFd,
                             .addTimer = AddTimer,
                             .removeTimer = RemoveTimer};
  a11y::StartAccessibility(windows.host);
}

}  // namespace

void StartAccessibility(TamblofWindow& window) {
  State().query = &window;
  Start();
}

void FailureBoxShown(Fl_Window* box, Label* text, DefaultButton* ok) {
  Windows& windows = State();
  windows.failBox = box;
  windows.failText = text;
  windows.failOK = ok;
  if (box != nullptr) Start();
  AccessibilityChanged();
}

void AccessibilityChanged() { a11y::AccessibilityChanged(); }

}  // namespace tamblo::fltk
