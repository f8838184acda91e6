// The few D-Bus messages the session-bus check needs, in the wire format written and read by hand: method calls
// out, in little-endian order, and the bus's messages in, in either byte order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tamblo::a11y {

// D-Bus message types, and the flag that keeps the bus from starting a service for a call.
inline constexpr std::uint8_t kMethodReturn = 2;
inline constexpr std::uint8_t kError = 3;
inline constexpr std::uint8_t kNoAutoStart = 2;

// A bus that sends more than this before answering is not one to wait for.
inline constexpr std::size_t kMaxMessage = std::size_t{64} * 1024;

// A method call with no body, or with a body of two strings.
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

// The call in the wire format.
std::string MethodCall(const Call& call);

// What matters of one message: its type, the call it answers, and its body's signature and bytes.
struct Message {
  std::uint8_t type = 0;
  std::uint32_t replySerial = 0;
  std::string_view signature;
  std::string_view body;
  bool bigEndian = false;
};

enum class Parse { Incomplete, Done, Bad };

// Parses the message at the start of `bytes`; on Done, `length` is how many bytes it took and `message` views
// into `bytes`.
Parse ParseMessage(std::string_view bytes, Message& message, std::size_t& length);

// True when a property read's answer holds the boolean true.
bool AnswersTrue(const Message& message);

}  // namespace tamblo::a11y
