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

namespace tamblo::a11y {

namespace {

// D-Bus message types, header fields and flags used here.
constexpr std::uint8_t kMethodCall = 1;
constexpr std::uint8_t kMethodReturn = 2;
constexpr std::uint8_t kError = 3;
constexpr std::uint8_t kNoAutoStart = 2;
constexpr std::uint8_t kFieldPath = 1;
constexpr std::uint8_t kFieldInterface = 2;
constexpr std::uint8_t kFieldMember = 3;
constexpr std::uint8_t kFieldReplySerial = 5;
constexpr std::uint8_t kFieldDestination = 6;
constexpr std::uint8_t kFieldSignature = 8;

// The serials of the two property reads; Hello is 1.
constexpr std::uint32_t kIsEnabledSerial = 2;
constexpr std::uint32_t kScreenReaderSerial = 3;
constexpr unsigned kBothAnswered = 3;

// A bus that sends more than this before answering is not one to wait for.
constexpr std::size_t kMaxBuffered = std::size_t{64} * 1024;

std::size_t Padded(std::size_t at, std::size_t alignment) { return (at + alignment - 1) / alignment * alignment; }

// Writes the little-endian wire format; offsets count from the message's first byte, as alignment does.
class Writer {
 public:
  void Byte(std::uint8_t value) { out_.push_back(static_cast<char>(value)); }
  void Pad(std::size_t alignment) { out_.resize(Padded(out_.size(), alignment), '\0'); }
  void U32(std::uint32_t value) {
    Pad(4);
    for (int shift = 0; shift < 32; shift += 8) Byte(static_cast<std::uint8_t>(value >> shift));
  }
  void String(std::string_view text) {
    U32(static_cast<std::uint32_t>(text.size()));
    out_.append(text);
    Byte(0);
  }
  void Signature(std::string_view text) {
    Byte(static_cast<std::uint8_t>(text.size()));
    out_.append(text);
    Byte(0);
  }
  void Field(std::uint8_t code, char type, std::string_view value) {
    Pad(8);
    Byte(code);
    Signature(std::string_view(&type, 1));
    if (type == 'g') {
      Signature(value);
    } else {
      String(value);
    }
  }
  void PatchU32(std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out_[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
  }
  [[nodiscard]] std::size_t Size() const { return out_.size(); }
  std::string& Bytes() { return out_; }

 private:
  std::string out_;
};

struct Call {
  std::uint32_t serial;
  std::uint8_t flags;
  std::string_view destination;
  std::string_view path;
  std::string_view interface;
  std::string_view member;
  std::string_view first;  // the body's two strings, when the call has a body
  std::string_view second;
};

std::string MethodCall(const Call& call) {
  Writer body;
  if (!call.first.empty()) {
    body.String(call.first);
    body.String(call.second);
  }
  Writer message;
  message.Byte('l');
  message.Byte(kMethodCall);
  message.Byte(call.flags);
  message.Byte(1);  // protocol version
  message.U32(static_cast<std::uint32_t>(body.Size()));
  message.U32(call.serial);
  const std::size_t lengthAt = message.Size();
  message.U32(0);
  message.Field(kFieldPath, 'o', call.path);
  message.Field(kFieldDestination, 's', call.destination);
  message.Field(kFieldInterface, 's', call.interface);
  message.Field(kFieldMember, 's', call.member);
  if (!call.first.empty()) message.Field(kFieldSignature, 'g', "ss");
  message.PatchU32(lengthAt, static_cast<std::uint32_t>(message.Size() - lengthAt - 4));
  message.Pad(8);
  return message.Bytes() + body.Bytes();
}

// Reads the wire format in either byte order; every read fails cleanly past the end.
class Reader {
 public:
  Reader(std::string_view bytes, bool bigEndian) : bytes_(bytes), big_(bigEndian) {}

  bool Byte(std::uint8_t& value) {
    if (at_ >= bytes_.size()) return false;
    value = static_cast<std::uint8_t>(bytes_[at_++]);
    return true;
  }
  bool Align(std::size_t alignment) {
    at_ = Padded(at_, alignment);
    return at_ <= bytes_.size();
  }
  bool U32(std::uint32_t& value) {
    if (!Align(4) || bytes_.size() - at_ < 4) return false;
    value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      const auto byte = static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes_[at_ + i]));
      value |= big_ ? byte << (8 * (3 - i)) : byte << (8 * i);
    }
    at_ += 4;
    return true;
  }
  bool Text(std::size_t length, std::string_view& text) {
    if (bytes_.size() - at_ <= length) return false;  // the text and its terminating nul
    text = bytes_.substr(at_, length);
    at_ += length + 1;
    return true;
  }
  bool String(std::string_view& text) {
    std::uint32_t length = 0;
    return U32(length) && Text(length, text);
  }
  bool Signature(std::string_view& text) {
    std::uint8_t length = 0;
    return Byte(length) && Text(length, text);
  }
  bool Skip(std::size_t count) {
    if (bytes_.size() - at_ < count) return false;
    at_ += count;
    return true;
  }

 private:
  std::string_view bytes_;
  bool big_;
  std::size_t at_ = 0;
};

// What matters of one message: its type, the call it answers, and its body's signature and bytes.
struct Message {
  std::uint8_t type = 0;
  std::uint32_t replySerial = 0;
  std::string_view signature;
  std::string_view body;
  bool bigEndian = false;
};

// Skips a header field's value of a basic type; false for a type a header field never has.
bool SkipValue(Reader& reader, char type) {
  std::string_view text;
  std::uint32_t number = 0;
  std::uint8_t byte = 0;
  switch (type) {
    case 'y': return reader.Byte(byte);
    case 'b':
    case 'u':
    case 'i': return reader.U32(number);
    case 's':
    case 'o': return reader.String(text);
    case 'g': return reader.Signature(text);
    case 't':
    case 'x':
    case 'd': return reader.Align(8) && reader.Skip(8);
    default: return false;
  }
}

enum class Parse { Incomplete, Done, Bad };

// Parses the message at the start of `bytes`; on Done, `length` is how many bytes it took.
Parse ParseMessage(std::string_view bytes, Message& message, std::size_t& length) {
  constexpr std::size_t kFixedHeader = 16;
  if (bytes.size() < kFixedHeader) return Parse::Incomplete;
  if (bytes[0] != 'l' && bytes[0] != 'B') return Parse::Bad;
  message.bigEndian = bytes[0] == 'B';
  Reader fixed(bytes, message.bigEndian);
  std::uint32_t bodyLength = 0;
  std::uint32_t fieldsLength = 0;
  std::uint32_t serial = 0;
  fixed.Skip(1);
  fixed.Byte(message.type);
  fixed.Skip(2);
  fixed.U32(bodyLength);
  fixed.U32(serial);
  fixed.U32(fieldsLength);
  if (bodyLength > kMaxBuffered || fieldsLength > kMaxBuffered) return Parse::Bad;
  const std::size_t headerEnd = Padded(kFixedHeader + fieldsLength, 8);
  length = headerEnd + bodyLength;
  if (bytes.size() < length) return Parse::Incomplete;

  Reader fields(bytes.substr(0, kFixedHeader + fieldsLength), message.bigEndian);
  fields.Skip(kFixedHeader);
  message.replySerial = 0;
  message.signature = {};
  for (;;) {
    std::uint8_t code = 0;
    std::string_view type;
    if (!fields.Align(8) || !fields.Byte(code)) break;
    if (!fields.Signature(type) || type.size() != 1) return Parse::Bad;
    if (code == kFieldReplySerial && type[0] == 'u') {
      if (!fields.U32(message.replySerial)) return Parse::Bad;
    } else if (code == kFieldSignature && type[0] == 'g') {
      if (!fields.Signature(message.signature)) return Parse::Bad;
    } else if (!SkipValue(fields, type[0])) {
      return Parse::Bad;
    }
  }
  message.body = bytes.substr(headerEnd, bodyLength);
  return Parse::Done;
}

// True when a property read's answer holds the boolean true.
bool AnswersTrue(const Message& message) {
  if (message.type != kMethodReturn || message.signature != "v") return false;
  Reader body(message.body, message.bigEndian);
  std::string_view type;
  std::uint32_t value = 0;
  return body.Signature(type) && type == "b" && body.U32(value) && value != 0;
}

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
  if (status_ == AtStatus::Asking && buffer_.size() > kMaxBuffered) status_ = AtStatus::Unknown;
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
