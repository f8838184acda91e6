// xdg_toplevel: the toplevels the tests watch, numbered from 1 in creation order, each request reported as an event,
// and the configure the compositor sends them.
#include <stdlib.h>

#include <wayland-server.h>

#include "testcomp.h"
#include "xdg-decoration-unstable-v1-server-protocol.h"
#include "xdg-shell-server-protocol.h"

void SendConfigure(struct Toplevel* t) {
  struct wl_array states;
  wl_array_init(&states);
  uint32_t* state = wl_array_add(&states, sizeof *state);
  if (state == NULL) abort();
  *state = XDG_TOPLEVEL_STATE_ACTIVATED;
  xdg_toplevel_send_configure(t->resource, 0, 0, &states);
  wl_array_release(&states);
  const uint32_t serial = wl_display_next_serial(comp.display);
  t->xdg->sent_any = true;
  t->xdg->last_sent = serial;
  xdg_surface_send_configure(t->xdg->resource, serial);
  Emit("configured %u %u", t->id, serial);
}

struct Toplevel* FindToplevel(unsigned id) {
  struct Toplevel* t = NULL;
  wl_list_for_each(t, &comp.toplevels, link) {
    if (t->id == id) return t;
  }
  return NULL;
}

static void SetParent(struct wl_client* client, struct wl_resource* resource, struct wl_resource* parent) {
  (void)client;
  struct Toplevel* t = wl_resource_get_user_data(resource);
  const struct Toplevel* p = parent != NULL ? wl_resource_get_user_data(parent) : NULL;
  if (p == t) {
    wl_resource_post_error(resource, XDG_TOPLEVEL_ERROR_INVALID_PARENT, "a toplevel cannot be its own parent");
    return;
  }
  Emit("parent %u %u", t->id, p != NULL ? p->id : 0u);
}

static void SetTitle(struct wl_client* client, struct wl_resource* resource, const char* title) {
  (void)client;
  const struct Toplevel* t = wl_resource_get_user_data(resource);
  char* hex = HexOf(title);
  Emit("title %u %s", t->id, hex);
  free(hex);
}

static void SetAppId(struct wl_client* client, struct wl_resource* resource, const char* app_id) {
  (void)client;
  const struct Toplevel* t = wl_resource_get_user_data(resource);
  char* hex = HexOf(app_id);
  Emit("app-id %u %s", t->id, hex);
  free(hex);
}

static void ShowWindowMenu(struct wl_client* client, struct wl_resource* resource, struct wl_resource* seat,
                           uint32_t serial, int32_t x, int32_t y) {
  (void)client;
  (void)resource;
  (void)seat;
  (void)serial;
  (void)x;
  (void)y;
}

static void Move(struct wl_client* client, struct wl_resource* resource, struct wl_resource* seat, uint32_t serial) {
  (void)client;
  (void)resource;
  (void)seat;
  (void)serial;
}

static void Resize(struct wl_client* client, struct wl_resource* resource, struct wl_resource* seat, uint32_t serial,
                   uint32_t edges) {
  (void)client;
  (void)resource;
  (void)seat;
  (void)serial;
  (void)edges;
}

static void SetSize(struct wl_resource* resource, const char* which, int32_t width, int32_t height) {
  const struct Toplevel* t = wl_resource_get_user_data(resource);
  if (width < 0 || height < 0) {
    wl_resource_post_error(resource, XDG_TOPLEVEL_ERROR_INVALID_SIZE, "negative %s size", which);
    return;
  }
  Emit("%s-size %u %d %d", which, t->id, width, height);
}

static void SetMaxSize(struct wl_client* client, struct wl_resource* resource, int32_t width, int32_t height) {
  (void)client;
  SetSize(resource, "max", width, height);
}

static void SetMinSize(struct wl_client* client, struct wl_resource* resource, int32_t width, int32_t height) {
  (void)client;
  SetSize(resource, "min", width, height);
}

static void NoState(struct wl_client* client, struct wl_resource* resource) {
  (void)client;
  (void)resource;
}

static void SetFullscreen(struct wl_client* client, struct wl_resource* resource, struct wl_resource* output) {
  (void)client;
  (void)resource;
  (void)output;
}

static void DestroyToplevel(struct wl_client* client, struct wl_resource* resource) {
  (void)client;
  const struct Toplevel* t = wl_resource_get_user_data(resource);
  if (t->decoration != NULL) {
    wl_resource_post_error(t->decoration, ZXDG_TOPLEVEL_DECORATION_V1_ERROR_ORPHANED,
                           "the toplevel went before its decoration object");
    return;
  }
  wl_resource_destroy(resource);
}

static const struct xdg_toplevel_interface kToplevel = {
    .destroy = DestroyToplevel,
    .set_parent = SetParent,
    .set_title = SetTitle,
    .set_app_id = SetAppId,
    .show_window_menu = ShowWindowMenu,
    .move = Move,
    .resize = Resize,
    .set_max_size = SetMaxSize,
    .set_min_size = SetMinSize,
    .set_maximized = NoState,
    .unset_maximized = NoState,
    .set_fullscreen = SetFullscreen,
    .unset_fullscreen = NoState,
    .set_minimized = NoState,
};

static void ToplevelGone(struct wl_resource* resource) {
  struct Toplevel* t = wl_resource_get_user_data(resource);
  Emit("destroyed %u", t->id);
  DecorationToplevelGone(t);
  if (t->xdg != NULL) t->xdg->toplevel = NULL;
  wl_list_remove(&t->link);
  free(t);
}

struct Toplevel* CreateToplevel(struct wl_client* client, uint32_t version, uint32_t id, struct XdgSurface* xdg) {
  struct Toplevel* t = calloc(1, sizeof *t);
  if (t == NULL) abort();
  t->resource = wl_resource_create(client, &xdg_toplevel_interface, (int)version, id);
  if (t->resource == NULL) {
    free(t);
    wl_client_post_no_memory(client);
    return NULL;
  }
  t->xdg = xdg;
  t->id = comp.next_toplevel_id++;
  wl_list_insert(comp.toplevels.prev, &t->link);
  wl_resource_set_implementation(t->resource, &kToplevel, t, ToplevelGone);
  Emit("toplevel %u", t->id);
  return t;
}
