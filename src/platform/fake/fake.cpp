// The fake front end for the unit tests: the window's state in memory and a script of user actions played on it.
#include "platform/fake/fake.h"

#include "platform/design/layout.h"
#include "window/tamblof.h"

namespace tamblo::fake {

namespace {

TAMBLOf* gForm = nullptr;

// Adds text at the caret, the box's end, as the real answer boxes take it: the single line that SingleLine keeps,
// cut to the room left of the box's 40 characters.
void PutInBox(const Text& text) {
  Text& box = Fake().texts[platform::Control::Answr];
  Text kept = SingleLine(text);
  const auto max = static_cast<std::size_t>(layout::kAnswrMaxLen);
  const std::size_t room = box.size() < max ? max - box.size() : 0;
  if (kept.size() > room) kept.resize(room);
  box += kept;
  Wipe(kept);
}

// A key goes where the focus is, except Enter, which presses the default button from anywhere in the window.
void PressKey(char32_t key) {
  State& ui = Fake();
  if (key == U'\n') {
    gForm->OKbut_Click();
  } else if (key == U'\t') {
    if (ui.focus != Focus::None) ui.focus = ui.focus == Focus::Answr ? Focus::OKbut : Focus::Answr;
  } else if (ui.focus == Focus::OKbut) {
    if (key == U' ') gForm->OKbut_Click();
  } else if (ui.focus == Focus::Answr) {
    PutInBox(Text(1, key));
  }
}

}  // namespace

State& Fake() {
  static State state;
  return state;
}

void Reset() {
  Fake() = State{};
  gForm = nullptr;
}

}  // namespace tamblo::fake

namespace tamblo::platform {

using fake::Fake;
using fake::Focus;

bool OpenWindow(TAMBLOf& form) {
  if (!Fake().windowOpens) return false;
  fake::gForm = &form;
  return true;
}

void ShowWindow() {
  Fake().shown = true;
  Fake().focus = Focus::Answr;
}

// Plays the script as a user would, each OK going through the form as a click or Enter would.
LoopEnd RunLoop() {
  while (!Fake().script.empty()) {
    const fake::Action action = Fake().script.front();
    Fake().script.pop_front();
    switch (action.kind) {
      case fake::Action::Keys:
        for (const char32_t key : action.text) fake::PressKey(key);
        break;
      case fake::Action::Paste:
        if (Fake().focus == Focus::Answr) fake::PutInBox(action.text);
        break;
      case fake::Action::ClickOK:
        Fake().focus = Focus::OKbut;
        fake::gForm->OKbut_Click();
        break;
      case fake::Action::Close:
        fake::gForm->Form_Unload();
        return LoopEnd::Closed;
      case fake::Action::LoseDisplay:
        Fake().shown = false;
        return LoopEnd::Lost;
    }
  }
  fake::gForm->Form_Unload();
  return LoopEnd::Closed;
}

void SetText(Control control, const Text& text) {
  Text& slot = Fake().texts[control];
  if (control != Control::Answr) {
    slot = text;
    return;
  }
  Wipe(slot);
  fake::PutInBox(text);
}

Text GetAnswr() { return Fake().texts[Control::Answr]; }

void SetMasked(bool masked) { Fake().masked = masked; }

void FocusAnswr() { Fake().focus = Focus::Answr; }

void ShowFailure() {
  ++Fake().failureBoxes;
  Fake().windowShownAtFailure = Fake().shown;
}

bool StartProgram(const Launch& launch) {
  Fake().started = launch;
  return Fake().startSucceeds;
}

void EndProgram(int status) {
  Fake().endStatus = status;
  throw fake::ProgramEnded{status};
}

}  // namespace tamblo::platform
