// A plugin's path from the running binary's own directory.
#include "platform/linux/pluginpath.h"

#include <sys/auxv.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdlib>

namespace tamblo::platform {

namespace {

// The running binary's path: the kernel's link to it, else, where /proc is not mounted (a bare chroot), the path it
// was executed by, resolved as the link would be.
std::string BinaryPath() {
  std::array<char, PATH_MAX> self{};
  const ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (length > 0) return {self.data(), static_cast<std::size_t>(length)};
  // The auxiliary vector holds the path's address as an integer.
  const auto* executed = reinterpret_cast<const char*>(getauxval(AT_EXECFN));  // NOLINT(performance-no-int-to-ptr)
  if (executed == nullptr || realpath(executed, self.data()) == nullptr) return {};
  return self.data();
}

}  // namespace

std::string BesideBinary(const char* relative) {
  std::string path = BinaryPath();
  if (path.empty()) return {};
  path.erase(path.rfind('/') + 1);
  return path + relative;
}

}  // namespace tamblo::platform
