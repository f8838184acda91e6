#include "platform/fake/fake.h"

#include "window/tamblof.h"

namespace tamblo::fake {

namespace {

TAMBLOf* gForm = nullptr;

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

bool OpenWindow(TAMBLOf& form) {
  if (!Fake().windowOpens) return false;
  fake::gForm = &form;
  Fake().opened = true;
  return true;
}

void ShowWindow() {
  Fake().shown = true;
  Fake().focus = Control::Answr;
}

// Plays the script as a user would: each OK goes through the form, as a click would.
LoopEnd RunLoop() {
  while (!Fake().script.empty()) {
    const fake::Action action = Fake().script.front();
    Fake().script.pop_front();
    switch (action.kind) {
      case fake::Action::Type:
        Fake().texts[Control::Answr] = action.answer;
        break;
      case fake::Action::Confirm:
        Fake().texts[Control::Answr] = action.answer;
        fake::gForm->OKbut_Click();
        break;
      case fake::Action::Close:
        fake::gForm->Form_Unload();
        return LoopEnd::Closed;
      case fake::Action::LoseDisplay:
        Fake().opened = false;
        Fake().shown = false;
        return LoopEnd::Lost;
    }
  }
  fake::gForm->Form_Unload();
  return LoopEnd::Closed;
}

void SetText(Control control, const Text& text) {
  Text& slot = Fake().texts[control];
  if (control == Control::Answr) Wipe(slot);
  slot = text;
}

Text GetText(Control control) { return Fake().texts[control]; }

void SetMasked(bool masked) { Fake().masked = masked; }

void SetFocus(Control control) { Fake().focus = control; }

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
