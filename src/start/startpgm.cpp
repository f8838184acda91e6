// Starting the program with the answer, wiping every copy of the answer, then ending Tamblo or failing.
#include "start/startpgm.h"

#include "types/exitstatus.h"
#include "invocation/failexit.h"
#include "platform/platform.h"
#include "start/buildcmd.h"

namespace tamblo {

void StartPgm(const parmset& parms, Text& answer) {
  platform::Launch launch;
  launch.winmode = WinMode(parms.maxwin);
  launch.command = BuildCmd(parms.exepgm, answer);
  launch.exepgm = parms.exepgm;
  launch.answer = answer;
  const bool started = platform::StartProgram(launch);
  Wipe(launch.command);
  Wipe(launch.answer);
  Wipe(answer);
  if (!started) FailExit();
  platform::EndProgram(kExitStarted);
}

}  // namespace tamblo
