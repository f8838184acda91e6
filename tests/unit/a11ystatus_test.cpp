// The session-bus question that decides whether the screen-reader plugin loads: reading bus addresses, and reading
// the bus's answers, recorded from Debian's dbus-daemon, however they arrive in pieces.
#include "platform/a11y/status.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamblo::a11y {
namespace {

// No launcher on the bus: Hello's answer, NameAcquired, and two ServiceUnknown errors.
constexpr const char* kNoLauncher =
    "4f4b2035373433393661623466623761393834373133313965656236623166336437610d0a6c02010109000000010000003d000000060173"
    "00040000003a312e30000000000501750001000000080167000173000007017300140000006f72672e667265656465736b746f702e444275"
    "7300000000040000003a312e30006c04010109000000020000008d00000001016f00150000002f6f72672f667265656465736b746f702f44"
    "42757300000002017300140000006f72672e667265656465736b746f702e4442757300000000030173000c0000004e616d65416371756972"
    "65640000000006017300040000003a312e3000000000080167000173000007017300140000006f72672e667265656465736b746f702e4442"
    "757300000000040000003a312e30006c03010127000000030000007500000006017300040000003a312e300000000004017300290000006f"
    "72672e667265656465736b746f702e444275732e4572726f722e4e616d654861734e6f4f776e657200000000000000050175000200000008"
    "0167000173000007017300140000006f72672e667265656465736b746f702e4442757300000000220000004e616d6520226f72672e613131"
    "792e4275732220646f6573206e6f74206578697374006c03010127000000040000007500000006017300040000003a312e30000000000401"
    "7300290000006f72672e667265656465736b746f702e444275732e4572726f722e4e616d654861734e6f4f776e6572000000000000000501"
    "750003000000080167000173000007017300140000006f72672e667265656465736b746f702e4442757300000000220000004e616d652022"
    "6f72672e613131792e4275732220646f6573206e6f7420657869737400";

// The launcher with both statuses false.
constexpr const char* kBothOff =
    "4f4b2035373433393661623466623761393834373133313965656236623166336437610d0a6c02010109000000010000003d000000060173"
    "00040000003a312e32000000000501750001000000080167000173000007017300140000006f72672e667265656465736b746f702e444275"
    "7300000000040000003a312e32006c04010109000000020000008d00000001016f00150000002f6f72672f667265656465736b746f702f44"
    "42757300000002017300140000006f72672e667265656465736b746f702e4442757300000000030173000c0000004e616d65416371756972"
    "65640000000006017300040000003a312e3200000000080167000173000007017300140000006f72672e667265656465736b746f702e4442"
    "757300000000040000003a312e32006c02010108000000050000002d00000006017300040000003a312e3200000000080167000176000005"
    "0175000200000007017300040000003a312e310000000001620000000000006c02010108000000060000002d00000006017300040000003a"
    "312e32000000000801670001760000050175000300000007017300040000003a312e31000000000162000000000000";

// IsEnabled true: the first answer decides.
constexpr const char* kIsEnabled =
    "4f4b2035373433393661623466623761393834373133313965656236623166336437610d0a6c02010109000000010000003d000000060173"
    "00040000003a312e34000000000501750001000000080167000173000007017300140000006f72672e667265656465736b746f702e444275"
    "7300000000040000003a312e34006c04010109000000020000008d00000001016f00150000002f6f72672f667265656465736b746f702f44"
    "42757300000002017300140000006f72672e667265656465736b746f702e4442757300000000030173000c0000004e616d65416371756972"
    "65640000000006017300040000003a312e3400000000080167000173000007017300140000006f72672e667265656465736b746f702e4442"
    "757300000000040000003a312e34006c020101080000000a0000002d00000006017300040000003a312e3400000000080167000176000005"
    "0175000200000007017300040000003a312e31000000000162000001000000";

std::string FromHex(std::string_view hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return bytes;
}

// The launcher with ScreenReaderEnabled alone true: the last answer's boolean turned on.
std::string ScreenReaderOnly() {
  std::string bytes = FromHex(kBothOff);
  bytes[bytes.size() - 4] = 1;
  return bytes;
}

struct SocketCase {
  const char* name;
  const char* address;
  bool found;
  const char* socket;
  bool abstract;
};

TEST(UnixSocketOf, TakesTheFirstUnixSocketOfTheAddress) {
  const std::vector<SocketCase> cases = {
      {"systemd's user bus", "unix:path=/run/user/1000/bus", true, "/run/user/1000/bus", false},
      {"dbus-launch's abstract socket", "unix:abstract=/tmp/dbus-Ab12,guid=0f1e", true, "/tmp/dbus-Ab12", true},
      {"key order does not matter", "unix:guid=0f1e,path=/tmp/bus", true, "/tmp/bus", false},
      {"escaped bytes", "unix:path=/tmp/my%20bus%2c1", true, "/tmp/my bus,1", false},
      {"a later entry", "tcp:host=localhost,port=4000;unix:path=/tmp/bus", true, "/tmp/bus", false},
      {"TCP only", "tcp:host=localhost,port=4000", false, "", false},
      {"a listening address names no socket", "unix:tmpdir=/tmp", false, "", false},
      {"empty path", "unix:path=", false, "", false},
      {"empty", "", false, "", false},
  };
  for (const SocketCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<BusSocket> socket = UnixSocketOf(c.address);
    ASSERT_EQ(socket.has_value(), c.found);
    if (!c.found) continue;
    EXPECT_EQ(socket->name, c.socket);
    EXPECT_EQ(socket->abstract, c.abstract);
  }
}

TEST(StatusRequest, AuthenticatesByTheUsersNumberInHex) {
  const std::string request = StatusRequest(1000);
  EXPECT_EQ(request.substr(0, 32), std::string("\0AUTH EXTERNAL 31303030\r\nBEGIN\r\n", 32));
}

struct ReplyCase {
  const char* name;
  std::string bytes;
  AtStatus status;
};

std::vector<ReplyCase> Conversations() {
  return {
      {"no launcher", FromHex(kNoLauncher), AtStatus::Off},
      {"both statuses false", FromHex(kBothOff), AtStatus::Off},
      {"IsEnabled", FromHex(kIsEnabled), AtStatus::On},
      {"ScreenReaderEnabled alone", ScreenReaderOnly(), AtStatus::On},
  };
}

TEST(StatusReply, DecidesOnTheBusAnswerWhole) {
  for (const ReplyCase& c : Conversations()) {
    SCOPED_TRACE(c.name);
    StatusReply reply;
    EXPECT_EQ(reply.Feed(c.bytes), c.status);
  }
}

TEST(StatusReply, DecidesOnlyOnceTheAnswerIsComplete) {
  for (const ReplyCase& c : Conversations()) {
    SCOPED_TRACE(c.name);
    // Split in two at every byte: the first piece never decides early unless it already holds the answer that
    // decides, and the second completes it.
    for (std::size_t split = 0; split < c.bytes.size(); ++split) {
      StatusReply reply;
      const AtStatus first = reply.Feed(std::string_view(c.bytes).substr(0, split));
      ASSERT_TRUE(first == AtStatus::Asking || first == c.status) << "split at " << split;
      ASSERT_EQ(reply.Feed(std::string_view(c.bytes).substr(split)), c.status) << "split at " << split;
    }
    StatusReply bytewise;
    AtStatus status = AtStatus::Asking;
    for (const char byte : c.bytes) status = bytewise.Feed(std::string_view(&byte, 1));
    EXPECT_EQ(status, c.status);
  }
}

TEST(StatusReply, ReadsABigEndianBus) {
  // A method return to the first property read, true, in big-endian byte order.
  const std::string reply = "OK 1234\r\n" + FromHex(
                                                "420200010000000800000007"
                                                "0000000f"
                                                "0501750000000002"
                                                "0801670001760000"
                                                "0162000000000001");
  StatusReply status;
  EXPECT_EQ(status.Feed(reply), AtStatus::On);
}

TEST(StatusReply, RefusalsAndStrangeBytesAreUnknown) {
  const std::vector<ReplyCase> cases = {
      {"authentication refused", "REJECTED EXTERNAL\r\n", AtStatus::Unknown},
      {"not a D-Bus message after OK", "OK 1234\r\n" + std::string(16, 'x'), AtStatus::Unknown},
      {"a message longer than any answer", "OK 1234\r\n" + FromHex("6c020101000002000100000000000000"),
       AtStatus::Unknown},
  };
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    StatusReply reply;
    EXPECT_EQ(reply.Feed(c.bytes), c.status);
  }
}

TEST(StatusReply, ABusThatHangsUpBeforeAnsweringSaysOff) {
  StatusReply reply;
  const std::string half = FromHex(kBothOff).substr(0, 200);
  EXPECT_EQ(reply.Feed(half), AtStatus::Asking);
  EXPECT_EQ(reply.Closed(), AtStatus::Off);
}

}  // namespace
}  // namespace tamblo::a11y
