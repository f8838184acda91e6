// The session-bus watch for assistive technology: the requests it writes and what it reads from the bus's replies.
#include "platform/a11y/status.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/a11y/message.h"

namespace tamblo::a11y {

namespace {

// The serials of the opening messages; later questions count on from kFirstFree.
constexpr std::uint32_t kHelloSerial = 1;
constexpr std::uint32_t kStatusMatchSerial = 2;
constexpr std::uint32_t kLauncherMatchSerial = 3;
constexpr std::uint32_t kIsEnabledSerial = 4;
constexpr std::uint32_t kScreenReaderSerial = 5;
constexpr std::uint32_t kFirstFree = 6;
constexpr unsigned kBothAnswered = 3;

constexpr std::string_view kLauncher = "org.a11y.Bus";
constexpr std::string_view kLauncherPath = "/org/a11y/bus";
constexpr std::string_view kStatus = "org.a11y.Status";
constexpr std::string_view kBus = "org.freedesktop.DBus";
constexpr std::string_view kBusPath = "/org/freedesktop/DBus";
constexpr std::string_view kStatusMatch =
    "type='signal',interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',path='/org/a11y/bus',"
    "arg0='org.a11y.Status'";
constexpr std::string_view kLauncherMatch =
    "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',member='NameOwnerChanged',"
    "arg0='org.a11y.Bus'";

std::string Unescape(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '%' && i + 2 < value.size()) {
      const std::string hex(value.substr(i + 1, 2));
      char* end = nullptr;
      const long byte = std::strtol(hex.c_str(), &end, 16);
      if (end == hex.c_str() + 2) {
        out.push_back(static_cast<char>(byte));
        i += 2;
        continue;
      }
    }
    out.push_back(value[i]);
  }
  return out;
}

std::string GetProperty(std::uint32_t serial, std::string_view property) {
  return MethodCall({serial, kNoAutoStart, kLauncher, kLauncherPath, "org.freedesktop.DBus.Properties", "Get",
                     {kStatus, property}});
}

}  // namespace

std::optional<BusSocket> UnixSocketOf(std::string_view address) {
  while (!address.empty()) {
    const std::size_t end = address.find(';');
    std::string_view entry = address.substr(0, end);
    address = end == std::string_view::npos ? std::string_view{} : address.substr(end + 1);
    constexpr std::string_view kUnix = "unix:";
    if (entry.substr(0, kUnix.size()) != kUnix) continue;
    entry.remove_prefix(kUnix.size());
    while (!entry.empty()) {
      const std::size_t comma = entry.find(',');
      const std::string_view pair = entry.substr(0, comma);
      entry = comma == std::string_view::npos ? std::string_view{} : entry.substr(comma + 1);
      const std::size_t equals = pair.find('=');
      if (equals == std::string_view::npos) continue;
      const std::string_view key = pair.substr(0, equals);
      std::string value = Unescape(pair.substr(equals + 1));
      // A nul byte would end the name early for the kernel, which then reaches another socket.
      if (value.empty() || value.find('\0') != std::string::npos) continue;
      if (key == "path") return BusSocket{std::move(value), false};
      if (key == "abstract") return BusSocket{std::move(value), true};
    }
  }
  return std::nullopt;
}

std::string AddressOf(const BusSocket& socket) {
  constexpr std::string_view kHex = "0123456789abcdef";
  std::string address = socket.abstract ? "unix:abstract=" : "unix:path=";
  for (const char c : socket.name) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                       std::strchr("-_/.\\*", c) != nullptr;
    if (plain) {
      address += c;
    } else {
      address += '%';
      address += kHex[byte >> 4];
      address += kHex[byte & 0xF];
    }
  }
  return address;
}

std::string StatusRequest(std::uint32_t uid) {
  // EXTERNAL authentication names the user by the decimal digits of its id, written in hex; the messages may follow
  // BEGIN at once, as the bus reads them only once it has accepted the user.
  constexpr std::string_view kHex = "0123456789abcdef";
  std::string request(1, '\0');
  request += "AUTH EXTERNAL ";
  for (const char digit : std::to_string(uid)) {
    request += kHex[static_cast<unsigned char>(digit) >> 4];
    request += kHex[static_cast<unsigned char>(digit) & 0xF];
  }
  request += "\r\nBEGIN\r\n";
  request += MethodCall({kHelloSerial, 0, kBus, kBusPath, kBus, "Hello", {}});
  request += MethodCall({kStatusMatchSerial, 0, kBus, kBusPath, kBus, "AddMatch", {kStatusMatch}});
  request += MethodCall({kLauncherMatchSerial, 0, kBus, kBusPath, kBus, "AddMatch", {kLauncherMatch}});
  request += GetProperty(kIsEnabledSerial, "IsEnabled");
  request += GetProperty(kScreenReaderSerial, "ScreenReaderEnabled");
  return request;
}

StatusWatch::StatusWatch(bool wantAddress)
    : wantAddress_(wantAddress),
      nextSerial_(kFirstFree),
      isEnabledSerial_(kIsEnabledSerial),
      screenReaderSerial_(kScreenReaderSerial) {}

AtStatus StatusWatch::Feed(std::string_view bytes) {
  if (failed_ || closed_ || Now() == AtStatus::On) return Now();
  buffer_.append(bytes);
  if (!authenticated_) ReadLine();
  if (authenticated_ && !failed_) ReadMessages();
  return Now();
}

AtStatus StatusWatch::Closed() {
  closed_ = true;
  return Now();
}

std::string StatusWatch::TakeRequests() { return std::exchange(requests_, std::string()); }

AtStatus StatusWatch::Now() const {
  if (failed_) return AtStatus::Unknown;
  if (on_ && (!wantAddress_ || address_)) return AtStatus::On;
  if (closed_) return AtStatus::Off;
  if (on_) return AtStatus::Asking;
  return answered_ == kBothAnswered ? AtStatus::Off : AtStatus::Asking;
}

void StatusWatch::ReadLine() {
  const std::size_t end = buffer_.find("\r\n");
  if (end == std::string::npos) {
    failed_ = buffer_.size() > kMaxMessage;
    return;
  }
  if (buffer_.compare(0, 3, "OK ") != 0) {
    failed_ = true;
    return;
  }
  buffer_.erase(0, end + 2);
  authenticated_ = true;
}

void StatusWatch::ReadMessages() {
  std::size_t used = 0;
  while (!failed_ && Now() != AtStatus::On) {
    Message message;
    std::size_t length = 0;
    const Parse parse = ParseMessage(std::string_view(buffer_).substr(used), message, length);
    if (parse == Parse::Bad) failed_ = true;
    if (parse != Parse::Done) break;
    used += length;
    Take(message);
  }
  buffer_.erase(0, used);
  if (buffer_.size() > kMaxMessage) failed_ = true;
}

void StatusWatch::Take(const Message& message) {
  const bool answer = message.type == kMethodReturn || message.type == kError;
  if (answer && (message.replySerial == isEnabledSerial_ || message.replySerial == screenReaderSerial_)) {
    answered_ |= message.replySerial == isEnabledSerial_ ? 1U : 2U;
    on_ = on_ || AnswersTrue(message);
  } else if (answer && addressSerial_ != 0 && message.replySerial == addressSerial_) {
    std::string_view address;
    if (AnswerString(message, address)) address_ = UnixSocketOf(address);
    // Only a Unix socket is connected to: any other transport could run a program or reach the network.
    failed_ = !address_;
  } else if (PropertyTurnedTrue(message, kStatus, {"IsEnabled", "ScreenReaderEnabled"})) {
    on_ = true;
  } else if (NameGained(message, kLauncher) && !on_) {
    // A launcher that comes after Tamblo may bring assistive technology already on; it says so only when asked.
    AskStatuses();
  }
  if (on_ && wantAddress_ && addressSerial_ == 0) {
    addressSerial_ = nextSerial_++;
    requests_ += MethodCall({addressSerial_, kNoAutoStart, kLauncher, kLauncherPath, kLauncher, "GetAddress", {}});
  }
}

void StatusWatch::AskStatuses() {
  answered_ = 0;
  isEnabledSerial_ = nextSerial_++;
  screenReaderSerial_ = nextSerial_++;
  requests_ += GetProperty(isEnabledSerial_, "IsEnabled");
  requests_ += GetProperty(screenReaderSerial_, "ScreenReaderEnabled");
}

int SendStatusRequest(const BusSocket& socket) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::array<char, sizeof(address.sun_path)> path{};
  const std::size_t offset = socket.abstract ? 1 : 0;  // an abstract name starts with a nul byte
  if (socket.name.size() + offset >= path.size()) return -1;
  std::memcpy(path.data() + offset, socket.name.data(), socket.name.size());
  std::memcpy(address.sun_path, path.data(), path.size());
  const auto length =
      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + socket.name.size() + (socket.abstract ? 0 : 1));

  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  // A local bus accepts at once; one too busy to is not waited for.
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
      !SendRequests(fd, StatusRequest(static_cast<std::uint32_t>(geteuid())))) {
    close(fd);
    return -1;
  }
  return fd;
}

bool SendRequests(int fd, const std::string& bytes) {
  return bytes.empty() || send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

}  // namespace tamblo::a11y
