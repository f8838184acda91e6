// The texts of start-up notification as plain data: launch IDs and their times, and the message that ends a launch.
#include "platform/linux/x11/startupid.h"

#include <algorithm>
#include <charconv>

namespace tamblo::x11 {

namespace {

constexpr std::string_view kTimeMark = "_TIME";

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

}  // namespace

std::optional<std::uint32_t> StartupTime(std::string_view id) {
  const std::size_t mark = id.rfind(kTimeMark);
  if (mark == std::string_view::npos) return std::nullopt;
  // from_chars takes digits only, no sign or blank, so reading to the end checks them all.
  const std::string_view digits = id.substr(mark + kTimeMark.size());
  std::uint32_t time = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), time);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return time;
}

// Characters other than letters, digits, '.' and '-' in the host name become '_', so the ID needs no quoting.
std::string NewStartupId(std::string_view host, long pid, std::uint32_t time) {
  std::string id = "tamblo-";
  for (const char ch : host) {
    const bool plain = IsDigit(ch) || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '.' || ch == '-';
    id.push_back(plain ? ch : '_');
  }
  id += '-' + std::to_string(pid) + std::string(kTimeMark) + std::to_string(time);
  return id;
}

std::string RemoveMessage(std::string_view id) {
  std::string message = "remove: ID=\"";
  for (const char ch : id) {
    if (ch == '"' || ch == '\\') message.push_back('\\');
    message.push_back(ch);
  }
  message += '"';
  return message;
}

std::vector<std::array<char, 20>> MessagePieces(std::string_view message) {
  std::vector<std::array<char, 20>> pieces;
  // One more byte than the text: the nul that ends the message.
  for (std::size_t at = 0; at <= message.size(); at += 20) {
    std::array<char, 20> piece{};
    const std::size_t count = std::min<std::size_t>(20, message.size() - std::min(at, message.size()));
    std::copy_n(message.begin() + static_cast<std::ptrdiff_t>(at), count, piece.begin());
    pieces.push_back(piece);
  }
  return pieces;
}

}  // namespace tamblo::x11
