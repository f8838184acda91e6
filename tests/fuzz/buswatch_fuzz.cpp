// Any bytes as the session bus's side of the screen-reader watch, in two pieces: the watch never reads past what it
// was given, keeps its decisions, asks only in well-formed messages, and takes nothing but a Unix socket for the
// accessibility bus.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.h"
#include "platform/a11y/message.h"
#include "platform/a11y/status.h"

namespace {

using tamblo::a11y::AtStatus;

// Every request the watch sends is a whole method call that its own reader reads back.
void CheckRequests(const std::string& bytes) {
  std::string_view rest = bytes;
  while (!rest.empty()) {
    tamblo::a11y::Message message;
    std::size_t length = 0;
    FUZZ_CHECK(tamblo::a11y::ParseMessage(rest, message, length) == tamblo::a11y::Parse::Done);
    FUZZ_CHECK(length > 0 && length <= rest.size());
    FUZZ_CHECK(message.type == 1);
    rest.remove_prefix(length);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool wantAddress = (data[0] & 1U) != 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t split = bytes.empty() ? 0 : data[0] % (bytes.size() + 1);

  tamblo::a11y::StatusWatch watch(wantAddress);
  const AtStatus first = watch.Feed(bytes.substr(0, split));
  CheckRequests(watch.TakeRequests());
  const AtStatus second = watch.Feed(bytes.substr(split));
  CheckRequests(watch.TakeRequests());
  // On and Unknown are final.
  if (first == AtStatus::On || first == AtStatus::Unknown) FUZZ_CHECK(second == first);
  if (second == AtStatus::On && wantAddress) {
    FUZZ_CHECK(watch.Address().has_value());
    FUZZ_CHECK(!watch.Address()->name.empty());
    FUZZ_CHECK(watch.Address()->name.find('\0') == std::string::npos);
    const std::optional<tamblo::a11y::BusSocket> back = tamblo::a11y::UnixSocketOf(AddressOf(*watch.Address()));
    FUZZ_CHECK(back && back->name == watch.Address()->name && back->abstract == watch.Address()->abstract);
  }
  const AtStatus closed = watch.Closed();
  FUZZ_CHECK(closed != AtStatus::Asking);

  // The reader alone, on the same bytes: a parsed message lies within them, and its readers take any body.
  tamblo::a11y::Message message;
  std::size_t length = 0;
  if (tamblo::a11y::ParseMessage(bytes, message, length) == tamblo::a11y::Parse::Done) {
    FUZZ_CHECK(length <= bytes.size());
    std::string_view text;
    tamblo::a11y::AnswersTrue(message);
    tamblo::a11y::AnswerString(message, text);
    tamblo::a11y::PropertyTurnedTrue(message, "org.a11y.Status", {"IsEnabled"});
    tamblo::a11y::NameGained(message, "org.a11y.Bus");
  }
  return 0;
}
