#include "platform/fake/fake.h"

#include "invocation/exitstatus.h"
#include "window/tamblof.h"

namespace tamblo::fake {

State& Fake() {
  static State state;
  return state;
}

void Reset(const Text& tail) {
  Fake() = State{};
  Fake().tail = tail;
}

}  // namespace tamblo::fake

namespace tamblo::platform {

using fake::Fake;

int Run(TAMBLOf& form, int /*argc*/, char** /*argv*/) {
  form.Form_Load();
  Fake().shown = true;
  Fake().focus = Control::Answr;
  return kExitClosed;
}

Text CommandTail() { return Fake().tail; }

void SetText(Control control, const Text& text) {
  Text& slot = Fake().texts[control];
  if (control == Control::Answr) Wipe(slot);
  slot = text;
}

Text GetText(Control control) { return Fake().texts[control]; }

void SetMasked(bool masked) { Fake().masked = masked; }

void SetFocus(Control control) { Fake().focus = control; }

void ShowFailure() { ++Fake().failureBoxes; }

bool StartProgram(const Launch& launch) {
  Fake().started = launch;
  return Fake().startSucceeds;
}

void EndProgram(int status) {
  Fake().endStatus = status;
  throw fake::ProgramEnded{status};
}

}  // namespace tamblo::platform
