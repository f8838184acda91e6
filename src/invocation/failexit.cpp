// The one failure path: the failure box, then the end with the failure status.
#include "invocation/failexit.h"

#include "types/exitstatus.h"
#include "platform/platform.h"

namespace tamblo {

void FailExit() {
  platform::ShowFailure();
  platform::EndProgram(kExitFailed);
}

}  // namespace tamblo
