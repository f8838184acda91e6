// A watch over freed memory for the unit tests: the test program's operator delete searches each block it
// frees for a byte pattern while a FreedScan is alive.
#pragma once

#include <string_view>

namespace tamblo {

class FreedScan {
 public:
  // Watches for the pattern (at most 16 bytes) until destroyed.
  explicit FreedScan(std::string_view pattern);
  ~FreedScan();
  FreedScan(const FreedScan&) = delete;
  FreedScan& operator=(const FreedScan&) = delete;

  // True once a block freed since the watch began held the pattern.
  static bool Found();
};

}  // namespace tamblo
