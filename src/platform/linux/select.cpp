// The Linux binary's seam: each step goes to the FLTK front end on X11 or to the Wayland plugin, chosen once when
// the window is opened. On X11 the choice costs three getenv calls and a branch, and nothing is loaded.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/design/failbox.h"
#include "platform/fltk/fontsetup.h"
#include "platform/fltk/seam.h"
#include "platform/fltk/startup.h"
#include "platform/platform.h"
#include "platform/linux/choose.h"
#include "platform/linux/posix.h"
#include "platform/linux/loader.h"

namespace tamblo::platform {

namespace {

// The plugin's operations once Tamblo runs on Wayland; null on X11.
const TamWlOps* gWayland = nullptr;

// True when the user asked for Wayland alone: no X11 window either, not even the failure box.
bool gWaylandOnly = false;

void FailureToStandardError() {
  std::fputs(failbox::kText, stderr);
  std::fputc('\n', stderr);
}

// Copies the answer out of the plugin's bytes; the decoded text is wiped, not left behind by a move.
void Keep(void* arg, const char* utf8, std::size_t bytes) {
  Text decoded = FromUtf8(std::string_view(utf8, bytes));
  *static_cast<Text*>(arg) = decoded;
  Wipe(decoded);
}

}  // namespace

bool OpenWindow(TAMBLOf& form) {
  posix::GuardProcess();
  const select::Choice choice = select::ChooseFromEnvironment();
  if (choice != select::Choice::X11) {
    // fontconfig's set-up overlaps the plugin's loading and its connection; the plugin waits for it before its first
    // font, and on a fall back to X11 FLTK's first font does.
    fltk::StartFontSetup();
    gWayland = select::LoadWayland(form, choice == select::Choice::TryWayland);
    if (gWayland != nullptr) return gWayland->openWindow() != 0;
    gWaylandOnly = choice == select::Choice::ForceWayland;
    if (gWaylandOnly) {
      // No font follows, so the thread ends before Tamblo does.
      fltk::AwaitFontSetup();
      return false;
    }
  }
  return fltk::OpenWindow(form);
}

void ShowWindow() {
  if (gWayland != nullptr) {
    gWayland->showWindow();
    return;
  }
  fltk::ShowWindow();
}

LoopEnd RunLoop() {
  if (gWayland != nullptr) return gWayland->runLoop() == kTamWlClosed ? LoopEnd::Closed : LoopEnd::Lost;
  return fltk::RunLoop();
}

void SetText(Control control, const Text& text) {
  if (gWayland == nullptr) {
    fltk::SetText(control, text);
    return;
  }
  std::string utf8 = ToUtf8(text);
  gWayland->setText(static_cast<int>(control), utf8.data(), utf8.size());
  Wipe(utf8);
}

Text GetAnswr() {
  if (gWayland == nullptr) return fltk::GetAnswr();
  Text answer;
  gWayland->getAnswr(Keep, &answer);
  return answer;
}

void SetMasked(bool masked) {
  if (gWayland != nullptr) {
    gWayland->setMasked(masked ? 1 : 0);
    return;
  }
  fltk::SetMasked(masked);
}

void FocusAnswr() {
  if (gWayland != nullptr) {
    gWayland->focusAnswr();
    return;
  }
  fltk::FocusAnswr();
}

void ShowFailure() {
  if (gWayland != nullptr) {
    if (gWayland->showFailure() == 0) FailureToStandardError();
  } else if (gWaylandOnly) {
    FailureToStandardError();
  } else {
    fltk::ShowFailure();
  }
}

bool StartProgram(const Launch& launch) {
  std::string entry;
  if (gWayland == nullptr) {
    entry = fltk::StartupEntryForProgram();
  } else {
    std::array<char, 256> token{};
    if (gWayland->activationToken(token.data(), token.size()) != 0) {
      entry = std::string("XDG_ACTIVATION_TOKEN=") + token.data();
    }
  }
  return posix::SpawnProgram(launch, entry);
}

void EndProgram(int status) { std::_Exit(status); }

}  // namespace tamblo::platform
