#include <FL/Fl.H>

#include <cstdlib>

#include "invocation/exitstatus.h"
#include "invocation/failexit.h"
#include "platform/fltk/frontend.h"
#include "platform/fltk/window.h"
#include "platform/platform.h"
#include "window/tamblof.h"

namespace tamblo::platform {

namespace {

void Silent(const char* /*format*/, ...) {}

}  // namespace

// The display is opened before Form_Load so that a command line it cannot read ends in the failure box;
// without a display there is no window to show either way, and the failure goes to standard error.
int Run(TAMBLOf& form, int argc, char** argv) {
  fltk::GuardProcess();
  fltk::KeepCommandLine(argc, argv);
  // FLTK warns on standard error when no input method answers; typing works without one.
  Fl::warning = Silent;
  if (!fltk::OpenDisplay()) FailExit();
  fltk::SetOptions();
  fltk::SetProgramIcon();

  fltk::QueryWindow window(form);
  form.Form_Load();
  window.ShowForAnswer();
  Fl::run();
  return kExitClosed;
}

void EndProgram(int status) { std::_Exit(status); }

}  // namespace tamblo::platform
