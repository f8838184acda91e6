// The settings of one run, as read from the command tail.
#pragma once

#include <cstdint>

#include "types/text.h"

namespace tamblo {

struct parmset {
  Text prompt;             // shown beside the answer box; never empty once read
  Text exepgm;             // the program to start, maybe with fixed arguments; never empty once read
  std::int16_t minlen = 1; // least length of the trimmed answer, always 1..40
  Text pwchr;              // the last P option's value, upper-cased: one character, or empty
  bool nomask = false;     // answer shown as typed; once set by a P option it stays set
  Text maxwin = U"N";      // "Y" opens the started program normally, "N" minimized
};

}  // namespace tamblo
