// The query window's logic: the life cycle from start-up to the end, the OK button and the answer check. The
// front end reports the window's events here.
#pragma once

#include "invocation/parmset.h"
#include "types/text.h"

namespace tamblo {

// The line that tells the user an answer was too short.
inline constexpr char kInvalidEntry[] = "---> Invalid entry";

// True when the answer, without leading and trailing spaces, has at least minlen characters.
bool CheckAnswr(const Text& answer, int minlen);

class TAMBLOf {
 public:
  // Runs Tamblo on the command tail: opens the window, runs Form_Load, shows the window and waits. Returns the
  // exit status when the user closed the window; every other way ends the program before returning.
  int Run(const Text& tail);

  // Reads the command tail and prepares the controls; runs once before the window is shown, or ends in FailExit.
  void Form_Load(const Text& tail);

  // Checks the answer: a short one is refused inside the window, a long enough one starts the program.
  void OKbut_Click();

  // The window was closed before OK; nothing is started and a typed answer is wiped from the box.
  void Form_Unload();

  // True when OK would take this answer as it stands; screen readers mark the box invalid until it does.
  [[nodiscard]] bool Accepts(const Text& answer) const { return CheckAnswr(answer, parms_.minlen); }

 private:
  parmset parms_;
};

}  // namespace tamblo
