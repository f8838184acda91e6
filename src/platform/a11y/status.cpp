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

// The serials of the two property reads; Hello is 1.
constexpr std::uint32_t kIsEnabledSerial = 2;
constexpr std::uint32_t kScreenReaderSerial = 3;
constexpr unsigned kBothAnswered = 3;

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
      if (value.empty()) continue;
      if (key == "path") return BusSocket{std::move(value), false};
      if (key == "abstract") return BusSocket{std::move(value), true};
    }
  }
  return std::nullopt;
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
  request +=
      MethodCall({1, 0, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello", {}, {}});
  for (const auto& [serial, property] :
       {std::pair{kIsEnabledSerial, "IsEnabled"}, std::pair{kScreenReaderSerial, "ScreenReaderEnabled"}}) {
    request += MethodCall({serial, kNoAutoStart, "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties",
                           "Get", "org.a11y.Status", property});
  }
  return request;
}

AtStatus StatusReply::Feed(std::string_view bytes) {
  if (status_ != AtStatus::Asking) return status_;
  buffer_.append(bytes);
  if (!authenticated_) status_ = ReadLine();
  if (authenticated_ && status_ == AtStatus::Asking) status_ = ReadMessages();
  if (status_ == AtStatus::Asking && buffer_.size() > kMaxMessage) status_ = AtStatus::Unknown;
  return status_;
}

AtStatus StatusReply::Closed() {
  if (status_ == AtStatus::Asking) status_ = AtStatus::Off;
  return status_;
}

AtStatus StatusReply::ReadLine() {
  const std::size_t end = buffer_.find("\r\n");
  if (end == std::string::npos) return AtStatus::Asking;
  if (buffer_.compare(0, 3, "OK ") != 0) return AtStatus::Unknown;
  buffer_.erase(0, end + 2);
  authenticated_ = true;
  return AtStatus::Asking;
}

AtStatus StatusReply::ReadMessages() {
  std::size_t used = 0;
  for (;;) {
    Message message;
    std::size_t length = 0;
    const Parse parse = ParseMessage(std::string_view(buffer_).substr(used), message, length);
    if (parse == Parse::Bad) return AtStatus::Unknown;
    if (parse == Parse::Incomplete) break;
    used += length;
    if (message.type != kMethodReturn && message.type != kError) continue;
    if (message.replySerial != kIsEnabledSerial && message.replySerial != kScreenReaderSerial) continue;
    answered_ |= 1U << (message.replySerial - kIsEnabledSerial);
    on_ = on_ || AnswersTrue(message);
  }
  buffer_.erase(0, used);
  if (on_) return AtStatus::On;
  return answered_ == kBothAnswered ? AtStatus::Off : AtStatus::Asking;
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
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    close(fd);
    return -1;
  }
  const std::string request = StatusRequest(static_cast<std::uint32_t>(geteuid()));
  if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace tamblo::a11y
