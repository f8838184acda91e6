// The fake front end: it keeps the window's state in memory so the logic runs unchanged in unit tests.
// Where a real front end would end the process, the fake throws ProgramEnded, which only tests catch.
#pragma once

#include <map>
#include <optional>

#include "platform/platform.h"

namespace tamblo::fake {

// Thrown where the real program would end; status is the exit status it would have had.
struct ProgramEnded {
  int status;
};

// Everything the fake front end has been told, and how it will answer.
struct State {
  Text tail;                                   // what CommandTail returns
  std::map<platform::Control, Text> texts;     // current text of each control
  bool masked = true;                          // the answer box shows "*" for each character
  std::optional<platform::Control> focus;      // the control that has the keyboard focus
  bool shown = false;                          // Run showed the window
  int failureBoxes = 0;                        // failure boxes shown so far
  std::optional<platform::Launch> started;     // the last program start asked for
  bool startSucceeds = true;                   // what StartProgram reports
  std::optional<int> endStatus;                // the status the program ended with
};

// The fake's state; Reset() gives a fresh one with the given command tail.
State& Fake();
void Reset(const Text& tail = {});

}  // namespace tamblo::fake
