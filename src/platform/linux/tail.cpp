// The command tail on Linux: the arguments joined back into one text.
#include <string>

#include "platform/platform.h"

namespace tamblo::platform {

// A shell has already split the command line into arguments; joining them with single spaces gives back
// one text, so "[Name] [prog]" as one argument or as two reads the same.
Text CommandTail(int argc, char** argv) {
  std::string joined;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) joined += ' ';
    joined += argv[i];
  }
  return FromUtf8(joined);
}

}  // namespace tamblo::platform
