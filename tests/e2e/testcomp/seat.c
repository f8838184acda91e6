// wl_seat with its capabilities, the pointer and a touch object that does nothing; the keyboard is keyboard.c's.
#include <stdio.h>
#include <stdlib.h>

#include <wayland-server.h>

#include "testcomp.h"

// Serves wl_seat and wl_pointer, and hands keyboards to KeyboardCreate. seats holds every bound
// wl_seat so SeatCaps can reach each one, and pointers holds every wl_pointer. The focus surfaces
// live in comp and are shared with the keyboard code. SeatPointer moves comp.pointer_focus and
// sends leave, enter or motion, and SeatButton then goes only to the pointers of the focused
// surface's client. SeatForget must run whenever a surface dies, so neither focus points at freed
// memory.
static struct {
  struct wl_list seats;
  struct wl_list pointers;
  uint32_t caps;
} seat;

// Ownership is by client, so every pointer a client created counts; a NULL surface belongs to no
// one.
bool ClientOwns(struct wl_resource* resource, const struct Surface* surface) {
  return surface != NULL && wl_resource_get_client(resource) == wl_resource_get_client(surface->resource);
}

void SeatForget(const struct Surface* surface) {
  if (comp.keyboard_focus == surface) comp.keyboard_focus = NULL;
  if (comp.pointer_focus == surface) comp.pointer_focus = NULL;
}

// The caps are kept for seats bound later and sent now to every seat already bound.
void SeatCaps(uint32_t caps) {
  seat.caps = caps;
  struct wl_resource* resource = NULL;
  wl_resource_for_each(resource, &seat.seats) {
    wl_seat_send_capabilities(resource, caps);
  }
}

static void SendFrame(struct wl_resource* pointer) {
  // wl_pointer.frame exists only from version 5, so older pointers get the bare events.
  if (wl_resource_get_version(pointer) >= WL_POINTER_FRAME_SINCE_VERSION) wl_pointer_send_frame(pointer);
}

// One serial covers leave and enter. When focus moves from A (client 1) to B (client 2), client
// 1's pointers get leave and frame, and client 2's get enter and frame. The same surface again
// gives motion and frame; a NULL surface sends only the leave.
void SeatPointer(struct Surface* surface, double x, double y) {
  const struct Surface* old = comp.pointer_focus;
  const uint32_t serial = wl_display_next_serial(comp.display);
  const wl_fixed_t fx = wl_fixed_from_double(x);
  const wl_fixed_t fy = wl_fixed_from_double(y);
  struct wl_resource* pointer = NULL;
  wl_resource_for_each(pointer, &seat.pointers) {
    const bool leaves = old != surface && old != NULL && ClientOwns(pointer, old);
    const bool on = ClientOwns(pointer, surface);
    if (leaves) wl_pointer_send_leave(pointer, serial, old->resource);
    if (on && old != surface) wl_pointer_send_enter(pointer, serial, surface->resource, fx, fy);
    if (on && old == surface) wl_pointer_send_motion(pointer, NowMs(), fx, fy);
    if (leaves || on) SendFrame(pointer);
  }
  comp.pointer_focus = surface;
}

void SeatButton(uint32_t button, bool down, int64_t time_ms) {
  // A negative time_ms means use the current clock.
  const uint32_t time = time_ms >= 0 ? (uint32_t)time_ms : NowMs();
  const uint32_t serial = wl_display_next_serial(comp.display);
  struct wl_resource* pointer = NULL;
  wl_resource_for_each(pointer, &seat.pointers) {
    // Pointers of clients other than the focused surface's get nothing, and so does every pointer
    // when there is no focus.
    if (!ClientOwns(pointer, comp.pointer_focus)) continue;
    wl_pointer_send_button(pointer, serial, time, button,
                           down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    SendFrame(pointer);
  }
}

// Reports the cursor with its surface's last buffer, which a client commits before it sets the cursor.
static void SetCursor(struct wl_client* client, struct wl_resource* resource, uint32_t serial,
                      struct wl_resource* surface, int32_t x, int32_t y) {
  (void)client;
  (void)resource;
  (void)serial;
  // The id is "-" when the pointer is over nothing or over a surface that is not a toplevel.
  const struct Toplevel* under = comp.pointer_focus != NULL ? ToplevelOfSurface(comp.pointer_focus) : NULL;
  const struct Surface* image = surface != NULL ? SurfaceOf(surface) : NULL;
  char id[16] = "-";
  if (under != NULL) snprintf(id, sizeof id, "%u", under->id);
  // A NULL surface, which hides the cursor, is reported as size 0 by 0.
  Emit("cursor %s %d %d %d %d", id, x, y, image != NULL ? image->width : 0, image != NULL ? image->height : 0);
}

static void PointerRelease(struct wl_client* client, struct wl_resource* resource) {
  (void)client;
  Emit("pointer-release-request");
  wl_resource_destroy(resource);
}

// Runs for every destruction, including a client's disconnect, not only for release.
static void PointerGone(struct wl_resource* resource) {
  wl_list_remove(wl_resource_get_link(resource));
  Emit("pointer-gone");
}

static const struct wl_pointer_interface kPointer = {SetCursor, PointerRelease};

static void GetPointer(struct wl_client* client, struct wl_resource* resource, uint32_t id) {
  struct wl_resource* pointer =
      wl_resource_create(client, &wl_pointer_interface, wl_resource_get_version(resource), id);
  if (pointer == NULL) {
    wl_client_post_no_memory(client);
    return;
  }
  wl_resource_set_implementation(pointer, &kPointer, NULL, PointerGone);
  // Linked by hand, not through ListResource, which would replace PointerGone as the destructor.
  wl_list_insert(seat.pointers.prev, wl_resource_get_link(pointer));
  Emit("pointer-created");
}

static void GetTouch(struct wl_client* client, struct wl_resource* resource, uint32_t id) {
  MakeStub(client, &wl_touch_interface, (uint32_t)wl_resource_get_version(resource), id);
}

static void SeatRelease(struct wl_client* client, struct wl_resource* resource) {
  (void)client;
  wl_resource_destroy(resource);
}

static void GetKeyboard(struct wl_client* client, struct wl_resource* resource, uint32_t id) {
  KeyboardCreate(client, (uint32_t)wl_resource_get_version(resource), id);
}

static const struct wl_seat_interface kSeat = {GetPointer, GetKeyboard, GetTouch, SeatRelease};

static void BindSeat(struct wl_client* client, void* data, uint32_t version, uint32_t id) {
  (void)data;
  struct wl_resource* resource = wl_resource_create(client, &wl_seat_interface, (int)version, id);
  if (resource == NULL) return;
  wl_resource_set_implementation(resource, &kSeat, NULL, NULL);
  ListResource(&seat.seats, resource);
  wl_seat_send_capabilities(resource, seat.caps);
  // The name event exists only from version 2.
  if (version >= WL_SEAT_NAME_SINCE_VERSION) wl_seat_send_name(resource, "seat0");
}

void SeatInit(void) {
  wl_list_init(&seat.seats);
  wl_list_init(&seat.pointers);
  // Touch is never advertised by default; GetTouch still answers with an object that ignores its
  // requests.
  seat.caps = WL_SEAT_CAPABILITY_POINTER | WL_SEAT_CAPABILITY_KEYBOARD;
  KeyboardInit();
  wl_global_create(comp.display, &wl_seat_interface, comp.options.seat_version, NULL, BindSeat);
}
