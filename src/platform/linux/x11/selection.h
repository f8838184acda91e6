// The X11 selections, PRIMARY and CLIPBOARD: reading another client's text, INCR transfers included, and owning one.
#pragma once
#include <X11/Xlib.h>
#include "types/text.h"
namespace tamblo::x11 {
// Starts the selections on `owner`, the query window, which receives the transfers' properties; `windowMessage`
// handles a ClientMessage (close request, ping) that arrives while a read waits.
void SelectionStart(Display* display, Window owner, void (*windowMessage)(XEvent& event));
// Handles SelectionRequest, SelectionClear and the PropertyNotify of a transfer; true when the event was one.
bool SelectionEvent(XEvent& event);
// The text of `selection` (XA_PRIMARY or CLIPBOARD), cut as the widgets cut a paste, read within the deadline while
// other input stays queued; empty when there is none, the deadline passes or abandon() turns true.
Text ReadSelection(Atom selection, Time time, bool (*abandon)());
// Makes Tamblo the owner of `selection` with a copy of text, wiped when another client takes it or it is replaced.
void OwnSelection(Atom selection, const Text& text, Time time);
}  // namespace tamblo::x11
