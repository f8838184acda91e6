// Fuzz input as the Windows rules take it: each two bytes are one UTF-16 unit, low byte first, so every unit
// value from 0 to 0xFFFF comes up; a last odd byte is dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline std::wstring WideInput(const std::uint8_t* data, std::size_t size) {
  std::wstring wide;
  wide.reserve(size / 2);
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    wide.push_back(static_cast<wchar_t>(data[i] | (data[i + 1] << 8)));
  }
  return wide;
}
