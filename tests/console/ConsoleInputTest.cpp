// The prompt's line reader on a pipe: lines and the last line without a line
// end, and a stop that must end a read waiting for input, however the stop
// and the wait fall in time (the Ctrl+C at the prompt).

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <thread>

#include "console/ConsoleInput.h"

using namespace IOsmira;

namespace {

// A pipe whose read end is a stream; the write end stays open, so a read with
// nothing written waits.
class PipeInput : public ::testing::Test {
 protected:
  void SetUp() override {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    input_ = fdopen(ends[0], "r");
    writer_ = ends[1];
  }
  void TearDown() override {
    if (writer_ >= 0) close(writer_);
    std::fclose(input_);
  }
  void Write(const std::string& text) {
    ASSERT_EQ(write(writer_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  // Reads one line on a thread of its own; a read that is still waiting after
  // five seconds fails the test and is given a line end to let it go.
  bool ReadWithin(std::string& line, const std::function<bool()>& stopped, const std::function<void()>& meanwhile) {
    auto read = std::async(std::launch::async, [&] { return ReadConsoleLine(input_, line, stopped); });
    if (meanwhile) meanwhile();
    if (read.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
      ADD_FAILURE() << "the read still waits for input";
      Write("\n");
    }
    return read.get();
  }

  std::FILE* input_ = nullptr;
  int writer_ = -1;
};

TEST_F(PipeInput, ReadsLinesAndALastLineWithoutLineEnd) {
  Write("help reset\nexit");
  close(writer_);
  writer_ = -1;
  std::string line;
  const auto never = [] { return false; };
  ASSERT_TRUE(ReadConsoleLine(input_, line, never));
  EXPECT_EQ(line, "help reset");
  ASSERT_TRUE(ReadConsoleLine(input_, line, never));
  EXPECT_EQ(line, "exit");
  EXPECT_FALSE(ReadConsoleLine(input_, line, never));
}

// The stop came after the prompt was printed but before the read began.
TEST_F(PipeInput, AStopBeforeTheReadEndsItWithoutInput) {
  std::string line;
  EXPECT_FALSE(ReadWithin(
      line, [] { return true; }, nullptr));
}

// The stop comes from another thread while the read waits: setting the flag
// alone does not break a wait, the wake-up does.
TEST_F(PipeInput, AWakeUpEndsAWaitingReadOnceStopped) {
  std::atomic<bool> stop{false};
  std::string line;
  const bool read = ReadWithin(
      line, [&] { return stop.load(); },
      [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stop = true;
        WakeConsoleInput();
      });
  EXPECT_FALSE(read);
}

// A wake-up without a stop (a Ctrl+C that interrupted an operation) leaves the
// read waiting for its line.
TEST_F(PipeInput, AWakeUpWithoutAStopKeepsReading) {
  std::string line;
  const bool read = ReadWithin(
      line, [] { return false; },
      [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        WakeConsoleInput();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        Write("print Main.Angle\n");
      });
  EXPECT_TRUE(read);
  EXPECT_EQ(line, "print Main.Angle");
}

}  // namespace
