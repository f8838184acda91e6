// Start-up notification texts: the time in a launch's ID, the ID Tamblo gives a program it starts, and the
// message that ends a launch, cut into X client message pieces.
#include "platform/linux/x11/startupid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamblo::x11 {
namespace {

// Reads only an unsigned decimal of 1 to 10 digits after the last "_TIME", running to the end of
// the ID. An upper-case mark is required, and the value must fit in 32 bits, so 4294967295 reads
// and 4294967296 does not.
TEST(StartupTime, ReadsTheDigitsAfterTheLastTimeMark) {
  struct Case {
    const char* name;
    const char* id;
    std::optional<std::uint32_t> time;
  };
  const std::vector<Case> cases = {
      {"libstartup-notification style", "openbox/xterm/1234-0-host_TIME98765", 98765},
      {"the last mark counts", "a_TIME1_TIME2", 2},
      {"largest X time", "x_TIME4294967295", 4294967295U},
      {"zero", "x_TIME0", 0},
      {"no mark", "launcher-42", std::nullopt},
      {"mark without digits", "x_TIME", std::nullopt},
      {"digits followed by text", "x_TIME12ab", std::nullopt},
      {"sign", "x_TIME+12", std::nullopt},
      {"beyond 32 bits", "x_TIME4294967296", std::nullopt},
      {"lower case mark", "x_time12", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StartupTime(c.id), c.time);
  }
}

// Spaces and quotes in the host become "_". A "_TIME" already in the host stays, but the mark
// added last is the one StartupTime reads.
TEST(NewStartupId, CarriesTheTimeAndNeedsNoQuoting) {
  struct Case {
    const char* name;
    const char* host;
    const char* id;
  };
  const std::vector<Case> cases = {
      {"plain host", "desk-1.example", "tamblo-desk-1.example-77_TIME123"},
      {"host with spaces, quotes and a time mark", "a b\"c_TIME9", "tamblo-a_b_c_TIME9-77_TIME123"},
      {"no host", "", "tamblo--77_TIME123"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = NewStartupId(c.host, 77, 123);
    EXPECT_EQ(id, c.id);
    // Reading the new ID back gives the time passed in, even when the host brings its own time
    // mark.
    EXPECT_EQ(StartupTime(id), 123U);
  }
}

// The ID goes inside double quotes, with each quote and backslash in it preceded by a backslash.
TEST(RemoveMessage, QuotesTheIdEscapingQuotesAndBackslashes) {
  EXPECT_EQ(RemoveMessage("x_TIME5"), "remove: ID=\"x_TIME5\"");
  EXPECT_EQ(RemoveMessage("a b\"c\\d"), "remove: ID=\"a b\\\"c\\\\d\"");
}

// The message and its closing NUL are cut into 20-byte pieces, and the last piece is filled out
// with NULs. A 45-byte message needs 46 bytes, so 3 pieces (60 bytes), 15 of them NUL; 20 bytes
// need a second piece for the NUL alone.
TEST(MessagePieces, CutsIntoTwentyBytesEndedByANul) {
  struct Case {
    const char* name;
    std::string message;
    std::size_t pieces;
  };
  const std::vector<Case> cases = {
      {"empty", "", 1},
      {"nineteen bytes and the nul fill one piece", std::string(19, 'a'), 1},
      {"twenty bytes need a piece for the nul", std::string(20, 'a'), 2},
      {"forty-five bytes", std::string(45, 'a'), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto pieces = MessagePieces(c.message);
    ASSERT_EQ(pieces.size(), c.pieces);
    std::string joined;
    for (const auto& piece : pieces) joined.append(piece.data(), piece.size());
    EXPECT_EQ(joined.substr(0, c.message.size()), c.message);
    // Every byte after the message, in whatever pieces it falls, must be NUL.
    EXPECT_EQ(joined.substr(c.message.size()), std::string(joined.size() - c.message.size(), '\0'));
  }
}

}  // namespace
}  // namespace tamblo::x11
