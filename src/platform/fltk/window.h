// The query window TAMBLOf on FLTK: its controls laid out from the design's twips at the display's resolution.
#pragma once

#include <FL/Fl_Double_Window.H>

#include "platform/fltk/answr.h"
#include "platform/fltk/widgets.h"

namespace tamblo {
class TAMBLOf;
}

namespace tamblo::fltk {

class TamblofWindow : public Fl_Double_Window {
 public:
  // Builds the window hidden, its controls empty, sending OK and the window manager's close to form.
  explicit TamblofWindow(TAMBLOf& owner);

  TAMBLOf& form;
  Label* prompt;
  MaskedInput* answr;
  Label* emsg;
  DefaultButton* okbut;
};

// The query window once OpenWindow has built it, else null.
TamblofWindow* TheWindow();

}  // namespace tamblo::fltk
