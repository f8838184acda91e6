// Activation tokens through xdg-activation: the launcher's token activates a window once, and a program started
// from a key press or click gets a token of its own.
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/linux/wayland/client.h"

namespace tamblo::wayland {

namespace {

struct TokenWait {
  std::string token;
  bool done = false;
};

void OnToken(void* data, xdg_activation_token_v1* /*token*/, const char* token) {
  auto* wait = static_cast<TokenWait*>(data);
  wait->token = token;
  wait->done = true;
}

const xdg_activation_token_v1_listener kTokenListener{OnToken};

constexpr int kTokenWaitMs = 1000;
const TokenWait* gTokenWait = nullptr;

}  // namespace

std::size_t LaunchEntry(char* out, std::size_t size) {
  Client& c = TheClient();
  if (c.activation == nullptr || c.lost) return 0;
  TokenWait wait;
  xdg_activation_token_v1* request = xdg_activation_v1_get_activation_token(c.activation);
  xdg_activation_token_v1_add_listener(request, &kTokenListener, &wait);
  if (c.seat != nullptr && c.inputSerial != 0) xdg_activation_token_v1_set_serial(request, c.inputSerial, c.seat);
  xdg_activation_token_v1_set_app_id(request, "tamblo");
  xdg_activation_token_v1_set_surface(request, c.query.surface);
  xdg_activation_token_v1_commit(request);
  // A compositor that never answers costs a second, then the program starts without a token. The answer was
  // accepted, so a close asked for meanwhile does not stop the start.
  gTokenWait = &wait;
  WaitFor([] { return gTokenWait->done; }, kTokenWaitMs);
  gTokenWait = nullptr;
  xdg_activation_token_v1_destroy(request);
  if (!wait.done) return 0;
  const std::string entry = "XDG_ACTIVATION_TOKEN=" + wait.token;
  if (entry.size() + 1 > size) return 0;
  std::memcpy(out, entry.c_str(), entry.size() + 1);
  return entry.size();
}

void UseLaunchToken(WindowId id) {
  // The environment changes only once no other thread may read it.
  widgets::AwaitFontSetup();
  const Client& c = TheClient();
  const char* token = std::getenv("XDG_ACTIVATION_TOKEN");
  if (token != nullptr && *token != '\0' && c.activation != nullptr) {
    xdg_activation_v1_activate(c.activation, token, WindowOf(id)->surface);
  }
  unsetenv("XDG_ACTIVATION_TOKEN");
  wl_display_flush(c.display);
}

}  // namespace tamblo::wayland
