// A selection owner that answers readers in a way chosen for a test, for the paste tests of the X11 window:
//   tamblo_xselowner SELECTION MODE FILE [ACTION]
// SELECTION is clipboard or primary; the bytes offered are FILE's. MODE:
//   utf8        answers UTF8_STRING (and STRING) with the bytes at once
//   string      offers STRING only, refusing UTF8_STRING; the bytes are sent as they are (Latin-1)
//   incr:K      answers UTF8_STRING through INCR, K bytes a chunk
//   slow:K:N    as incr:K, each chunk N ms after the reader took the one before
//   never       takes requests and never answers them
// ACTION is done when the first request comes, before it is answered, so that it reaches the reader during its read:
//   keys:TEXT   types TEXT's letters and digits through XTest into the focused window, once no modifier is held
//   close       sends the reader's window WM_DELETE_WINDOW, as a window manager's close does
// Writes "owned" once it owns the selection, "request TARGET" for each request, "typed" once the keys are in, "sent"
// when a transfer is complete and "cleared" when another client takes the selection, which ends it. The display comes from DISPLAY.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum Mode { kUtf8, kString, kIncr, kNever };

static Display* display;
static Window window;
static Atom selection, utf8String, targets, incr;
static enum Mode mode;
static size_t chunk, intervalMs;
static char* data;
static size_t size;
static const char* keys;
static int closeReader;

// The INCR transfer under way: to whom, on which property, how far, and when the next chunk is due.
static struct {
  int active;
  Window requestor;
  Atom property;
  size_t sent;
  int due;  // the reader took the last chunk; the next goes at dueAt
  long long dueAt;
} transfer;

static long long NowMs(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

static void Say(const char* line) {
  fputs(line, stdout);
  fputc('\n', stdout);
  fflush(stdout);
}

static void ReadFile(const char* path) {
  FILE* file = fopen(path, "rb");
  if (!file) {
    perror(path);
    exit(2);
  }
  data = malloc(1 << 20);
  size = fread(data, 1, 1 << 20, file);
  fclose(file);
}

// Waits for the keys that trigger the read to come up, such as the Ctrl of Ctrl+V, so that none changes the keys
// typed; a state waited for, with a bound.
static void AwaitModifiersUp(void) {
  const unsigned modifiers = ShiftMask | LockMask | ControlMask | Mod1Mask | Mod4Mask;
  for (int i = 0; i < 500; ++i) {
    Window root = None;
    Window child = None;
    int rootX = 0;
    int rootY = 0;
    int x = 0;
    int y = 0;
    unsigned mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y, &mask);
    if ((mask & modifiers) == 0) return;
    const struct timespec pause = {0, 10L * 1000 * 1000};
    nanosleep(&pause, NULL);
  }
}

static void TypeKeys(void) {
  AwaitModifiersUp();
  for (const char* k = keys; *k; ++k) {
    const char name[2] = {*k, 0};
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(name));
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
  }
  XSync(display, False);
  keys = NULL;
  Say("typed");
}

static void CloseReader(Window requestor) {
  XEvent event = {0};
  event.xclient.type = ClientMessage;
  event.xclient.window = requestor;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, requestor, False, NoEventMask, &event);
  XSync(display, False);
  closeReader = 0;
}

static void PutBytes(Window requestor, Atom property, Atom type, const char* bytes, size_t count) {
  XChangeProperty(display, requestor, property, type, 8, PropModeReplace, (const unsigned char*)bytes, (int)count);
}

static void SendNextChunk(void) {
  const size_t count = size - transfer.sent < chunk ? size - transfer.sent : chunk;
  PutBytes(transfer.requestor, transfer.property, utf8String, data + transfer.sent, count);
  transfer.sent += count;
  transfer.due = 0;
  if (count == 0) {
    transfer.active = 0;
    XSelectInput(display, transfer.requestor, NoEventMask);
    Say("sent");
  }
  XFlush(display);
}

static void OnRequest(const XSelectionRequestEvent* request) {
  char line[300];
  char* name = XGetAtomName(display, request->target);
  snprintf(line, sizeof line, "request %s", name);
  XFree(name);
  Say(line);
  if (keys) TypeKeys();
  if (closeReader) CloseReader(request->requestor);
  if (mode == kNever) return;
  XEvent reply = {0};
  reply.xselection.type = SelectionNotify;
  reply.xselection.requestor = request->requestor;
  reply.xselection.selection = request->selection;
  reply.xselection.target = request->target;
  reply.xselection.time = request->time;
  reply.xselection.property = request->property;
  const int wantsUtf8 = request->target == utf8String;
  if (request->target == targets) {
    const Atom offered[3] = {targets, XA_STRING, utf8String};
    XChangeProperty(display, request->requestor, request->property, XA_ATOM, 32, PropModeReplace,
                    (const unsigned char*)offered, mode == kString ? 2 : 3);
  } else if (request->target == XA_STRING || (wantsUtf8 && mode == kUtf8)) {
    PutBytes(request->requestor, request->property, request->target, data, size);
  } else if (wantsUtf8 && mode == kIncr && !transfer.active) {
    const long total = (long)size;
    XSelectInput(display, request->requestor, PropertyChangeMask);
    XChangeProperty(display, request->requestor, request->property, incr, 32, PropModeReplace,
                    (const unsigned char*)&total, 1);
    transfer.active = 1;
    transfer.requestor = request->requestor;
    transfer.property = request->property;
    transfer.sent = 0;
    transfer.due = 0;
  } else {
    reply.xselection.property = None;
  }
  XSendEvent(display, request->requestor, False, NoEventMask, &reply);
  XFlush(display);
  if (reply.xselection.property != None && !transfer.active) Say("sent");
}

static void OnPropertyDeleted(const XPropertyEvent* event) {
  if (!transfer.active || event->window != transfer.requestor || event->atom != transfer.property ||
      event->state != PropertyDelete) {
    return;
  }
  transfer.due = 1;
  transfer.dueAt = NowMs() + (long long)intervalMs;
}

static void ParseMode(const char* text) {
  if (strcmp(text, "utf8") == 0) {
    mode = kUtf8;
  } else if (strcmp(text, "string") == 0) {
    mode = kString;
  } else if (strcmp(text, "never") == 0) {
    mode = kNever;
  } else if ((sscanf(text, "incr:%zu", &chunk) == 1 || sscanf(text, "slow:%zu:%zu", &chunk, &intervalMs) == 2) &&
             chunk > 0) {
    mode = kIncr;
  } else {
    fprintf(stderr, "tamblo_xselowner: unknown mode %s\n", text);
    exit(2);
  }
}

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5) {
    fputs("usage: tamblo_xselowner clipboard|primary MODE FILE [keys:TEXT|close]\n", stderr);
    return 2;
  }
  ParseMode(argv[2]);
  ReadFile(argv[3]);
  if (argc == 5 && strncmp(argv[4], "keys:", 5) == 0) {
    keys = argv[4] + 5;
  } else if (argc == 5 && strcmp(argv[4], "close") == 0) {
    closeReader = 1;
  } else if (argc == 5) {
    fprintf(stderr, "tamblo_xselowner: unknown action %s\n", argv[4]);
    return 2;
  }
  display = XOpenDisplay(NULL);
  if (!display) {
    fputs("tamblo_xselowner: cannot open the display\n", stderr);
    return 2;
  }
  selection = strcmp(argv[1], "primary") == 0 ? XA_PRIMARY : XInternAtom(display, "CLIPBOARD", False);
  utf8String = XInternAtom(display, "UTF8_STRING", False);
  targets = XInternAtom(display, "TARGETS", False);
  incr = XInternAtom(display, "INCR", False);
  window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  // A selection is taken at a server time: a zero-length append to the window's own property reports it.
  XSelectInput(display, window, PropertyChangeMask);
  XChangeProperty(display, window, XA_WM_NAME, XA_STRING, 8, PropModeAppend, (const unsigned char*)"", 0);
  XEvent event;
  XWindowEvent(display, window, PropertyChangeMask, &event);
  XSetSelectionOwner(display, selection, window, event.xproperty.time);
  if (XGetSelectionOwner(display, selection) != window) {
    fputs("tamblo_xselowner: the selection was not taken\n", stderr);
    return 1;
  }
  Say("owned");
  for (;;) {
    while (XPending(display)) {
      XNextEvent(display, &event);
      if (event.type == SelectionRequest) {
        OnRequest(&event.xselectionrequest);
      } else if (event.type == SelectionClear) {
        Say("cleared");
        return 0;
      } else if (event.type == PropertyNotify) {
        OnPropertyDeleted(&event.xproperty);
      }
    }
    int timeout = -1;
    if (transfer.active && transfer.due) {
      const long long left = transfer.dueAt - NowMs();
      if (left <= 0) {
        SendNextChunk();
        continue;
      }
      timeout = (int)left;
    }
    struct pollfd fd = {ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, timeout);
  }
}
