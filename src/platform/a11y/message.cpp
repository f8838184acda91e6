// Writing the session-bus watch's method calls and reading the bus's replies and signals, byte by byte.
#include "platform/a11y/message.h"

namespace tamblo::a11y {

namespace {

// The method-call message type and the header fields used here.
constexpr std::uint8_t kMethodCall = 1;
constexpr std::uint8_t kFieldPath = 1;
constexpr std::uint8_t kFieldInterface = 2;
constexpr std::uint8_t kFieldMember = 3;
constexpr std::uint8_t kFieldReplySerial = 5;
constexpr std::uint8_t kFieldDestination = 6;
constexpr std::uint8_t kFieldSignature = 8;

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
  [[nodiscard]] std::size_t At() const { return at_; }

 private:
  std::string_view bytes_;
  bool big_;
  std::size_t at_ = 0;
};

// Skips a header field's value of a basic type; false for a type a header field never has.
bool SkipValue(Reader& reader, char type) {
  std::string_view text;
  std::uint32_t number = 0;
  std::uint8_t byte = 0;
  switch (type) {
    case 'y': return reader.Byte(byte);
    case 'n':
    case 'q': return reader.Align(2) && reader.Skip(2);
    case 'h':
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

bool IsSignal(const Message& message, std::string_view interface, std::string_view member,
              std::string_view signature) {
  return message.type == kSignal && message.interface == interface && message.member == member &&
         message.signature == signature;
}

}  // namespace

std::string MethodCall(const Call& call) {
  Writer body;
  for (const std::string_view text : call.strings) body.String(text);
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
  if (!call.strings.empty()) message.Field(kFieldSignature, 'g', std::string(call.strings.size(), 's'));
  message.PatchU32(lengthAt, static_cast<std::uint32_t>(message.Size() - lengthAt - 4));
  message.Pad(8);
  return message.Bytes() + body.Bytes();
}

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
  if (bodyLength > kMaxMessage || fieldsLength > kMaxMessage) return Parse::Bad;
  const std::size_t headerEnd = Padded(kFixedHeader + fieldsLength, 8);
  length = headerEnd + bodyLength;
  if (bytes.size() < length) return Parse::Incomplete;

  Reader fields(bytes.substr(0, kFixedHeader + fieldsLength), message.bigEndian);
  fields.Skip(kFixedHeader);
  message.replySerial = 0;
  message.path = {};
  message.interface = {};
  message.member = {};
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
    } else if (code == kFieldPath && type[0] == 'o') {
      if (!fields.String(message.path)) return Parse::Bad;
    } else if (code == kFieldInterface && type[0] == 's') {
      if (!fields.String(message.interface)) return Parse::Bad;
    } else if (code == kFieldMember && type[0] == 's') {
      if (!fields.String(message.member)) return Parse::Bad;
    } else if (!SkipValue(fields, type[0])) {
      return Parse::Bad;
    }
  }
  message.body = bytes.substr(headerEnd, bodyLength);
  return Parse::Done;
}

bool AnswersTrue(const Message& message) {
  if (message.type != kMethodReturn || message.signature != "v") return false;
  Reader body(message.body, message.bigEndian);
  std::string_view type;
  std::uint32_t value = 0;
  return body.Signature(type) && type == "b" && body.U32(value) && value != 0;
}

bool AnswerString(const Message& message, std::string_view& text) {
  if (message.type != kMethodReturn || message.signature != "s") return false;
  Reader body(message.body, message.bigEndian);
  return body.String(text);
}

bool PropertyTurnedTrue(const Message& message, std::string_view interface,
                        const std::vector<std::string_view>& names) {
  if (!IsSignal(message, "org.freedesktop.DBus.Properties", "PropertiesChanged", "sa{sv}as")) return false;
  Reader body(message.body, message.bigEndian);
  std::string_view changed;
  std::uint32_t bytes = 0;
  if (!body.String(changed) || changed != interface || !body.U32(bytes) || !body.Align(8)) return false;
  const std::size_t end = body.At() + bytes;
  bool turnedTrue = false;
  while (body.At() < end) {
    std::string_view name;
    std::string_view type;
    if (!body.Align(8) || !body.String(name) || !body.Signature(type) || type.size() != 1) return turnedTrue;
    if (type == "b") {
      std::uint32_t value = 0;
      if (!body.U32(value)) return turnedTrue;
      for (const std::string_view wanted : names) turnedTrue = turnedTrue || (name == wanted && value != 0);
    } else if (!SkipValue(body, type[0])) {
      // A value of a container type: what came before it still counts.
      return turnedTrue;
    }
  }
  return turnedTrue;
}

bool NameGained(const Message& message, std::string_view name) {
  if (!IsSignal(message, "org.freedesktop.DBus", "NameOwnerChanged", "sss")) return false;
  Reader body(message.body, message.bigEndian);
  std::string_view owned;
  std::string_view before;
  std::string_view after;
  return body.String(owned) && body.String(before) && body.String(after) && owned == name && !after.empty();
}

}  // namespace tamblo::a11y
