#include "window/tamblof.h"

#include "invocation/readparms.h"
#include "platform/platform.h"
#include "start/startpgm.h"
#include "window/layout.h"

namespace tamblo {

using platform::Control;

bool CheckAnswr(const Text& answer, int minlen) {
  // Measures the trimmed length in place, so the answer is not copied.
  const auto first = answer.find_first_not_of(U' ');
  const std::size_t length = first == Text::npos ? 0 : answer.find_last_not_of(U' ') - first + 1;
  return length >= static_cast<std::size_t>(minlen < 0 ? 0 : minlen);
}

void TAMBLOf::Form_Load() {
  platform::SetText(Control::Prompt, {});
  platform::SetText(Control::Answr, {});
  platform::SetText(Control::EMsg, {});
  parms_ = ReadParms(platform::CommandTail());
  platform::SetText(Control::Prompt, parms_.prompt);
  if (parms_.nomask) platform::SetMasked(false);
}

void TAMBLOf::OKbut_Click() {
  platform::SetText(Control::EMsg, {});
  Text answer = platform::GetText(Control::Answr);
  if (!CheckAnswr(answer, parms_.minlen)) {
    Wipe(answer);
    platform::SetText(Control::Answr, {});
    platform::SetText(Control::EMsg, FromUtf8(layout::kInvalidEntry));
    platform::SetFocus(Control::Answr);
    return;
  }
  // The box lets go of the answer before the start, so it holds none while a failure box is up either.
  platform::SetText(Control::Answr, {});
  StartPgm(parms_, answer);
}

// An event handler of the form like the others, though it needs none of the form's state.
void TAMBLOf::Form_Unload() {  // NOLINT(readability-convert-member-functions-to-static)
  // A typed but unconfirmed answer is wiped here, once for every front end.
  platform::SetText(Control::Answr, {});
}

}  // namespace tamblo
