// What any X client on a display can learn of the keyboard: it asks for XInput 2 raw key presses on the root window,
// which the server sends whichever window has the focus, prints "ready" once the server has taken the request and
// then "key CODE" for every key pressed, until it is ended.
#include <stdio.h>
#include <string.h>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

int main(void) {
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fputs("tamblo_xi2listen: cannot open the display\n", stderr);
    return 1;
  }
  int opcode = 0;
  int event = 0;
  int error = 0;
  if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error)) {
    fputs("tamblo_xi2listen: the server has no XInput extension\n", stderr);
    return 1;
  }
  // Raw events reach the root window whatever has the focus from XInput 2.1 on.
  int major = 2;
  int minor = 1;
  if (XIQueryVersion(display, &major, &minor) != Success || (major == 2 && minor < 1)) {
    fputs("tamblo_xi2listen: the server has no XInput 2.1\n", stderr);
    return 1;
  }
  unsigned char bits[XIMaskLen(XI_LASTEVENT)];
  memset(bits, 0, sizeof bits);
  XISetMask(bits, XI_RawKeyPress);
  XIEventMask mask = {XIAllMasterDevices, (int)sizeof bits, bits};
  XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
  XSync(display, False);
  setvbuf(stdout, NULL, _IOLBF, 0);
  puts("ready");

  for (;;) {
    XEvent ev;
    XNextEvent(display, &ev);
    XGenericEventCookie* cookie = &ev.xcookie;
    if (cookie->type != GenericEvent || cookie->extension != opcode || !XGetEventData(display, cookie)) continue;
    if (cookie->evtype == XI_RawKeyPress) printf("key %d\n", ((const XIRawEvent*)cookie->data)->detail);
    XFreeEventData(display, cookie);
  }
}
