// Reading another client's PRIMARY or CLIPBOARD on X11: the selection converted to UTF8_STRING (else STRING) on a
// property of the query window, INCR transfers included, within one deadline while other input stays queued.
#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/linux/x11/selection.h"
#include "platform/linux/x11/selectionstate.h"

namespace tamblo::x11 {

namespace {

constexpr int kPasteWaitMs = 1000;  // what an owner has not finished in this time gives nothing
constexpr std::size_t kReadLimit = std::size_t{64} * 1024;  // only the first line is taken; a huge selection is cut short

enum class Step { Asked, Incremental, Whole, Refused };

// One read under way: what was asked for, how far it got, and the bytes so far in the owner's type.
struct Read {
  Atom selection = None;
  Atom target = None;
  Time time = CurrentTime;
  Atom type = None;
  Step step = Step::Asked;
  std::string bytes;
};

// Whether a read takes the event while it waits: its transfer's, a selection request or clear, which cannot wait a
// second, or a message to the query window. Everything else stays queued in order, for after the paste.
Bool Concerns(Display* /*display*/, XEvent* event, XPointer /*arg*/) {
  const Selections& s = TheSelections();
  switch (event->type) {
    case SelectionNotify:
      return static_cast<Bool>(event->xselection.requestor == s.owner);
    case PropertyNotify:
      return static_cast<Bool>(event->xproperty.window == s.owner &&
                               (event->xproperty.atom == s.transfer || event->xproperty.atom == s.scrub));
    case SelectionRequest:
    case SelectionClear:
      return True;
    case ClientMessage:
      return static_cast<Bool>(event->xclient.window == s.owner);
    default:
      return False;
  }
}

// The query window's events are chosen by the driver; a read adds property changes to them, once.
void WatchProperties() {
  Selections& s = TheSelections();
  if (s.watchingProperties) return;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(s.display, s.owner, &attributes) == 0) return;
  XSelectInput(s.display, s.owner, attributes.your_event_mask | PropertyChangeMask);
  s.watchingProperties = true;
}

bool HasLineBreak(const std::string& bytes, bool latin1) {
  if (bytes.find_first_of("\n\r\v\f") != std::string::npos) return true;
  return latin1 && bytes.find('\x85') != std::string::npos;
}

// The connection's reply to a property read, wiped before it is freed: it is read through xcb, whose reply is one
// block of Tamblo's, where Xlib would free its own copy of the bytes unwiped.
struct PropertyReply {
  xcb_get_property_reply_t* reply = nullptr;
  PropertyReply(Atom property, bool remove, std::size_t longs) {
    const Selections& s = TheSelections();
    xcb_connection_t* connection = XGetXCBConnection(s.display);
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, remove ? 1 : 0, static_cast<xcb_window_t>(s.owner),
                         static_cast<xcb_atom_t>(property), XCB_GET_PROPERTY_TYPE_ANY, 0,
                         static_cast<std::uint32_t>(longs));
    reply = xcb_get_property_reply(connection, cookie, nullptr);
  }
  PropertyReply(const PropertyReply&) = delete;
  PropertyReply(PropertyReply&&) = delete;
  PropertyReply& operator=(const PropertyReply&) = delete;
  PropertyReply& operator=(PropertyReply&&) = delete;
  ~PropertyReply() {
    if (reply == nullptr) return;
    explicit_bzero(reply, sizeof(*reply) + std::size_t{reply->length} * 4);
    std::free(reply);  // NOLINT(cppcoreguidelines-no-malloc): xcb's replies are the C allocator's
  }
};

// Writes over what xcb's input buffer kept of the replies just read, with replies of zeros read back from the scrub
// property, small to large: a small reply comes in one piece and fills the buffer's start, where short pastes lie;
// the larger reach its end. A reply whose header comes alone is read past the buffer, which a few turns make up for.
void ScrubReceived() {
  constexpr std::size_t kInputBuffer = 4096;  // libxcb's, in the connection
  constexpr std::array<std::size_t, 4> kSizes{224, 992, kInputBuffer - 96, 2 * kInputBuffer};
  constexpr int kTurns = 3;
  const Selections& s = TheSelections();
  const std::vector<unsigned char> zeros(kSizes.back());
  for (int turn = 0; turn < kTurns; ++turn) {
    for (const std::size_t size : kSizes) {
      XChangeProperty(s.display, s.owner, s.scrub, XA_STRING, 8, PropModeReplace, zeros.data(),
                      static_cast<int>(size));
      XFlush(s.display);
      const PropertyReply scrub(s.scrub, true, size / 4);
    }
  }
}

// Reads the transfer property and deletes it, which also asks an INCR owner for its next chunk. Keeps the owner's
// type and appends its bytes up to the limit; false when it holds none.
bool TakeProperty(Read& read) {
  const Selections& s = TheSelections();
  XFlush(s.display);
  const PropertyReply property(s.transfer, true, (kReadLimit - read.bytes.size() + 3) / 4);
  const xcb_get_property_reply_t* reply = property.reply;
  if (reply == nullptr) return false;
  if (reply->bytes_after > 0) XDeleteProperty(s.display, s.owner, s.transfer);
  if (reply->type == s.incr) {
    read.step = Step::Incremental;
    return true;
  }
  const auto count = static_cast<std::size_t>(xcb_get_property_value_length(reply));
  if (reply->format != 8 || count == 0) return false;
  read.type = reply->type;
  read.bytes.append(static_cast<const char*>(xcb_get_property_value(reply)),
                    std::min(count, kReadLimit - read.bytes.size()));
  return true;
}

void OnNotify(Read& read, const XSelectionEvent& notify) {
  const Selections& s = TheSelections();
  const bool ours = read.step == Step::Asked && notify.selection == read.selection && notify.target == read.target;
  if (!ours) {
    // An earlier read's answer, come too late.
    if (notify.property != None) XDeleteProperty(s.display, s.owner, notify.property);
    return;
  }
  if (notify.property == None) {
    // The owner offers no UTF8_STRING: Latin-1 is the type every text owner offers.
    if (read.target != s.utf8String) {
      read.step = Step::Refused;
      return;
    }
    read.target = XA_STRING;
    XConvertSelection(s.display, read.selection, read.target, s.transfer, s.owner, read.time);
    XFlush(s.display);
    return;
  }
  const bool taken = TakeProperty(read);
  if (read.step == Step::Incremental) return;
  read.step = taken ? Step::Whole : Step::Refused;
}

// An INCR chunk came in; the transfer ends with the empty one, or sooner once the first line or the limit is in.
void OnChunk(Read& read) {
  if (!TakeProperty(read)) {
    read.step = Step::Whole;
    return;
  }
  const bool latin1 = read.type == XA_STRING;
  if (read.bytes.size() >= kReadLimit || HasLineBreak(read.bytes, latin1)) read.step = Step::Whole;
}

void Handle(Read& read, XEvent& event) {
  const Selections& s = TheSelections();
  if (event.type == SelectionNotify) {
    OnNotify(read, event.xselection);
  } else if (event.type == PropertyNotify) {
    const bool chunk = event.xproperty.atom == s.transfer && event.xproperty.state == PropertyNewValue;
    if (chunk && read.step == Step::Incremental) OnChunk(read);
  } else if (event.type == ClientMessage) {
    if (s.windowMessage != nullptr) s.windowMessage(event);
  } else {
    SelectionEvent(event);
  }
}

Text Decode(const Read& read) {
  Text decoded;
  if (read.type == XA_STRING) {
    decoded.reserve(read.bytes.size());
    for (const char byte : read.bytes) decoded.push_back(static_cast<unsigned char>(byte));
  } else {
    decoded = FromUtf8(read.bytes);
  }
  Text text = SingleLine(decoded);
  Wipe(decoded);
  return text;
}

}  // namespace

Text ReadSelection(Atom selection, Time time, bool (*abandon)()) {
  Selections& s = TheSelections();
  if (s.display == nullptr) return {};
  InternAtoms();
  WatchProperties();
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kPasteWaitMs);
  Read read;
  read.selection = selection;
  read.target = s.utf8String;
  read.time = time;
  read.bytes.reserve(kReadLimit);  // appends never move the bytes, which would leave a copy behind
  XDeleteProperty(s.display, s.owner, s.transfer);
  XConvertSelection(s.display, selection, read.target, s.transfer, s.owner, time);
  XFlush(s.display);
  const pollfd connection{ConnectionNumber(s.display), POLLIN, 0};
  xcb_connection_t* xcb = XGetXCBConnection(s.display);
  while (read.step == Step::Asked || read.step == Step::Incremental) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // A broken connection returns at once from every call, which the driver's loop then sees.
    if (left <= 0 || abandon() || xcb_connection_has_error(xcb) != 0) break;
    XEvent event{};
    if (XCheckIfEvent(s.display, &event, Concerns, nullptr) != 0) {
      Handle(read, event);
      continue;
    }
    // XCheckIfEvent has read all the connection held.
    pollfd fd = connection;
    if (poll(&fd, 1, static_cast<int>(left)) < 0 && errno != EINTR) break;
  }
  // An owner still sending finds no reader: its next chunk goes unread, and its transfer times out.
  if (read.step != Step::Whole) XDeleteProperty(s.display, s.owner, s.transfer);
  XFlush(s.display);
  if (!read.bytes.empty()) ScrubReceived();
  Text text = read.step == Step::Whole ? Decode(read) : Text{};
  Wipe(read.bytes);
  WipeStack();
  return text;
}

}  // namespace tamblo::x11
