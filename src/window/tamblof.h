// The query window's logic: start-up, the OK button and the answer check; the front end reports events here.
#pragma once

#include "invocation/parmset.h"
#include "invocation/text.h"

namespace tamblo {

// True when the answer, without leading and trailing spaces, has at least minlen characters.
bool CheckAnswr(const Text& answer, int minlen);

class TAMBLOf {
 public:
  // Reads the command tail and prepares the controls; runs once before the window is shown, or ends in FailExit.
  void Form_Load();

  // Checks the answer: a short one is refused inside the window, a long enough one starts the program.
  void OKbut_Click();

  // The window was closed before OK; nothing is started and a typed answer is wiped from the box.
  void Form_Unload();

  [[nodiscard]] const parmset& Parms() const { return parms_; }

 private:
  parmset parms_;
};

}  // namespace tamblo
