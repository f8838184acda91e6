#include "platform/fltk/widgets.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <utility>

#include "platform/design/layout.h"
#include "platform/fltk/a11y.h"
#include "platform/fltk/visibletext.h"

namespace tamblo::fltk {

Label::Label(int x, int y, int w, int h) : Fl_Box(x, y, w, h) { box(FL_FLAT_BOX); }

void Label::SetText(std::string utf8) {
  text_ = std::move(utf8);
  redraw();
  AccessibilityChanged();
}

void Label::draw() {
  draw_box();
  if (text_.empty()) return;
  fl_font(labelfont(), labelsize());
  fl_color(labelcolor());
  fl_push_clip(x(), y(), w(), h());
  // Only what fits is measured and drawn: the lines that show, and one more that shows in part.
  const auto lines = static_cast<std::size_t>(h() / std::max(1, fl_height()) + 2);
  const std::string shown = VisibleText(text_, static_cast<std::size_t>(std::max(0, w())), lines);
  fl_draw(shown.c_str(), x(), y(), w(), h(), align(), nullptr, 0);
  fl_pop_clip();
}

DefaultButton::DefaultButton(int x, int y, int w, int h, const char* caption) : Fl_Button(x, y, w, h) {
  copy_label(caption);
}

int DefaultButton::handle(int event) {
  if (event == FL_SHORTCUT && (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter)) {
    Press();
    return 1;
  }
  if (event == FL_FOCUS || event == FL_UNFOCUS) AccessibilityChanged();
  return Fl_Button::handle(event);
}

void DefaultButton::Press() {
  simulate_key_action();
  do_callback();
}

void DefaultButton::draw() {
  Fl_Button::draw();
  fl_color(FL_BLACK);
  fl_rect(x(), y(), w(), h());
}

Fl_Color ColourOf(unsigned int bgr) {
  if (bgr == layout::kSysWindow) return FL_WHITE;
  if (bgr == layout::kSysWindowText) return FL_BLACK;
  return fl_rgb_color(layout::Red(bgr), layout::Green(bgr), layout::Blue(bgr));
}

}  // namespace tamblo::fltk
