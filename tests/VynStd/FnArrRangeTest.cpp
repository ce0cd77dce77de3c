// "iarr", "farr" and "linspace": ranges, their ends and their refusals.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "VynScript/Parser/AData.h"
#include "VynScript/VynFunctionElementwise.h"
#include "tests/VynStd/FnModel.h"

namespace {

// As r is compared with its type and extents, an empty result is still checked for its shape:
// iarr(4, 3) has to be VynInt[0], followed by a space and no braces.
struct Case {
  const char* declarations;
  const char* expected;
};

class FnArrRange : public ::testing::TestWithParam<Case> {};

TEST_P(FnArrRange, GivesTheExpectedData) {
  fntest::FnModel model;
  EXPECT_EQ(model.Result(GetParam().declarations), GetParam().expected) << GetParam().declarations;
}

// The complete message for the three-argument iarr, whose signature is Function2. It applies when
// the step is zero or leads away from the end, as in (1, -1, 5) or (5, 1, 1). When start and end
// are equal, as in (5, 1, 5), the list is the one element.
#define INFINITE "ERROR: ERROR(OBJ1) :     :   'Function2'  :  Start, End and Step define an infinite list.\n"

// The end of an iarr range is included only when a step lands on it: (0, 3, 9) reaches 9, while
// (10, -4, 1) has 9 / 4 = 2 whole steps and stops at 2 with three elements. The last argument of
// farr and linspace is a count instead. linspace(0, 10, 5) has four gaps of 10 / 4 = 2.5 and gives
// floats from integers. A count of 1 gives the start value alone, and an array argument supplies
// its first element.
const Case kCases[] = {
    {"VynInt r = iarr(1, 5);", "VynInt[5] {1, 2, 3, 4, 5}"},
    {"VynInt r = iarr(3, 3);", "VynInt[1] {3}"},
    {"VynInt r = iarr(4, 3);", "VynInt[0] "},
    {"VynInt r = iarr(0, 2, 9);", "VynInt[5] {0, 2, 4, 6, 8}"},
    {"VynInt r = iarr(0, 3, 9);", "VynInt[4] {0, 3, 6, 9}"},
    {"VynInt r = iarr(10, -3, 1);", "VynInt[4] {10, 7, 4, 1}"},
    {"VynInt r = iarr(10, -4, 1);", "VynInt[3] {10, 6, 2}"},
    {"VynInt r = iarr(5, 1, 5);", "VynInt[1] {5}"},
    {"VynInt r = iarr(1, -1, 5);", INFINITE},
    {"VynInt r = iarr(5, 1, 1);", INFINITE},
    {"VynInt r = iarr(1, 0, 5);", INFINITE},
    {"VynFloat r = farr(0.0, 0.5, 4);", "VynFloat[4] {0.0, 0.5, 1.0, 1.5}"},
    {"VynFloat r = farr(1.0, 1.0, 0);", "VynFloat[0] "},
    {"VynFloat r = linspace(0.0, 1.0, 5);", "VynFloat[5] {0.0, 0.25, 0.5, 0.75, 1.0}"},
    {"VynFloat r = linspace(0, 10, 5);", "VynFloat[5] {0.0, 2.5, 5.0, 7.5, 10.0}"},
    {"VynFloat r = linspace(2.0, 3, 3);", "VynFloat[3] {2.0, 2.5, 3.0}"},
    {"VynFloat r = linspace(1, 0.5, 2);", "VynFloat[2] {1.0, 0.5}"},
    {"VynFloat r = linspace(0.0, 1.0, 1);", "VynFloat[1] {0.0}"},
    {"VynFloat r = linspace(0.0, 1.0, 0);", "VynFloat[0] "},
    {"VynFloat r = linspace(5.0, 1.0, 5);", "VynFloat[5] {5.0, 4.0, 3.0, 2.0, 1.0}"},
    {"VynFloat r = linspace({1.0, 2.0}, 3.0, 3);", "VynFloat[3] {1.0, 2.0, 3.0}"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FnArrRange, ::testing::ValuesIn(kCases));

// The text is a fragment to be found in the result, which lets a row check the argument name or
// the bounds without the whole message.
struct Refusal {
  const char* declarations;
  const char* text;
};

class FnArrRangeRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(FnArrRangeRefusal, ReportsTheMessage) {
  fntest::FnModel model;
  const std::string result = model.Result(GetParam().declarations);
  EXPECT_NE(result.find(GetParam().text), std::string::npos) << result;
}

// The step of farr is tested before its count, so (0.0, -1.0, -1) names StepVal. For iarr(5, 1)
// the lower bound is 4, one below the start, because that end still means an empty list. From
// -2147483647 the largest end is -1, which already gives 2147483647 elements; the full range would
// need 4294967295, which is -1 when cut to 32 bits. Integers are refused by farr although linspace
// takes them.
const Refusal kRefusals[] = {
    {"VynFloat r = farr(0.0, 0.0, 3);", "'StepVal' of function 'farr' is out of range :  ]0.0000e+00..Inf["},
    {"VynFloat r = farr(0.0, -1.0, 3);", "'StepVal' of function 'farr'"},
    {"VynFloat r = farr(0.0, -1.0, -1);", "'StepVal' of function 'farr'"},
    {"VynFloat r = farr(0.0, 1.0, -1);", "'Function1'  :  ValCount cannot be negative"},
    {"VynFloat r = linspace(0.0, 1.0, -2);", "'FloatFloatFunction'  :  ValCount cannot be negative"},
    {"VynFloat r = farr(0, 1, 5);", "Illegal function argument list 'farr'('VynInt','VynInt','VynInt')."},
    // Ranges are counted in 64 bits: a descending two-argument range is
    // refused, and so is a count beyond the element range.
    {"VynInt r = iarr(5, 1);",
     "Numerical value of argument 'EndVal' of function 'iarr'('StartVal','EndVal') is out of range :  [4..Inf["},
    {"VynInt r = iarr(-2147483647, 2147483647);",
     "'EndVal' of function 'iarr'('StartVal','EndVal') is out of "
     "range :  [-2147483648..-1]"},
    {"VynInt r = iarr(-2147483647, 1, 2147483647);",
     "'EndVal' of function 'iarr'('StartVal','StepVal','EndVal') is out of range :  [-2147483647..-1]"},
    // Empty arrays have no first element to read.
    {"VynFloat e = linspace(0.0, 1.0, 0); VynFloat r = linspace(e, 1.0, 3);",
     "Error in function 'linspace' :  Argument no. 1 ('VynFloat[0]') :  The argument holds no element to read "
     "its value from"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FnArrRangeRefusal, ::testing::ValuesIn(kRefusals));

// The last element is the stop value itself, where k * h + a falls short.
TEST(FnArrRangeEnds, LinspaceEndsExactlyAtItsStopValue) {
  fntest::FnModel model;
  ASSERT_EQ(model.Load("Main = { VynFloat r = linspace(0.0, 0.9, 4); };"), "");
  const AData* data = model.Evaluate("r");
  ASSERT_NE(data, nullptr);
  // An ASSERT, since the elements are read through a bare pointer up to index 3.
  ASSERT_EQ(data->GetNumberOfElements(), 4);
  const double* elements = ElementsOf<double>(*data);
  // The comparison is exact on purpose; a tolerance would hide the rounding this test is about.
  EXPECT_EQ(elements[3], 0.9);
  // Shows that the chosen numbers can tell the two routes apart. If 3 * (0.9 / 3) happened to
  // round to 0.9, the check above would pass for either one.
  EXPECT_NE(3 * (0.9 / 3) + 0.0, 0.9);  // the route the last element must not take
  EXPECT_EQ(elements[1], 0.9 / 3);
}

// farr adds the step again and again, so its rounding accumulates.
TEST(FnArrRangeEnds, FarrAddsTheStepRepeatedly) {
  fntest::FnModel model;
  ASSERT_EQ(model.Load("Main = { VynFloat r = farr(0.0, 0.1, 11); };"), "");
  const AData* data = model.Evaluate("r");
  ASSERT_NE(data, nullptr);
  double sum = 0.0;
  // Element 0 is the start value, so element 10 has seen ten additions. The loop repeats them in
  // the same order to get the same rounding.
  for (int k = 0; k < 10; ++k) sum += 0.1;
  EXPECT_EQ(ElementsOf<double>(*data)[10], sum);
  // Guards the choice of numbers: 10 * 0.1 is exactly 1.0 in doubles, so a farr that multiplied
  // the step would differ from this sum and fail.
  EXPECT_NE(sum, 1.0);
}

// Under an address-space limit a result whose storage the limit cannot give
// is refused by its function before the storage is asked for (16 GB for
// linspace's 2147483647 elements), naming the count and the bytes; what
// fits is still made. Run in a child, whose limit ends with it.
void RefuseUnderAddressLimit() {
  unsigned long long pages = 0;
  FILE* statm = std::fopen("/proc/self/statm", "r");
  // The first field of statm is the total program size in pages. The exit codes tell the stages
  // apart: 2 for reading the size, 3 for setting the limit, 1 for a wrong result and 0 for
  // success.
  if (!statm || std::fscanf(statm, "%llu", &pages) != 1) _exit(2);
  std::fclose(statm);
  // The limit is set relative to what is already mapped, with 512 MiB on top. A fixed figure could
  // lie below the current size, and then even the small result in the last case could not be made.
  const rlim_t held = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
  const rlimit limit{held + (rlim_t{512} << 20), RLIM_INFINITY};
  if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
  // The sizes are 8 bytes per element in units of 10^6 bytes: 2147483647 * 8 = 17179869176 bytes
  // is 17179.9 MB, and 46340 * 46340 * 8 is 17179.2 MB. The texts stop before the available
  // amount, which depends on the machine.
  const struct {
    const char* declarations;
    const char* expected;
  } cases[] = {
      {"VynFloat r = linspace(0, 1, 2147483647);",
       "'IntIntFunction'  :  The result's 2147483647 elements need 17179.9 MB of memory, more than the "},
      {"VynFloat r = farr(0.0, 1.0, 2147483647);",
       "'Function1'  :  The result's 2147483647 elements need 17179.9 MB of memory, more than the "},
      {"VynFloat r = repmat(2147483647, 1.5);", "The result's 2147483647 elements need 17179.9 MB of memory"},
      {"VynFloat r = zeros(46340, 46340);", "The result's 2147395600 elements need 17179.2 MB of memory"},
      {"VynFloat r = linspace(0, 1, 3);", "VynFloat[3] {0.0, 0.5, 1.0}"},
  };
  int failed = 0;
  // All cases run before the child ends, and mismatches go to stderr, because a gtest expectation
  // failing in the child would not be counted by the parent.
  for (const auto& c : cases) {
    const std::string got = fntest::ResultOf(c.declarations);
    if (got.find(c.expected) == std::string::npos) {
      std::fprintf(stderr, "%s gave %s\n", c.declarations, got.c_str());
      ++failed;
    }
  }
  _exit(failed == 0 ? 0 : 1);
}

TEST(FnArrRangeMemory, StorageBeyondTheAddressLimitIsRefusedBeforeItIsAskedFor) {
  // The fast style forks and runs the function directly in the child, without starting the test
  // program again. The empty pattern below accepts whatever is written to stderr, so the exit code
  // decides.
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(RefuseUnderAddressLimit(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
