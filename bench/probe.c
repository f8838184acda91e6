// An LD_PRELOAD library that timestamps the milestones of a toolkit program's start-up: end of dynamic
// loading, main, the X connection, the input method, font discovery (and the wait for Tamblo's font set-up
// thread), window creation and mapping, the first text drawn. Each call is written to the file named by
// BENCH_PROBE_OUT as "<ms since BENCH_T0> <ms spent in the call> <name>", where BENCH_T0 is the monotonic time of
// the exec.
#define _GNU_SOURCE
#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static double t0;
static int out_fd = -1;

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

static void note(const char* name, double start, double end) {
  if (out_fd < 0) return;
  char line[160];
  int n = snprintf(line, sizeof line, "%.3f %.3f %s\n", start - t0, end - start, name);
  if (n > 0 && write(out_fd, line, (size_t)n) < 0) out_fd = -1;
}

__attribute__((constructor)) static void probe_init(void) {
  double at = now_ms();
  const char* s = getenv("BENCH_T0");
  t0 = s ? strtod(s, NULL) : at;
  const char* path = getenv("BENCH_PROBE_OUT");
  if (path) out_fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  // Preloaded libraries' constructors run once every library is mapped and relocated.
  note("libraries loaded", at, at);
}

#define REAL(name) static __typeof__(name)* real_##name; if (!real_##name) real_##name = (__typeof__(name)*)dlsym(RTLD_NEXT, #name)

// Wraps a call: f is the real call expression, name the label.
#define TIMED(name, expr)      \
  double start_ = now_ms();    \
  __typeof__(expr) r_ = expr;  \
  note(name, start_, now_ms()); \
  return r_

typedef int (*MainFn)(int, char**, char**);
static MainFn real_main;

static int probe_main(int argc, char** argv, char** envp) {
  double at = now_ms();
  note("main", at, at);
  return real_main(argc, argv, envp);
}

int __libc_start_main(MainFn main_fn, int argc, char** argv, void (*init)(void), void (*fini)(void),
                      void (*rtld_fini)(void), void* stack_end) {
  typedef int (*StartFn)(MainFn, int, char**, void (*)(void), void (*)(void), void (*)(void), void*);
  StartFn real = (StartFn)dlsym(RTLD_NEXT, "__libc_start_main");
  real_main = main_fn;
  return real(probe_main, argc, argv, init, fini, rtld_fini, stack_end);
}

Display* XOpenDisplay(const char* name) {
  REAL(XOpenDisplay);
  TIMED("XOpenDisplay", real_XOpenDisplay(name));
}

XIM XOpenIM(Display* d, struct _XrmHashBucketRec* db, char* res_name, char* res_class) {
  REAL(XOpenIM);
  TIMED("XOpenIM", real_XOpenIM(d, db, res_name, res_class));
}

XFontSet XCreateFontSet(Display* d, const char* base, char*** missing, int* count, char** def) {
  REAL(XCreateFontSet);
  TIMED("XCreateFontSet", real_XCreateFontSet(d, base, missing, count, def));
}

Window XCreateWindow(Display* d, Window parent, int x, int y, unsigned w, unsigned h, unsigned bw, int depth,
                     unsigned cls, Visual* v, unsigned long mask, XSetWindowAttributes* a) {
  REAL(XCreateWindow);
  TIMED("XCreateWindow", real_XCreateWindow(d, parent, x, y, w, h, bw, depth, cls, v, mask, a));
}

int XMapWindow(Display* d, Window w) {
  REAL(XMapWindow);
  TIMED("XMapWindow", real_XMapWindow(d, w));
}

int XMapRaised(Display* d, Window w) {
  REAL(XMapRaised);
  TIMED("XMapRaised", real_XMapRaised(d, w));
}

int XSync(Display* d, Bool discard) {
  REAL(XSync);
  TIMED("XSync", real_XSync(d, discard));
}

FcBool FcInit(void) {
  REAL(FcInit);
  TIMED("FcInit", real_FcInit());
}

FcConfig* FcInitLoadConfigAndFonts(void) {
  REAL(FcInitLoadConfigAndFonts);
  TIMED("FcInitLoadConfigAndFonts", real_FcInitLoadConfigAndFonts());
}

Bool XftInit(const char* config) {
  REAL(XftInit);
  TIMED("XftInit", real_XftInit(config));
}

FcPattern* FcNameParse(const FcChar8* name) {
  REAL(FcNameParse);
  TIMED("FcNameParse", real_FcNameParse(name));
}

void XftDefaultSubstitute(Display* d, int screen, FcPattern* p) {
  REAL(XftDefaultSubstitute);
  double start = now_ms();
  real_XftDefaultSubstitute(d, screen, p);
  note("XftDefaultSubstitute", start, now_ms());
}

XftFont* XftFontOpenPattern(Display* d, FcPattern* p) {
  REAL(XftFontOpenPattern);
  TIMED("XftFontOpenPattern", real_XftFontOpenPattern(d, p));
}

FcPattern* XftFontMatch(Display* d, int screen, const FcPattern* p, FcResult* result) {
  REAL(XftFontMatch);
  TIMED("XftFontMatch", real_XftFontMatch(d, screen, p, result));
}

XftDraw* XftDrawCreate(Display* d, Drawable dr, Visual* v, Colormap c) {
  REAL(XftDrawCreate);
  TIMED("XftDrawCreate", real_XftDrawCreate(d, dr, v, c));
}

void XftDrawStringUtf8(XftDraw* draw, const XftColor* color, XftFont* font, int x, int y, const FcChar8* s,
                       int len) {
  REAL(XftDrawStringUtf8);
  double start = now_ms();
  real_XftDrawStringUtf8(draw, color, font, x, y, s, len);
  note("XftDrawStringUtf8", start, now_ms());
}

void XftDrawString32(XftDraw* draw, const XftColor* color, XftFont* font, int x, int y, const FcChar32* s,
                     int len) {
  REAL(XftDrawString32);
  double start = now_ms();
  real_XftDrawString32(draw, color, font, x, y, s, len);
  note("XftDrawString32", start, now_ms());
}

// Tamblo's main thread joining its font set-up thread: how long it waited for fontconfig.
int pthread_join(pthread_t thread, void** value) {
  REAL(pthread_join);
  TIMED("pthread_join (waiting for the font set-up thread)", real_pthread_join(thread, value));
}

int XNextEvent(Display* d, XEvent* ev) {
  REAL(XNextEvent);
  TIMED("XNextEvent", real_XNextEvent(d, ev));
}

void* dlopen(const char* file, int mode) {
  REAL(dlopen);
  double start = now_ms();
  void* r = real_dlopen(file, mode);
  char name[96];
  snprintf(name, sizeof name, "dlopen %s", file ? file : "(self)");
  note(name, start, now_ms());
  return r;
}
