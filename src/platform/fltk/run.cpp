// Tamblo's steps on FLTK: connect and build the window, show it, run the event loop, end.
#include <FL/Fl.H>

#include <cstdlib>

#include "platform/fltk/a11y.h"
#include "platform/fltk/frontend.h"
#include "platform/fltk/window.h"
#include "platform/platform.h"

namespace tamblo::platform {

namespace {

void Silent(const char* /*format*/, ...) {}

}  // namespace

bool OpenWindow(TAMBLOf& form) {
  fltk::GuardProcess();
  // FLTK warns on standard error when no input method answers; typing works without one.
  Fl::warning = Silent;
  if (!fltk::OpenDisplay()) return false;
  fltk::SetOptions();
  fltk::SetProgramIcon();
  // The window lives as long as the process, which ends without taking it down.
  return fltk::WhileConnected([&form] { new fltk::TamblofWindow(form); });
}

// No take_focus before the window is shown: FLTK would show the window itself. When the window gets the
// keyboard, FLTK gives it to the first control that takes it, which is Answr.
void ShowWindow() {
  fltk::WhileConnected([] {
    fltk::ShowDialog(*fltk::TheWindow());
    fltk::StartAccessibility(*fltk::TheWindow());
  });
}

LoopEnd RunLoop() {
  const bool connected = fltk::WhileConnected([] {
    while (fltk::TheWindow()->shown() != 0) Fl::wait();
  });
  return connected ? LoopEnd::Closed : LoopEnd::Lost;
}

void EndProgram(int status) { std::_Exit(status); }

}  // namespace tamblo::platform
