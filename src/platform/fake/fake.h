// The fake front end: it keeps the window's state in memory and plays a script of user actions, so the logic's
// whole life cycle runs unchanged in unit tests. It behaves as the real answer box and button do where the
// logic relies on them: the keyboard focus, one line of at most 40 characters in the box, Enter as the default
// button. Where a real front end would end the process, the fake throws ProgramEnded, which only tests catch.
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

// The control that has the keyboard focus; labels take none.
enum class Focus { None, Answr, OKbut };

// One thing the user (or the window system) does while the event loop runs.
struct Action {
  enum Kind { Keys, Paste, ClickOK, Close, LoseDisplay } kind;
  Text text;  // Keys: one key per character, "\n" for Enter and "\t" for Tab; Paste: the clipboard's text
};

// Pressing keys in the focused control: a character goes into the box, Enter presses the default button,
// Tab moves the focus between the box and the button, and space presses the button when it has the focus.
inline Action Type(Text keys) { return {Action::Keys, std::move(keys)}; }
// Typing the answer into the box, then pressing Enter.
inline Action Confirm(Text answer) { return {Action::Keys, std::move(answer) + U'\n'}; }
// Pasting the text where the focus is.
inline Action Paste(Text text) { return {Action::Paste, std::move(text)}; }
// Clicking OK with the mouse, which gives the button the focus.
inline const Action kClickOK{Action::ClickOK, {}};
inline const Action kClose{Action::Close, {}};
inline const Action kLoseDisplay{Action::LoseDisplay, {}};

// Everything the fake front end has been told, and how it will answer.
struct State {
  bool windowOpens = true;                     // what OpenWindow reports
  std::map<platform::Control, Text> texts;     // current text of each control
  bool masked = true;                          // the answer box shows "*" for each character
  Focus focus = Focus::None;                   // the control that has the keyboard focus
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
