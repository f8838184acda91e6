// Starting the named program with the answer as its last argument, without a shell, and with a launch ID of its own.
#include <spawn.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "platform/linux/posix.h"
#include "start/splitwords.h"

namespace tamblo::posix {

namespace {

class SpawnSettings {
 public:
  SpawnSettings() {
    posix_spawnattr_init(&attr_);
    posix_spawn_file_actions_init(&actions_);
    // A session of its own, no blocked signals and default handling for all, like a program started afresh.
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr_, &none);
    posix_spawnattr_setsigdefault(&attr_, &all);
    posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // Standard input, output and error are inherited; every other descriptor, the X connection among them, is not.
    posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1);
  }
  ~SpawnSettings() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attr_);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;
  SpawnSettings(SpawnSettings&&) = delete;
  SpawnSettings& operator=(SpawnSettings&&) = delete;

  [[nodiscard]] const posix_spawnattr_t* attr() const { return &attr_; }
  [[nodiscard]] const posix_spawn_file_actions_t* actions() const { return &actions_; }

 private:
  posix_spawnattr_t attr_{};
  posix_spawn_file_actions_t actions_{};
};

// True for an environment entry that carries a launch ID, X11's or Wayland's.
bool IsLaunchEntry(const char* entry) {
  static constexpr char kStartupPrefix[] = "DESKTOP_STARTUP_ID=";
  static constexpr char kTokenPrefix[] = "XDG_ACTIVATION_TOKEN=";
  return std::strncmp(entry, kStartupPrefix, sizeof kStartupPrefix - 1) == 0 ||
         std::strncmp(entry, kTokenPrefix, sizeof kTokenPrefix - 1) == 0;
}

// Tamblo's environment for the program, with a launch ID of the program's own in place of any other. Tamblo's own
// environment stays as it is.
std::vector<char*> ProgramEnvironment(std::string& launchEntry) {
  std::vector<char*> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!IsLaunchEntry(*entry)) env.push_back(*entry);
  }
  if (!launchEntry.empty()) env.push_back(launchEntry.data());
  env.push_back(nullptr);
  return env;
}

}  // namespace

// Neither X11 nor Wayland has a general way to ask another program to open minimized, so winmode has no effect
// here. Linux programs take an argument list: exepgm is split into words without a shell and the answer is
// appended as exactly one last argument, so no answer can add an argument or run a command.
bool SpawnProgram(const platform::Launch& launch, std::string& launchEntry) {
  const auto words = SplitWords(launch.exepgm);
  if (!words || words->empty()) return false;
  std::vector<std::string> args;
  args.reserve(words->size());
  for (const Text& word : *words) args.push_back(ToUtf8(word));
  // Encoded where it stays: moving a short string copies its characters and leaves them in the source.
  std::string answer = ToUtf8(launch.answer);
  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(answer.data());
  argv.push_back(nullptr);

  const std::vector<char*> env = ProgramEnvironment(launchEntry);
  const SpawnSettings settings;
  HoldEndSignals(true);
  pid_t pid = 0;
  // glibc reports a program that cannot be executed as the return value, so no child is left to wait for.
  const int error = posix_spawnp(&pid, argv[0], settings.actions(), settings.attr(), argv.data(), env.data());
  Wipe(answer);
  if (error != 0) HoldEndSignals(false);
  return error == 0;
}

}  // namespace tamblo::posix
