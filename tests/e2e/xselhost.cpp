// A window of its own around the X11 driver's selections, for their tests without Tamblo's window: lines on standard
// input drive it, and it answers on standard output.
//   own clipboard|primary HEX   takes the selection with the UTF-8 text HEX at a fresh server time; writes "owned"
//   read clipboard|primary      reads the selection; writes "read HEX" (empty when nothing came), then "queued" with
//                               the keysyms of the key presses that came during the read and stayed queued, in order
// It writes "window ID" at start, "cleared NAME" when another client takes a selection it owned and "message NAME"
// for each client message; WM_DELETE_WINDOW ends a read under way. The window is mapped and takes the focus, so that
// keys typed through XTest reach it. The display comes from DISPLAY.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/linux/x11/selection.h"

namespace {

Display* display = nullptr;
Window window = None;
Window timeWindow = None;  // a window of its own whose property changes tell the server's time
Atom clipboard = None;
Atom deleteWindow = None;
bool closing = false;

void Say(const std::string& line) {
  std::cout << line << '\n' << std::flush;
}

std::string Hex(const std::string& bytes) {
  std::string hex;
  for (const char byte : bytes) {
    std::array<char, 3> digits{};
    std::snprintf(digits.data(), digits.size(), "%02x", static_cast<unsigned char>(byte));
    hex += digits.data();
  }
  return hex;
}

std::string Unhex(const std::string& hex) {
  std::string bytes;
  bytes.reserve(hex.size());  // on the heap at once: a short string kept in place would leave its start behind
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

void OnMessage(XEvent& event) {
  char* name = XGetAtomName(display, event.xclient.message_type);
  Say(std::string("message ") + name);
  XFree(name);
  if (static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow) closing = true;
}

bool Closing() { return closing; }

Time ServerTime() {
  XChangeProperty(display, timeWindow, XA_WM_NAME, XA_STRING, 8, PropModeAppend, nullptr, 0);
  XEvent event{};
  XWindowEvent(display, timeWindow, PropertyChangeMask, &event);
  return event.xproperty.time;
}

Atom SelectionNamed(const std::string& name) { return name == "primary" ? XA_PRIMARY : clipboard; }

// Says that a selection was taken once the selections have handled it, so the copy is gone by then.
void Handle(XEvent& event) {
  if (event.type == ClientMessage) {
    OnMessage(event);
    return;
  }
  const bool cleared = event.type == SelectionClear;
  const bool primary = cleared && event.xselectionclear.selection == XA_PRIMARY;
  tamblo::x11::SelectionEvent(event);
  if (cleared) Say(primary ? "cleared primary" : "cleared clipboard");
}

void Command(const std::string& line) {
  std::istringstream words(line);
  std::string verb;
  std::string which;
  std::string hex;
  words >> verb >> which >> hex;
  if (verb == "own") {
    std::string bytes = Unhex(hex);
    tamblo::Text text = tamblo::FromUtf8(bytes);
    tamblo::x11::OwnSelection(SelectionNamed(which), text, ServerTime());
    tamblo::Wipe(text);
    tamblo::Wipe(bytes);
    tamblo::Wipe(hex);
    Say("owned");
  } else if (verb == "read") {
    tamblo::Text text = tamblo::x11::ReadSelection(SelectionNamed(which), ServerTime(), Closing);
    std::string bytes = tamblo::ToUtf8(text);
    Say("read " + Hex(bytes));
    tamblo::Wipe(text);
    tamblo::Wipe(bytes);
    std::string queued = "queued";
    while (XPending(display) != 0) {
      XEvent event{};
      XNextEvent(display, &event);
      if (event.type == KeyPress) {
        const char* name = XKeysymToString(XLookupKeysym(&event.xkey, 0));
        queued += std::string(" ") + (name != nullptr ? name : "?");
      } else {
        Handle(event);
      }
    }
    Say(queued);
  }
}

}  // namespace

int main() {
  display = XOpenDisplay(nullptr);
  if (display == nullptr) return 2;
  clipboard = XInternAtom(display, "CLIPBOARD", False);
  deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 100, 40, 0, 0, 0);
  XStoreName(display, window, "xselhost");
  XSetWMProtocols(display, window, &deleteWindow, 1);
  XSelectInput(display, window, KeyPressMask | StructureNotifyMask);
  timeWindow = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(display, timeWindow, PropertyChangeMask);
  XMapWindow(display, window);
  XEvent mapped{};
  XWindowEvent(display, window, StructureNotifyMask, &mapped);
  while (mapped.type != MapNotify) XWindowEvent(display, window, StructureNotifyMask, &mapped);
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  XSync(display, False);
  tamblo::x11::SelectionStart(display, window, OnMessage);
  Say("window " + std::to_string(window));
  std::string pending;
  for (;;) {
    while (XPending(display) != 0) {
      XEvent event{};
      XNextEvent(display, &event);
      Handle(event);
    }
    std::array<pollfd, 2> fds{{{STDIN_FILENO, POLLIN, 0}, {ConnectionNumber(display), POLLIN, 0}}};
    if (poll(fds.data(), fds.size(), -1) < 0) continue;
    if (fds[0].revents == 0) continue;
    std::array<char, 4096> chunk{};
    const ssize_t got = read(STDIN_FILENO, chunk.data(), chunk.size());
    if (got <= 0) return 0;
    pending.append(chunk.data(), static_cast<std::size_t>(got));
    for (std::size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
      std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      Command(line);
      tamblo::Wipe(line);
    }
  }
}
