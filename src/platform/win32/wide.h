// Converting between Tamblo's Text and the UTF-16 strings of the W APIs.
#pragma once

#include <string>
#include <string_view>

#include "types/text.h"

namespace tamblo::win32 {

// Decodes UTF-16; each unpaired surrogate becomes U+FFFD.
Text FromWide(std::wstring_view wide);

// Encodes as UTF-16; code points that are not Unicode scalar values become U+FFFD.
std::wstring ToWide(const Text& text);

// Overwrites the characters in place before emptying, so an answer does not linger in freed memory.
void Wipe(std::wstring& wide);

}  // namespace tamblo::win32
