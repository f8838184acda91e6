// The command lines the tests write on stdin (README.md lists them), words separated by single spaces; a command that
// cannot be carried out is answered with "error HEX", the reason in hex.
#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <wayland-server.h>

#include "testcomp.h"
#include "primary-selection-unstable-v1-server-protocol.h"
#include "xdg-shell-server-protocol.h"

// The longest command, mods, has 5 words. A line is rejected as soon as a ninth word appears.
enum { kMaxWords = 8 };

// The reason is hex-encoded so the error line stays exactly two space-separated words.
static void Error(const char* reason) {
  char* hex = HexOf(reason);
  Emit("error %s", hex);
  free(hex);
}

// Parses a whole decimal word into [min, max]; false, with the error reported, otherwise.
static bool Number(const char* word, long min, long max, long* out) {
  char* end = NULL;
  // strtol sets errno on overflow but never clears it, so a stale value would wrongly reject a
  // good number.
  errno = 0;
  const long value = strtol(word, &end, 10);
  // end == word rejects an empty word, and *end != '\0' rejects trailing text such as "12x". For
  // example, "-5" with min 0 parses cleanly but fails the range check.
  if (errno != 0 || end == word || *end != '\0' || value < min || value > max) {
    Error("not a number in range");
    return false;
  }
  *out = value;
  return true;
}

// The comparison writes *down even when the word is neither "down" nor "up".
static bool Direction(const char* word, bool* down) {
  *down = strcmp(word, "down") == 0;
  if (*down || strcmp(word, "up") == 0) return true;
  Error("down or up expected");
  return false;
}

static struct Toplevel* ToplevelNamed(const char* word) {
  long id = 0;
  // Toplevel names run from 1 to 2^30, so "0" is reported as out of range.
  if (!Number(word, 1, 1L << 30, &id)) return NULL;
  struct Toplevel* t = FindToplevel((unsigned)id);
  // A toplevel whose xdg object or surface is gone counts as missing, so callers may use
  // t->xdg->surface without checking it.
  if (t == NULL || t->xdg == NULL || t->xdg->surface == NULL) Error("no such toplevel");
  return t != NULL && t->xdg != NULL && t->xdg->surface != NULL ? t : NULL;
}

// Text given in hex; NULL, with the error reported, when the hex is malformed, and for "-".
static char* TextOf(const char* word, size_t* size, bool* ok) {
  // Malformed hex and "-" can both give NULL. Only malformed hex clears ok, so callers treat NULL
  // with ok set as "no text".
  char* text = Unhex(word, size, ok);
  if (!*ok) Error("malformed hex");
  return text;
}

static void Focus(char** w, int n) {
  (void)n;
  struct Toplevel* t = ToplevelNamed(w[1]);
  if (t != NULL) SeatFocus(t->xdg->surface);
}

static void Unfocus(char** w, int n) {
  (void)w;
  (void)n;
  SeatFocus(NULL);
}

static void Key(char** w, int n) {
  (void)n;
  long code = 0;
  bool down = false;
  // The code is passed on unchanged; SeatKey adds 8 when it feeds XKB.
  if (Number(w[1], 0, 0xFFFF, &code) && Direction(w[2], &down)) SeatKey((uint32_t)code, down);
}

static void Mods(char** w, int n) {
  (void)n;
  long v[4] = {0};
  // The four words are the depressed, latched and locked masks, then the group. The first bad word
  // stops the loop, so nothing is applied partially.
  for (int i = 0; i < 4; ++i) {
    if (!Number(w[i + 1], 0, 0xFFFFFFFFL, &v[i])) return;
  }
  SeatMods((uint32_t)v[0], (uint32_t)v[1], (uint32_t)v[2], (uint32_t)v[3]);
}

static void Repeat(char** w, int n) {
  (void)n;
  long rate = 0;
  long delay = 0;
  // These are the wl_keyboard repeat_info values: rate in keys per second and delay in
  // milliseconds.
  if (Number(w[1], 0, 1000, &rate) && Number(w[2], 0, 100000, &delay)) SeatRepeat((int32_t)rate, (int32_t)delay);
}

static void Type(char** w, int n) {
  (void)n;
  bool ok = false;
  char* text = TextOf(w[1], NULL, &ok);
  // For "-" nothing is typed and no error is given. SeatType stops at the first character without
  // a key, so any characters before it have already been typed.
  if (ok && text != NULL && !SeatType(text)) Error("a character the keymap has no key for");
  free(text);
}

static void KeyName(char** w, int n) {
  (void)n;
  bool down = false;
  if (Direction(w[2], &down) && !SeatKeyName(w[1], down)) Error("a key name the keymap has no key for");
}

static void Caps(char** w, int n) {
  (void)n;
  long caps = 0;
  // Values 0 to 7 cover every combination of the three wl_seat capability bits.
  if (Number(w[1], 0, 7, &caps)) SeatCaps((uint32_t)caps);
}

static void Close(char** w, int n) {
  (void)n;
  const struct Toplevel* t = ToplevelNamed(w[1]);
  // This only asks the client to close; the toplevel stays until the client destroys it.
  if (t != NULL) xdg_toplevel_send_close(t->resource);
}

static void Configure(char** w, int n) {
  (void)n;
  struct Toplevel* t = ToplevelNamed(w[1]);
  if (t != NULL) SendConfigure(t);
}

static void Ping(char** w, int n) {
  (void)w;
  (void)n;
  PingClients();
}

static void Pointer(char** w, int n) {
  (void)n;
  struct Toplevel* t = ToplevelNamed(w[1]);
  long x = 0;
  long y = 0;
  // The coordinates are whole surface-local numbers, turned into doubles for the pointer events.
  if (t != NULL && Number(w[2], -100000, 100000, &x) && Number(w[3], -100000, 100000, &y)) {
    SeatPointer(t->xdg->surface, (double)x, (double)y);
  }
}

static void Button(char** w, int n) {
  long button = 0;
  bool down = false;
  // The time stays -1 when the optional fourth word is absent.
  long time = -1;
  if (!Number(w[1], 0, 0xFFFF, &button) || !Direction(w[2], &down)) return;
  if (n > 3 && !Number(w[3], 0, 0xFFFFFFFFL, &time)) return;
  SeatButton((uint32_t)button, down, time);
}

static void Selection(char** w, int n) {
  long rate = 0;
  // The optional third word is the pace in milliseconds. selection-hang allows only 2 words, so
  // its rate is 0 and the command name alone selects hang mode.
  if (n > 2 && !Number(w[2], 0, 60000, &rate)) return;
  size_t size = 0;
  bool ok = false;
  char* bytes = TextOf(w[1], &size, &ok);
  // "-" yields NULL with ok set, and an empty string is passed in its place.
  if (ok) DataSetSelection(bytes != NULL ? bytes : "", size, (int)rate, strcmp(w[0], "selection-hang") == 0);
  free(bytes);
}

static void Primary(char** w, int n) {
  (void)n;
  size_t size = 0;
  bool ok = false;
  char* bytes = TextOf(w[1], &size, &ok);
  if (ok) PrimarySet(bytes != NULL ? bytes : "", size);
  free(bytes);
}

// Reads the client's own selection, or primary selection, as the MIME type asked (UTF-8 text unless one is named).
static void ReadClient(char** w, int n) {
  // One handler serves both read commands. The first word picks the protocol's current source, its
  // send request and the tag of the reported data.
  const bool primary = strcmp(w[0], "read-client-primary") == 0;
  struct wl_resource* source = primary ? PrimaryClientSource() : DataClientSource();
  const char* mime = n > 1 ? w[1] : "text/plain;charset=utf-8";
  if (source == NULL) {
    Error("the client owns no such selection");
  } else if (!ReadSource(primary ? zwp_primary_selection_source_v1_send_send : wl_data_source_send_send, source, mime,
                         primary ? "client-primary-data" : "client-selection-data")) {
    Error("no pipe");
  }
}

static void SelectionRelease(char** w, int n) {
  (void)w;
  (void)n;
  DataReleaseHanging();
}

static void ImPreedit(char** w, int n) {
  (void)n;
  long begin = 0;
  long end = 0;
  bool ok = false;
  // Both numbers are checked before the hex, so a bad number is reported rather than bad text. -1
  // is accepted for both begin and end.
  if (!Number(w[2], -1, 1L << 30, &begin) || !Number(w[3], -1, 1L << 30, &end)) return;
  char* text = TextOf(w[1], NULL, &ok);
  if (ok) TextInputPreedit(text, (int32_t)begin, (int32_t)end);
  free(text);
}

static void ImCommit(char** w, int n) {
  (void)n;
  bool ok = false;
  char* text = TextOf(w[1], NULL, &ok);
  if (ok) TextInputCommit(text);
  free(text);
}

static void ImDelete(char** w, int n) {
  (void)n;
  long before = 0;
  long after = 0;
  if (Number(w[1], 0, 1L << 30, &before) && Number(w[2], 0, 1L << 30, &after)) {
    TextInputDelete((uint32_t)before, (uint32_t)after);
  }
}

static void ImDone(char** w, int n) {
  long serial = 0;
  // im-done has one word and im-done-serial has two. TextInputDone is told which form it got
  // through n == 1, and in that case serial stays 0.
  if (n > 1 && !Number(w[1], 0, 0xFFFFFFFFL, &serial)) return;
  TextInputDone(n == 1, (uint32_t)serial);
}

static void Shot(char** w, int n) {
  (void)n;
  const struct Toplevel* t = ToplevelNamed(w[1]);
  if (t == NULL) return;
  const struct Surface* s = t->xdg->surface;
  // The second word is the file path to write the shot to.
  if (!WriteShot(s, w[2])) {
    Error("no buffer to write, or the file cannot be written");
    return;
  }
  Emit("shot %u %d %d", t->id, s->width, s->height);
}

static void Sync(char** w, int n) {
  (void)w;
  (void)n;
  Emit("synced");
}

static void Quit(char** w, int n) {
  (void)w;
  (void)n;
  // This makes the display's run loop return once the current dispatch ends.
  wl_display_terminate(comp.display);
}

// Each command with its count of words, its name included.
static const struct {
  const char* name;
  // min_words and max_words both count the command name, so "button 1 down" is 3 words.
  int min_words;
  int max_words;
  void (*run)(char** words, int count);
} kCommands[] = {
    {"focus", 2, 2, Focus},          {"unfocus", 1, 1, Unfocus},
    {"key", 3, 3, Key},              {"mods", 5, 5, Mods},
    {"repeat", 3, 3, Repeat},        {"type", 2, 2, Type},
    {"keyname", 3, 3, KeyName},      {"caps", 2, 2, Caps},
    {"close", 2, 2, Close},          {"configure", 2, 2, Configure},
    {"ping", 1, 1, Ping},            {"pointer", 4, 4, Pointer},
    {"button", 3, 4, Button},        {"selection", 2, 3, Selection},
    {"selection-hang", 2, 2, Selection}, {"selection-release", 1, 1, SelectionRelease},
    {"primary", 2, 2, Primary},      {"read-client-selection", 1, 2, ReadClient},
    {"read-client-primary", 1, 2, ReadClient},
    {"im-preedit", 4, 4, ImPreedit}, {"im-commit", 2, 2, ImCommit},
    {"im-delete", 3, 3, ImDelete},   {"im-done", 1, 1, ImDone},
    {"im-done-serial", 2, 2, ImDone}, {"shot", 3, 3, Shot},
    {"sync", 1, 1, Sync},            {"quit", 1, 1, Quit},
};

void RunCommand(char* line) {
  char* words[kMaxWords];
  int count = 0;
  char* save = NULL;
  // Splitting on '\r' as well lets CRLF lines work. strtok_r skips empty tokens, so runs of spaces
  // count as one separator.
  for (char* word = strtok_r(line, " \r", &save); word != NULL; word = strtok_r(NULL, " \r", &save)) {
    // The count is checked before storing, so words never overflows.
    if (count == kMaxWords) {
      Error("too many words");
      return;
    }
    words[count++] = word;
  }
  // A blank line is ignored without any error.
  if (count == 0) return;
  for (size_t i = 0; i < sizeof kCommands / sizeof kCommands[0]; ++i) {
    // The first entry whose name matches handles the line, whether it runs or is refused for its
    // word count.
    if (strcmp(words[0], kCommands[i].name) != 0) continue;
    if (count < kCommands[i].min_words || count > kCommands[i].max_words) {
      Error("wrong number of words");
    } else {
      kCommands[i].run(words, count);
    }
    return;
  }
  Error("unknown command");
}
