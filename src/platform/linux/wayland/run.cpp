// The plugin's entry point and its steps: connect, open and show the window, run the event loop, and ask for an
// activation token for the program started.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/design/layout.h"
#include "platform/linux/widgets/a11y.h"
#include "platform/linux/wayland/client.h"

namespace tamblo::wayland {

namespace {

bool QueryDone() {
  const Client& c = TheClient();
  return c.query.closeAsked;
}

int OpenWindow() {
  Client& c = TheClient();
  CreateWindow(c.query, layout::kTitle, Px(layout::kWindow.width), Px(layout::kWindow.height));
  c.query.paint = PaintQuery;
  return wl_display_flush(c.display) < 0 && errno != EAGAIN ? 0 : 1;
}

void ShowWindow() {
  Client& c = TheClient();
  c.focus = Focus::Answr;
  MapWindow(c.query);
  UseLaunchToken(c.query);
  wl_display_flush(c.display);
  StartAccessibility();
}

int RunLoop() {
  Client& c = TheClient();
  if (!Loop(QueryDone)) return kTamWlLost;
  c.host->closed(c.host->data);
  return kTamWlClosed;
}

int ShowFailure() { return ShowFailureBox() ? 1 : 0; }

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

std::size_t ActivationToken(char* out, std::size_t size) {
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
  if (!wait.done || wait.token.size() + 1 > size) return 0;
  std::memcpy(out, wait.token.c_str(), wait.token.size() + 1);
  return wait.token.size();
}

}  // namespace

void UseLaunchToken(const Window& window) {
  // The environment changes only once no other thread may read it.
  AwaitFontSetup();
  const Client& c = TheClient();
  const char* token = std::getenv("XDG_ACTIVATION_TOKEN");
  if (token != nullptr && *token != '\0' && c.activation != nullptr) {
    xdg_activation_v1_activate(c.activation, token, window.surface);
  }
  unsetenv("XDG_ACTIVATION_TOKEN");
}

}  // namespace tamblo::wayland

extern "C" [[gnu::visibility("default")]] const TamWlOps* tamblo_wayland_start(const TamWlHost* host,
                                                                                int needDecorations) {
  using namespace tamblo::wayland;  // NOLINT(google-build-using-namespace)
  if (host == nullptr || host->abi != kTamWlAbi) return nullptr;
  StartFontSetup(host->awaitFonts);
  if (!Connect(needDecorations != 0)) {
    // The X11 front end that takes over uses fontconfig itself, so the thread ends first.
    AwaitFontSetup();
    return nullptr;
  }
  TheClient().host = host;
  static TamWlOps ops{};
  ops.openWindow = OpenWindow;
  ops.showWindow = ShowWindow;
  ops.runLoop = RunLoop;
  ops.showFailure = ShowFailure;
  ops.activationToken = ActivationToken;
  FillControlOps(ops);
  return &ops;
}
