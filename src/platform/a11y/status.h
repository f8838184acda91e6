// Asks the session bus whether assistive technology is on, the way other toolkits do (org.a11y.Status IsEnabled or
// ScreenReaderEnabled on org.a11y.Bus), without loading a library: a few hundred bytes of D-Bus written by hand
// to the bus's Unix socket, and a reader for the answer that takes it in whatever pieces it arrives.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tamblo::a11y {

// Where the conversation with the session bus stands.
enum class AtStatus { Asking, Off, On, Unknown };

// A Unix socket named by a D-Bus address: a file path, or a name in the abstract namespace.
struct BusSocket {
  std::string name;
  bool abstract = false;
};

// The first Unix socket among a D-Bus address's entries ("unix:path=..." or "unix:abstract=..."); none when it
// names only other transports or cannot be read.
std::optional<BusSocket> UnixSocketOf(std::string_view address);

// Everything Tamblo sends: authentication as `uid`, Hello, and the two property reads, which ask the bus not to
// start the accessibility bus's launcher when it is not running (nothing is on then).
std::string StatusRequest(std::uint32_t uid);

// Reads the bus's side of the conversation.
class StatusReply {
 public:
  // Takes the next bytes that arrived; returns where the conversation stands. On once either property is true, Off
  // once both were answered otherwise (an error answer, a launcher that is not running, counts as false), Unknown
  // when the bus refused or wrote something that is not D-Bus.
  AtStatus Feed(std::string_view bytes);

  // The peer closed the connection: Asking turns into Off.
  AtStatus Closed();

 private:
  AtStatus ReadLine();
  AtStatus ReadMessages();

  std::string buffer_;
  bool authenticated_ = false;
  unsigned answered_ = 0;
  bool on_ = false;
  AtStatus status_ = AtStatus::Asking;
};

// Connects to the session bus at `socket` without blocking and sends StatusRequest for this process's user;
// returns the connected socket, or -1 when the bus cannot be reached.
int SendStatusRequest(const BusSocket& socket);

}  // namespace tamblo::a11y
