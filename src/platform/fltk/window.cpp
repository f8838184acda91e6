#include "platform/fltk/window.h"

#include <FL/Fl.H>

#include "platform/fltk/frontend.h"
#include "platform/platform.h"
#include "window/layout.h"
#include "window/tamblof.h"

namespace tamblo::fltk {

namespace {

QueryWindow* gWindow = nullptr;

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

void OnOK(Fl_Widget* /*button*/, void* data) { static_cast<QueryWindow*>(data)->form.OKbut_Click(); }

// FLTK calls a window's callback for the window manager's close and for Escape; only the close ends Tamblo.
void OnClose(Fl_Widget* /*window*/, void* data) {
  if (Fl::event() != FL_CLOSE) return;
  auto* window = static_cast<QueryWindow*>(data);
  window->form.Form_Unload();
  window->hide();
}

}  // namespace

QueryWindow::QueryWindow(TAMBLOf& owner)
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

QueryWindow::~QueryWindow() { gWindow = nullptr; }

// No take_focus before the window is shown: FLTK would show the window itself. When the window gets the
// keyboard, FLTK gives it to the first control that takes it, which is Answr.
void QueryWindow::ShowForAnswer() { ShowDialog(*this); }

QueryWindow* TheWindow() { return gWindow; }

}  // namespace tamblo::fltk

namespace tamblo::platform {

using fltk::TheWindow;

void SetText(Control control, const Text& text) {
  fltk::QueryWindow* window = TheWindow();
  if (window == nullptr) return;
  switch (control) {
    case Control::Prompt: window->prompt->SetText(ToUtf8(text)); break;
    case Control::Answr: window->answr->SetText(text); break;
    case Control::EMsg: window->emsg->SetText(ToUtf8(text)); break;
    case Control::OKbut: window->okbut->copy_label(ToUtf8(text).c_str()); break;
  }
}

Text GetText(Control control) {
  const fltk::QueryWindow* window = TheWindow();
  if (window == nullptr) return {};
  switch (control) {
    case Control::Prompt: return FromUtf8(window->prompt->Text());
    case Control::Answr: return window->answr->RealText();
    case Control::EMsg: return FromUtf8(window->emsg->Text());
    case Control::OKbut: return FromUtf8(window->okbut->label());
  }
  return {};
}

void SetMasked(bool masked) {
  if (TheWindow() != nullptr) TheWindow()->answr->SetMasked(masked);
}

void SetFocus(Control control) {
  fltk::QueryWindow* window = TheWindow();
  if (window == nullptr) return;
  if (control == Control::Answr) window->answr->take_focus();
  if (control == Control::OKbut) window->okbut->take_focus();
}

}  // namespace tamblo::platform
