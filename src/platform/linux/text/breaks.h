// Where a paragraph may break into lines besides its spaces: between ideographs and kana, and between Thai words,
// so a prompt in a script written without spaces wraps as Pango wraps it.
#pragma once

#include <string_view>
#include <vector>

namespace tamblo::text {

// For each character of paragraph, true when a line may end just before it without dropping a space: before and
// after Chinese and Japanese characters (not before closing punctuation or small kana, not after opening
// punctuation), and at Thai word boundaries where libthai is installed. Empty when the paragraph has none of these
// scripts, which costs one pass over it.
std::vector<bool> BreaksWithoutSpaces(std::u32string_view paragraph);

// The Thai word boundaries in text (the offsets of words' first characters after the first), from libthai's
// dictionary; empty when libthai is missing.
std::vector<std::size_t> ThaiWordStarts(std::u32string_view text);

}  // namespace tamblo::text
