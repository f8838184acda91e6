// What the test compositor's files share: its options, its surfaces and toplevels, and the event lines it writes.
#ifndef TAMBLO_TESTS_E2E_TESTCOMP_TESTCOMP_H_
#define TAMBLO_TESTS_E2E_TESTCOMP_TESTCOMP_H_

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include <wayland-server-core.h>

// What the command line chose: the globals offered and the ways of misbehaving.
struct Options {
  const char* socket;
  int seat_version;
  int output_scale;
  const char* keymap_extra;  // characters that get keys of their own besides ASCII (UTF-8)
  bool no_subcompositor;
  bool no_decoration_manager;
  bool no_activation;
  bool no_text_input;
  bool no_data_device;
  bool no_primary_selection;
  bool never_configure;
  bool never_token;
};

struct Surface;

// What a surface's role does on commit and when the surface goes.
struct Role {
  const char* name;
  void (*committed)(struct Surface* surface, bool attached);
  void (*surface_gone)(struct Surface* surface);
};

// A wl_surface with a copy of its last committed buffer, tightly packed XRGB8888 rows.
struct Surface {
  struct wl_resource* resource;
  struct wl_resource* pending_buffer;
  struct wl_listener pending_buffer_gone;
  bool pending_attached;
  int32_t pending_scale;
  int32_t scale;
  struct wl_list frames;  // wl_callback resources waiting for the next commit
  uint32_t* pixels;
  int width;
  int height;
  bool entered_output;
  const struct Role* role;  // stays once given, as the protocol says
  void* role_data;
};

// An xdg_surface with its toplevel, if it has one.
struct Toplevel;
struct XdgSurface {
  struct wl_resource* resource;
  struct Surface* surface;
  struct Toplevel* toplevel;
  struct wl_resource* popup;
  bool initial_commit;  // the commit that asks for the first configure has come
  bool sent_any;
  bool acked_any;
  uint32_t last_sent;
  uint32_t last_acked;
};

struct Toplevel {
  struct wl_resource* resource;
  struct XdgSurface* xdg;
  unsigned id;
  struct wl_resource* decoration;
  struct wl_list link;  // Comp.toplevels
};

struct Comp {
  struct wl_display* display;
  struct Options options;
  struct wl_list toplevels;
  unsigned next_toplevel_id;
  struct wl_list outputs;  // wl_output resources
  struct Surface* keyboard_focus;
  struct Surface* pointer_focus;
};

extern struct Comp comp;

// Writes one event line and flushes it at once.
void Emit(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Text as lower-case hex, "-" for NULL; the caller frees the result.
char* Hex(const char* bytes, size_t size);
char* HexOf(const char* text);

// Decodes hex into a NUL-terminated buffer the caller frees; "-" decodes to NULL with *ok still true.
char* Unhex(const char* hex, size_t* size, bool* ok);

// Milliseconds for the time fields of input events.
uint32_t NowMs(void);

// Makes a resource whose requests do nothing but destroy it on a destructor request: for objects the tests need
// to exist but not to act (regions, positioners, subsurfaces, touch).
struct wl_resource* MakeStub(struct wl_client* client, const struct wl_interface* interface, uint32_t version,
                             uint32_t id);

// Adds a list link to a resource that unlinks itself when the resource goes.
void ListResource(struct wl_list* list, struct wl_resource* resource);

// Each file's globals, unless the options leave them out; binds are reported as global-bound events.
void SurfaceInit(void);
void ShellInit(void);
void DecorationInit(void);
void SeatInit(void);
void DataInit(void);
void TextInputInit(void);
void ActivationInit(void);

// Surfaces (surface.c).
struct Surface* SurfaceOf(struct wl_resource* resource);
bool WriteShot(const struct Surface* surface, const char* path);

// Toplevels (toplevel.c, shell.c); CreateToplevel reports the failure to the client and gives NULL.
struct Toplevel* CreateToplevel(struct wl_client* client, uint32_t version, uint32_t id, struct XdgSurface* xdg);
struct Toplevel* FindToplevel(unsigned id);
struct Toplevel* ToplevelOfSurface(const struct Surface* surface);  // NULL unless it is a toplevel's
void SendConfigure(struct Toplevel* toplevel);
void PingClients(void);
void DecorationToplevelGone(struct Toplevel* toplevel);

// The seat (seat.c, keyboard.c): the keyboard focus is the surface the text input and clipboard follow too.
bool ClientOwns(struct wl_resource* resource, const struct Surface* surface);  // the surface is the resource client's
void KeyboardInit(void);
void KeyboardCreate(struct wl_client* client, uint32_t version, uint32_t id);
void SeatForget(const struct Surface* surface);
void SeatFocus(struct Surface* surface);
void SeatKey(uint32_t code, bool down);
void SeatMods(uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group);
void SeatRepeat(int32_t rate, int32_t delay);
bool SeatType(const char* text);
bool SeatKeyName(const char* name, bool down);
void SeatCaps(uint32_t caps);
void SeatPointer(struct Surface* surface, double x, double y);
// A button's press or release at time_ms, or now when it is negative.
void SeatButton(uint32_t button, bool down, int64_t time_ms);

// The clipboard (data.c).
void DataFocus(const struct wl_client* client);
void DataSetSelection(const char* bytes, size_t size, int rate_ms, bool hang);
void DataReleaseHanging(void);
// The source of the selection a client set, NULL when none is set or the compositor took the clipboard back.
struct wl_resource* DataClientSource(void);

// The primary selection (primary.c), as the clipboard: the compositor's own offered to the focused client, and the
// source of a client's own, NULL when there is none.
void PrimaryInit(void);
void PrimaryFocus(const struct wl_client* client);
void PrimarySet(const char* bytes, size_t size);
struct wl_resource* PrimaryClientSource(void);

// A source's send event, as wl_data_source and zwp_primary_selection_source_v1 have it.
typedef void (*SourceSend)(struct wl_resource* source, const char* mime, int32_t fd);
// Asks the source for its bytes as `mime` through a pipe and, once the client closes it, writes "EVENT HEX" (HEX is
// "-" when nothing came); false when no pipe could be made (sourceread.c).
bool ReadSource(SourceSend send, struct wl_resource* source, const char* mime, const char* event);

// Text input (textinput.c): the commands an input method would send, to the focused client's text inputs.
void TextInputFocus(struct Surface* old_focus, struct Surface* new_focus);
void TextInputPreedit(const char* text, int32_t begin, int32_t end);
void TextInputCommit(const char* text);
void TextInputDelete(uint32_t before, uint32_t after);
void TextInputDone(bool counted, uint32_t serial);

// Carries out one command line read on stdin (commands.c).
void RunCommand(char* line);

#endif  // TAMBLO_TESTS_E2E_TESTCOMP_TESTCOMP_H_
