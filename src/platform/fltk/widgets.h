// The plain controls both of Tamblo's windows use, drawn the way a Windows dialog draws them.
#pragma once

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>

#include <string>

namespace tamblo::fltk {

// A label that shows its text literally (FLTK would read "@" as a symbol and "&" as an access key), wrapped from
// the top, and only as much of it as fits, however long the text.
class Label : public Fl_Box {
 public:
  Label(int x, int y, int w, int h);

  void SetText(std::string utf8);
  [[nodiscard]] const std::string& Text() const { return text_; }

 protected:
  void draw() override;

 private:
  std::string text_;
};

// A default push button: Enter anywhere in its window presses it, "&" in its caption marks the access key,
// and a black frame marks it as the default, as on Windows (FLTK's own return button draws an arrow instead).
class DefaultButton : public Fl_Button {
 public:
  DefaultButton(int x, int y, int w, int h, const char* caption);

  int handle(int event) override;

  // Presses the button as Enter does: it shows pressed for a moment and runs its callback.
  void Press();

 protected:
  void draw() override;
};

// The FLTK colour for a 0x00BBGGRR colour; the system colours window and window text are white and black.
Fl_Color ColourOf(unsigned int bgr);

}  // namespace tamblo::fltk
