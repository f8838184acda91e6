// The query window's logic: start-up from the command tail, the OK button's answer check, and the window's end.
#include "window/tamblof.h"

#include "invocation/failexit.h"
#include "invocation/readparms.h"
#include "platform/platform.h"
#include "start/startpgm.h"
#include "types/exitstatus.h"

namespace tamblo {

using platform::Control;

bool CheckAnswr(const Text& answer, int minlen) {
  // Measures the trimmed length in place, so the answer is not copied.
  const auto first = answer.find_first_not_of(U' ');
  const std::size_t length = first == Text::npos ? 0 : answer.find_last_not_of(U' ') - first + 1;
  return length >= static_cast<std::size_t>(minlen < 0 ? 0 : minlen);
}

int TAMBLOf::Run(const Text& tail) {
  // The window exists, hidden, before the command line is read, so that a command line it cannot read ends in
  // the failure box; without a window system the failure goes to standard error instead.
  if (!platform::OpenWindow(*this)) FailExit();
  Form_Load(tail);
  platform::ShowWindow();
  switch (platform::RunLoop()) {
    case platform::LoopEnd::Closed:
      return kExitClosed;
    case platform::LoopEnd::Lost:
      break;
  }
  // A lost display is no answer: the caller must be able to tell it from a window the user closed. The box's
  // memory still holds whatever was typed.
  platform::SetText(Control::Answr, {});
  FailExit();
}

void TAMBLOf::Form_Load(const Text& tail) {
  platform::SetText(Control::Prompt, {});
  platform::SetText(Control::Answr, {});
  platform::SetText(Control::EMsg, {});
  parms_ = ReadParms(tail);
  platform::SetText(Control::Prompt, parms_.prompt);
  if (parms_.nomask) platform::SetMasked(false);
}

void TAMBLOf::OKbut_Click() {
  platform::SetText(Control::EMsg, {});
  Text answer = platform::GetAnswr();
  if (!CheckAnswr(answer, parms_.minlen)) {
    Wipe(answer);
    platform::SetText(Control::Answr, {});
    platform::SetText(Control::EMsg, FromUtf8(kInvalidEntry));
    platform::FocusAnswr();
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
