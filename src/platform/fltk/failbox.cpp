#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/fltk/a11y.h"
#include "platform/fltk/frontend.h"
#include "platform/fltk/widgets.h"
#include "platform/fltk/seam.h"
#include "platform/design/failbox.h"
#include "platform/design/layout.h"

namespace tamblo::fltk {

namespace {

using namespace failbox;  // the box's measures

// The stop icon: a red disc with a dark rim and a white X.
class StopIcon : public Fl_Widget {
 public:
  StopIcon(int x, int y, int size) : Fl_Widget(x, y, size, size) {}

 protected:
  void draw() override {
    fl_color(fl_rgb_color(0xE0, 0x20, 0x20));
    fl_pie(x(), y(), w(), h(), 0.0, 360.0);
    fl_color(fl_rgb_color(0x80, 0x00, 0x00));
    fl_line_style(FL_SOLID, std::max(1, w() / 32));
    fl_arc(x(), y(), w(), h(), 0.0, 360.0);
    const int inset = w() * 3 / 10;
    fl_color(FL_WHITE);
    fl_line_style(FL_SOLID | FL_CAP_ROUND, std::max(2, w() / 8));
    fl_line(x() + inset, y() + inset, x() + w() - 1 - inset, y() + h() - 1 - inset);
    fl_line(x() + w() - 1 - inset, y() + inset, x() + inset, y() + h() - 1 - inset);
    fl_line_style(0);
  }
};

void Dismiss(Fl_Widget* /*widget*/, void* window) { static_cast<Fl_Window*>(window)->hide(); }

// Shows the box, modal, and waits until it is dismissed.
void ShowBox() {
  const Fl_Fontsize textSize = layout::PointsToPixels(kTextPoints, Dpi());
  fl_font(FL_HELVETICA, textSize);
  const int textWidth = static_cast<int>(std::lround(fl_width(failbox::kText)));
  const int textHeight = fl_height();
  const int contentWidth = Scale(kIconSize + kGap) + textWidth;
  const int width = std::max(Scale(kMargin) * 2 + contentWidth, Scale(kMargin * 2 + kButtonWidth));
  const int contentHeight = Scale(kMargin * 2 + kIconSize);
  const int height = contentHeight + Scale(kStripHeight);

  int sx = 0;
  int sy = 0;
  int sw = 0;
  int sh = 0;
  Fl::screen_xywh(sx, sy, sw, sh, 0);
  Fl_Double_Window box(sx + (sw - width) / 2, sy + (sh - height) / 2, width, height, failbox::kTitle);
  box.color(FL_WHITE);
  box.xclass("tamblo");

  new StopIcon(Scale(kMargin), Scale(kMargin), Scale(kIconSize));
  auto* text = new Label(Scale(kMargin + kIconSize + kGap), Scale(kMargin + kIconSize / 2) - textHeight / 2,
                         textWidth, textHeight);
  text->labelfont(FL_HELVETICA);
  text->labelsize(textSize);
  text->color(FL_WHITE);
  text->labelcolor(FL_BLACK);
  text->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
  text->SetText(failbox::kText);

  auto* strip = new Fl_Box(FL_FLAT_BOX, 0, contentHeight, width, height - contentHeight, nullptr);
  strip->color(fl_rgb_color(0xF0, 0xF0, 0xF0));
  auto* rule = new Fl_Box(FL_FLAT_BOX, 0, contentHeight, width, 1, nullptr);
  rule->color(fl_rgb_color(0xDF, 0xDF, 0xDF));

  const int buttonWidth = Scale(kButtonWidth);
  const int buttonHeight = Scale(kButtonHeight);
  auto* ok = new DefaultButton((width - buttonWidth) / 2, contentHeight + (height - contentHeight - buttonHeight) / 2,
                               buttonWidth, buttonHeight, "&OK");
  ok->color(fl_rgb_color(0xE1, 0xE1, 0xE1));
  ok->labelfont(FL_HELVETICA);
  ok->labelsize(textSize);
  ok->callback(Dismiss, &box);
  box.end();

  // Escape and the window manager's close both dismiss the box, as they do a Windows message box.
  box.callback(Dismiss, &box);
  box.size_range(width, height, width, height);
  box.set_modal();
  ShowDialog(box);
  FailureBoxShown(&box, text, ok);
  while (box.shown() != 0) Fl::wait();
  FailureBoxShown(nullptr, nullptr, nullptr);
}

}  // namespace

void ShowFailure() {
  if (WhileConnected(ShowBox)) return;
  std::fputs(failbox::kText, stderr);
  std::fputc('\n', stderr);
}

}  // namespace tamblo::fltk
