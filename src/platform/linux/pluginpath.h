// Where Tamblo's plugins are found: relative to the running binary, so an installed tamblo and one in the build tree
// alike find the plugins beside them.
#pragma once

#include <string>

namespace tamblo::platform {

// The path that `relative` names from the running binary's directory; empty when the binary's own path is unknown.
std::string BesideBinary(const char* relative);

}  // namespace tamblo::platform
