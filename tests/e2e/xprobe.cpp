// What the end-to-end tests need from X11 beyond xdotool and xprop:
//   tamblo_xprobe close WINDOW   sends WM_DELETE_WINDOW, as a window manager's close does; fails (status 3)
//                                when the window does not list that protocol
//   tamblo_xprobe shot WINDOW    writes the window's client area as a binary PPM (P6) to standard output
//   tamblo_xprobe time           writes the X server's current time
//   tamblo_xprobe send MESSAGE   broadcasts MESSAGE as a start-up notification message
//   tamblo_xprobe listen LAST    writes "ready", then every start-up notification message sent to the root
//                                window, one a line, until one is LAST
//   tamblo_xprobe cursor         writes the pointer's image now (XFixes): the width and height of its opaque
//                                pixels' bounding box, then its pixels as hexadecimal ARGB, all on one line
// WINDOW is an X window id, decimal or 0x-prefixed hex. The display comes from DISPLAY.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

int Close(Display* display, Window window) {
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  Atom* listed = nullptr;
  int count = 0;
  bool takesDelete = false;
  if (XGetWMProtocols(display, window, &listed, &count) != 0) {
    for (int i = 0; i < count; ++i) takesDelete = takesDelete || listed[i] == deleteWindow;
    XFree(listed);
  }
  if (!takesDelete) {
    std::fputs("tamblo_xprobe: the window does not list WM_DELETE_WINDOW in WM_PROTOCOLS\n", stderr);
    return 3;
  }
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = protocols;
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(deleteWindow);
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  return 0;
}

// The shift that brings a colour mask's top byte down to 0..255.
int ShiftOf(unsigned long mask) {
  int shift = 0;
  while (mask > 0xFFu) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

int Shot(Display* display, Window window) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) == 0) return 3;
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return 3;
  const int rs = ShiftOf(image->red_mask);
  const int gs = ShiftOf(image->green_mask);
  const int bs = ShiftOf(image->blue_mask);
  std::string out = "P6\n" + std::to_string(image->width) + " " + std::to_string(image->height) + "\n255\n";
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      out.push_back(static_cast<char>((pixel & image->red_mask) >> rs));
      out.push_back(static_cast<char>((pixel & image->green_mask) >> gs));
      out.push_back(static_cast<char>((pixel & image->blue_mask) >> bs));
    }
  }
  XDestroyImage(image);
  return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() ? 0 : 3;
}

// The server's time, read from the PropertyNotify that a change to a window of our own brings.
int ServerTime(Display* display) {
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(display, window, PropertyChangeMask);
  const Atom name = XInternAtom(display, "TAMBLO_XPROBE_TIME", False);
  XChangeProperty(display, window, name, XA_STRING, 8, PropModeReplace, nullptr, 0);
  XEvent event;
  do {
    XNextEvent(display, &event);
  } while (event.type != PropertyNotify);
  std::printf("%lu\n", event.xproperty.time);
  XDestroyWindow(display, window);
  return 0;
}

// Start-up notification messages travel in 20-byte pieces, the first of type _NET_STARTUP_INFO_BEGIN, named by
// a window of the sender's, and end at a nul.
int Send(Display* display, const std::string& message) {
  const Atom begin = XInternAtom(display, "_NET_STARTUP_INFO_BEGIN", False);
  const Atom more = XInternAtom(display, "_NET_STARTUP_INFO", False);
  const Window root = DefaultRootWindow(display);
  const Window sender = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
  for (std::size_t at = 0; at <= message.size(); at += 20) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = sender;
    event.xclient.message_type = at == 0 ? begin : more;
    event.xclient.format = 8;
    message.copy(event.xclient.data.b, 20, at);
    XSendEvent(display, root, False, PropertyChangeMask, &event);
  }
  XDestroyWindow(display, sender);
  XSync(display, False);
  return 0;
}

int Listen(Display* display, const std::string& last) {
  const Atom begin = XInternAtom(display, "_NET_STARTUP_INFO_BEGIN", False);
  const Atom more = XInternAtom(display, "_NET_STARTUP_INFO", False);
  XSelectInput(display, DefaultRootWindow(display), PropertyChangeMask);
  XSync(display, False);
  std::puts("ready");
  std::fflush(stdout);
  std::map<Window, std::string> partial;
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != ClientMessage || event.xclient.format != 8) continue;
    const XClientMessageEvent& piece = event.xclient;
    if (piece.message_type == begin) {
      partial[piece.window].clear();
    } else if (piece.message_type != more || !partial.contains(piece.window)) {
      continue;
    }
    std::string& text = partial[piece.window];
    const char* end = static_cast<const char*>(std::memchr(piece.data.b, '\0', 20));
    text.append(piece.data.b, end == nullptr ? 20 : static_cast<std::size_t>(end - piece.data.b));
    if (end == nullptr) continue;
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
    const bool done = text == last;
    partial.erase(piece.window);
    if (done) return 0;
  }
}

// The bounding box of the opaque pixels tells an I-beam (tall and narrow) from an arrow; the pixels tell two images
// apart.
int CursorImage(Display* display) {
  int eventBase = 0;
  int errorBase = 0;
  if (XFixesQueryExtension(display, &eventBase, &errorBase) == 0) {
    std::fputs("tamblo_xprobe: the server has no XFIXES\n", stderr);
    return 3;
  }
  XFixesCursorImage* image = XFixesGetCursorImage(display);
  if (image == nullptr) return 3;
  int left = image->width;
  int top = image->height;
  int right = -1;
  int bottom = -1;
  std::string pixels;
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      const unsigned long argb = image->pixels[y * image->width + x] & 0xFFFFFFFFUL;
      char hex[10];
      std::snprintf(hex, sizeof hex, "%08lx", argb);
      pixels += hex;
      if ((argb >> 24) < 0x80) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  std::printf("%d %d %s\n", right < 0 ? 0 : right - left + 1, bottom < 0 ? 0 : bottom - top + 1, pixels.c_str());
  XFree(image);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  const bool known = (argc == 3 && (command == "close" || command == "shot" || command == "send" ||
                                    command == "listen")) ||
                     (argc == 2 && (command == "time" || command == "cursor"));
  if (!known) {
    std::fputs("usage: tamblo_xprobe close|shot WINDOW | time | cursor | send MESSAGE | listen LAST\n", stderr);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fputs("tamblo_xprobe: cannot open the display\n", stderr);
    return 3;
  }
  int status = 0;
  if (command == "time") {
    status = ServerTime(display);
  } else if (command == "cursor") {
    status = CursorImage(display);
  } else if (command == "send") {
    status = Send(display, argv[2]);
  } else if (command == "listen") {
    status = Listen(display, argv[2]);
  } else {
    const Window window = std::strtoul(argv[2], nullptr, 0);
    status = command == "close" ? Close(display, window) : Shot(display, window);
  }
  XCloseDisplay(display);
  return status;
}
