/*
 * Runs the self tests of ALib_AMath by name, capturing what they print so that it can serve as the
 * failure message, and compares the text streamed by MatrixDisplay character by character.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "math/ALibAMath.h"

namespace {

using AMath::ALib_AMath;
using AMath::MatrixDisplay;

TEST(ALibAMath, SelfTestNamesRunAndReportNoFailures) {
  for (const char* name : {"all", "AMath::all", "AMath::Amatrix2eulerpar"}) {
    ALib_AMath library;
    int run = 0, errors = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(library.RunSelfTest(name, run, errors), 1) << name;
    const std::string reports = testing::internal::GetCapturedStdout();
    EXPECT_EQ(run, 1);
    EXPECT_EQ(errors, 0) << reports.substr(0, 2000);
  }
}

TEST(ALibAMath, OtherNamesChangeNothing) {
  ALib_AMath library;
  // Nonzero starts tell an untouched counter from one that was reset to zero.
  int run = 3, errors = 4;
  EXPECT_EQ(library.RunSelfTest("AMath::other", run, errors), 0);
  EXPECT_EQ(library.RunSelfTest("", run, errors), 0);
  EXPECT_EQ(run, 3);
  EXPECT_EQ(errors, 4);
}

TEST(ALibAMath, MatrixDisplayTexts) {
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const double vector[2] = {-1, 2};
  // Stored by columns: with 'C' the element at row 0, column 1 comes from index 0 + 1 * 2 = 2, so
  // the first row prints 1, 2.
  const float columnMajor[4] = {1, 3, 2, 4};
  std::ostringstream a, b, c;
  a << MatrixDisplay<double>{3, 3, ' ', ';', identity, 'R'};
  b << MatrixDisplay<double>{2, 1, ' ', ';', vector, 'R'};
  c << MatrixDisplay<float>{2, 2, ',', '|', columnMajor, 'C'};
  EXPECT_EQ(a.str(), " 1    0    0; 0    1    0; 0    0    1;");
  EXPECT_EQ(b.str(), "-1; 2;");
  EXPECT_EQ(c.str(), " 1,   2| 3,   4|");
}

}  // namespace
