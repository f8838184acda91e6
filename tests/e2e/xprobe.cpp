// What the end-to-end tests need from X11 beyond xdotool and xprop:
//   tamblo_xprobe close WINDOW   sends WM_DELETE_WINDOW, as a window manager's close does; fails (status 3)
//                                when the window does not list that protocol
//   tamblo_xprobe shot WINDOW    writes the window's client area as a binary PPM (P6) to standard output
// WINDOW is an X window id, decimal or 0x-prefixed hex. The display comes from DISPLAY.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "close") != 0 && std::strcmp(argv[1], "shot") != 0)) {
    std::fputs("usage: tamblo_xprobe close|shot WINDOW\n", stderr);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fputs("tamblo_xprobe: cannot open the display\n", stderr);
    return 3;
  }
  const Window window = std::strtoul(argv[2], nullptr, 0);
  const int status = std::strcmp(argv[1], "close") == 0 ? Close(display, window) : Shot(display, window);
  XCloseDisplay(display);
  return status;
}
