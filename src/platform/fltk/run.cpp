// Tamblo's steps on FLTK: connect and build the window, show it, run the event loop, end.
#include <FL/Fl.H>

#include "platform/fltk/a11y.h"
#include "platform/fltk/frontend.h"
#include "platform/fltk/window.h"
#include "platform/fltk/seam.h"

namespace tamblo::fltk {

using platform::LoopEnd;

namespace {

void Silent(const char* /*format*/, ...) {}

}  // namespace

bool OpenWindow(TAMBLOf& form) {
  // FLTK warns on standard error when no input method answers; typing works without one.
  Fl::warning = Silent;
  if (!OpenDisplay()) return false;
  SetOptions();
  SetProgramIcon();
  // The window lives as long as the process, which ends without taking it down.
  return WhileConnected([&form] { new TamblofWindow(form); });
}

// No take_focus before the window is shown: FLTK would show the window itself. When the window gets the
// keyboard, FLTK gives it to the first control that takes it, which is Answr.
void ShowWindow() {
  WhileConnected([] {
    ShowDialog(*TheWindow());
    StartAccessibility(*TheWindow());
  });
}

LoopEnd RunLoop() {
  const bool connected = WhileConnected([] {
    while (TheWindow()->shown() != 0) Fl::wait();
  });
  return connected ? LoopEnd::Closed : LoopEnd::Lost;
}

}  // namespace tamblo::fltk
