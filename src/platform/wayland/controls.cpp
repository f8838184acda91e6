// The query window's controls: the seam's text operations and what a key does in the window.
#include <string>

#include "platform/wayland/client.h"

namespace tamblo::wayland {

namespace {

KeyMods ModsNow() {
  const Client& c = TheClient();
  const auto active = [&c](const char* name) {
    return xkb_state_mod_name_is_active(c.keyState, name, XKB_STATE_MODS_EFFECTIVE) > 0;
  };
  return {active(XKB_MOD_NAME_SHIFT), active(XKB_MOD_NAME_CTRL), active(XKB_MOD_NAME_ALT)};
}

}  // namespace

void QueryKey(std::uint32_t sym, const Text& text) {
  Client& c = TheClient();
  const KeyMods mods = ModsNow();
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
        if (sym == XKB_KEY_space) c.okPending = true;
        break;
      }
      if (edit.action == EditAction::kType) {
        c.answr.Insert(text);
      } else if (edit.action == EditAction::kPaste) {
        Text pasted = ReadClipboard();
        c.answr.Paste(pasted);
        Wipe(pasted);
      } else {
        // Only arrow keys in text that is not simple need the line laid out; other text moves by characters.
        const bool arrow = edit.action == EditAction::kLeft || edit.action == EditAction::kRight ||
                           edit.action == EditAction::kWordLeft || edit.action == EditAction::kWordRight;
        const ScreenStops screen = arrow ? AnswrStops() : ScreenStops{};
        Text copied = c.answr.Apply(edit, screen.stops.empty() ? nullptr : &screen);
        Wipe(copied);
      }
      break;
  }
  Redraw(c.query);
}

}  // namespace tamblo::wayland

namespace {

using tamblo::wayland::TheClient;

void SetText(int control, const char* utf8, std::size_t bytes) {
  auto& c = TheClient();
  tamblo::Text text = tamblo::FromUtf8(std::string_view(utf8, bytes));
  switch (control) {
    case kTamWlPrompt: c.prompt = text; break;
    case kTamWlAnswr:
      c.answr.SetText(text);
      c.answrScroll = 0;
      tamblo::wayland::ResetTextInput();
      break;
    case kTamWlEMsg: c.emsg = text; break;
    default: break;
  }
  tamblo::Wipe(text);
  tamblo::wayland::Redraw(c.query);
}

void GetAnswr(void (*take)(void* arg, const char* utf8, std::size_t bytes), void* arg) {
  std::string utf8 = tamblo::ToUtf8(TheClient().answr.RealText());
  take(arg, utf8.data(), utf8.size());
  tamblo::Wipe(utf8);
}

void SetMasked(int masked) {
  TheClient().answr.SetMasked(masked != 0);
  tamblo::wayland::Redraw(TheClient().query);
}

void FocusAnswr() {
  TheClient().focus = tamblo::wayland::Focus::Answr;
  tamblo::wayland::Redraw(TheClient().query);
}

}  // namespace

namespace tamblo::wayland {

void FillControlOps(TamWlOps& ops) {
  ops.setText = SetText;
  ops.getAnswr = GetAnswr;
  ops.setMasked = SetMasked;
  ops.focusAnswr = FocusAnswr;
}

}  // namespace tamblo::wayland
