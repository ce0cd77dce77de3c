#include <gtest/gtest.h>

#include <memory>

#include "VynScript/OLogStream.h"
#include "base/LogSystem.h"

namespace {

// Channel entries at INFO are echoed on standard output as they are written.
class OLogStreamTest : public testing::Test {
 protected:
  void SetUp() override { testing::internal::CaptureStdout(); }
  void TearDown() override {
    if (capturing_) testing::internal::GetCapturedStdout();
  }
  std::string Written() {
    capturing_ = false;
    std::string text = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    capturing_ = true;
    return text;
  }
  bool capturing_ = true;
};

TEST_F(OLogStreamTest, EachFlushWritesOneEntry) {
  OLogStream stream("VYNSCRIPT", LOG_INFO);
  stream << "a";
  EXPECT_EQ(Written(), "");
  stream << std::flush;
  EXPECT_EQ(Written(), "a");
  stream << "b" << std::endl;
  EXPECT_EQ(Written(), "b\n");
  stream.flush();  // an empty entry shows nothing
  EXPECT_EQ(Written(), "");
  EXPECT_EQ(stream.GetBuffer().GetChannel(), "VYNSCRIPT");
  EXPECT_EQ(stream.GetBuffer().GetLevel(), LOG_INFO);
}

TEST_F(OLogStreamTest, TextNotYetFlushedIsWrittenWhenTheStreamEnds) {
  auto stream = std::make_unique<OLogStream>("VYNSCRIPT", LOG_INFO);
  *stream << "last words";
  EXPECT_EQ(Written(), "");
  stream.reset();
  EXPECT_EQ(Written(), "last words");
}

TEST_F(OLogStreamTest, LevelFilterOfTheChannelApplies) {
  {
    OLogStream stream("VYNSCRIPT", LOG_DEBUG);
    stream << "detail" << std::flush;
  }
  EXPECT_EQ(Written(), "");
}

}  // namespace
