// The texts of freedesktop.org start-up notification: the launch's ID, with the time of the user's action in it,
// and the X message that ends a launch. Plain data only, so it is tested without a display.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamblo::x11 {

// The X server time that a start-up ID carries after its last "_TIME"; none when it carries no valid one.
std::optional<std::uint32_t> StartupTime(std::string_view id);

// A new start-up ID, unique to this host and process, carrying the time of the user's action.
std::string NewStartupId(std::string_view host, long pid, std::uint32_t time);

// The message that ends the launch with the given ID: remove: ID="..." with " and \ escaped.
std::string RemoveMessage(std::string_view id);

// A message cut into the 20-byte pieces that X client messages carry, ended by a nul and padded with nuls.
std::vector<std::array<char, 20>> MessagePieces(std::string_view message);

}  // namespace tamblo::x11
