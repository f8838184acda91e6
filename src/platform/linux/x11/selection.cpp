// Tamblo's side of the X11 selections as an owner: the plain answer box's text as PRIMARY or CLIPBOARD, answered to
// readers until another client takes the selection, and the events through which selections reach Tamblo.
#include "platform/linux/x11/selection.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "platform/linux/x11/selectionstate.h"

namespace tamblo::x11 {

namespace {

// Tamblo's copy of `selection`, or null for a selection it never owns.
Owned* CopyOf(Atom selection) {
  Selections& s = TheSelections();
  if (selection == XA_PRIMARY) return &s.primaryCopy;
  if (s.interned && selection == s.clipboard) return &s.clipboardCopy;
  return nullptr;
}

void Forget(Owned& owned) {
  owned.owned = false;
  Wipe(owned.text);
}

// The copy as Latin-1, for readers of STRING; characters beyond it become '?'.
std::string ToLatin1(const Text& text) {
  std::string latin1(text.size(), '?');
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] <= 0xFF) latin1[i] = static_cast<char>(static_cast<unsigned char>(text[i]));
  }
  return latin1;
}

bool IsLatin1(const Text& text) {
  return std::all_of(text.begin(), text.end(), [](char32_t ch) { return ch <= 0xFF; });
}

// Writes the copy as `target` into the requestor's property; the bytes of text written, or -1 for a refused target.
int Answer(Window requestor, Atom property, Atom target, const Owned& owned) {
  const Selections& s = TheSelections();
  if (target == s.targets) {
    const std::array<Atom, 5> offered{s.targets, s.utf8String, XA_STRING, s.text, s.timestamp};
    XChangeProperty(s.display, requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(offered.data()), static_cast<int>(offered.size()));
    return 0;
  }
  if (target == s.timestamp) {
    const long since = static_cast<long>(owned.since);
    XChangeProperty(s.display, requestor, property, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&since), 1);
    return 0;
  }
  if (target != s.utf8String && target != XA_STRING && target != s.text) return -1;
  // TEXT leaves the type to the owner: STRING where the text fits Latin-1, as older readers expect.
  const bool asUtf8 = target == s.utf8String || (target == s.text && !IsLatin1(owned.text));
  std::string bytes = asUtf8 ? ToUtf8(owned.text) : ToLatin1(owned.text);
  XChangeProperty(s.display, requestor, property, asUtf8 ? s.utf8String : XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  const int size = static_cast<int>(bytes.size());
  Wipe(bytes);
  return size;
}

// Writes `size` zero bytes over the copied text that the request just flushed left in Xlib's output buffer: the same
// request, to the scrub property, starts at the same place in the emptied buffer.
void ScrubSent(std::size_t size) {
  const Selections& s = TheSelections();
  if (size == 0 || !s.interned) return;
  const std::vector<unsigned char> zeros(size);
  XChangeProperty(s.display, s.owner, s.scrub, XA_STRING, 8, PropModeReplace, zeros.data(), static_cast<int>(size));
  XDeleteProperty(s.display, s.owner, s.scrub);
  XFlush(s.display);
}

}  // namespace

Selections& TheSelections() {
  static Selections selections;
  return selections;
}

void InternAtoms() {
  Selections& s = TheSelections();
  if (s.interned || s.display == nullptr) return;
  std::array<char*, 8> names{const_cast<char*>("CLIPBOARD"),  const_cast<char*>("UTF8_STRING"),
                             const_cast<char*>("TARGETS"),    const_cast<char*>("TEXT"),
                             const_cast<char*>("TIMESTAMP"),  const_cast<char*>("INCR"),
                             const_cast<char*>("_TAMBLO_SELECTION"), const_cast<char*>("_TAMBLO_SCRUB")};
  std::array<Atom, 8> atoms{};
  XInternAtoms(s.display, names.data(), static_cast<int>(names.size()), False, atoms.data());
  s.clipboard = atoms[0];
  s.utf8String = atoms[1];
  s.targets = atoms[2];
  s.text = atoms[3];
  s.timestamp = atoms[4];
  s.incr = atoms[5];
  s.transfer = atoms[6];
  s.scrub = atoms[7];
  s.interned = true;
}

// Not inlined, so that its buffer lies below the caller's frame, where the frames it called lay.
[[gnu::noinline]] void WipeStack() {
  constexpr std::size_t kDepth = std::size_t{16} * 1024;  // well past what Xlib and xcb take below a call
  std::array<unsigned char, kDepth> below;  // NOLINT(cppcoreguidelines-pro-type-member-init): written over at once
  explicit_bzero(below.data(), below.size());
}

void ServeRequest(const XSelectionRequestEvent& request) {
  Selections& s = TheSelections();
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = s.display;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.time = request.time;
  reply.xselection.property = None;
  // Clients older than ICCCM 2 name no property and mean the target's.
  const Atom property = request.property == None ? request.target : request.property;
  const Owned* owned = CopyOf(request.selection);
  int written = 0;
  // A request from before Tamblo took the selection asks for what another client owned then.
  if (owned != nullptr && owned->owned && request.owner == s.owner &&
      (request.time == CurrentTime || owned->since == CurrentTime || request.time >= owned->since)) {
    XFlush(s.display);  // the text starts Xlib's empty output buffer, where the scrub's zeros overwrite it
    written = Answer(request.requestor, property, request.target, *owned);
    if (written >= 0) reply.xselection.property = property;
  }
  XSendEvent(s.display, request.requestor, False, NoEventMask, &reply);
  XFlush(s.display);
  if (written > 0) {
    ScrubSent(static_cast<std::size_t>(written));
    WipeStack();
  }
}

void LoseSelection(const XSelectionClearEvent& clear) {
  Owned* owned = CopyOf(clear.selection);
  if (owned != nullptr && clear.window == TheSelections().owner) Forget(*owned);
}

void SelectionStart(Display* display, Window owner, void (*windowMessage)(XEvent& event)) {
  Selections& s = TheSelections();
  s.display = display;
  s.owner = owner;
  s.windowMessage = windowMessage;
}

// The header gives the driver's event handlers one signature.
// cppcheck-suppress constParameter
bool SelectionEvent(XEvent& event) {
  Selections& s = TheSelections();
  if (s.display == nullptr) return false;
  switch (event.type) {
    case SelectionRequest:
      ServeRequest(event.xselectionrequest);
      return true;
    case SelectionClear:
      LoseSelection(event.xselectionclear);
      return true;
    case SelectionNotify:
      // The answer to a read that ended first: its property goes, which also ends an owner's INCR transfer.
      if (event.xselection.requestor != s.owner) return false;
      if (s.interned && event.xselection.property == s.transfer) XDeleteProperty(s.display, s.owner, s.transfer);
      return true;
    case PropertyNotify:
      return s.interned && event.xproperty.window == s.owner &&
             (event.xproperty.atom == s.transfer || event.xproperty.atom == s.scrub);
    default:
      return false;
  }
}

void OwnSelection(Atom selection, const Text& text, Time time) {
  Selections& s = TheSelections();
  if (s.display == nullptr) return;
  InternAtoms();
  Owned* owned = CopyOf(selection);
  if (owned == nullptr || text.empty()) return;
  Forget(*owned);
  owned->text = text;
  owned->since = time;
  XSetSelectionOwner(s.display, selection, s.owner, time);
  // The server ignores a time older than the selection's last change; the owner then stays who it was.
  owned->owned = XGetSelectionOwner(s.display, selection) == s.owner;
  if (!owned->owned) Forget(*owned);
}

}  // namespace tamblo::x11
