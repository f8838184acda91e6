// The query window's controls: the seam's text operations and what a key does in the window.
#include <string>

#include "platform/linux/widgets/widgets.h"

namespace tamblo::widgets {

void QueryKey(std::uint32_t sym, const Text& text, KeyMods mods) {
  Widgets& c = TheWidgets();
  const KeyEdit edit = MapKey(sym, mods, text.empty() ? 0 : text[0]);
  switch (edit.action) {
    case EditAction::kPressOK:
      c.okPending = true;
      break;
    case EditAction::kFocus:
      c.focus = c.focus == Focus::Answr ? Focus::OKbut : Focus::Answr;
      break;
    default:
      if (c.focus == Focus::OKbut) {
        // A focused button takes Space as a press; every other key passes it by.
        if (sym == keysym::kSpace) c.okPending = true;
        break;
      }
      if (edit.action == EditAction::kType) {
        c.answr.Insert(text);
      } else if (edit.action == EditAction::kPaste) {
        PasteFrom(TheDriver().readClipboard);
      } else {
        // Only arrow keys in text that is not simple need the line laid out; other text moves by characters.
        const bool arrow = edit.action == EditAction::kLeft || edit.action == EditAction::kRight ||
                           edit.action == EditAction::kWordLeft || edit.action == EditAction::kWordRight;
        const ScreenStops screen = arrow ? AnswrStops() : ScreenStops{};
        Text copied = c.answr.Apply(edit, screen.stops.empty() ? nullptr : &screen);
        CopyOut(copied);
      }
      break;
  }
  OfferPrimary();
  Redraw(WindowId::Query);
}

}  // namespace tamblo::widgets

namespace {

using tamblo::widgets::TheWidgets;

void SetText(int control, const char* utf8, std::size_t bytes) {
  auto& c = TheWidgets();
  tamblo::Text text = tamblo::FromUtf8(std::string_view(utf8, bytes));
  switch (control) {
    case kTamWinPrompt: c.prompt = text; break;
    case kTamWinAnswr:
      c.answr.SetText(text);
      c.answrScroll = 0;
      tamblo::Wipe(c.preedit);
      tamblo::widgets::TheDriver().resetInputMethod();
      break;
    case kTamWinEMsg: c.emsg = text; break;
    default: break;
  }
  tamblo::Wipe(text);
  tamblo::widgets::Redraw(tamblo::widgets::WindowId::Query);
}

void GetAnswr(void (*take)(void* arg, const char* utf8, std::size_t bytes), void* arg) {
  std::string utf8 = tamblo::ToUtf8(TheWidgets().answr.RealText());
  take(arg, utf8.data(), utf8.size());
  tamblo::Wipe(utf8);
}

void SetMasked(int masked) {
  TheWidgets().answr.SetMasked(masked != 0);
  tamblo::widgets::Redraw(tamblo::widgets::WindowId::Query);
}

void FocusAnswr() {
  TheWidgets().focus = tamblo::widgets::Focus::Answr;
  tamblo::widgets::Redraw(tamblo::widgets::WindowId::Query);
}

}  // namespace

namespace tamblo::widgets {

void FillControlOps(TamWinOps& ops) {
  ops.setText = SetText;
  ops.getAnswr = GetAnswr;
  ops.setMasked = SetMasked;
  ops.focusAnswr = FocusAnswr;
}

}  // namespace tamblo::widgets
