// The seam between Tamblo's logic and its front end. Exactly one front end (FLTK, Win32, or the fake
// used by the unit tests) implements these functions in each binary; only plain data crosses here.
#pragma once

#include "invocation/text.h"

namespace tamblo {
class TAMBLOf;
}

namespace tamblo::platform {

// The query window's controls that the logic reads or changes.
enum class Control { Prompt, Answr, OKbut, EMsg };

// A program to start: the composed command, its two halves for platforms that take an argument list,
// and the show mode (1 normal, 2 minimized).
struct Launch {
  Text command;  // exepgm, one space, answer
  Text exepgm;
  Text answer;
  int winmode = 2;
};

// Creates the window hidden, runs form.Form_Load(), shows it and runs the event loop; returns the exit
// status when the user closes the window before OK. argv is read only by front ends that need it.
int Run(TAMBLOf& form, int argc, char** argv);

// The command line's text after the program's own name.
Text CommandTail();

// Sets a control's text; replacing the answer box's text overwrites the old text's memory first.
void SetText(Control control, const Text& text);

// A control's current text.
Text GetText(Control control);

// Masks the answer box's characters with "*" (true) or shows them as typed (false).
void SetMasked(bool masked);

// Gives the keyboard focus to a control.
void SetFocus(Control control);

// Shows the modal failure message box (stop icon, one OK button) and returns once it is dismissed;
// without a display the message goes to standard error instead.
void ShowFailure();

// Starts the program without waiting for it; false when it cannot be started.
bool StartProgram(const Launch& launch);

// Ends Tamblo at once with the given status; no further event handler runs.
[[noreturn]] void EndProgram(int status);

}  // namespace tamblo::platform
