// The Wayland event loop's watches and timers, which the screen-reader plugin runs on: what poll is given, and what
// runs once it returns.
#include "platform/linux/widgets/watch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <string>
#include <vector>

namespace tamblo::widgets {
namespace {

std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

void Record(void* arg) { Calls().emplace_back(static_cast<const char*>(arg)); }

void Ready(int /*fd*/, void* arg) { Record(arg); }

// A timer that adds itself again each time it fires, as a busy plugin might.
void Again(void* arg) {
  Record(arg);
  AddTimer(0.0, Again, arg);
}

// One round of the loop, without waiting: poll over what is watched, then the callbacks.
void Round() {
  std::vector<pollfd> fds;
  AddWatches(fds);
  ASSERT_GE(poll(fds.data(), fds.size(), 0), 0);
  RunWatches(fds, 0);
}

class Watches : public ::testing::Test {
 protected:
  void SetUp() override {
    Calls().clear();
    ASSERT_EQ(pipe(pipe_.data()), 0);
    ASSERT_EQ(write(pipe_[1], "x", 1), 1);  // the read end is readable, the write end writable
  }
  void TearDown() override {
    UnwatchFd(pipe_[0], false);
    UnwatchFd(pipe_[1], true);
    UnwatchFd(pipe_[0], true);
    close(pipe_[0]);
    close(pipe_[1]);
  }
  std::array<int, 2> pipe_{};
};

TEST_F(Watches, NothingWatchedLeavesTheLoopIdle) {
  std::vector<pollfd> fds;
  EXPECT_EQ(AddWatches(fds), -1);
  EXPECT_TRUE(fds.empty());
}

TEST_F(Watches, ReadyDescriptorsCallTheirCallbacksUntilUnwatched) {
  static const char* const kRead = "read";
  static const char* const kWrite = "write";
  static const char* const kIdle = "idle";
  WatchFd(pipe_[0], false, Ready, const_cast<char*>(kRead));
  WatchFd(pipe_[1], true, Ready, const_cast<char*>(kWrite));
  WatchFd(pipe_[0], true, Ready, const_cast<char*>(kIdle));  // a pipe's read end never becomes writable
  Round();
  EXPECT_EQ(Calls(), (std::vector<std::string>{"read", "write"}));
  UnwatchFd(pipe_[0], false);
  Calls().clear();
  Round();
  EXPECT_EQ(Calls(), std::vector<std::string>{"write"});
}

// The write end's descriptor, which UnwatchWriter takes away.
int gWriter = -1;

void UnwatchWriter(int /*fd*/, void* arg) {
  Record(arg);
  UnwatchFd(gWriter, true);
}

TEST_F(Watches, DescriptorUnwatchedByAnEarlierCallbackIsNotCalled) {
  static const char* const kRead = "read";
  static const char* const kWrite = "write";
  gWriter = pipe_[1];
  WatchFd(pipe_[0], false, UnwatchWriter, const_cast<char*>(kRead));
  WatchFd(pipe_[1], true, Ready, const_cast<char*>(kWrite));
  Round();
  EXPECT_EQ(Calls(), std::vector<std::string>{"read"});
}

TEST_F(Watches, TimersFireOnceInOrderOfRoundsAndRemovedOnesNever) {
  static const char* const kNow = "now";
  static const char* const kGone = "gone";
  static const char* const kLater = "later";
  static const char* const kAgain = "again";
  AddTimer(0.0, Record, const_cast<char*>(kNow));
  AddTimer(0.0, Record, const_cast<char*>(kGone));
  AddTimer(3600.0, Record, const_cast<char*>(kLater));
  AddTimer(0.0, Again, const_cast<char*>(kAgain));
  RemoveTimer(Record, const_cast<char*>(kGone));
  std::vector<pollfd> fds;
  EXPECT_EQ(AddWatches(fds), 0);
  Round();
  EXPECT_EQ(Calls(), (std::vector<std::string>{"now", "again"}));
  // The timer added from its own callback waits for the next round; the far one sets poll's timeout.
  Round();
  EXPECT_EQ(Calls(), (std::vector<std::string>{"now", "again", "again"}));
  RemoveTimer(Again, const_cast<char*>(kAgain));
  fds.clear();
  const int timeout = AddWatches(fds);
  EXPECT_GT(timeout, 3500 * 1000);
  EXPECT_LE(timeout, 3600 * 1000);
  RemoveTimer(Record, const_cast<char*>(kLater));
  fds.clear();
  EXPECT_EQ(AddWatches(fds), -1);
}

}  // namespace
}  // namespace tamblo::widgets
