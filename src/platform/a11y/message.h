// The few D-Bus messages the session-bus watch needs, in the wire format written and read by hand: method calls
// out, in little-endian order, and the bus's messages in, in either byte order. Every read checks the body's
// signature first, so a message of the wrong shape is simply not the one looked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tamblo::a11y {

// D-Bus message types, and the flag that keeps the bus from starting a service for a call.
inline constexpr std::uint8_t kMethodReturn = 2;
inline constexpr std::uint8_t kError = 3;
inline constexpr std::uint8_t kSignal = 4;
inline constexpr std::uint8_t kNoAutoStart = 2;

// A bus that sends more than this in one message is not one to listen to.
inline constexpr std::size_t kMaxMessage = std::size_t{64} * 1024;

// A method call whose body is a row of strings (none for no body).
struct Call {
  std::uint32_t serial;
  std::uint8_t flags;
  std::string_view destination;
  std::string_view path;
  std::string_view interface;
  std::string_view member;
  std::vector<std::string_view> strings;
};

// The call in the wire format.
std::string MethodCall(const Call& call);

// What matters of one message: its type, the call it answers, where a signal comes from, and its body's signature
// and bytes.
struct Message {
  std::uint8_t type = 0;
  std::uint32_t replySerial = 0;
  std::string_view path;
  std::string_view interface;
  std::string_view member;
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

// The string a method returned alone; false when the answer is anything else.
bool AnswerString(const Message& message, std::string_view& text);

// True when the message is the properties-changed signal of `interface` and says that one of `names` became true.
bool PropertyTurnedTrue(const Message& message, std::string_view interface, const std::vector<std::string_view>& names);

// True when the message is the bus's signal that `name` has a new owner.
bool NameGained(const Message& message, std::string_view name);

}  // namespace tamblo::a11y
