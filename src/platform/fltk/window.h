// The query window TAMBLOf on FLTK: its controls laid out from the design's twips at the display's resolution.
#pragma once

#include <FL/Fl_Double_Window.H>

#include "platform/fltk/maskedinput.h"
#include "platform/fltk/widgets.h"

namespace tamblo {
class TAMBLOf;
}

namespace tamblo::fltk {

class QueryWindow : public Fl_Double_Window {
 public:
  // Builds the window hidden; the platform functions reach it from then on.
  explicit QueryWindow(TAMBLOf& owner);
  ~QueryWindow() override;
  QueryWindow(const QueryWindow&) = delete;
  QueryWindow& operator=(const QueryWindow&) = delete;
  QueryWindow(QueryWindow&&) = delete;
  QueryWindow& operator=(QueryWindow&&) = delete;

  // Shows the window; the caret goes to the answer box when the window gets the keyboard.
  void ShowForAnswer();

  TAMBLOf& form;
  Label* prompt;
  MaskedInput* answr;
  Label* emsg;
  DefaultButton* okbut;
};

// The window built by Run, or null before it exists.
QueryWindow* TheWindow();

}  // namespace tamblo::fltk
