// The exit statuses a caller of Tamblo can tell apart; the logic alone decides which one a run ends with.
#pragma once

namespace tamblo {

inline constexpr int kExitStarted = 0;  // the program was started with the answer
inline constexpr int kExitClosed = 1;   // the window was closed before OK; nothing started
inline constexpr int kExitFailed = 2;   // the failure message was shown; nothing started

// The status of a run ended by a signal while the window waited: 128 + the signal's number, as shells report it.
constexpr int ExitSignalled(int signal) { return 128 + signal; }

}  // namespace tamblo
