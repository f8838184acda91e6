// The fake front end: it keeps the window's state in memory and plays a script of user actions, so the logic's
// whole life cycle runs unchanged in unit tests. Where a real front end would end the process, the fake throws
// ProgramEnded, which only tests catch.
#pragma once

#include <deque>
#include <map>
#include <optional>
#include <utility>

#include "platform/platform.h"

namespace tamblo::fake {

// Thrown where the real program would end; status is the exit status it would have had.
struct ProgramEnded {
  int status;
};

// The status the program ended with while f ran; none when f returned instead.
template <typename F>
std::optional<int> EndStatusOf(F&& f) {
  try {
    std::forward<F>(f)();
  } catch (const ProgramEnded& ended) {
    return ended.status;
  }
  return std::nullopt;
}

// One thing the user (or the window system) does while the event loop runs.
struct Action {
  enum Kind { Type, Confirm, Close, LoseDisplay } kind;
  Text answer;  // for Type and Confirm: the text in the answer box afterwards
};

// Typing so that the answer box holds the text, without pressing OK.
inline Action Type(Text answer) { return {Action::Type, std::move(answer)}; }
// Typing so that the answer box holds the text, then pressing OK.
inline Action Confirm(Text answer) { return {Action::Confirm, std::move(answer)}; }
inline const Action kClose{Action::Close, {}};
inline const Action kLoseDisplay{Action::LoseDisplay, {}};

// Everything the fake front end has been told, and how it will answer.
struct State {
  bool windowOpens = true;                     // what OpenWindow reports
  bool opened = false;                         // OpenWindow created the window
  std::map<platform::Control, Text> texts;     // current text of each control
  bool masked = true;                          // the answer box shows "*" for each character
  std::optional<platform::Control> focus;      // the control that has the keyboard focus
  bool shown = false;                          // ShowWindow showed the window
  std::deque<Action> script;                   // what RunLoop plays, in order; an empty script closes the window
  int failureBoxes = 0;                        // failure boxes shown so far
  bool windowShownAtFailure = false;           // the window was showing when the last failure box came up
  std::optional<platform::Launch> started;     // the last program start asked for
  bool startSucceeds = true;                   // what StartProgram reports
  std::optional<int> endStatus;                // the status the program ended with
};

// The fake's state; Reset() gives a fresh one.
State& Fake();
void Reset();

}  // namespace tamblo::fake
