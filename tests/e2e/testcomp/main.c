// The tests' own Wayland compositor: no screen, no rendering, scripted by line commands on stdin (commands.c) and
// watched through event lines on stdout. Options choose the globals it offers and how it misbehaves.
#include <errno.h>
#include <getopt.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <wayland-server.h>

#include "testcomp.h"

// Runs a Wayland server for end-to-end tests whose whole state lives in the one global comp,
// filled in by ParseOptions and main and then read by every other module. main opens the socket,
// registers the protocol logger and the client listeners, and calls each module's Init to create
// its globals. It then puts stdin into the event loop and blocks in wl_display_run. Each complete
// stdin line goes to RunCommand, and everything the compositor observes comes out through Emit as
// one flushed line. Hex and Unhex carry byte strings through that line format, so spaces and
// newlines inside them never split a field.
struct Comp comp;

// Every event is one line, flushed at once so a test that reads stdout sees it before the
// compositor blocks again.
void Emit(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vprintf(format, args);
  va_end(args);
  putchar('\n');
  fflush(stdout);
}

// Two lowercase digits per byte, so "hi" becomes "6869"; NULL becomes "-" while a zero-length
// buffer becomes the empty string, so absent and empty stay distinct. The caller frees the result.
char* Hex(const char* bytes, size_t size) {
  if (bytes == NULL) return strdup("-");
  char* out = malloc(size * 2 + 1);
  if (out == NULL) abort();
  // Each snprintf writes two digits and a NUL, and the next byte's digits overwrite that NUL; the
  // terminator is set after the loop.
  for (size_t i = 0; i < size; ++i) snprintf(out + i * 2, 3, "%02x", (unsigned char)bytes[i]);
  out[size * 2] = '\0';
  return out;
}

char* HexOf(const char* text) { return Hex(text, text == NULL ? 0 : strlen(text)); }

static int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Inverse of Hex: "-" gives NULL with size 0 and ok true. An odd length or any non-hex digit sets
// ok false. The result is always NUL-terminated at length/2 and must be freed by the caller unless
// it is NULL.
char* Unhex(const char* hex, size_t* size, bool* ok) {
  *ok = true;
  if (strcmp(hex, "-") == 0) {
    if (size != NULL) *size = 0;
    return NULL;
  }
  const size_t length = strlen(hex);
  char* out = malloc(length / 2 + 1);
  if (out == NULL) abort();
  *ok = length % 2 == 0;
  // The loop stops at the first pair that fails, leaving ok false.
  for (size_t i = 0; *ok && i < length / 2; ++i) {
    const int high = HexDigit(hex[i * 2]);
    const int low = HexDigit(hex[i * 2 + 1]);
    *ok = high >= 0 && low >= 0;
    out[i] = (char)(high * 16 + low);
  }
  out[length / 2] = '\0';
  if (size != NULL) *size = length / 2;
  return out;
}

// Monotonic milliseconds cut to 32 bits, the width of Wayland's time fields: tv_sec 5 and tv_nsec
// 250000000 give 5250. The value wraps after 2^32 ms.
uint32_t NowMs(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (uint32_t)((uint64_t)now.tv_sec * 1000u + (uint64_t)now.tv_nsec / 1000000u);
}

// Serves objects whose requests need no handling: a request named destroy or release frees the
// resource, and every other request is accepted and ignored.
static int StubDispatch(const void* implementation, void* target, uint32_t opcode, const struct wl_message* message,
                        union wl_argument* args) {
  (void)implementation;
  (void)opcode;
  (void)args;
  if (strcmp(message->name, "destroy") == 0 || strcmp(message->name, "release") == 0) wl_resource_destroy(target);
  return 0;
}

struct wl_resource* MakeStub(struct wl_client* client, const struct wl_interface* interface, uint32_t version,
                             uint32_t id) {
  struct wl_resource* resource = wl_resource_create(client, interface, (int)version, id);
  if (resource == NULL) {
    wl_client_post_no_memory(client);
    return NULL;
  }
  wl_resource_set_dispatcher(resource, StubDispatch, NULL, NULL, NULL);
  return resource;
}

static void Unlink(struct wl_resource* resource) { wl_list_remove(wl_resource_get_link(resource)); }

// Appends at the tail and makes unlinking the destructor, so the list holds only live resources.
// This replaces any destructor set earlier, so callers set their implementation before this call,
// not after.
void ListResource(struct wl_list* list, struct wl_resource* resource) {
  wl_list_insert(list->prev, wl_resource_get_link(resource));
  wl_resource_set_destructor(resource, Unlink);
}

// Binds and protocol errors are reported from what goes over the wire, so libwayland's own wl_shm global and the
// errors libwayland raises itself are seen as well as the ones raised here; an error is the event on the client's
// wl_display that goes out just before the client is cut off.
static void OnProtocolMessage(void* data, enum wl_protocol_logger_type type,
                              const struct wl_protocol_logger_message* message) {
  (void)data;
  const char* object_class = wl_resource_get_class(message->resource);
  const char* name = message->message->name;
  if (type == WL_PROTOCOL_LOGGER_REQUEST && strcmp(object_class, "wl_registry") == 0 && strcmp(name, "bind") == 0 &&
      message->arguments_count >= 3) {
    // wl_registry.bind carries name, interface, version and new id, so argument 1 is the interface
    // name and argument 2 the version the client asked for.
    Emit("global-bound %s %u", message->arguments[1].s, message->arguments[2].u);
    return;
  }
  // wl_display.error carries the object, the code and the message, in that order; every other
  // message is ignored.
  if (type != WL_PROTOCOL_LOGGER_EVENT || strcmp(name, "error") != 0 || strcmp(object_class, "wl_display") != 0 ||
      message->arguments_count < 3) {
    return;
  }
  // On the server side an object argument is the resource, whose first member is its wl_object.
  struct wl_resource* object = (struct wl_resource*)message->arguments[0].o;
  char* text = HexOf(message->arguments[2].s);
  Emit("protocol-error %s %u %u %s", object != NULL ? wl_resource_get_class(object) : "-",
       object != NULL ? wl_resource_get_id(object) : 0u, message->arguments[1].u, text);
  free(text);
}

// The listener was allocated for one client in OnClientCreated, so it unlinks and frees itself
// here.
static void OnClientGone(struct wl_listener* listener, void* data) {
  (void)data;
  wl_list_remove(&listener->link);
  free(listener);
  Emit("client-gone");
}

// data is the new wl_client; each client gets its own heap listener so its disconnect is reported
// once.
static void OnClientCreated(struct wl_listener* listener, void* data) {
  (void)listener;
  struct wl_listener* gone = calloc(1, sizeof *gone);
  if (gone == NULL) abort();
  gone->notify = OnClientGone;
  wl_client_add_destroy_listener(data, gone);
  Emit("client-connected");
}

// Lines from stdin, carried out as they complete; the compositor ends when stdin closes.
struct Input {
  // Bytes read but not yet ending in a newline stay at the front of text.
  char* text;
  size_t used;
  size_t capacity;
};

static int OnStdin(int fd, uint32_t mask, void* data) {
  struct Input* in = data;
  // The buffer keeps at least 4096 free bytes for each read: with capacity 4096 and 1000 used,
  // only 3096 are free, so capacity grows to 12288.
  if (in->capacity - in->used < 4096) {
    in->capacity = in->capacity * 2 + 4096;
    in->text = realloc(in->text, in->capacity);
    if (in->text == NULL) abort();
  }
  const ssize_t got = read(fd, in->text + in->used, in->capacity - in->used);
  if (got < 0 && errno == EINTR) return 0;
  if (got <= 0) {
    // End of file, a hangup, or any error other than EAGAIN stops wl_display_run; a plain EAGAIN
    // waits for the next wakeup.
    if (got == 0 || (mask & WL_EVENT_HANGUP) != 0 || errno != EAGAIN) wl_display_terminate(comp.display);
    return 0;
  }
  in->used += (size_t)got;
  char* start = in->text;
  char* end = NULL;
  // Each complete line is cut at its newline and run in order; for "a\nbc", "a" runs and "bc"
  // waits for its newline.
  while ((end = memchr(start, '\n', in->used - (size_t)(start - in->text))) != NULL) {
    *end = '\0';
    RunCommand(start);
    start = end + 1;
  }
  // The unfinished tail moves to the front: after "a\nbc", used drops from 4 to 2.
  in->used -= (size_t)(start - in->text);
  memmove(in->text, start, in->used);
  return 0;
}

static void Usage(void) {
  fprintf(stderr,
          "usage: tamblo_testcomp --socket NAME [--seat-version N] [--output-scale N] [--keymap-extra TEXT]\n"
          "       [--no-subcompositor] [--no-decoration-manager] [--no-activation] [--no-text-input]\n"
          "       [--no-data-device] [--no-primary-selection] [--never-configure] [--never-token]\n");
  exit(2);
}

static void ParseOptions(int argc, char** argv) {
  static const struct option kOptions[] = {
      {"socket", required_argument, NULL, 's'},
      {"seat-version", required_argument, NULL, 'v'},
      {"output-scale", required_argument, NULL, 'o'},
      {"keymap-extra", required_argument, NULL, 'k'},
      {"no-subcompositor", no_argument, NULL, 'S'},
      {"no-decoration-manager", no_argument, NULL, 'D'},
      {"no-activation", no_argument, NULL, 'A'},
      {"no-text-input", no_argument, NULL, 'T'},
      {"no-primary-selection", no_argument, NULL, 'P'},
      {"no-data-device", no_argument, NULL, 'C'},
      {"never-configure", no_argument, NULL, 'N'},
      {"never-token", no_argument, NULL, 'K'},
      {NULL, 0, NULL, 0},
  };
  // The defaults are seat version 5, output scale 1 and no extra keymap text; every flag starts
  // false.
  struct Options* o = &comp.options;
  *o = (struct Options){.seat_version = 5, .output_scale = 1, .keymap_extra = ""};
  int option = 0;
  // The empty short-option string means only long options parse; an unknown one returns '?' and
  // ends in Usage.
  while ((option = getopt_long(argc, argv, "", kOptions, NULL)) != -1) {
    switch (option) {
      case 's': o->socket = optarg; break;
      case 'v': o->seat_version = atoi(optarg); break;
      case 'o': o->output_scale = atoi(optarg); break;
      case 'k': o->keymap_extra = optarg; break;
      case 'S': o->no_subcompositor = true; break;
      case 'D': o->no_decoration_manager = true; break;
      case 'A': o->no_activation = true; break;
      case 'T': o->no_text_input = true; break;
      case 'P': o->no_primary_selection = true; break;
      case 'C': o->no_data_device = true; break;
      case 'N': o->never_configure = true; break;
      case 'K': o->never_token = true; break;
      default: Usage();
    }
  }
  // wl_seat's versions go as far as this libwayland knows them.
  if (optind != argc || o->socket == NULL || o->output_scale < 1 || o->seat_version < 1 ||
      o->seat_version > wl_seat_interface.version) {
    Usage();
  }
}

int main(int argc, char** argv) {
  ParseOptions(argc, argv);
  // A clipboard reader that goes away mid-transfer must not end the compositor.
  signal(SIGPIPE, SIG_IGN);
  comp.display = wl_display_create();
  if (comp.display == NULL) return 1;
  // The shared lists and the first toplevel id are set before any Init runs. Ids start at 1, so 0
  // can stand for no toplevel in event lines.
  wl_list_init(&comp.toplevels);
  wl_list_init(&comp.outputs);
  comp.next_toplevel_id = 1;
  if (wl_display_add_socket(comp.display, comp.options.socket) != 0) {
    fprintf(stderr, "tamblo_testcomp: cannot listen on %s (is XDG_RUNTIME_DIR set?)\n", comp.options.socket);
    return 1;
  }
  wl_display_add_protocol_logger(comp.display, OnProtocolMessage, NULL);
  // Static so the listener outlives main's frame for as long as the display holds it.
  static struct wl_listener client_created = {.notify = OnClientCreated};
  wl_display_add_client_created_listener(comp.display, &client_created);
  // This adds libwayland's own wl_shm global, which CopyBuffer relies on to read client buffers.
  if (wl_display_init_shm(comp.display) != 0) return 1;
  SurfaceInit();
  ShellInit();
  SeatInit();
  DecorationInit();
  DataInit();
  PrimaryInit();
  TextInputInit();
  ActivationInit();
  struct Input input = {0};
  // The test drives everything from here on; "ready" goes out only after the socket is listening
  // and every global exists.
  wl_event_loop_add_fd(wl_display_get_event_loop(comp.display), STDIN_FILENO, WL_EVENT_READABLE, OnStdin, &input);
  Emit("ready");
  wl_display_run(comp.display);
  // Clients are destroyed first so their resource destructors run while comp and the module state
  // still exist.
  wl_display_destroy_clients(comp.display);
  wl_display_destroy(comp.display);
  free(input.text);
  return 0;
}
