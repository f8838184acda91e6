// xdg-activation: token requests are reported and answered with testtoken-N (never, with --never-token), and each
// activation is reported with the token and the toplevel it names.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <wayland-server.h>

#include "testcomp.h"
#include "xdg-activation-v1-server-protocol.h"

// Per-token state collected from the set_* requests until commit. It is held as the token
// resource's user data and freed in TokenGone.
struct Token {
  char* app_id;
  bool has_serial;
  uint32_t serial;
  struct wl_resource* surface;
  // This listener is linked onto the surface's destroy list only while surface is non-NULL, which
  // is how ForgetSurface knows whether to unlink it.
  struct wl_listener surface_gone;
  // The first commit sets this flag. A second commit posts a protocol error instead of being
  // reported again.
  bool committed;
};

// One counter is shared by every token of every client. It is pre-incremented, so the first token
// sent is testtoken-1 and the next is testtoken-2.
static unsigned tokens_sent;

static struct Token* TokenOf(struct wl_resource* resource) { return wl_resource_get_user_data(resource); }

// Called when the token gets a new surface, when the surface dies and when the token dies. This
// keeps the single embedded listener from being linked twice or left on a dead surface's list.
static void ForgetSurface(struct Token* token) {
  if (token->surface != NULL) wl_list_remove(&token->surface_gone.link);
  token->surface = NULL;
}

static void OnSurfaceGone(struct wl_listener* listener, void* data) {
  (void)data;
  struct Token* token = wl_container_of(listener, token, surface_gone);
  ForgetSurface(token);
}

// Gives 0 both for a NULL surface and for a surface that no toplevel uses, so callers can emit the
// id without checking.
static unsigned ToplevelIdOf(struct wl_resource* surface) {
  const struct Toplevel* toplevel = surface != NULL ? ToplevelOfSurface(SurfaceOf(surface)) : NULL;
  return toplevel != NULL ? toplevel->id : 0u;
}

static void SetSerial(struct wl_client* client, struct wl_resource* resource, uint32_t serial,
                      struct wl_resource* seat) {
  (void)client;
  (void)seat;
  struct Token* token = TokenOf(resource);
  token->has_serial = true;
  token->serial = serial;
}

static void SetAppId(struct wl_client* client, struct wl_resource* resource, const char* app_id) {
  (void)client;
  struct Token* token = TokenOf(resource);
  free(token->app_id);
  // A repeated set_app_id keeps only the last value.
  token->app_id = strdup(app_id);
}

static void SetSurface(struct wl_client* client, struct wl_resource* resource, struct wl_resource* surface) {
  (void)client;
  struct Token* token = TokenOf(resource);
  // The old surface's listener must come off first, because the one embedded listener can sit on
  // only one destroy list.
  ForgetSurface(token);
  token->surface = surface;
  token->surface_gone.notify = OnSurfaceGone;
  wl_resource_add_destroy_listener(surface, &token->surface_gone);
}

static void Commit(struct wl_client* client, struct wl_resource* resource) {
  (void)client;
  struct Token* token = TokenOf(resource);
  if (token->committed) {
    wl_resource_post_error(resource, XDG_ACTIVATION_TOKEN_V1_ERROR_ALREADY_USED, "the token was committed already");
    return;
  }
  token->committed = true;
  char* app_id = HexOf(token->app_id);
  // "-" is reported when the client gave no serial. A uint32_t needs at most 10 digits, so 16
  // bytes are enough.
  char serial[16] = "-";
  if (token->has_serial) snprintf(serial, sizeof serial, "%u", token->serial);
  // The app id goes out in hex so the event stays a fixed number of space-separated words.
  Emit("token-request %s %s %u", app_id, serial, token->surface != NULL ? ToplevelIdOf(token->surface) : 0u);
  free(app_id);
  // With never_token the request is still reported, but no done event is sent, so the client is
  // left without a token.
  if (comp.options.never_token) return;
  char text[32];
  // The counter only advances when a token is actually sent.
  snprintf(text, sizeof text, "testtoken-%u", ++tokens_sent);
  xdg_activation_token_v1_send_done(resource, text);
  Emit("token-sent %s", text);
}

static void Destroy(struct wl_client* client, struct wl_resource* resource) {
  (void)client;
  wl_resource_destroy(resource);
}

static const struct xdg_activation_token_v1_interface kToken = {SetSerial, SetAppId, SetSurface, Commit, Destroy};

static void TokenGone(struct wl_resource* resource) {
  struct Token* token = TokenOf(resource);
  ForgetSurface(token);
  free(token->app_id);
  free(token);
}

static void GetToken(struct wl_client* client, struct wl_resource* resource, uint32_t id) {
  // calloc starts the token with no app id, no serial, no surface and not committed.
  struct Token* token = calloc(1, sizeof *token);
  if (token == NULL) abort();
  struct wl_resource* token_resource =
      wl_resource_create(client, &xdg_activation_token_v1_interface, wl_resource_get_version(resource), id);
  if (token_resource == NULL) {
    free(token);
    wl_client_post_no_memory(client);
    return;
  }
  // TokenGone runs however the resource dies, whether by the destroy request or when the client
  // goes. It unlinks the surface listener before freeing.
  wl_resource_set_implementation(token_resource, &kToken, token, TokenGone);
}

static void Activate(struct wl_client* client, struct wl_resource* resource, const char* token,
                     struct wl_resource* surface) {
  (void)client;
  (void)resource;
  char* hex = HexOf(token);
  // Activation is only reported and changes no focus. The token string is not compared with the
  // tokens sent, so any string is reported as given.
  Emit("activate %s %u", hex, ToplevelIdOf(surface));
  free(hex);
}

static const struct xdg_activation_v1_interface kActivation = {Destroy, GetToken, Activate};

static void BindActivation(struct wl_client* client, void* data, uint32_t version, uint32_t id) {
  (void)data;
  struct wl_resource* resource = wl_resource_create(client, &xdg_activation_v1_interface, (int)version, id);
  if (resource == NULL) return;
  wl_resource_set_implementation(resource, &kActivation, NULL, NULL);
}

void ActivationInit(void) {
  if (comp.options.no_activation) return;
  // With no_activation the global is never created, so clients see no xdg-activation at all.
  wl_global_create(comp.display, &xdg_activation_v1_interface, 1, NULL, BindActivation);
}
