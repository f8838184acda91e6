// Reading what a client offers as its own selection or primary selection: the write end of a pipe goes out with the
// source's send event, and the bytes are collected from the event loop until the client closes it, then reported.
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <wayland-server.h>

#include "testcomp.h"

// One read under way: the bytes so far and the event line that reports them.
struct SourceRead {
  int fd;
  char* bytes;
  size_t size;
  const char* event;
  struct wl_event_source* source;
};

static void Finish(struct SourceRead* r) {
  char* hex = Hex(r->size > 0 ? r->bytes : NULL, r->size);
  Emit("%s %s", r->event, hex);
  free(hex);
  wl_event_source_remove(r->source);
  close(r->fd);
  free(r->bytes);
  free(r);
}

static int OnReadable(int fd, uint32_t mask, void* data) {
  struct SourceRead* r = data;
  char chunk[4096];
  const ssize_t n = read(fd, chunk, sizeof chunk);
  if (n > 0) {
    char* grown = realloc(r->bytes, r->size + (size_t)n + 1);
    if (grown == NULL) abort();
    memcpy(grown + r->size, chunk, (size_t)n);
    r->bytes = grown;
    r->size += (size_t)n;
  } else if (n == 0 || (errno != EAGAIN && errno != EINTR) || (mask & WL_EVENT_ERROR) != 0) {
    Finish(r);
  }
  return 0;
}

bool ReadSource(SourceSend send, struct wl_resource* source, const char* mime, const char* event) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  struct SourceRead* r = calloc(1, sizeof *r);
  if (r == NULL) abort();
  r->fd = fds[0];
  r->bytes = malloc(1);
  if (r->bytes == NULL) abort();
  r->event = event;
  // libwayland sends a duplicate of the descriptor, so the client holds the only write end once this one closes.
  send(source, mime, fds[1]);
  close(fds[1]);
  r->source = wl_event_loop_add_fd(wl_display_get_event_loop(comp.display), fds[0], WL_EVENT_READABLE, OnReadable, r);
  return true;
}
