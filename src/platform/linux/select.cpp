// The Linux binary's seam: each step goes to the one window plugin loaded when the window is opened, whichever window
// system it draws on; without one, the failure goes to standard error.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/design/failbox.h"
#include "platform/linux/choose.h"
#include "platform/linux/fontsetup.h"
#include "platform/linux/loader.h"
#include "platform/linux/posix.h"
#include "platform/platform.h"

namespace tamblo::platform {

namespace {

// The window plugin's operations; null while none has started.
const TamWinOps* gWindow = nullptr;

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
  // fontconfig's set-up overlaps the plugin's loading and its connection; the plugin waits for it before its first
  // font.
  fonts::StartFontSetup();
  gWindow = select::LoadWindowPlugin(form, select::ChooseFromEnvironment());
  if (gWindow != nullptr) return gWindow->openWindow() != 0;
  // No font follows, so the thread ends before Tamblo does.
  fonts::AwaitFontSetup();
  return false;
}

void ShowWindow() { gWindow->showWindow(); }

LoopEnd RunLoop() { return gWindow->runLoop() == kTamWinClosed ? LoopEnd::Closed : LoopEnd::Lost; }

void SetText(Control control, const Text& text) {
  std::string utf8 = ToUtf8(text);
  gWindow->setText(static_cast<int>(control), utf8.data(), utf8.size());
  Wipe(utf8);
}

Text GetAnswr() {
  Text answer;
  gWindow->getAnswr(Keep, &answer);
  return answer;
}

void SetMasked(bool masked) { gWindow->setMasked(masked ? 1 : 0); }

void FocusAnswr() { gWindow->focusAnswr(); }

void ShowFailure() {
  if (gWindow == nullptr || gWindow->showFailure() == 0) FailureToStandardError();
}

bool StartProgram(const Launch& launch) {
  std::array<char, 256> entry{};
  const std::size_t length = gWindow->launchEntry(entry.data(), entry.size());
  std::string launchEntry(entry.data(), length);
  return posix::SpawnProgram(launch, launchEntry);
}

void EndProgram(int status) { std::_Exit(status); }

}  // namespace tamblo::platform
