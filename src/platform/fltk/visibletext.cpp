#include "platform/fltk/visibletext.h"

namespace tamblo::fltk {

namespace {

bool IsContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0U) == 0x80U; }

}  // namespace

std::string VisibleText(std::string_view utf8, std::size_t width, std::size_t lines) {
  std::string shown;
  const std::size_t budget = lines * (width + 1);
  std::size_t kept = 0;
  std::size_t inWord = 0;  // characters of the current word seen so far
  std::size_t breaks = 0;
  std::size_t at = 0;
  while (at < utf8.size() && kept < budget) {
    std::size_t next = at + 1;
    while (next < utf8.size() && IsContinuationByte(utf8[next])) ++next;
    const char first = utf8[at];
    const std::string_view character = utf8.substr(at, next - at);
    at = next;
    if (first == '\n') {
      if (++breaks == lines) break;
      inWord = 0;
    } else if (first == ' ') {
      inWord = 0;
    } else if (++inWord > width) {
      continue;
    }
    shown.append(character);
    ++kept;
  }
  return shown;
}

}  // namespace tamblo::fltk
