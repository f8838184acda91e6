// text-input-v3 from the input method's side: each request is reported as the client makes it, the text inputs
// follow the keyboard focus, and the commands send preedit, commit, delete and done as an input method would.
#include <stdlib.h>

#include <wayland-server.h>

#include "testcomp.h"
#include "text-input-unstable-v3-server-protocol.h"

struct TextInput {
  struct wl_resource* resource;
  struct wl_list link;
  uint32_t commits;  // the serial the protocol asks done to carry
};

static struct wl_list inputs;

static void Destroy(struct wl_client* client, struct wl_resource* resource) {
  (void)client;
  wl_resource_destroy(resource);
}

static void Enable(struct wl_client* client, struct wl_resource* resource) {
  (void)client;
  (void)resource;
  Emit("text-input enable");
}

static void Disable(struct wl_client* client, struct wl_resource* resource) {
  (void)client;
  (void)resource;
  Emit("text-input disable");
}

static void SetSurrounding(struct wl_client* client, struct wl_resource* resource, const char* text, int32_t cursor,
                           int32_t anchor) {
  (void)client;
  (void)resource;
  char* hex = HexOf(text);
  Emit("text-input surrounding %d %d %s", cursor, anchor, hex);
  free(hex);
}

static void SetChangeCause(struct wl_client* client, struct wl_resource* resource, uint32_t cause) {
  (void)client;
  (void)resource;
  Emit("text-input change-cause %u", cause);
}

static void SetContentType(struct wl_client* client, struct wl_resource* resource, uint32_t hint, uint32_t purpose) {
  (void)client;
  (void)resource;
  Emit("text-input content-type %u %u", hint, purpose);
}

static void SetCursorRectangle(struct wl_client* client, struct wl_resource* resource, int32_t x, int32_t y,
                               int32_t width, int32_t height) {
  (void)client;
  (void)resource;
  Emit("text-input cursor-rect %d %d %d %d", x, y, width, height);
}

static void Commit(struct wl_client* client, struct wl_resource* resource) {
  (void)client;
  struct TextInput* input = wl_resource_get_user_data(resource);
  ++input->commits;
  Emit("text-input commit %u", input->commits);
}

static const struct zwp_text_input_v3_interface kTextInput = {
    Destroy, Enable, Disable, SetSurrounding, SetChangeCause, SetContentType, SetCursorRectangle, Commit,
};

static void TextInputGone(struct wl_resource* resource) {
  struct TextInput* input = wl_resource_get_user_data(resource);
  wl_list_remove(&input->link);
  free(input);
}

static bool Focused(const struct TextInput* input, const struct Surface* surface) {
  return surface != NULL && wl_resource_get_client(input->resource) == wl_resource_get_client(surface->resource);
}

void TextInputFocus(struct Surface* old_focus, struct Surface* new_focus) {
  struct TextInput* input = NULL;
  wl_list_for_each(input, &inputs, link) {
    if (Focused(input, old_focus)) zwp_text_input_v3_send_leave(input->resource, old_focus->resource);
    if (Focused(input, new_focus)) zwp_text_input_v3_send_enter(input->resource, new_focus->resource);
  }
}

void TextInputPreedit(const char* text, int32_t begin, int32_t end) {
  struct TextInput* input = NULL;
  wl_list_for_each(input, &inputs, link) {
    if (Focused(input, comp.keyboard_focus)) zwp_text_input_v3_send_preedit_string(input->resource, text, begin, end);
  }
}

void TextInputCommit(const char* text) {
  struct TextInput* input = NULL;
  wl_list_for_each(input, &inputs, link) {
    if (Focused(input, comp.keyboard_focus)) zwp_text_input_v3_send_commit_string(input->resource, text);
  }
}

void TextInputDelete(uint32_t before, uint32_t after) {
  struct TextInput* input = NULL;
  wl_list_for_each(input, &inputs, link) {
    if (Focused(input, comp.keyboard_focus)) {
      zwp_text_input_v3_send_delete_surrounding_text(input->resource, before, after);
    }
  }
}

void TextInputDone(bool counted, uint32_t serial) {
  struct TextInput* input = NULL;
  wl_list_for_each(input, &inputs, link) {
    if (Focused(input, comp.keyboard_focus)) {
      zwp_text_input_v3_send_done(input->resource, counted ? input->commits : serial);
    }
  }
}

static void GetTextInput(struct wl_client* client, struct wl_resource* resource, uint32_t id,
                         struct wl_resource* seat) {
  (void)seat;
  struct TextInput* input = calloc(1, sizeof *input);
  if (input == NULL) abort();
  input->resource = wl_resource_create(client, &zwp_text_input_v3_interface, wl_resource_get_version(resource), id);
  if (input->resource == NULL) {
    free(input);
    wl_client_post_no_memory(client);
    return;
  }
  wl_resource_set_implementation(input->resource, &kTextInput, input, TextInputGone);
  wl_list_insert(inputs.prev, &input->link);
  Emit("text-input created");
  if (Focused(input, comp.keyboard_focus)) zwp_text_input_v3_send_enter(input->resource, comp.keyboard_focus->resource);
}

static const struct zwp_text_input_manager_v3_interface kManager = {Destroy, GetTextInput};

static void BindManager(struct wl_client* client, void* data, uint32_t version, uint32_t id) {
  (void)data;
  struct wl_resource* resource = wl_resource_create(client, &zwp_text_input_manager_v3_interface, (int)version, id);
  if (resource == NULL) return;
  wl_resource_set_implementation(resource, &kManager, NULL, NULL);
}

void TextInputInit(void) {
  wl_list_init(&inputs);
  if (comp.options.no_text_input) return;
  wl_global_create(comp.display, &zwp_text_input_manager_v3_interface, 1, NULL, BindManager);
}
