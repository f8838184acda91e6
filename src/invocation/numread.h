// Reading the number of an L option.
#pragma once

#include <cstdint>
#include <optional>

#include "types/text.h"

namespace tamblo {

// The number the text begins with (sign, digits, decimal point, exponent; spaces inside skipped), rounded
// half to even; 0 when the text begins with no number; empty when the result does not fit 16 bits.
std::optional<std::int16_t> ReadNumber(const Text& text);

}  // namespace tamblo
