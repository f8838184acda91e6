// Input methods through text-input-v3: text input is enabled while the widgets' answer box takes text, the method
// is told its content type (a hidden, sensitive password while masked) and caret, and the method's preedit,
// committed text and deletions go to the widgets at each done event.
#include "platform/linux/wayland/client.h"

namespace tamblo::wayland {

namespace {

// What was last sent, so a request goes out only when something changed.
struct Sent {
  bool enabled = false;
  bool masked = false;
  int caretX = -1;
};

Sent gSent;
widgets::ImeChange gPending;
std::uint32_t gCommits = 0;  // commit requests sent, which the method's done events count up to
bool gInStep = true;  // the last done event counted every commit: the method has seen Tamblo's state
bool gRestart = false;  // the answer box was set anew: the method is to start afresh at the next drawing
bool gTextCame = false;  // the method sent text since the connection's received bytes were last written over

void DropPending() {
  Wipe(gPending.preedit);
  Wipe(gPending.commit);
  gPending = widgets::ImeChange{};
}

void Commit() {
  zwp_text_input_v3_commit(TheClient().textInput);
  ++gCommits;
}

void OnEnter(void* /*data*/, zwp_text_input_v3* /*input*/, wl_surface* surface) {
  Client& c = TheClient();
  c.textInputOn = surface;
  SyncTextInput();
}

void OnLeave(void* /*data*/, zwp_text_input_v3* /*input*/, wl_surface* /*surface*/) {
  TheClient().textInputOn = nullptr;
  SyncTextInput();
  widgets::InputImeLeft();
}

// Text that comes while text input is disabled is not kept: it was meant for the answer box while it had the focus.
void OnPreedit(void* /*data*/, zwp_text_input_v3* /*input*/, const char* text, std::int32_t /*begin*/,
               std::int32_t /*end*/) {
  Wipe(gPending.preedit);
  gPending.preedit = text != nullptr && gSent.enabled ? FromUtf8(text) : Text{};
  gTextCame = gTextCame || (text != nullptr && *text != '\0');
}

void OnCommit(void* /*data*/, zwp_text_input_v3* /*input*/, const char* text) {
  Wipe(gPending.commit);
  gPending.commit = text != nullptr && gSent.enabled ? FromUtf8(text) : Text{};
  gTextCame = gTextCame || (text != nullptr && *text != '\0');
}

void OnDelete(void* /*data*/, zwp_text_input_v3* /*input*/, std::uint32_t before, std::uint32_t after) {
  gPending.deleteBefore = before;
  gPending.deleteAfter = after;
}

// The changes apply whatever the serial, as text-input-v3 says; Tamblo's own state goes out again only once the
// method has caught up with its commits.
void OnDone(void* /*data*/, zwp_text_input_v3* /*input*/, std::uint32_t serial) {
  gInStep = serial == gCommits;
  // The text events' own copies were freed as they were handled, just before this one.
  if (gTextCame) ScrubFreedEvents();
  if (!gSent.enabled) {
    DropPending();
    return;
  }
  widgets::InputImeDone(gPending);
  DropPending();
}

const zwp_text_input_v3_listener kListener{OnEnter, OnLeave, OnPreedit, OnCommit, OnDelete, OnDone};

}  // namespace

void SetUpTextInput() {
  Client& c = TheClient();
  if (c.textInputManager == nullptr || c.seat == nullptr || c.textInput != nullptr) return;
  c.textInput = zwp_text_input_manager_v3_get_text_input(c.textInputManager, c.seat);
  zwp_text_input_v3_add_listener(c.textInput, &kListener, nullptr);
}

void SyncTextInput() {
  Client& c = TheClient();
  if (c.textInput == nullptr) return;
  const widgets::ImeState state = widgets::InputMethodState();
  const bool wanted = c.textInputOn != nullptr && c.textInputOn == c.query.surface && state.enabled;
  if (!wanted) {
    if (gSent.enabled) {
      zwp_text_input_v3_disable(c.textInput);
      Commit();
      gSent.enabled = false;
      gRestart = false;
      widgets::InputPreeditGone();
      DropPending();
    }
    return;
  }
  const bool masked = state.masked;
  const int caretX = state.caretX;
  if (gSent.enabled && !gRestart && (!gInStep || (gSent.masked == masked && gSent.caretX == caretX))) return;
  // Enabling resets the method's state, so a composition it had under way is gone from the box too.
  if (!gSent.enabled || gRestart) {
    zwp_text_input_v3_enable(c.textInput);
    widgets::InputPreeditGone();
    gRestart = false;
  }
  const widgets::ContentType type = widgets::ContentTypeFor(masked);
  zwp_text_input_v3_set_content_type(c.textInput, type.hints, type.purpose);
  zwp_text_input_v3_set_cursor_rectangle(c.textInput, caretX, state.caretY, state.caretWidth, state.caretHeight);
  Commit();
  gSent = {true, masked, caretX};
}

void ResetTextInput() {
  DropPending();
  gRestart = gSent.enabled;
  // What the method sent may still lie among the bytes the connection received.
  if (gTextCame) ScrubReceived();
  gTextCame = false;
}

}  // namespace tamblo::wayland
