// Presenting a frame: the widgets paint a pixman image, which goes to the window through MIT-SHM's XShmPutImage
// where the server shares memory with Tamblo, else through XPutImage.
#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include "platform/linux/x11/client.h"

namespace tamblo::x11 {

namespace {

bool gShmRefused = false;

int NoteShmRefused(Display* /*display*/, XErrorEvent* /*error*/) {
  gShmRefused = true;
  return 0;
}

// A segment of shared memory the server has attached for an image of w by h, or false, leaving nothing behind,
// when it refuses it, as a server on another machine does.
bool AttachShm(Client& c, Pixels& pixels, int w, int h) {
  pixels.image = XShmCreateImage(c.display, c.visual, static_cast<unsigned>(c.depth), ZPixmap, nullptr, &pixels.shm,
                                 static_cast<unsigned>(w), static_cast<unsigned>(h));
  if (pixels.image == nullptr) return false;
  const auto bytes = static_cast<std::size_t>(pixels.image->bytes_per_line) * static_cast<std::size_t>(h);
  pixels.shm.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  void* memory = pixels.shm.shmid < 0 ? nullptr : shmat(pixels.shm.shmid, nullptr, 0);
  // shmat's failure is the address -1.
  if (memory == reinterpret_cast<void*>(-1)) memory = nullptr;  // NOLINT(performance-no-int-to-ptr)
  bool attached = false;
  if (memory != nullptr) {
    pixels.shm.shmaddr = pixels.image->data = static_cast<char*>(memory);
    pixels.shm.readOnly = False;
    gShmRefused = false;
    const auto previous = XSetErrorHandler(NoteShmRefused);
    attached = XShmAttach(c.display, &pixels.shm) != 0;
    XSync(c.display, False);
    XSetErrorHandler(previous);
    attached = attached && !gShmRefused && !c.lost;
  }
  // Marked for removal at once: the segment goes when both sides have let go of it, whatever ends Tamblo.
  if (pixels.shm.shmid >= 0) shmctl(pixels.shm.shmid, IPC_RMID, nullptr);
  if (attached) return true;
  if (memory != nullptr) shmdt(memory);
  pixels.image->data = nullptr;
  XDestroyImage(pixels.image);
  pixels = Pixels{};
  return false;
}

// An image in Tamblo's own memory, in the host's byte order, which XPutImage converts to the server's.
bool MakeOwnImage(const Client& c, Pixels& pixels, int w, int h) {
  pixels.own.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  pixels.image = XCreateImage(c.display, c.visual, static_cast<unsigned>(c.depth), ZPixmap, 0,
                              reinterpret_cast<char*>(pixels.own.data()), static_cast<unsigned>(w),
                              static_cast<unsigned>(h), 32, w * 4);
  if (pixels.image == nullptr) return false;
  pixels.image->byte_order = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? LSBFirst : MSBFirst;
  return true;
}

// The window's frame pixels at its size now, made anew when that changed.
bool EnsurePixels(Client& c, Win& window, int w, int h) {
  Pixels& pixels = window.pixels;
  if (pixels.image != nullptr && pixels.width == w && pixels.height == h) return true;
  FreePixels(window);
  if (!c.shmTried) {
    c.shmTried = true;
    c.shm = XShmQueryExtension(c.display) != 0;
  }
  if (c.shm && !AttachShm(c, pixels, w, h)) c.shm = false;
  if (!c.shm && !MakeOwnImage(c, pixels, w, h)) return false;
  pixels.width = w;
  pixels.height = h;
  return true;
}

}  // namespace

void FreePixels(Win& window) {
  Client& c = TheClient();
  Pixels& pixels = window.pixels;
  if (pixels.image == nullptr) return;
  if (pixels.shm.shmaddr != nullptr) {
    if (!c.lost) XShmDetach(c.display, &pixels.shm);
    shmdt(pixels.shm.shmaddr);
  }
  // The pixels are not Xlib's to free.
  pixels.image->data = nullptr;
  XDestroyImage(pixels.image);
  pixels = Pixels{};
}

bool Redraw(WindowId id) {
  Client& c = TheClient();
  Win* window = WindowOf(id);
  if (window == nullptr || c.lost || !window->exposed) return false;
  const int w = DevicePixels(window->width);
  const int h = DevicePixels(window->height);
  if (!EnsurePixels(c, *window, w, h)) return false;
  XImage* frame = window->pixels.image;
  pixman_image_t* image = pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, reinterpret_cast<std::uint32_t*>(frame->data),
                                                   frame->bytes_per_line);
  widgets::PaintWindow(id, image, c.scale);
  pixman_image_unref(image);
  if (window->pixels.shm.shmaddr != nullptr) {
    XShmPutImage(c.display, window->id, window->gc, frame, 0, 0, 0, 0, static_cast<unsigned>(w),
                 static_cast<unsigned>(h), False);
    // The server reads the pixels after the request; the next frame is painted into them only once it has.
    XSync(c.display, False);
  } else {
    XPutImage(c.display, window->id, window->gc, frame, 0, 0, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h));
    XFlush(c.display);
  }
  return !c.lost;
}

}  // namespace tamblo::x11
