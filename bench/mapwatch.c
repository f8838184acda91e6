// Runs one prompt tool once under an X server and times it from the outside: exec to the MapNotify of
// its titled top-level window and to the first time that window shows text (dark pixels on a light face, checked
// on every Damage report), then (optionally) typed text and Enter sent with XTest to the tool's exit
// and to the start of the program it launches; or, in idle mode, the CPU ticks it burns while waiting.
// Prints one tab-separated result line on standard output; see bench/README.md for the fields.
#define _GNU_SOURCE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

struct Options {
  const char* label;
  const char* title;
  const char* type;    // text typed before Enter; NULL: no keys at all
  const char* stamp;   // file the launched program writes its start time to; NULL: the tool launches nothing
  const char* expect;  // the tool's expected standard output (the answer), or NULL
  const char* expect_in;  // text the tool's standard output must contain (with line breaks as spaces), or NULL
  const char* input;      // the tool's standard input; NULL: /dev/null
  const char* strace_out;
  const char* preload;  // LD_PRELOAD for the tool alone (bench/probe.c's timeline)
  int settle_ms;
  int timeout_ms;
  int idle_s;
  char** argv;
};

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

// Windows may vanish between an event and our request about them; that is not an error here.
static int ignore_x_error(Display* d, XErrorEvent* e) {
  (void)d;
  (void)e;
  return 0;
}

static void usage(void) {
  fprintf(stderr,
          "usage: mapwatch --label L --title T [--type TEXT] [--stamp FILE] [--expect TEXT] [--expect-in TEXT]\n"
          "                [--stdin TEXT]\n"
          "                [--settle MS] [--timeout MS] [--idle S [--strace FILE]] [--preload LIB]\n"
          "                -- PROGRAM ARGS...\n");
  exit(64);
}

static struct Options parse(int argc, char** argv) {
  struct Options o = {.label = "?", .settle_ms = 300, .timeout_ms = 15000};
  int i = 1;
  for (; i < argc; ++i) {
    const char* a = argv[i];
    if (strcmp(a, "--") == 0) {
      ++i;
      break;
    }
    if (i + 1 >= argc) usage();
    const char* v = argv[++i];
    if (strcmp(a, "--label") == 0) o.label = v;
    else if (strcmp(a, "--title") == 0) o.title = v;
    else if (strcmp(a, "--type") == 0) o.type = v;
    else if (strcmp(a, "--stamp") == 0) o.stamp = v;
    else if (strcmp(a, "--expect") == 0) o.expect = v;
    else if (strcmp(a, "--expect-in") == 0) o.expect_in = v;
    else if (strcmp(a, "--stdin") == 0) o.input = v;
    else if (strcmp(a, "--settle") == 0) o.settle_ms = atoi(v);
    else if (strcmp(a, "--timeout") == 0) o.timeout_ms = atoi(v);
    else if (strcmp(a, "--idle") == 0) o.idle_s = atoi(v);
    else if (strcmp(a, "--strace") == 0) o.strace_out = v;
    else if (strcmp(a, "--preload") == 0) o.preload = v;
    else usage();
  }
  if (!o.title || i >= argc) usage();
  o.argv = argv + i;
  return o;
}

// The window's title from _NET_WM_NAME (UTF-8), else WM_NAME; the caller frees it.
static char* window_title(Display* d, Window w) {
  Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom net_name = XInternAtom(d, "_NET_WM_NAME", False);
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char* data = NULL;
  if (XGetWindowProperty(d, w, net_name, 0, 1024, False, utf8, &type, &format, &n, &after, &data) == Success &&
      data && type == utf8) {
    return (char*)data;
  }
  if (data) XFree(data);
  char* name = NULL;
  if (XFetchName(d, w, &name) && name) return name;
  return NULL;
}

static int title_matches(Display* d, Window w, const char* title) {
  char* t = window_title(d, w);
  int ok = t && strcmp(t, title) == 0;
  if (t) XFree(t);
  return ok;
}

static int pidfd_open_(pid_t pid) { return (int)syscall(SYS_pidfd_open, pid, 0); }

// What the watcher has seen so far: the titled window once it maps, and the tool's exit.
struct Watch {
  Display* d;
  Window root;
  int pidfd;
  const char* title;
  Window win;
  double map_at;
  int damage_event;  // the Damage extension's first event number
  double drawn_at;  // when the window first showed text; 0 until then
  double exit_at;
  int exited;
};

// The share of a pixel's light, 0 to 255, for the common 24- and 32-bit TrueColor layouts.
static int luminance(XImage* image, int x, int y) {
  unsigned long p = XGetPixel(image, x, y);
  int r = (int)((p & image->red_mask) >> __builtin_ctzl(image->red_mask));
  int g = (int)((p & image->green_mask) >> __builtin_ctzl(image->green_mask));
  int b = (int)((p & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
  return (r * 299 + g * 587 + b * 114) / 1000;
}

// True when the window shows text: most of it is a light face and a few dozen pixels on it are dark, as the
// strokes of a line of text are. An undrawn window is black, or one flat colour, on Xvfb.
static int shows_text(Display* d, Window win) {
  XWindowAttributes wa;
  if (!XGetWindowAttributes(d, win, &wa) || wa.map_state != IsViewable) return 0;
  XImage* image = XGetImage(d, win, 0, 0, (unsigned)wa.width, (unsigned)wa.height, AllPlanes, ZPixmap);
  if (!image) return 0;
  if (!image->red_mask || !image->green_mask || !image->blue_mask) {
    XDestroyImage(image);
    return 0;
  }
  long light = 0, dark = 0;
  for (int y = 0; y < wa.height; ++y) {
    for (int x = 0; x < wa.width; ++x) {
      int l = luminance(image, x, y);
      if (l >= 160) ++light;
      else if (l < 80) ++dark;
    }
  }
  XDestroyImage(image);
  return light * 2 >= (long)wa.width * wa.height && dark >= 30;
}

// The titled window is found. It may show text already when the tool drew while the watcher was still reading
// the window's title, and its Damage reports came in with the MapNotify; then, as for a Damage report, the time
// the watcher saw the text is taken: the latest the text can have been drawn.
static void window_found(struct Watch* w, Window win, double at) {
  w->win = win;
  w->map_at = at;
  if (shows_text(w->d, win)) w->drawn_at = now_ms();
}

static void handle_events(struct Watch* w, double at) {
  Atom net_name = XInternAtom(w->d, "_NET_WM_NAME", False);
  while (XPending(w->d)) {
    XEvent ev;
    XNextEvent(w->d, &ev);
    if (ev.type == w->damage_event + XDamageNotify) {
      // Each report is for what was drawn since the last one was taken.
      XDamageNotifyEvent* damage = (XDamageNotifyEvent*)&ev;
      XDamageSubtract(w->d, damage->damage, None, None);
      if (w->win && damage->drawable == w->win && !w->drawn_at && shows_text(w->d, w->win)) w->drawn_at = now_ms();
    } else if (ev.type == CreateNotify && ev.xcreatewindow.parent == w->root) {
      XSelectInput(w->d, ev.xcreatewindow.window, PropertyChangeMask | StructureNotifyMask);
      // Every top-level window's drawing is reported from its creation on, so none is missed.
      XDamageCreate(w->d, ev.xcreatewindow.window, XDamageReportNonEmpty);
    } else if (ev.type == MapNotify && ev.xmap.event == w->root && !w->win) {
      if (title_matches(w->d, ev.xmap.window, w->title)) window_found(w, ev.xmap.window, at);
    } else if (ev.type == PropertyNotify && !w->win &&
               (ev.xproperty.atom == XA_WM_NAME || ev.xproperty.atom == net_name)) {
      // A title set after mapping counts from the moment it appears.
      XWindowAttributes wa;
      if (XGetWindowAttributes(w->d, ev.xproperty.window, &wa) && wa.map_state == IsViewable &&
          title_matches(w->d, ev.xproperty.window, w->title)) {
        window_found(w, ev.xproperty.window, at);
      }
    }
  }
}

// Runs the event loop until `until` (ms on the monotonic clock), the child's exit, or, with stop_on_map,
// the window's mapping; every event is timed at the wake-up that delivered it.
static void pump(struct Watch* w, double until, int stop_on_map) {
  for (;;) {
    if (w->exited || (stop_on_map && w->win)) return;
    double left = until - now_ms();
    if (left <= 0) return;
    if (XPending(w->d)) {
      handle_events(w, now_ms());
      continue;
    }
    struct pollfd p[2] = {{ConnectionNumber(w->d), POLLIN, 0}, {w->pidfd, POLLIN, 0}};
    int r = poll(p, 2, (int)(left + 1));
    double at = now_ms();
    if (r < 0 && errno == EINTR) continue;
    if (p[1].revents) {
      w->exited = 1;
      w->exit_at = at;
    }
    if (p[0].revents) handle_events(w, at);
  }
}

static void send_key(Display* d, KeySym sym) {
  KeyCode k = XKeysymToKeycode(d, sym);
  XTestFakeKeyEvent(d, k, True, CurrentTime);
  XTestFakeKeyEvent(d, k, False, CurrentTime);
}

static void type_text(Display* d, const char* s) {
  for (; *s; ++s) {
    char name[2] = {*s, 0};
    send_key(d, XStringToKeysym(name));
  }
  XSync(d, False);
}

// utime + stime of the whole process, in clock ticks.
static long cpu_ticks(pid_t pid) {
  char path[64], buf[4096];
  snprintf(path, sizeof path, "/proc/%d/stat", pid);
  int fd = open(path, O_RDONLY);
  if (fd < 0) return -1;
  ssize_t n = read(fd, buf, sizeof buf - 1);
  close(fd);
  if (n <= 0) return -1;
  buf[n] = 0;
  char* p = strrchr(buf, ')');
  if (!p) return -1;
  unsigned long ut = 0, st = 0;
  // Fields after the command name: state(3) ... utime(14) stime(15).
  if (sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &ut, &st) != 2) return -1;
  return (long)(ut + st);
}

// Reads a whole small file (a memfd from offset 0) into buf, NUL-terminated.
static void slurp_fd(int fd, char* buf, size_t size) {
  ssize_t n = pread(fd, buf, size - 1, 0);
  buf[n > 0 ? n : 0] = 0;
}

static void one_line(char* s) {
  for (; *s; ++s)
    if (*s == '\n' || *s == '\t' || *s == '\r') *s = ' ';
}

// Waits for the launched program's stamp ("<ms> <args...>\n"); returns its start time or -1.
static double read_stamp(const char* path, double until, char* args, size_t size) {
  char buf[4096];
  for (;;) {
    int fd = open(path, O_RDONLY);
    if (fd >= 0) {
      ssize_t n = read(fd, buf, sizeof buf - 1);
      close(fd);
      if (n > 0 && buf[n - 1] == '\n') {
        buf[n - 1] = 0;
        char* rest = NULL;
        double t = strtod(buf, &rest);
        snprintf(args, size, "%s", rest && *rest == ' ' ? rest + 1 : "");
        return t;
      }
    }
    if (now_ms() > until) return -1;
    usleep(1000);
  }
}

static void reap_orphans(void) {
  while (waitpid(-1, NULL, WNOHANG) > 0) {
  }
}

// Forks the tool's process at once, while this one is still small: a child's peak RSS counts the image
// it was forked from, so forking after Xlib has grown would inflate small tools' figures. The child
// waits on the pipe for the exec time, then execs the tool.
static pid_t fork_held(const struct Options* o, int in, int out, int err, int* go) {
  int p[2];
  if (pipe2(p, O_CLOEXEC) != 0) return -1;
  pid_t pid = fork();
  if (pid != 0) {
    close(p[0]);
    *go = p[1];
    return pid;
  }
  close(p[1]);
  double t0;
  if (read(p[0], &t0, sizeof t0) != (ssize_t)sizeof t0) _exit(126);
  dup2(out, 1);
  dup2(err, 2);
  dup2(in, 0);
  char t0s[32];
  snprintf(t0s, sizeof t0s, "%.3f", t0);
  setenv("BENCH_T0", t0s, 1);
  if (o->preload) setenv("LD_PRELOAD", o->preload, 1);
  execvp(o->argv[0], o->argv);
  _exit(127);
}

int main(int argc, char** argv) {
  struct Options o = parse(argc, argv);
  if (o.stamp) unlink(o.stamp);
  // The program a tool launches outlives the tool; it is reparented to us so that we reap it.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  int out = memfd_create("stdout", MFD_CLOEXEC);
  int err = memfd_create("stderr", MFD_CLOEXEC);
  int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (o.input) {
    // A whole request read from a file, then its end, as from a caller that has nothing more to say.
    in = memfd_create("stdin", MFD_CLOEXEC);
    if (write(in, o.input, strlen(o.input)) != (ssize_t)strlen(o.input)) return 71;
    lseek(in, 0, SEEK_SET);
  }
  int go = -1;
  pid_t pid = fork_held(&o, in, out, err, &go);
  if (pid < 0) {
    perror("mapwatch: fork");
    return 71;
  }
  Display* d = XOpenDisplay(NULL);
  int ev, er, maj, min, damage_event = 0, damage_error;
  if (!d || !XTestQueryExtension(d, &ev, &er, &maj, &min) || !XDamageQueryExtension(d, &damage_event, &damage_error)) {
    fprintf(stderr, "mapwatch: cannot open the display, or it has no XTEST or DAMAGE\n");
    kill(pid, SIGKILL);
    return 69;
  }
  XSetErrorHandler(ignore_x_error);
  fcntl(ConnectionNumber(d), F_SETFD, FD_CLOEXEC);
  Window root = DefaultRootWindow(d);
  XSelectInput(d, root, SubstructureNotifyMask);
  XSync(d, False);

  double t0 = now_ms();
  if (write(go, &t0, sizeof t0) != (ssize_t)sizeof t0) {
    perror("mapwatch: starting the tool");
    kill(pid, SIGKILL);
    return 71;
  }
  close(go);
  struct Watch w = {.d = d, .root = root, .pidfd = pidfd_open_(pid), .title = o.title, .damage_event = damage_event};
  double deadline = t0 + o.timeout_ms;
  pump(&w, deadline, 1);

  const char* note = "";
  double enter_at = -1;
  long idle_ticks = -1, idle_syscalls = -1;
  if (!w.win) {
    note = w.exited ? "exited before its window mapped" : "no window with that title mapped";
  } else {
    pump(&w, now_ms() + o.settle_ms, 0);
    if (o.idle_s > 0 && !w.exited) {
      long a = cpu_ticks(pid);
      pump(&w, now_ms() + o.idle_s * 1000.0, 0);
      long b = cpu_ticks(pid);
      if (a >= 0 && b >= 0) idle_ticks = b - a;
      if (o.strace_out && !w.exited) {
        // A second window of the same length under strace counts the system calls, i.e. the wake-ups.
        char spid[16];
        snprintf(spid, sizeof spid, "%d", pid);
        pid_t s = fork();
        if (s == 0) {
          int null = open("/dev/null", O_WRONLY);
          dup2(null, 1);
          dup2(null, 2);
          execlp("strace", "strace", "-c", "-f", "-p", spid, "-o", o.strace_out, (char*)NULL);
          _exit(127);
        }
        pump(&w, now_ms() + o.idle_s * 1000.0, 0);
        kill(s, SIGINT);
        waitpid(s, NULL, 0);
        FILE* f = fopen(o.strace_out, "r");
        char line[256];
        while (f && fgets(line, sizeof line, f)) {
          long calls;
          if (strstr(line, "total") && sscanf(line, "%*f %*f %*d %ld", &calls) == 1) idle_syscalls = calls;
        }
        if (f) fclose(f);
        if (idle_syscalls < 0) idle_syscalls = 0;  // strace prints no table when nothing was called
      }
      if (!w.exited) kill(pid, SIGTERM);
      // A tool under valgrind writes its profile on SIGTERM; give it time to.
      pump(&w, now_ms() + 10000, 0);
      if (!w.exited) kill(pid, SIGKILL);
    } else if (o.type && !w.exited) {
      // Without a window manager nobody gives the window the focus; do what a window manager would.
      Window child;
      int x, y;
      XWindowAttributes wa;
      XGetWindowAttributes(d, w.win, &wa);
      XTranslateCoordinates(d, w.win, root, wa.width / 2, wa.height / 2, &x, &y, &child);
      XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
      XSetInputFocus(d, w.win, RevertToPointerRoot, CurrentTime);
      XSync(d, False);
      pump(&w, now_ms() + o.settle_ms / 3.0, 0);
      type_text(d, o.type);
      pump(&w, now_ms() + o.settle_ms, 0);
      if (!w.exited) {
        enter_at = now_ms();
        send_key(d, XK_Return);
        XFlush(d);
        pump(&w, deadline + 5000, 0);
        if (!w.exited) note = "still running after Enter";
      } else {
        note = "exited before Enter";
      }
    }
  }
  if (!w.exited) {
    kill(pid, SIGKILL);
    pump(&w, now_ms() + 2000, 0);
  }
  int status = 0;
  struct rusage ru;
  memset(&ru, 0, sizeof ru);
  wait4(pid, &status, 0, &ru);

  double started_at = -1;
  char stamp_args[1024] = "";
  if (o.stamp && enter_at >= 0 && !*note) {
    started_at = read_stamp(o.stamp, now_ms() + 5000, stamp_args, sizeof stamp_args);
    if (started_at < 0) note = "the launched program never wrote its stamp";
    else if (o.type && strcmp(stamp_args, o.type) != 0) note = "the launched program got the wrong answer";
  }
  reap_orphans();

  char outbuf[1024], errbuf[512];
  slurp_fd(out, outbuf, sizeof outbuf);
  slurp_fd(err, errbuf, sizeof errbuf);
  one_line(outbuf);
  one_line(errbuf);
  size_t ol = strlen(outbuf);
  while (ol && outbuf[ol - 1] == ' ') outbuf[--ol] = 0;
  if (!*note && o.expect && enter_at >= 0 && strcmp(outbuf, o.expect) != 0) note = "wrong answer printed";
  if (!*note && o.expect_in && enter_at >= 0 && !strstr(outbuf, o.expect_in)) note = "wrong answer printed";

  int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  double cpu = (double)(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 +
               (double)(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
  double map_ms = w.win ? w.map_at - t0 : -1;
  double drawn_ms = w.drawn_at ? w.drawn_at - t0 : -1;
  double enter_exit = enter_at >= 0 && w.exited ? w.exit_at - enter_at : -1;
  double enter_start = started_at >= 0 ? started_at - enter_at : -1;
  double enter_done = enter_exit;
  if (o.stamp) enter_done = enter_start >= 0 && enter_exit >= 0 ? (enter_start > enter_exit ? enter_start : enter_exit) : -1;
  if (*note && *errbuf) {
    static char full[768];
    snprintf(full, sizeof full, "%s; stderr: %.400s", note, errbuf);
    note = full;
  }
  // label ok map_ms enter_exit_ms enter_start_ms enter_done_ms maxrss_kib cpu_ms exit idle_ticks idle_syscalls
  // drawn_ms note
  printf("%s\t%d\t%.3f\t%.3f\t%.3f\t%.3f\t%ld\t%.3f\t%d\t%ld\t%ld\t%.3f\t%s\n", o.label, *note ? 0 : 1, map_ms,
         enter_exit, enter_start, enter_done, ru.ru_maxrss, cpu, code, idle_ticks, idle_syscalls, drawn_ms, note);
  XCloseDisplay(d);
  return *note ? 1 : 0;
}
