// The clipboard: the compositor's own selection, offered as UTF-8 text to the client with the keyboard focus and
// written into a reader's fd from the event loop, all at once, a byte per tick, or never until released. A client's
// own selection is only noted, and cancelled when the compositor takes the clipboard back.
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <wayland-server.h>

#include "testcomp.h"

// This is the only MIME type offered, and the only one Receive will serve.
static const char kMime[] = "text/plain;charset=utf-8";

// One reader being served.
struct Transfer {
  struct wl_list link;
  int fd;
  char* bytes;
  size_t size;
  // Bytes written so far. This is the first number in clipboard-end.
  size_t done;
  int rate_ms;
  // This is a writable-fd watch for unpaced transfers or a timer for paced ones. It is NULL for a
  // hanging transfer, which is how DataReleaseHanging finds those.
  struct wl_event_source* source;
};

static struct {
  struct wl_list devices;
  struct wl_list transfers;
  // Stays false until the compositor first sets a selection. Until then, devices are sent a NULL
  // selection.
  bool set;
  char* bytes;
  size_t size;
  int rate_ms;
  bool hang;
  struct wl_list offers;  // the offers made; those of an older selection have no user data and serve nothing
  // The client's source from set_selection. A destroy listener clears this pointer when the source
  // dies.
  struct wl_resource* client_source;
  struct wl_listener client_source_gone;
} clip;

// Ends a transfer, saying how much of the selection the reader got: all of it, or less when it closed its end first
// (seen at the next write) or a hanging transfer was released.
static void EndTransfer(struct Transfer* t) {
  // For example, a paced 5-byte transfer whose reader closes after 2 bytes reports "clipboard-end
  // 2 5".
  Emit("clipboard-end %zu %zu", t->done, t->size);
  // The watch or timer is removed before the fd is closed, so the loop never polls a closed fd.
  if (t->source != NULL) wl_event_source_remove(t->source);
  close(t->fd);
  free(t->bytes);
  wl_list_remove(&t->link);
  free(t);
}

// Writes what the pace allows; ends the transfer when all is written or the reader has gone.
static void Serve(struct Transfer* t) {
  bool failed = false;
  while (t->done < t->size) {
    // A paced transfer writes one byte per call; an unpaced one asks for all that remains and
    // loops on partial writes.
    const size_t chunk = t->rate_ms > 0 ? 1 : t->size - t->done;
    const ssize_t n = write(t->fd, t->bytes + t->done, chunk);
    if (n < 0 && errno == EINTR) continue;
    // A full pipe is not a failure. An unpaced transfer waits for the next writable event, and a
    // paced one for its next tick.
    if (n < 0 && errno == EAGAIN) break;
    // A zero write, or an error such as the reader having closed its end, ends the transfer.
    if (n <= 0) {
      failed = true;
      break;
    }
    t->done += (size_t)n;
    if (t->rate_ms > 0) break;
  }
  if (failed || t->done >= t->size) {
    EndTransfer(t);
  } else if (t->rate_ms > 0) {
    // wl_event_loop timers fire once, so the timer is re-armed after every byte until the transfer
    // ends.
    wl_event_source_timer_update(t->source, t->rate_ms);
  }
}

static int OnWritable(int fd, uint32_t mask, void* data) {
  (void)fd;
  struct Transfer* t = data;
  if ((mask & (WL_EVENT_HANGUP | WL_EVENT_ERROR)) != 0) {
    EndTransfer(t);
  } else {
    Serve(t);
  }
  return 0;
}

static int OnTick(void* data) {
  Serve(data);
  return 0;
}

static void StartTransfer(int fd) {
  struct Transfer* t = calloc(1, sizeof *t);
  if (t == NULL) abort();
  t->fd = fd;
  t->size = clip.size;
  t->rate_ms = clip.rate_ms;
  // One spare byte keeps the allocation non-zero for an empty selection.
  t->bytes = malloc(clip.size + 1);
  if (t->bytes == NULL) abort();
  memcpy(t->bytes, clip.bytes, clip.size);
  wl_list_insert(&clip.transfers, &t->link);
  // Non-blocking writes return EAGAIN on a full pipe instead of stalling the whole event loop.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  // A hanging transfer stays listed with no source and writes nothing until it is released.
  // Released at once, it reports 0 of size.
  if (clip.hang) return;
  struct wl_event_loop* loop = wl_display_get_event_loop(comp.display);
  if (clip.rate_ms > 0) {
    // The first byte goes out only after one interval, not immediately.
    t->source = wl_event_loop_add_timer(loop, OnTick, t);
    wl_event_source_timer_update(t->source, clip.rate_ms);
  } else {
    t->source = wl_event_loop_add_fd(loop, fd, WL_EVENT_WRITABLE, OnWritable, t);
  }
}

void DataReleaseHanging(void) {
  struct Transfer* t = NULL;
  struct Transfer* next = NULL;
  // The safe iteration is needed because EndTransfer unlinks and frees the entry.
  wl_list_for_each_safe(t, next, &clip.transfers, link) {
    if (t->source == NULL) EndTransfer(t);
  }
}

static void Accept(struct wl_client* client, struct wl_resource* resource, uint32_t serial, const char* mime) {
  (void)client;
  (void)resource;
  (void)serial;
  (void)mime;
}

static void Receive(struct wl_client* client, struct wl_resource* resource, const char* mime, int32_t fd) {
  (void)client;
  char* hex = HexOf(mime);
  Emit("clipboard-receive %s", hex);
  free(hex);
  // Only offers of the current selection carry &clip as user data; DataSetSelection clears it on
  // older ones. A receive on an old offer, or for another MIME type, just closes the fd, so the
  // reader sees end-of-file.
  if (clip.set && wl_resource_get_user_data(resource) != NULL && strcmp(mime, kMime) == 0) {
    StartTransfer(fd);
  } else {
    // The fd is the compositor's to close once it chooses not to serve it.
    close(fd);
  }
}

static void OfferDestroy(struct wl_client* client, struct wl_resource* resource) {
  (void)client;
  wl_resource_destroy(resource);
}

static void Finish(struct wl_client* client, struct wl_resource* resource) {
  (void)client;
  (void)resource;
}

static void SetActions(struct wl_client* client, struct wl_resource* resource, uint32_t actions, uint32_t preferred) {
  (void)client;
  (void)resource;
  (void)actions;
  (void)preferred;
}

static const struct wl_data_offer_interface kOffer = {Accept, Receive, OfferDestroy, Finish, SetActions};

static void SendSelection(struct wl_resource* device) {
  if (!clip.set) {
    wl_data_device_send_selection(device, NULL);
    return;
  }
  // Each call creates a new server-side offer (id 0) for this device.
  struct wl_resource* offer =
      wl_resource_create(wl_resource_get_client(device), &wl_data_offer_interface, wl_resource_get_version(device), 0);
  if (offer == NULL) return;
  // The user data marks this offer as belonging to the current selection.
  wl_resource_set_implementation(offer, &kOffer, &clip, NULL);
  ListResource(&clip.offers, offer);
  // The order follows the protocol: introduce the offer, list its MIME type, then announce it as
  // the selection.
  wl_data_device_send_data_offer(device, offer);
  wl_data_offer_send_offer(offer, kMime);
  wl_data_device_send_selection(device, offer);
}

void DataFocus(const struct wl_client* client) {
  struct wl_resource* device = NULL;
  // A client may hold several data devices, and each one is sent the selection.
  wl_resource_for_each(device, &clip.devices) {
    if (wl_resource_get_client(device) == client) SendSelection(device);
  }
}

static void ForgetClientSource(void) {
  if (clip.client_source == NULL) return;
  wl_list_remove(&clip.client_source_gone.link);
  clip.client_source = NULL;
}

void DataSetSelection(const char* bytes, size_t size, int rate_ms, bool hang) {
  // The compositor taking the clipboard cancels the client's source before forgetting it.
  if (clip.client_source != NULL) wl_data_source_send_cancelled(clip.client_source);
  ForgetClientSource();
  free(clip.bytes);
  // The bytes are copied, so the caller may free its buffer afterwards.
  clip.bytes = malloc(size + 1);
  if (clip.bytes == NULL) abort();
  memcpy(clip.bytes, bytes, size);
  clip.size = size;
  clip.rate_ms = rate_ms;
  clip.hang = hang;
  clip.set = true;
  struct wl_resource* offer = NULL;
  // Every earlier offer loses its user data, so Receive will no longer serve it.
  wl_resource_for_each(offer, &clip.offers) {
    wl_resource_set_user_data(offer, NULL);
  }
  // Only the focused client learns of the new selection now. Others get it through SeatFocus when
  // they gain focus.
  if (comp.keyboard_focus != NULL) DataFocus(wl_resource_get_client(comp.keyboard_focus->resource));
}

struct wl_resource* DataClientSource(void) { return clip.client_source; }

static void OnClientSourceGone(struct wl_listener* listener, void* data) {
  (void)listener;
  (void)data;
  ForgetClientSource();
}

static void StartDrag(struct wl_client* client, struct wl_resource* resource, struct wl_resource* source,
                      struct wl_resource* origin, struct wl_resource* icon, uint32_t serial) {
  (void)client;
  (void)resource;
  (void)source;
  (void)origin;
  (void)icon;
  (void)serial;
}

static void SetSelection(struct wl_client* client, struct wl_resource* resource, struct wl_resource* source,
                         uint32_t serial) {
  (void)client;
  (void)resource;
  Emit("client-selection %u", serial);
  // Setting the same source again keeps it without cancelling. A NULL source only clears the noted
  // source.
  if (clip.client_source != NULL && clip.client_source != source) wl_data_source_send_cancelled(clip.client_source);
  ForgetClientSource();
  if (source == NULL) return;
  clip.client_source = source;
  clip.client_source_gone.notify = OnClientSourceGone;
  wl_resource_add_destroy_listener(source, &clip.client_source_gone);
}

static void DeviceRelease(struct wl_client* client, struct wl_resource* resource) {
  (void)client;
  wl_resource_destroy(resource);
}

static const struct wl_data_device_interface kDevice = {StartDrag, SetSelection, DeviceRelease};

static void CreateSource(struct wl_client* client, struct wl_resource* resource, uint32_t id) {
  // Sources are made by MakeStub at the manager's version. The only use made of one is that it is
  // noted and cancelled.
  MakeStub(client, &wl_data_source_interface, (uint32_t)wl_resource_get_version(resource), id);
}

static void GetDevice(struct wl_client* client, struct wl_resource* resource, uint32_t id, struct wl_resource* seat) {
  (void)seat;
  struct wl_resource* device =
      wl_resource_create(client, &wl_data_device_interface, wl_resource_get_version(resource), id);
  if (device == NULL) {
    wl_client_post_no_memory(client);
    return;
  }
  wl_resource_set_implementation(device, &kDevice, NULL, NULL);
  ListResource(&clip.devices, device);
  // A device created while its client has keyboard focus missed the send made at focus time, so it
  // is sent the selection now.
  if (comp.keyboard_focus != NULL && wl_resource_get_client(comp.keyboard_focus->resource) == client) {
    SendSelection(device);
  }
}

static const struct wl_data_device_manager_interface kManager = {CreateSource, GetDevice};

static void BindManager(struct wl_client* client, void* data, uint32_t version, uint32_t id) {
  (void)data;
  struct wl_resource* resource = wl_resource_create(client, &wl_data_device_manager_interface, (int)version, id);
  if (resource == NULL) return;
  wl_resource_set_implementation(resource, &kManager, NULL, NULL);
}

void DataInit(void) {
  wl_list_init(&clip.devices);
  wl_list_init(&clip.transfers);
  wl_list_init(&clip.offers);
  if (comp.options.no_data_device) return;
  // The manager is advertised at version 3.
  wl_global_create(comp.display, &wl_data_device_manager_interface, 3, NULL, BindManager);
}
