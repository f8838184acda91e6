// Watches the session bus for assistive technology, the way other toolkits ask (org.a11y.Status IsEnabled or
// ScreenReaderEnabled on org.a11y.Bus), without loading a library: a few hundred bytes of D-Bus written by hand to
// the bus's Unix socket, and a reader for the bus's side that takes it in whatever pieces it arrives. The watch
// lasts: a screen reader turned on later is heard of through the bus's signals, with no polling.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tamblo::a11y {

struct Message;

// Where the watch stands: still asking, assistive technology off (for now), on, or a bus not to talk to.
enum class AtStatus { Asking, Off, On, Unknown };

// A Unix socket named by a D-Bus address: a file path, or a name in the abstract namespace.
struct BusSocket {
  std::string name;
  bool abstract = false;
};

// The first Unix socket among a D-Bus address's entries ("unix:path=..." or "unix:abstract=..."); none when it
// names only other transports (TCP, autolaunch, a runtime directory, a program to run) or cannot be read.
std::optional<BusSocket> UnixSocketOf(std::string_view address);

// The D-Bus address of exactly that socket, its one value escaped, so nothing else in an address given from
// outside reaches libdbus.
std::string AddressOf(const BusSocket& socket);

// Everything Tamblo sends first: authentication as `uid`, Hello, the subscriptions to the statuses' changes and to
// the launcher's arrival, and the two property reads, which ask the bus not to start the launcher when it is not
// running (nothing is on then).
std::string StatusRequest(std::uint32_t uid);

// Reads the bus's side of the watch.
class StatusWatch {
 public:
  // With wantAddress, once assistive technology is on the watch asks the launcher for the accessibility bus's address
  // too, and says On only once it has it.
  explicit StatusWatch(bool wantAddress = false);

  // Takes the next bytes that arrived; returns where the watch stands. Off once both properties were answered
  // otherwise (an error answer, a launcher that is not running, counts as false); Off turns into On when a status
  // turns true later, or a launcher that comes later says so. Unknown when the bus refused or wrote something that
  // is not D-Bus, or gave an address that is not a Unix socket.
  AtStatus Feed(std::string_view bytes);

  // The peer closed the connection: the watch ends, and what is not On is Off.
  AtStatus Closed();

  // What the watch must send now, once: new property reads or the address question. Empty when nothing.
  std::string TakeRequests();

  // The accessibility bus's socket, once On with wantAddress.
  [[nodiscard]] const std::optional<BusSocket>& Address() const { return address_; }

 private:
  void ReadLine();
  void ReadMessages();
  void Take(const Message& message);
  void AskStatuses();
  [[nodiscard]] AtStatus Now() const;

  bool wantAddress_;
  std::string buffer_;
  std::string requests_;
  bool authenticated_ = false;
  bool failed_ = false;
  bool closed_ = false;
  std::uint32_t nextSerial_;
  std::uint32_t isEnabledSerial_;
  std::uint32_t screenReaderSerial_;
  std::uint32_t addressSerial_ = 0;
  unsigned answered_ = 0;
  bool on_ = false;
  std::optional<BusSocket> address_;
};

// Connects to the session bus at `socket` without blocking and sends StatusRequest for this process's user;
// returns the connected socket, or -1 when the bus cannot be reached.
int SendStatusRequest(const BusSocket& socket);

// Sends bytes on the watch's socket without blocking; false when they could not all go.
bool SendRequests(int fd, const std::string& bytes);

}  // namespace tamblo::a11y
