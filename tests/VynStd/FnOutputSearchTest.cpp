// The output function (a value's recorded series, one step while nothing is
// recorded) and the search function (floats found by name patterns), in
// trees built in code and in loaded models.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "VynScript/MemberCreation.h"
#include "VynStd/FnOutputSearch.h"
#include "VynStd/Study.h"
#include "tests/VynScript/LoadTestSupport.h"
#include "tests/VynStd/StudyTestClasses.h"

namespace {

const AMemberAttributes kAttrs(AMemberAttributes::Optional, AMemberAttributes::DesignVar, AMemberAttributes::Normal);

// Returns a copy of the extents, which stays valid when the value is reshaped later. The value
// must have data, as nothing here checks for null.
std::vector<int32_t> Shape(const VynValue* value) { return value->GetData()->GetDimensions()->GetExtents(); }

// A call without arguments, as an expression makes it.
VynValue* Call(VynFunction* function) { return function->EvaluateCall(nullptr, {}); }

class OutputFunInCodeTest : public testing::Test {
 protected:
  // Runs once, ahead of the first test of the suite, while SetUp builds a new tree for each test.
  static void SetUpTestSuite() {
    studytest::RegisterTestClasses();
    loadtest::PrepareProcess();
  }
  void SetUp() override {
    // The root has no owner and belongs to the fixture. The tests keep plain pointers to the
    // members created below it.
    main_ = std::make_unique<VynFolder>(nullptr, ACollectedStr("Main"), kAttrs);
    main_->SetRuntimeClass(VynFolder::RuntimeClass());
  }
  std::unique_ptr<VynFolder> main_;
};

TEST_F(OutputFunInCodeTest, OneStepShapeUntilTheOutputTreeHoldsVal) {
  auto* study = NewMember<VynTimeStudy>(main_.get(), ACollectedStr("S"), kAttrs);
  auto* function = NewMember<VynOutputFun>(study, ACollectedStr("MaxFun"), kAttrs);
  // The extent -2 adds no elements: three numbers per step are read from the same shape in the
  // loaded test below.
  static constexpr int32_t kThree[] = {3, -2};
  function->GetVal()->GetData()->SetDimensions(kThree);
  function->GetVal()->AddDependency(study->GetTime());

  // No output tree yet (as during the load): one step, then Val's extents.
  VynValue* early = Call(function);
  // The early answer is the function's own dummy value. It leaves the function unresolved, so a
  // later call can still find the series.
  EXPECT_EQ(early, function->GetDummyReturn());
  EXPECT_EQ(Shape(early), (std::vector<int32_t>{1, 3, -2}));
  EXPECT_FALSE(function->IsResolved());

  VynOutputFolder* output = study->GetOutput();
  // The order matters: the outputs are built, the abscissa gets its step count for time, and then
  // the steps are allocated with that count. The 101 becomes the first extent of the series.
  output->BuildOutputs();
  output->GetAbscissa()->SetStepCountFor(study->GetTime(), 101);
  output->AllocateSteps();
  VynValue* series = Call(function);
  EXPECT_EQ(series, output->FindObject("MaxFun.Val"));
  EXPECT_EQ(Shape(series), (std::vector<int32_t>{101, 3, -2}));
  EXPECT_TRUE(function->IsResolved());
  EXPECT_EQ(Call(function), series);  // the recorded series itself, every call
}

TEST_F(OutputFunInCodeTest, OutsideEveryStudyThrowsOnEveryCall) {
  auto* function = NewMember<VynOutputFun>(main_.get(), ACollectedStr("f"), kAttrs);
  // The second round shows that a failed call leaves nothing behind that a later call would answer
  // with. The header is declared inside the loop, so each round needs its own exception.
  for (int i = 0; i < 2; ++i) {
    std::string header;
    loadtest::CaptureOutput([&] { header = loadtest::ThrownHeader([&] { Call(function); }); });
    EXPECT_NE(header.find("This function must be declared inside a study; otherwise there is not output data "
                          "structure to link to."),
              std::string::npos)
        << header;
  }
}

class FnOutputSearchLoadTest : public loadtest::ModelTest {
 protected:
  // This static method hides the one of the base class, which therefore has to be called
  // explicitly. The test classes are registered before it.
  static void SetUpTestSuite() {
    studytest::RegisterTestClasses();
    loadtest::ModelTest::SetUpTestSuite();
  }
};

TEST_F(FnOutputSearchLoadTest, OutputFunctionAnswersTheWholeRecordedSeries) {
  // Load answers an empty string on success and the error header otherwise.
  ASSERT_EQ(Load("fnout/output_fun.vyn"), "") << output_;
  auto* function = dynamic_cast<VynOutputFun*>(Main().FindObject("Study.Series"));
  ASSERT_NE(function, nullptr);
  auto* operation = dynamic_cast<VynOperation*>(Main().FindObject("Study.Run"));
  ASSERT_NE(operation, nullptr);
  // The operation has to run first, because the call below answers what the run recorded.
  loadtest::CaptureOutput([&] { operation->Execute(nullptr); });
  VynValue* series = Call(function);
  ASSERT_EQ(Shape(series), (std::vector<int32_t>{101, 3, -2}));
  const double* numbers = series->GetData()->GetDoubleData();
  // The steps are 0.5 apart and hold three numbers each. Step 57 is t = 28.5 and starts at index
  // 171, with 28.5, 57 and 85.5.
  for (int step : {0, 1, 57, 100}) {
    const double t = 0.5 * step;
    EXPECT_DOUBLE_EQ(numbers[3 * step], t) << step;
    EXPECT_DOUBLE_EQ(numbers[3 * step + 1], 2 * t) << step;
    EXPECT_DOUBLE_EQ(numbers[3 * step + 2], 3 * t) << step;
  }
}

TEST_F(FnOutputSearchLoadTest, SearchPatterns) {
  ASSERT_EQ(Load("fnout/search.vyn"), "") << output_;
  struct Case {
    const char* value;
    const char* expected;
  };
  const Case cases[] = {
      {"Segs.MassesValue", "VynFloat[2] {1.0, 2.0}"},         // through the folders Seg1, Seg2
      {"Segs.AngleValue", "VynFloat[3] {0.5, 0.25, 0.125}"},  // from the model root, its own shape
      {"Segs.PrefixedValue", "VynFloat[2] {6.0, 7.0}"},       // 'Seg*' passes over Seg
      {"Segs.TwoValue", "VynFloat[3] {1.0, 6.0, 7.0}"},       // patterns in order, elements joined
  };
  for (const Case& c : cases) EXPECT_EQ(DataAt(c.value), c.expected) << c.value;
  auto* single = dynamic_cast<VynSearchFun*>(Main().FindObject("Segs.Angle"));
  ASSERT_NE(single, nullptr);
  // A single match is answered as the found object itself, not as a joined copy, which is why
  // AngleValue keeps the shape of Angle.
  EXPECT_EQ(Call(single), Main().FindObject("Model.Joint.Angle"));
  auto* masses = dynamic_cast<VynSearchFun*>(Main().FindObject("Segs.Masses"));
  ASSERT_NE(masses, nullptr);
  ASSERT_EQ(masses->GetFound().size(), 2u);
  // The found list points at the members of the tree, in the order they were found: Seg1 before
  // Seg2.
  EXPECT_EQ(masses->GetFound()[1], Main().FindObject("Segs.Seg2.Mass"));
}

// The message comes out of the load itself, so the header must be non-empty here, unlike in the
// tests above.
TEST_F(FnOutputSearchLoadTest, AnEmptyFirstPatternFindsNothing) {
  const std::string header = Load("fnout/search_empty_first.vyn");
  EXPECT_NE(header.find("'Masses'  :  No variables have been found in this function at the time of use."),
            std::string::npos)
      << header;
}

}  // namespace
