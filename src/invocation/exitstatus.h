// The exit statuses a caller of Tamblo can tell apart.
#pragma once

namespace tamblo {

inline constexpr int kExitStarted = 0;  // the program was started with the answer
inline constexpr int kExitClosed = 1;   // the window was closed before OK; nothing started
inline constexpr int kExitFailed = 2;   // the failure message was shown; nothing started

}  // namespace tamblo
