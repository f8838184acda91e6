// A library the end-to-end tests preload into tamblo to see whether it asks Xlib for an input method: each call of
// XOpenIM appends a line, "XOpenIM", to the file named by TAMBLO_XIM_SPY, then goes on to libX11's.
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

extern "C" XIM XOpenIM(Display* display, XrmDatabase database, char* resName, char* resClass) {
  if (const char* path = std::getenv("TAMBLO_XIM_SPY"); path != nullptr) {
    const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) {
      static constexpr char kLine[] = "XOpenIM\n";
      if (write(fd, kLine, sizeof kLine - 1) != static_cast<ssize_t>(sizeof kLine - 1)) std::perror("TAMBLO_XIM_SPY");
      close(fd);
    }
  }
  // libX11 came with tamblo's X11 plugin, loaded locally, so RTLD_NEXT would not find it.
  using Open = XIM (*)(Display*, XrmDatabase, char*, char*);
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  const auto real = x11 == nullptr ? nullptr : reinterpret_cast<Open>(dlsym(x11, "XOpenIM"));
  if (x11 != nullptr) dlclose(x11);
  return real == nullptr ? nullptr : real(display, database, resName, resClass);
}
