// The started program's command line, the program text and the answer, and its window mode from the W option.
#include "start/buildcmd.h"

namespace tamblo {

Text BuildCmd(const Text& exepgm, const Text& answer) {
  Text command;
  command.reserve(exepgm.size() + 1 + answer.size());
  command += exepgm;
  command += U' ';
  command += answer;
  return command;
}

int WinMode(const Text& maxwin) {
  return maxwin.size() == 1 && UpperChar(maxwin[0]) == U'Y' ? 1 : 2;
}

}  // namespace tamblo
