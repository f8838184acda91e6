// What an input method (text-input-v3) does to the answer box, as plain data: the content type the box asks for,
// the preedit as the box shows it, and a done event's deletion and committed text applied by the box's rules.
#pragma once

#include <cstdint>

#include "platform/linux/widgets/answrbox.h"
#include "types/text.h"

namespace tamblo::widgets {

// The content type sent with the box enabled, in text-input-v3's values: a masked answer is a password whose
// characters are hidden and not to be stored or learnt.
struct ContentType {
  std::uint32_t purpose;
  std::uint32_t hints;
};
ContentType ContentTypeFor(bool masked);

// One done event's worth of an input method's events, gathered as they come.
struct ImeChange {
  Text preedit;  // what the method is composing, shown at the caret and not yet part of the answer
  Text commit;
  std::uint32_t deleteBefore = 0;  // UTF-8 bytes before and after the caret, as the method counts them
  std::uint32_t deleteAfter = 0;
};

// Deletes the text around the caret the change names (whole characters covering the bytes), then inserts its
// committed text through AnswrBox::Insert, so the length and one-line rules hold.
void ApplyImeChange(AnswrBox& box, const ImeChange& change);

// The preedit as drawn: one mask character a character while the box is masked, so none of it shows.
Text ShownPreedit(const Text& preedit, bool masked);

}  // namespace tamblo::widgets
