// The seam between Tamblo's logic and its front end. Exactly one front end (Linux's, which hands each step to a
// window plugin; Win32; or the fake used by the unit tests) implements these functions in each binary. The logic runs
// the life cycle through the steps below; a front end reports what happened and never decides how Tamblo ends. Only
// plain data crosses here.
#pragma once

#include "types/text.h"

namespace tamblo {
class TAMBLOf;
}

namespace tamblo::platform {

// The query window's controls whose text the logic sets.
enum class Control { Prompt, Answr, EMsg };

// How the event loop ended, when it ends at all: a start that succeeds ends Tamblo inside the loop.
enum class LoopEnd {
  Closed,  // the user closed the window with the window system's close command
  Lost,    // the window system went away or failed: the X connection broke, or the message loop failed
};

// A program to start: the composed command, its two halves for platforms that take an argument list,
// and the show mode (1 normal, 2 minimized).
struct Launch {
  Text command;  // exepgm, one space, answer
  Text exepgm;
  Text answer;
  int winmode = 2;
};

// The command line's text after the program's own name: argv joined with single spaces on Linux, the raw
// command line on Windows, which ignores argv.
Text CommandTail(int argc, char** argv);

// Connects to the window system and creates the query window hidden, its controls empty, sending its OK and
// close events to form; false when there is no display or the window cannot be created.
bool OpenWindow(TAMBLOf& form);

// Shows the query window with the keyboard focus in the answer box.
void ShowWindow();

// Runs the event loop until the window is closed or the window system is lost, and says which.
LoopEnd RunLoop();

// Sets a control's text; replacing the answer box's text overwrites the old text's memory first.
void SetText(Control control, const Text& text);

// The answer box's current text, as typed.
Text GetAnswr();

// Masks the answer box's characters with "*" (true) or shows them as typed (false).
void SetMasked(bool masked);

// Gives the keyboard focus to the answer box.
void FocusAnswr();

// Shows the modal failure message box (stop icon, one OK button) and returns once it is dismissed;
// without a display the message goes to standard error instead.
void ShowFailure();

// Starts the program without waiting for it; false when it cannot be started.
bool StartProgram(const Launch& launch);

// Ends Tamblo at once with the given status; no further event handler runs.
[[noreturn]] void EndProgram(int status);

}  // namespace tamblo::platform
