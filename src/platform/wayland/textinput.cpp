// Input methods through text-input-v3: the answer box enables text input while it has the focus, tells the
// method its content type (a hidden, sensitive password while masked) and caret, and takes the method's preedit,
// committed text and deletions at each done event.
#include "platform/wayland/fcftapi.h"

#include <cmath>

#include "platform/wayland/client.h"
#include "platform/wayland/imedit.h"

namespace tamblo::wayland {

namespace {

// What was last sent, so a request goes out only when something changed.
struct Sent {
  bool enabled = false;
  bool masked = false;
  int caretX = -1;
};

Sent gSent;
ImeChange gPending;

void OnEnter(void* /*data*/, zwp_text_input_v3* /*input*/, wl_surface* surface) {
  Client& c = TheClient();
  c.textInputOn = surface;
  SyncTextInput();
}

void OnLeave(void* /*data*/, zwp_text_input_v3* /*input*/, wl_surface* /*surface*/) {
  Client& c = TheClient();
  c.textInputOn = nullptr;
  Wipe(c.preedit);
  SyncTextInput();
  Redraw(c.query);
}

void OnPreedit(void* /*data*/, zwp_text_input_v3* /*input*/, const char* text, std::int32_t /*begin*/,
               std::int32_t /*end*/) {
  Wipe(gPending.preedit);
  gPending.preedit = text != nullptr ? FromUtf8(text) : Text{};
}

void OnCommit(void* /*data*/, zwp_text_input_v3* /*input*/, const char* text) {
  Wipe(gPending.commit);
  gPending.commit = text != nullptr ? FromUtf8(text) : Text{};
}

void OnDelete(void* /*data*/, zwp_text_input_v3* /*input*/, std::uint32_t before, std::uint32_t after) {
  gPending.deleteBefore = before;
  gPending.deleteAfter = after;
}

void OnDone(void* /*data*/, zwp_text_input_v3* /*input*/, std::uint32_t /*serial*/) {
  Client& c = TheClient();
  ApplyImeChange(c.answr, gPending);
  Wipe(c.preedit);
  c.preedit = gPending.preedit;
  Wipe(gPending.preedit);
  Wipe(gPending.commit);
  gPending = ImeChange{};
  Redraw(c.query);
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
  const bool wanted = c.textInputOn != nullptr && c.textInputOn == c.query.surface && c.focus == Focus::Answr &&
                      !c.failureUp;
  if (!wanted) {
    if (gSent.enabled) {
      zwp_text_input_v3_disable(c.textInput);
      zwp_text_input_v3_commit(c.textInput);
      gSent.enabled = false;
    }
    return;
  }
  const bool masked = c.answr.Masked();
  const double scale = ScaleOf(c.query);
  // The caret in the window's logical pixels: the answer's text starts 3 pixels inside its box.
  const int caretX =
      Px(layout::kAnswr.left) + 3 + static_cast<int>(std::lround((c.answrCaretX - c.answrScroll) / scale));
  if (gSent.enabled && gSent.masked == masked && gSent.caretX == caretX) return;
  if (!gSent.enabled) zwp_text_input_v3_enable(c.textInput);
  const ContentType type = ContentTypeFor(masked);
  zwp_text_input_v3_set_content_type(c.textInput, type.hints, type.purpose);
  zwp_text_input_v3_set_cursor_rectangle(c.textInput, caretX, Px(layout::kAnswr.top), 1, Px(layout::kAnswr.height));
  zwp_text_input_v3_commit(c.textInput);
  gSent = {true, masked, caretX};
}

}  // namespace tamblo::wayland
