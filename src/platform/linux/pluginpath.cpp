// A plugin's path from the running binary's own directory.
#include "platform/linux/pluginpath.h"

#include <unistd.h>

#include <array>
#include <climits>

namespace tamblo::platform {

std::string BesideBinary(const char* relative) {
  std::array<char, PATH_MAX> self{};
  const ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (length <= 0) return {};
  std::string path(self.data(), static_cast<std::size_t>(length));
  path.erase(path.rfind('/') + 1);
  return path + relative;
}

}  // namespace tamblo::platform
