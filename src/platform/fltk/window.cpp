#include "platform/fltk/window.h"

#include <FL/Fl.H>

#include "platform/fltk/frontend.h"
#include "platform/design/layout.h"
#include "window/tamblof.h"

namespace tamblo::fltk {

namespace {

TamblofWindow* gWindow = nullptr;

int Px(int twips) { return layout::ToPixels(twips, Dpi()); }

Fl_Font FontOf(const layout::Font& font) { return font.bold ? FL_HELVETICA_BOLD : FL_HELVETICA; }

Fl_Fontsize SizeOf(const layout::Font& font) { return layout::PointsToPixels(font.points, Dpi()); }

template <typename Widget>
void Place(Widget& widget, const layout::Box& box) {
  widget.resize(Px(box.left), Px(box.top), Px(box.width), Px(box.height));
}

Label* MakeLabel(const layout::Box& box, const layout::Font& font, Fl_Align align) {
  auto* label = new Label(0, 0, 0, 0);
  Place(*label, box);
  label->labelfont(FontOf(font));
  label->labelsize(SizeOf(font));
  label->color(ColourOf(layout::kSysWindow));
  label->labelcolor(ColourOf(layout::kSysWindowText));
  label->align(align | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
  return label;
}

void OnOK(Fl_Widget* /*button*/, void* data) { static_cast<TamblofWindow*>(data)->form.OKbut_Click(); }

// FLTK calls a window's callback for the window manager's close and for Escape; only the close ends Tamblo.
void OnClose(Fl_Widget* /*window*/, void* data) {
  if (Fl::event() != FL_CLOSE) return;
  auto* window = static_cast<TamblofWindow*>(data);
  window->form.Form_Unload();
  window->hide();
}

}  // namespace

TamblofWindow::TamblofWindow(TAMBLOf& owner)
    : Fl_Double_Window(0, 0, 0, 0, layout::kTitle), form(owner) {
  Place(*this, layout::kWindow);
  color(ColourOf(layout::kWindowBack));
  xclass("tamblo");

  // Children join in tab order: Prompt 0, Answr 1, EMsg 2, OKbut 3; labels take no focus.
  prompt = MakeLabel(layout::kPrompt, layout::kPromptFont, FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_WRAP);

  answr = new MaskedInput(0, 0, 0, 0, layout::kAnswrMaxLen);
  Place(*answr, layout::kAnswr);
  answr->color(ColourOf(layout::kAnswrBack));
  answr->textcolor(ColourOf(layout::kAnswrText));
  answr->textfont(FontOf(layout::kWindowFont));
  answr->textsize(SizeOf(layout::kWindowFont));
  answr->cursor_color(ColourOf(layout::kWindowText));

  emsg = MakeLabel(layout::kEMsg, layout::kEMsgFont, FL_ALIGN_TOP);

  okbut = new DefaultButton(0, 0, 0, 0, layout::kOKbutCaption);
  Place(*okbut, layout::kOKbut);
  okbut->color(ColourOf(layout::kOKbutBack));
  okbut->labelfont(FontOf(layout::kOKbutFont));
  okbut->labelsize(SizeOf(layout::kOKbutFont));
  okbut->labelcolor(ColourOf(layout::kWindowText));
  okbut->callback(OnOK, this);

  end();
  size_range(w(), h(), w(), h());
  callback(OnClose, this);
  gWindow = this;
}

TamblofWindow* TheWindow() { return gWindow; }

}  // namespace tamblo::fltk
