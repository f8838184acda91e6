#include <string>

#include "platform/fltk/frontend.h"
#include "platform/platform.h"

namespace tamblo {

namespace {

int gArgc = 0;
char** gArgv = nullptr;

}  // namespace

void fltk::KeepCommandLine(int argc, char** argv) {
  gArgc = argc;
  gArgv = argv;
}

// A shell has already split the command line into arguments; joining them with single spaces gives back
// one text, so "[Name] [prog]" as one argument or as two reads the same.
Text platform::CommandTail() {
  std::string joined;
  for (int i = 1; i < gArgc; ++i) {
    if (i > 1) joined += ' ';
    joined += gArgv[i];
  }
  return FromUtf8(joined);
}

}  // namespace tamblo
