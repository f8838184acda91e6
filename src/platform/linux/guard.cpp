// The process guard: no core dump or same-user debugger reads the answer, and the end signals end Tamblo at once.
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>

#include "platform/linux/posix.h"
#include "types/exitstatus.h"

namespace tamblo::posix {

namespace {

// The signals that ask Tamblo to end while it waits.
constexpr int kEndSignals[] = {SIGINT, SIGTERM};

extern "C" void EndOnSignal(int signal) { _exit(ExitSignalled(signal)); }

}  // namespace

void GuardProcess() {
  // The answer lives in this process's memory: no core file may hold it and no debugger of the same user may read it.
  prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
  struct sigaction action {};
  action.sa_handler = EndOnSignal;
  sigemptyset(&action.sa_mask);
  for (const int signal : kEndSignals) sigaction(signal, &action, nullptr);
}

void HoldEndSignals(bool hold) {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kEndSignals) sigaddset(&set, signal);
  sigprocmask(hold ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}

}  // namespace tamblo::posix
