// What the X11 selections share between owning (selection.cpp) and reading (paste.cpp): the connection, the query
// window that stands for Tamblo, the atoms, and the copies Tamblo owns.
#pragma once

#include <X11/Xlib.h>

#include "types/text.h"

namespace tamblo::x11 {

// Tamblo's copy of one selection it owns and the time it took the selection. Kept as Text, whose buffer is on the
// heap past three characters, and encoded for each reader into a buffer wiped at once.
struct Owned {
  bool owned = false;
  Time since = CurrentTime;
  Text text;
};

struct Selections {
  Display* display = nullptr;
  Window owner = None;
  void (*windowMessage)(XEvent& event) = nullptr;
  bool interned = false;  // the atoms below are set
  Atom clipboard = None;
  Atom utf8String = None;
  Atom targets = None;
  Atom text = None;
  Atom timestamp = None;
  Atom incr = None;
  Atom transfer = None;  // the property of the query window a read is written to
  Atom scrub = None;     // the property whose round trips write over the library's copies of selection bytes
  bool watchingProperties = false;  // PropertyChangeMask is selected on the query window
  Owned clipboardCopy;
  Owned primaryCopy;
};

Selections& TheSelections();

// Interns the atoms once, on first use rather than at start-up, which a selection never waits on.
void InternAtoms();

// Answers a SelectionRequest for a selection Tamblo owns, or refuses it.
void ServeRequest(const XSelectionRequestEvent& request);

// Forgets and wipes the copy of a selection another client took.
void LoseSelection(const XSelectionClearEvent& clear);

// Writes over the stack below the caller, where the client libraries' frames left copies of selection bytes they
// passed on.
void WipeStack();

}  // namespace tamblo::x11
