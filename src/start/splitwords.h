// Splitting a program text into an argument list without a shell.
#pragma once

#include <optional>
#include <vector>

#include "types/text.h"

namespace tamblo {

// Splits at blanks (space, tab); single quotes take everything literally, double quotes let a backslash
// escape only \ " $ ` and a line break, and a bare backslash escapes the next character. Nothing is expanded.
// Empty when a quote is left open or the text ends in a lone backslash.
std::optional<std::vector<Text>> SplitWords(const Text& text);

}  // namespace tamblo
