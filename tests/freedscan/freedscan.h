// A watch over freed memory for the unit tests: the test program's operator delete searches each block it
// frees for a byte pattern while a FreedScan is alive.
#pragma once

#include <string_view>

namespace tamblo {

class FreedScan {
 public:
  // Watches for the bytes watched (at most 16) until destroyed.
  explicit FreedScan(std::string_view watched);
  ~FreedScan();
  FreedScan(const FreedScan&) = delete;
  FreedScan& operator=(const FreedScan&) = delete;
  FreedScan(FreedScan&&) = delete;
  FreedScan& operator=(FreedScan&&) = delete;

  // True once a block freed since the watch began held the pattern.
  static bool Found();
};

}  // namespace tamblo
