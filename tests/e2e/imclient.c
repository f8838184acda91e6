// The end-to-end tests' input method on a wlroots compositor (zwp_input_method_v2). Each time a text input is
// activated it writes "content PURPOSE HINTS" on stdout, the content type the text input asked for, and commits
// argv[1] to it once. It runs until the compositor goes or stdin closes; "ready" on stdout says it is bound.
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <wayland-client.h>

#include "input-method-unstable-v2-client-protocol.h"

struct Method {
  struct wl_seat* seat;
  struct zwp_input_method_manager_v2* manager;
  struct zwp_input_method_v2* method;
  const char* text;
  uint32_t dones;      // done events so far, the serial a commit names
  int activating;      // an activate came and its done has not
  int active;
  uint32_t purpose, hints;
};

static void OnGlobal(void* data, struct wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
  (void)version;
  struct Method* m = data;
  if (strcmp(interface, wl_seat_interface.name) == 0 && m->seat == NULL) {
    m->seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
  } else if (strcmp(interface, zwp_input_method_manager_v2_interface.name) == 0) {
    m->manager = wl_registry_bind(registry, name, &zwp_input_method_manager_v2_interface, 1);
  }
}

static void OnGlobalRemove(void* data, struct wl_registry* registry, uint32_t name) {
  (void)data;
  (void)registry;
  (void)name;
}

static const struct wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

static void OnActivate(void* data, struct zwp_input_method_v2* method) {
  (void)method;
  struct Method* m = data;
  m->activating = 1;
  m->purpose = 0;
  m->hints = 0;
}

static void OnDeactivate(void* data, struct zwp_input_method_v2* method) {
  (void)method;
  struct Method* m = data;
  m->activating = 0;
  m->active = 0;
}

static void OnSurrounding(void* data, struct zwp_input_method_v2* method, const char* text, uint32_t cursor,
                          uint32_t anchor) {
  (void)data;
  (void)method;
  (void)text;
  (void)cursor;
  (void)anchor;
}

static void OnCause(void* data, struct zwp_input_method_v2* method, uint32_t cause) {
  (void)data;
  (void)method;
  (void)cause;
}

static void OnContentType(void* data, struct zwp_input_method_v2* method, uint32_t hint, uint32_t purpose) {
  (void)method;
  struct Method* m = data;
  m->hints = hint;
  m->purpose = purpose;
}

// The state an activate began is complete at its done: reported, and the text committed once for it.
static void OnDone(void* data, struct zwp_input_method_v2* method) {
  struct Method* m = data;
  ++m->dones;
  if (!m->activating) return;
  m->activating = 0;
  m->active = 1;
  printf("content %u %u\n", m->purpose, m->hints);
  fflush(stdout);
  zwp_input_method_v2_commit_string(method, m->text);
  zwp_input_method_v2_commit(method, m->dones);
}

static void OnUnavailable(void* data, struct zwp_input_method_v2* method) {
  (void)data;
  (void)method;
  fprintf(stderr, "tamblo_imclient: the seat has another input method\n");
  exit(1);
}

static const struct zwp_input_method_v2_listener kMethodListener = {
    OnActivate, OnDeactivate, OnSurrounding, OnCause, OnContentType, OnDone, OnUnavailable};

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: tamblo_imclient TEXT\n");
    return 2;
  }
  struct Method m = {0};
  m.text = argv[1];
  struct wl_display* display = wl_display_connect(NULL);
  if (display == NULL) {
    fprintf(stderr, "tamblo_imclient: no Wayland display\n");
    return 1;
  }
  struct wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistryListener, &m);
  wl_display_roundtrip(display);
  if (m.seat == NULL || m.manager == NULL) {
    fprintf(stderr, "tamblo_imclient: the compositor has no input method manager\n");
    return 1;
  }
  m.method = zwp_input_method_manager_v2_get_input_method(m.manager, m.seat);
  zwp_input_method_v2_add_listener(m.method, &kMethodListener, &m);
  wl_display_roundtrip(display);
  printf("ready\n");
  fflush(stdout);
  for (;;) {
    while (wl_display_prepare_read(display) != 0) wl_display_dispatch_pending(display);
    wl_display_flush(display);
    struct pollfd fds[2] = {{wl_display_get_fd(display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      wl_display_cancel_read(display);
      return 1;
    }
    if (fds[0].revents & POLLIN) {
      if (wl_display_read_events(display) < 0) return 1;
    } else {
      wl_display_cancel_read(display);
      if (fds[0].revents & (POLLERR | POLLHUP)) return 1;
    }
    if (wl_display_dispatch_pending(display) < 0) return 1;
    if (fds[1].revents & (POLLIN | POLLHUP)) {
      char buf[64];
      if (read(STDIN_FILENO, buf, sizeof buf) <= 0) return 0;
    }
  }
}
