// Design studies in loaded models: design variables linked to model values,
// the parameter grid and table, the design update and the design files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/ModelLibStartup.h"
#include "VynScript/LibraryRegistry.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/VynRefObject.h"
#include "tests/VynModelLib/support/DesignStudyFixture.h"
#include "tests/VynScript/LoadTestSupport.h"
#include "tests/VynStd/StudyTestClasses.h"
#include "tests/support/TestSupport.h"

// An analysis that fails (a thrown user message) when Fail is above 0, and
// is interrupted as by the user when Interrupt is above 0.
class VynTestFailingOperation : public VynOperation {
 public:
  using VynSelf = VynTestFailingOperation;
  // The record is a function-local static: it is built on the first call, and later calls return
  // the same address. It reaches its base class through VynOperation's own accessor, and
  // CreateInstance fills both creator slots.
  static const VynRuntimeClass* RuntimeClass() {
    static const VynRuntimeClass record(
        VynTypeTag<VynTestFailingOperation>{}, VynRuntimeClass::kDeclarable, nullptr, &CreateInstance, &CreateInstance,
        &VynRefObject::CreateForClass, &VynOperation::RuntimeClass, "Test failing operation", 0, EmptyMemberDocTable());
    return &record;
  }
  // The attributes are taken by value and moved on at each stage, here to NewMember and in the
  // constructor to VynOperation, so neither function may read them after passing them on.
  static VynObject* CreateInstance(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes) {
    return NewMember<VynTestFailingOperation>(owner, name, std::move(attributes));
  }
  VynTestFailingOperation(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
      : VynOperation(owner, name, std::move(attributes)) {
    // Both inputs are optional and start at zero, so a model that mentions neither gets an
    // analysis that runs through.
    fail_ = NewVarMember({this, "Fail", AMemberAttributes::Optional, AMemberAttributes::DesignVar});
    fail_->SetAllElements(0.0);
    interrupt_ = NewVarMember({this, "Interrupt", AMemberAttributes::Optional, AMemberAttributes::DesignVar});
    interrupt_->SetAllElements(0.0);
  }
  // The counter goes up first, so a run that fails or is interrupted counts like one that
  // finishes. The interrupt is looked at before the failure. A raised error leaves by exception
  // and skips EndOperation, so the caller is left with an operation that was begun but not ended.
  void Execute(Control* control) override {
    ++runs;
    BeginOperation(control, "Test analysis");
    // As a user's interrupt: the next step ends the run.
    if (interrupt_->GetData()->GetDoubleData()[0] > 0 && RequestInterrupt()) BeginStep(control, nullptr);
    // Element 0 alone is read and the comparison is strict: 0 or a negative value lets the
    // analysis finish.
    if (fail_->GetData()->GetDoubleData()[0] > 0)
      VynErrorInObject_IncompleteCppCodedError(this, "the test analysis failed", 5).Raise();
    EndOperation(control, nullptr);
  }
  // Shared by all instances and not reset by the class. A test sets it to 0 just before the run it
  // wants to count; otherwise analyses of earlier tests or table cases in the same process would
  // add to it.
  static inline int runs = 0;

 private:
  VynVar* fail_;
  VynVar* interrupt_;
};

namespace {

// Registers the failing operation so that the test models can use the class. It has no messages of
// its own, and its self-test returns 0 without touching the two counters passed by reference.
class FailingOperationLibrary : public ALibraryInit {
 public:
  void RegisterClasses() override { AddClass(VynTestFailingOperation::RuntimeClass()); }
  void RegisterMessages() override {}
  int32_t RunSelfTest(const char*, int32_t&, int32_t&) override { return 0; }
};

// One reference design: the values of the two design variables and the Code measure expected from
// them.
struct AGridRow {
  double a, b, code;
};
// The row order is part of the reference, since the grid test compares whole columns. The number
// of rows must match the grid's six designs: one row too many or too few makes the vectors
// unequal.
const AGridRow kGridReference[] = {
#include "tests/VynModelLib/DesignReferences.inc"
};

using designtest::Elements;

using designtest::Count;

class DesignStudyTest : public designtest::DesignRunTest {
 protected:
  DesignStudyTest() : DesignRunTest("osmira_design_") {}
  // Runs once, before the first test of the suite. The test classes and the library object are in
  // place before the startup is installed and built. The library is static, so it still exists
  // after this function returns, while the tests load their models.
  static void SetUpTestSuite() {
    studytest::RegisterTestClasses();
    static FailingOperationLibrary library;
    InstallModelLibStartup();
    loadtest::PrepareProcess();
    BuildModelLibStartup();
  }
  // Reads the whole file in one go. A file that cannot be opened gives an empty string and no
  // failure here, so a caller notices it only through its own comparison.
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

// ---- Design variables and their links ----

TEST_F(DesignStudyTest, ValLinksOneScalarElementOrStaysFree) {
  // Load returns an empty string on success and the error text otherwise. The assertion ends the
  // test on a failed load, before Find is used on the model's objects.
  ASSERT_EQ(Load("design/links.vyn"), "") << output_;
  struct ACase {
    const char* variable;
    const char* linked;  // null: free
    int32_t element;
  };
  // Elements are counted from 0 in the value's flat data, so 6 in M is its seventh number. A free
  // variable also reports element 0, so the element alone does not tell whether a link exists.
  const ACase cases[] = {
      {"Study.Scalar", "S", 0},   {"Study.Element", "M", 6},   {"Study.VectorElement", "V3", 2},
      {"Study.Free", nullptr, 0}, {"Study.Opened", "Open", 0},
  };
  for (const ACase& c : cases) {
    SCOPED_TRACE(c.variable);
    auto* variable = Find<VynDesVar>(c.variable);
    ASSERT_NE(variable, nullptr);
    // Val counts as resolved even for Study.Free, which links to nothing. The link itself is
    // compared by address: it must be the very object found in the model, not another one with
    // equal numbers.
    EXPECT_TRUE(variable->GetVal()->IsResolved());
    EXPECT_EQ(variable->GetVal()->GetLinkedValue(), c.linked ? Main().FindObject(c.linked) : nullptr);
    EXPECT_EQ(variable->GetVal()->GetLinkedElement(), c.element);
  }
  // Open was declared without a moment: the link gives it DesignVar.
  EXPECT_EQ(Find<VynVar>("Open")->GetMemberAttributes().GetEvalMoment(), AMemberAttributes::DesignVar);
}

TEST_F(DesignStudyTest, SetValueWritesTheLinkedElementAndVal) {
  ASSERT_EQ(Load("design/links.vyn"), "") << output_;
  // M holds 0 to 11, each number equal to its index, so the single 42 at index 6 shows that the
  // write hit the linked element and left its neighbours alone.
  Find<VynDesVar>("Study.Element")->SetValue(42.0);
  Find<VynDesVar>("Study.Free")->SetValue(0.75);
  EXPECT_EQ(Data("M"), (std::vector<double>{0, 1, 2, 3, 4, 5, 42, 7, 8, 9, 10, 11}));
  EXPECT_EQ(Number("Study.Element.Val"), 42.0);
  EXPECT_EQ(Number("Study.Free.Val"), 0.75);
  // The design handler keeps the set value and brings Val's readers up to date.
  auto* study = Find<VynDesStudy>("Study");
  study->UpdateDesignVariables();
  EXPECT_EQ(Data("M")[6], 42.0);
  EXPECT_EQ(Number("Study.Element.Val"), 42.0);
  EXPECT_EQ(Number("Study.Free.Val"), 0.75);
}

TEST_F(DesignStudyTest, BoundsAndTypeDefaults) {
  ASSERT_EQ(Load("design/links.vyn"), "") << output_;
  auto* variable = Find<VynDesVar>("Study.Scalar");
  // Without bounds in the model the getters still return numbers, so a caller cannot tell from
  // them whether a bound was given. That has to be asked of the value object through
  // IsDefinedInModel.
  EXPECT_EQ(variable->GetMin(), -1e300);
  EXPECT_EQ(variable->GetMax(), 1e300);
  EXPECT_FALSE(variable->GetMinValue()->IsDefinedInModel());
  EXPECT_FALSE(variable->GetMaxValue()->IsDefinedInModel());
  EXPECT_EQ(Find<VynDesMeasure>("Study.M1")->GetType(), 0);
  EXPECT_EQ(Find<VynDesMeasure>("Study.M5")->GetType(), 1);
}

TEST_F(DesignStudyTest, ValOfManyElementsOrNotANumberIsRefusedAtLoad) {
  const std::pair<const char*, const char*> cases[] = {
      {"design/link_vector.vyn", "Right-hand side is a multidimensional value, not a scalar"},
      {"design/link_row.vyn", "Right-hand side is a multidimensional value, not a scalar"},
      // Writing a design value into integer data would go astray.
      {"design/link_integer.vyn", "Right-hand side is not a floating-point value"},
  };
  // The load is expected to fail. Searching for the text inside the result leaves open what Load
  // puts before or after it.
  for (const auto& [model, text] : cases) {
    SCOPED_TRACE(model);
    EXPECT_NE(Load(model).find(text), std::string::npos) << output_;
  }
}

// ---- The parameter grid ----

TEST_F(DesignStudyTest, GridEvaluatesDesignsInRowMajorOrderAndRestoresTheDesign) {
  ASSERT_EQ(Load("design/grid.vyn"), "") << output_;
  auto* ts = Find<VynTestTimeStudy>("TS");
  // The log is emptied after the load, so that the count of OpenOutput calls below covers the run
  // alone.
  ts->GetCalls().clear();
  ASSERT_EQ(Run("Grid.ParameterStudy"), "") << printed_;
  std::vector<double> a, b, code;
  for (const AGridRow& row : kGridReference) {
    a.push_back(row.a);
    b.push_back(row.b);
    code.push_back(row.code);
  }
  EXPECT_EQ(Data("Grid.Output.Code.Val"), code);
  std::vector<double> product;
  // The vectors are compared exactly, without a tolerance, so the study must arrive at the same
  // doubles as this multiplication, in the same row order.
  for (const AGridRow& row : kGridReference) product.push_back(row.a * row.b);
  EXPECT_EQ(Data("Grid.Output.Product.Val"), product);
  // In row-major order DB runs through its steps while DA stands still. The two abscissas together
  // name the design behind each output row.
  EXPECT_EQ(Data("Grid.Output.Abscissa.DA"), a);
  EXPECT_EQ(Data("Grid.Output.Abscissa.DB"), b);
  // One analysis per design; the design values are recorded only as abscissas.
  EXPECT_EQ(std::count(ts->GetCalls().begin(), ts->GetCalls().end(), "OpenOutput"), 6);
  EXPECT_EQ(Main().FindObject("Grid.Output.DA"), nullptr);
  // The last analysis ran with A = 1 (TS recorded Pos = A * t).
  EXPECT_EQ(Data("TS.Output.Pos"), (std::vector<double>{0.0, 0.5}));
  // The run must not leave its last design behind: the model values and the Vals linked to them
  // are back at 0.25 and 15.
  EXPECT_EQ(Number("Model.A"), 0.25);
  EXPECT_EQ(Number("Model.B"), 15.0);
  EXPECT_EQ(Number("Grid.DA.Val"), 0.25);
  EXPECT_EQ(Number("Grid.DB.Val"), 15.0);
}

// Both rules are checked while loading: nStep needs one entry per design variable, and a step
// count must be larger than 0.
TEST_F(DesignStudyTest, GridShapeErrorsComeAtLoad) {
  const std::pair<const char*, const char*> cases[] = {
      {"design/grid_nstep_count.vyn", "Number of elements in nStep must be the same as number of design variables."},
      {"design/grid_nstep_zero.vyn",
       "The number of parameter variation steps must be a positve integer larger than 0."},
  };
  for (const auto& [model, text] : cases) {
    SCOPED_TRACE(model);
    EXPECT_NE(Load(model).find(text), std::string::npos) << output_;
  }
}

// Step counts whose output cannot be had are refused at the load by the
// member that sets them, before the time array, the output or the state
// counts are sized: the child is killed if it grows by 256 MB.
TEST_F(DesignStudyTest, StepCountsWhoseOutputCannotBeHadAreRefusedByName) {
  // Each case needs two matches, the reason and the quoted name of the member, so a refusal that
  // blames some other member does not pass.
  const struct {
    const char* model;
    const char* member;
    const char* text;
  } cases[] = {
      {"design/grid_nstep_huge.vyn", "'Grid.nStep'", "steps are more than the study's output can hold"},
      {"design/study_nstep_huge.vyn", "'Study.nStep'", "for the study's output, more than the"},
      {"opt/set_huge_steps.vyn", "'Opt.MaxIterationStep'", "steps are more than the study's output can hold"},
  };
  // The kinematic study's 40 GB are refused only where they exceed the memory.
  const double memory = static_cast<double>(sysconf(_SC_PHYS_PAGES)) * static_cast<double>(sysconf(_SC_PAGESIZE));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    // 4e10 bytes are the 40 GB of output. With more physical memory than that a refusal is not
    // expected, so this case is passed over with a printed note and the loop goes on to the next
    // one.
    if (std::string(c.model) == "design/study_nstep_huge.vyn" && memory > 4e10) {
      std::printf("skipped %s: this computer holds its 40 GB\n", c.model);
      continue;
    }
    // The load runs in a child process because going over the limit gets it killed; the test
    // process survives and judges by the returned flag. 256LL << 20 is 268,435,456 bytes.
    const bool done = osmira::test::RunInChildWithinMemory(
        [&] {
          const std::string header = Load(c.model);
          EXPECT_NE(header.find(c.text), std::string::npos) << header << output_;
          EXPECT_NE(header.find(c.member), std::string::npos) << header;
        },
        256LL << 20);
    EXPECT_TRUE(done);
  }
}

TEST_F(DesignStudyTest, GridWithoutBoundsStopsBeforeTheFirstDesign) {
  ASSERT_EQ(Load("design/grid_bounds.vyn"), "") << output_;
  // Run returns the header of the error, while the detailed lines are collected in printed_. Each
  // detail is expected exactly once.
  const std::string header = Run("Grid.ParameterStudy");
  EXPECT_NE(header.find("Optimization failed :  This optimization operation requires the design domain to be "
                        "limitted by the design variable bounds."),
            std::string::npos)
      << header;
  EXPECT_EQ(Count(printed_, "Lower bound (Min) missing."), 1) << printed_;
  EXPECT_EQ(Count(printed_, "Design variable bounds must be specified"), 1) << printed_;
  // A still has its loaded value, because the stop comes before any design is applied.
  EXPECT_EQ(Number("A"), 0.25);
}

// ---- The table of designs ----

TEST_F(DesignStudyTest, TableAppliesRowsWithOrWithoutBounds) {
  struct ACase {
    const char* model;
    std::vector<double> a, code;
  };
  // The first design asks for A = -1.0. The first model uses it as it stands and gets Code -88;
  // the second moves A to 0.0 and gets 12. The third design, A = 0.5 with Code 61, is the same in
  // both.
  const ACase cases[] = {
      {"design/table.vyn", {-1.0, 0.75, 0.5}, {-88.0, 105.0, 61.0}},
      {"design/table_enforced.vyn", {0.0, 0.75, 0.5}, {12.0, 95.0, 61.0}},
  };
  for (const ACase& c : cases) {
    SCOPED_TRACE(c.model);
    ASSERT_EQ(Load(c.model), "") << output_;
    VynTestFailingOperation::runs = 0;
    ASSERT_EQ(Run("Table.ParameterStudy"), "") << printed_;
    // Three values are expected, one of them for the design whose analysis failed: its row is
    // still recorded, and IterationStep counts 0, 1, 2 without a gap.
    EXPECT_EQ(Data("Table.Output.Code.Val"), c.code);
    EXPECT_EQ(Data("Table.Output.DA.Val"), c.a);
    EXPECT_EQ(Data("Table.Output.Abscissa.IterationStep"), (std::vector<double>{0, 1, 2}));
    // The second design's analysis fails; the table goes on with the third.
    EXPECT_EQ(VynTestFailingOperation::runs, 3);
    EXPECT_EQ(Count(printed_, "the test analysis failed"), 1) << printed_;
    EXPECT_EQ(Count(printed_, "Incomplete analysis has been terminated."), 1) << printed_;
    EXPECT_EQ(Number("A"), 0.25);
    EXPECT_EQ(Number("B"), 15.0);
  }
}

TEST_F(DesignStudyTest, InterruptInsideTheAnalysisStopsTheTable) {
  ASSERT_EQ(Load("design/table_interrupt.vyn"), "") << output_;
  VynTestFailingOperation::runs = 0;
  auto* operation = Find<VynOperation>("Table.ParameterStudy");
  // Unlike a failed analysis, an interrupt ends the whole table: the second design is the last one
  // analysed, the notice about an incomplete analysis is not printed, and A keeps the 0.75 of that
  // design.
  const std::string header = Capture([&] { operation->ExecuteWithCurrentControl(); });
  EXPECT_NE(header.find("Operation terminated by user."), std::string::npos) << printed_;
  EXPECT_EQ(VynTestFailingOperation::runs, 2);
  EXPECT_EQ(Count(printed_, "Incomplete analysis has been terminated."), 0) << printed_;
  // The next run starts from the design of before the interrupted one.
  EXPECT_EQ(Number("A"), 0.75);
  // Preparing alone, without executing, already puts A back to 0.25.
  operation->PrepareExecute();
  EXPECT_EQ(Number("A"), 0.25);
}

TEST_F(DesignStudyTest, TableOfTheWrongShapeIsRefusedAtLoad) {
  EXPECT_NE(Load("design/table_columns.vyn")
                .find("Number of columns in DesignValues must be the same as number of design variables."),
            std::string::npos)
      << output_;
}

TEST_F(DesignStudyTest, EachStudyRecordsMeasuresAndOnlyItsOwnDesignVariables) {
  ASSERT_EQ(Load("design/selection.vyn"), "") << output_;
  ASSERT_EQ(Run("Table.ParameterStudy"), "") << printed_;
  // MA comes out as twice DA in both rows, 1.0 for 0.5 and 1.5 for 0.75, which ties each measure
  // to the design recorded beside it.
  EXPECT_EQ(Data("Table.Output.MA.Val"), (std::vector<double>{1.0, 1.5}));
  EXPECT_EQ(Data("Table.Output.DA.Val"), (std::vector<double>{0.5, 0.75}));
  // Through the reference: the other study's measure, not its design variable.
  EXPECT_EQ(Data("Table.Output.Other.MB.Val"), (std::vector<double>{30.0, 30.0}));
  // The other study is read through the reference and does not iterate itself, so its step stays 0
  // in both rows.
  EXPECT_EQ(Data("Table.Output.Other.IterationStep"), (std::vector<double>{0.0, 0.0}));
  EXPECT_EQ(Main().FindObject("Table.Output.Other.DB"), nullptr);
}

TEST_F(DesignStudyTest, TableWithoutRowsStillOpensAndClosesTheOutput) {
  ASSERT_EQ(Load("design/selection.vyn"), "") << output_;
  auto* empty = Find<VynParamStudy1D>("Empty");
  // A model cannot write a matrix without rows: the table is emptied here
  // and the study takes its row count again.
  const int32_t noRows[] = {0, 1, -2};
  AsVynValue(empty->FindObject("DesignValues"))->GetData()->SetDimensions(noRows);
  // Without this second call the study would go on with the row count it took when the model was
  // loaded.
  empty->AfterLoad();
  ASSERT_EQ(empty->GetRowCount(), 0);
  // The state is read before the run to make the check relative: exactly one new state, whatever
  // number the load left.
  const int32_t state = empty->GetOutput()->GetAbscissa()->GetCurrentState();
  ASSERT_EQ(Run("Empty.ParameterStudy"), "") << printed_;
  // A new recording state was opened, no step was stored in it, and the
  // run's list of files was dropped again by the close.
  EXPECT_EQ(empty->GetOutput()->GetAbscissa()->GetCurrentState(), state + 1);
  EXPECT_FALSE(empty->GetOutput()->IsStepOfCurrentState(0));
  EXPECT_TRUE(empty->GetOutputFiles().empty());
  EXPECT_EQ(Number("B"), 15.0);
}

// ---- The design update ----

TEST_F(DesignStudyTest, DesignUpdateMovesEachVariableToItsMeasureWithinBounds) {
  ASSERT_EQ(Load("design/eval.vyn"), "") << output_;
  // One entry per run on the same model, so each run starts from the design the one before it
  // left. X goes to 1.75, then to 2.0, and stays there although the last run records 3.5 as its
  // measure: 2.0 is the bound at work. Y and Z reach their values in the first run and keep them.
  const double expectedX[] = {1.75, 2.0, 2.0};
  for (double x : expectedX) {
    ASSERT_EQ(Run("Update.UpdateDesign"), "") << printed_;
    EXPECT_EQ(Number("X"), x);
    EXPECT_EQ(Number("Y"), 0.0);
    EXPECT_EQ(Number("Z"), -7.0);
  }
  // The last run's single row shows the design it analysed (X = 2).
  EXPECT_EQ(Data("Update.Output.NX.Val"), (std::vector<double>{3.5}));
}

// Each variable takes its new value from its own measure, so unequal numbers of the two are
// refused at load, before an update can run.
TEST_F(DesignStudyTest, DesignUpdateNeedsAMeasurePerVariable) {
  EXPECT_NE(Load("design/eval_counts.vyn")
                .find("There must be the same number of design variable (VynDesVar) and design measures "
                      "(VynDesMeasure) in this type study."),
            std::string::npos)
      << output_;
}

// ---- Design-value files ----

TEST_F(DesignStudyTest, SavedDesignLoadsBackInEveryForm) {
  ASSERT_EQ(Load("design/eval.vyn"), "") << output_;
  auto* study = Find<VynDesStudy>("Update");
  struct ACase {
    const char* file;
    const char* firstLine;
  };
  // The file name picks the notation. With .txt or no extension the file lists variable names with
  // their values. With .vynset, in either spelling of the case, it holds assignments to the linked
  // model values, so the first line names Main.X and not DX.
  const ACase cases[] = {
      {"design.txt", "DX 1.500000000000000e+00"},
      {"design", "DX 1.500000000000000e+00"},
      {"design.vynset", "Main.X = 1.5;"},
      {"design.VynSet", "Main.X = 1.5;"},
  };
  for (const ACase& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = Scratch(c.file);
    // 1.5, 0.125 and -3 are exact in binary, so they survive the way through text and can be
    // compared without a tolerance.
    Find<VynDesVar>("Update.DX")->SetValue(1.5);
    Find<VynDesVar>("Update.DY")->SetValue(0.125);
    Find<VynDesVar>("Update.DZ")->SetValue(-3.0);
    ASSERT_EQ(Capture([&] { study->SaveDesign(path.c_str()); }), "") << printed_;
    EXPECT_EQ(ReadFile(path).substr(0, ReadFile(path).find('\n')), c.firstLine);
    // Overwriting each variable with 0.5 first makes sure that the numbers checked below can only
    // have come back from the file.
    for (const char* variable : {"Update.DX", "Update.DY", "Update.DZ"}) Find<VynDesVar>(variable)->SetValue(0.5);
    ASSERT_EQ(Capture([&] { study->LoadDesign(path.c_str()); }), "") << printed_;
    EXPECT_EQ(Number("X"), 1.5);
    EXPECT_EQ(Number("Y"), 0.125);
    EXPECT_EQ(Number("Z"), -3.0);
    EXPECT_EQ(Number("Update.DY.Val"), 0.125);
  }
}

TEST_F(DesignStudyTest, FreeVariableIsSavedUnderItsOwnVal) {
  ASSERT_EQ(Load("design/links.vyn"), "") << output_;
  auto* study = Find<VynDesStudy>("Study");
  const std::string path = Scratch("links.vynset");
  Find<VynDesVar>("Study.Free")->SetValue(0.75);
  ASSERT_EQ(Capture([&] { study->SaveDesign(path.c_str()); }), "") << printed_;
  // Study.Free has no linked model value to assign to, so the line names its own Val, with the
  // path running through the study.
  EXPECT_NE(ReadFile(path).find("Main.Study.Free.Val = 0.75;"), std::string::npos) << ReadFile(path);
  Find<VynDesVar>("Study.Free")->SetValue(0.25);
  ASSERT_EQ(Capture([&] { study->LoadDesign(path.c_str()); }), "") << printed_;
  EXPECT_EQ(Number("Study.Free.Val"), 0.75);
}

TEST_F(DesignStudyTest, DesignListReportsEveryVariable) {
  // One of these three lines is printed for each variable of the study, so the three expected
  // counts of a case add up to 3.
  const std::string updated = "Design initialization :  Design variable's value was updated";
  const std::string notFound =
      "Design initialization :  Design variable was not initialized because it was not found in the file";
  const std::string outside =
      "Design initialization :  Design variable was not initialized because the value was outside the allowed bounds";
  // The count read covers accepted pairs, repeats included. The count unmatched covers names in
  // the file that fit no variable, while notFound covers variables the file did not supply:
  // "missing name" therefore has unmatched 0 and notFound 1.
  struct ACase {
    const char* name;
    std::string content;
    double x, y, z;
    int read, unmatched;
    int updated, notFound, outside;
  };
  // For a repeated name the later value wins: four pairs read, three variables updated, X = 1.25.
  // A value outside the bounds is neither applied nor counted as read, so DX 9.0 leaves X at 0.25.
  // The unreadable "two" ends the reading, so DZ after it is lost too: one value read, two
  // variables not found.
  const ACase cases[] = {
      {"extra name", "DX 1.0\nDY 2.0\nDZ 3.0\nUnknown 4.0\n", 1.0, 2.0, 3.0, 3, 1, 3, 0, 0},
      {"missing name", "DX 1.0\nDY 2.0\n", 1.0, 2.0, 1.0, 2, 0, 2, 1, 0},
      {"repeated name", "DX 1.0 DY 2.0\tDZ 3.0\nDX 1.25\n", 1.25, 2.0, 3.0, 4, 0, 3, 0, 0},
      {"out of bounds", "DX 9.0\nDY 2.0\nDZ 3.0\n", 0.25, 2.0, 3.0, 2, 0, 2, 0, 1},
      {"both notations", "DX 2.5e-01\nDY 0.25\nDZ 3\n", 0.25, 0.25, 3.0, 3, 0, 3, 0, 0},
      {"name of 300 characters", std::string(300, 'D') + " 1.0\nDX 1.0\nDY 2.0\nDZ 3.0\n", 1.0, 2.0, 3.0, 3, 1, 3, 0,
       0},
      {"unreadable pair", "DX 1.0\nDY two\nDZ 3.0\n", 1.0, 3.0, 1.0, 1, 0, 1, 2, 0},
  };
  for (const ACase& c : cases) {
    SCOPED_TRACE(c.name);
    // The model is loaded anew for each case, so a variable the file does not set shows its loaded
    // value: 0.25 for X, 3.0 for Y, 1.0 for Z.
    ASSERT_EQ(Load("design/eval.vyn"), "") << output_;
    const std::string path = Scratch("list.txt");
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before LoadDesign opens it.
    std::ofstream(path) << c.content;
    ASSERT_EQ(Capture([&] { Find<VynDesStudy>("Update")->LoadDesign(path.c_str()); }), "") << printed_;
    EXPECT_EQ(Number("X"), c.x);
    EXPECT_EQ(Number("Y"), c.y);
    EXPECT_EQ(Number("Z"), c.z);
    // The newline in the searched text keeps a number from matching the start of a longer one,
    // such as 3 in 30.
    EXPECT_EQ(Count(printed_, "Number of values read :  " + std::to_string(c.read) + "\n"), 1) << printed_;
    EXPECT_EQ(Count(printed_, "Number of design variables not found :  " + std::to_string(c.unmatched) + "\n"), 1);
    EXPECT_EQ(Count(printed_, updated), c.updated) << printed_;
    EXPECT_EQ(Count(printed_, notFound), c.notFound) << printed_;
    EXPECT_EQ(Count(printed_, outside), c.outside) << printed_;
  }
}

// Assignments are treated differently from a list of names: DX 9.0 in a list is refused, while
// Main.X = 9.0 is written to the model and then reported.
TEST_F(DesignStudyTest, ValuesFileOutsideTheBoundsIsAppliedAndReported) {
  ASSERT_EQ(Load("design/eval.vyn"), "") << output_;
  const std::string path = Scratch("outside.vynset");
  std::ofstream(path) << "Main.X = 9.0;\nMain.Y = 1.0;\n";
  ASSERT_EQ(Capture([&] { Find<VynDesStudy>("Update")->LoadDesign(path.c_str()); }), "") << printed_;
  EXPECT_EQ(Number("X"), 9.0);
  EXPECT_EQ(Number("Y"), 1.0);
  EXPECT_EQ(Count(printed_, "ERROR: Main.X loaded outside valid range !"), 1) << printed_;
  // The shorter text would also match a report about another variable, so a count of 1 shows that
  // Main.Y = 1.0 caused none.
  EXPECT_EQ(Count(printed_, "outside valid range"), 1) << printed_;
}

TEST_F(DesignStudyTest, DesignFileThatCannotBeOpenedIsAnError) {
  ASSERT_EQ(Load("design/eval.vyn"), "") << output_;
  auto* study = Find<VynDesStudy>("Update");
  const std::string missing = Scratch("no-such-folder") + "/design.txt";
  EXPECT_NE(Capture([&] { study->LoadDesign(missing.c_str()); })
                .find("Design initialization :  Failed loading design values from file. The file could not be "
                      "opened for reading."),
            std::string::npos)
      << printed_;
  // A missing file would not do for the writing case, since it would simply be created. A path
  // that is itself a folder cannot be opened as an output file, whatever rights the user has.
  const std::string folder = Scratch("a-folder");
  std::filesystem::create_directories(folder);
  EXPECT_NE(Capture([&] { study->SaveDesign(folder.c_str()); })
                .find("Design initialization :  Failed saving design values to file. The file could not be opened "
                      "for writing."),
            std::string::npos)
      << printed_;
}

}  // namespace
