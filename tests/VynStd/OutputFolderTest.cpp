// Output recording on trees built in code: the mirroring of a study into its
// output folder, sizing, storing, the step index, recording states and the
// post-processed placeholder.
#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/VynRefObject.h"
#include "VynStd/Study.h"
#include "base/UsrMsg.h"
#include "tests/VynScript/LoadTestSupport.h"
#include "tests/VynStd/StudyTestClasses.h"

namespace {

// Builds small object trees in memory, lets the study mirror its time-dependent floats into its
// output folder, and checks what is recorded, where, and when it counts as current. A full
// recording follows one order: add floats and dependencies, call BuildOutputs, set a step count on
// the abscissa, call AllocateSteps, open the output, then write source values and finish steps.
// The helpers turn trees, extents and values into plain strings and vectors, so that one
// expectation shows the whole result.
const AMemberAttributes kAttrs(AMemberAttributes::Optional, AMemberAttributes::DesignVar, AMemberAttributes::Normal);

// Dims reach NewMember only for floats that are not output links; for other classes they are
// dropped silently. A float made without dims gets a null list.
template <class T>
T* Make(VynFolder* owner, const char* name, const int32_t* dims = nullptr) {
  if constexpr (std::is_base_of_v<VynFloat, T> && !std::is_base_of_v<VynOutputFloatLink, T>)
    return NewMember<T>(owner, ACollectedStr(name), kAttrs, dims);
  else
    return NewMember<T>(owner, ACollectedStr(name), kAttrs);
}

VynRefObject* MakeRef(VynFolder* owner, const char* name, VynFolder* target) {
  auto* reference = VynRefObject::CreateForClass(owner, ACollectedStr(name), kAttrs, VynFolder::RuntimeClass());
  reference->SetTarget(target);
  return reference;
}

// A list of extents ends with -2, so -2 alone means a scalar of one element. Shape returns that
// end mark too.
constexpr int32_t kScalar[] = {-2};
constexpr int32_t kThree[] = {3, -2};

double* Elements(VynValue* value) { return value->GetData()->GetDoubleData(); }

std::vector<int32_t> Shape(const VynValue* value) { return value->GetData()->GetDimensions()->GetExtents(); }

// The copy is flat with the last extent running fastest: in a 4 by 3 output, element k of step i
// is at 3 * i + k.
std::vector<double> Numbers(const VynValue* value) {
  const AData* data = value->GetData();
  const double* first = data->GetDoubleData();
  return std::vector<double>(first, first + data->GetNumberOfElements());
}

// The output tree below folder, Abscissa left out: outputs by name, folders
// as name{...}, references as name->target.
std::string Tree(const VynFolder* folder) {
  std::string out;
  for (VynObject* member : folder->GetMembers()) {
    if (member->IsKindOf(VynAbscissaFolder::RuntimeClass())) continue;
    if (!out.empty()) out += ' ';
    out += member->GetName().CStr();
    // A reference shows its target's name and is not walked into, so F's outputs are printed once
    // even though R refers to F.
    if (auto* reference = dynamic_cast<VynRefObject*>(member)) {
      out += std::string("->") + (reference->GetTarget() ? reference->GetTarget()->GetName().CStr() : "none");
    } else if (auto* sub = dynamic_cast<VynFolder*>(member)) {
      out += "{" + Tree(sub) + "}";
    }
  }
  return out;
}

class OutputRecordingTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    studytest::RegisterTestClasses();
    loadtest::PrepareProcess();
  }

  // Main is constructed directly and not through NewMember, so its runtime class is set by hand
  // before the study is added.
  void SetUp() override {
    main_ = std::make_unique<VynFolder>(nullptr, ACollectedStr("Main"), kAttrs);
    main_->SetRuntimeClass(VynFolder::RuntimeClass());
    study_ = Make<VynTimeStudy>(main_.get(), "S");
  }

  // The model of the mirroring cases: S holds a reference to F before F, a
  // recorded float a, a constant c, F{b (3 elements, from a)}, E{e}, a
  // reference to F after it and one to X{x} outside the study.
  void BuildMirrorModel() {
    // A float is recorded when its dependencies lead to the study's time: a and x get there
    // directly, b through a. Both c and e have no dependency and stay unrecorded.
    VynFolder* s = study_;
    X = Make<VynFolder>(main_.get(), "X");
    x = Make<VynFloat>(X, "x", kScalar);
    x->AddDependency(study_->GetTime());
    // Has no target yet because F does not exist; the last line of the method sets it. Making F
    // first would lose the case of a reference that stands ahead of its folder.
    VynRefObject* early = MakeRef(s, "R0", nullptr);
    a = Make<VynFloat>(s, "a", kScalar);
    a->AddDependency(study_->GetTime());
    c = Make<VynFloat>(s, "c", kScalar);
    F = Make<VynFolder>(s, "F");
    b = Make<VynFloat>(F, "b", kThree);
    b->AddDependency(a);
    VynFolder* E = Make<VynFolder>(s, "E");
    Make<VynFloat>(E, "e", kScalar);
    MakeRef(s, "R", F);
    MakeRef(s, "RX", X);
    early->SetTarget(F);
  }

  std::unique_ptr<VynFolder> main_;
  VynTimeStudy* study_ = nullptr;
  VynFolder *F = nullptr, *X = nullptr;
  VynFloat *a = nullptr, *b = nullptr, *c = nullptr, *x = nullptr;
};

TEST_F(OutputRecordingTest, StudyWithoutTimeDependentValuesKeepsOnlyAbscissa) {
  Make<VynFloat>(study_, "k", kScalar);
  // Since k depends on nothing, it gets no output. The one member left is the abscissa folder,
  // which Tree leaves out.
  study_->GetOutput()->BuildOutputs();
  EXPECT_EQ(Tree(study_->GetOutput()), "");
  ASSERT_EQ(study_->GetOutput()->GetMembers().size(), 1u);
  EXPECT_TRUE(study_->GetOutput()->GetOutputs().empty());
  EXPECT_EQ(study_->GetOutput()->GetStudy(), study_);
  EXPECT_EQ(study_->GetOperations()->Size(), 0u);
}

TEST_F(OutputRecordingTest, MirrorsRecordedValuesFoldersAndReferences) {
  BuildMirrorModel();
  ClearMirrors(main_.get());
  VynOutputFolder* output = study_->GetOutput();
  output->BuildOutputs();
  // R0 comes before F: F is mirrored at its own place, R later refers to it;
  // E holds nothing recorded and leaves no trace; X lies outside the study
  // and is mirrored where RX stands.
  EXPECT_EQ(Tree(output), "a F{b} R->F RX{x}");
  // Outputs are listed in the order of the walk: a, then b in F, then x behind RX. A wrong size
  // must end the test, because the next lines index the list.
  ASSERT_EQ(output->GetOutputs().size(), 3u);
  EXPECT_EQ(output->GetOutputs()[0]->GetSource(), a);
  EXPECT_EQ(output->GetOutputs()[1]->GetSource(), b);
  EXPECT_EQ(output->GetOutputs()[2]->GetSource(), x);
  EXPECT_EQ(a->GetOutputEntry(output), output->GetOutputs()[0]);
  // An entry can exist and be null: c was looked at and not recorded. HasOutputEntry is needed to
  // tell this from a value that has no entry.
  EXPECT_TRUE(c->HasOutputEntry(output));
  EXPECT_EQ(c->GetOutputEntry(output), nullptr);
  // Time has no output in this tree; its series belongs to the abscissa folder.
  EXPECT_FALSE(study_->GetTime()->GetOutputEntry(output));
  EXPECT_EQ(output->GetOutputs()[1]->GetOutputFolder(), output);
}

TEST_F(OutputRecordingTest, FloatReachedAgainIsNotRecordedTwice) {
  BuildMirrorModel();
  VynOutputFolder* output = study_->GetOutput();
  output->BuildOutputs();
  auto* again = Make<VynFolder>(main_.get(), "Again");
  // The second walk makes nothing for b, which has an output already, and returns 0. It also
  // replaces b's entry with null, so the lookups below find an entry but no output.
  EXPECT_EQ(output->BuildOutputTree(F, again), 0);
  EXPECT_TRUE(again->GetMembers().empty());
  EXPECT_TRUE(b->HasOutputEntry(output));
  EXPECT_EQ(b->GetOutputEntry(output), nullptr);
  EXPECT_FALSE(study_->IsOwnOutput(b));  // answered from the empty entry
}

TEST_F(OutputRecordingTest, OutputSelectionFollowsDependencies) {
  auto* constant = Make<VynFloat>(study_, "k", kScalar);
  auto* viaOther = Make<VynFloat>(study_, "v", kScalar);
  auto* direct = Make<VynFloat>(study_, "d", kScalar);
  direct->AddDependency(study_->GetTime());
  // The constant is added first, so the search must go on past a dependency that does not lead to
  // time.
  viaOther->AddDependency(constant);
  viaOther->AddDependency(direct);
  EXPECT_FALSE(study_->IsOwnOutput(constant));
  EXPECT_TRUE(study_->IsOwnOutput(direct));
  EXPECT_TRUE(study_->IsOwnOutput(viaOther));
  // An entry answers without the dependencies.
  direct->SetOutputEntry(study_->GetOutput(), nullptr);
  EXPECT_FALSE(study_->IsOwnOutput(direct));
  EXPECT_FALSE(study_->IsOwnOutput(viaOther));
  // The Val of an output function is recorded whatever it depends on.
  auto* function = Make<VynOutputFun>(main_.get(), "f");
  // Neither float of the function has a dependency; they differ only in name, and that decides
  // which one is recorded.
  auto* val = Make<VynFloat>(function, "Val", kScalar);
  auto* other = Make<VynFloat>(function, "Other", kScalar);
  EXPECT_TRUE(study_->IsOwnOutput(val));
  EXPECT_FALSE(study_->IsOwnOutput(other));
  auto* user = Make<VynFloat>(main_.get(), "u", kScalar);
  user->AddDependency(val);
  // Follows u's dependencies and marks the function value found there, while u itself keeps 0.
  study_->MarkOutputFunctionValues(user);
  EXPECT_EQ(val->GetOutputMark(), 1);
  EXPECT_EQ(user->GetOutputMark(), 0);
}

TEST_F(OutputRecordingTest, SizesStoresAndTracksStates) {
  BuildMirrorModel();
  VynOutputFolder* output = study_->GetOutput();
  output->BuildOutputs();
  // The count has to be set before AllocateSteps, which puts it in front of the source's extents:
  // a scalar becomes {4}, three elements become {4, 3}.
  output->GetAbscissa()->SetStepCountFor(study_->GetTime(), 4);
  output->AllocateSteps();
  VynOutputFloat* aOut = output->GetOutputs()[0];
  VynOutputFloat* bOut = output->GetOutputs()[1];
  EXPECT_EQ(Shape(aOut), (std::vector<int32_t>{4, -2}));
  EXPECT_EQ(Shape(bOut), (std::vector<int32_t>{4, 3, -2}));
  EXPECT_EQ(Shape(output->GetAbscissa()->GetStateCountData()), (std::vector<int32_t>{4, -2}));
  EXPECT_EQ(output->GetAbscissa()->GetCurrentState(), 1);
  EXPECT_EQ(output->GetRecordedStepCount(), 4);

  // Opening moves the state from 1 to 2. Only steps stored since the latest opening count as
  // current.
  study_->OpenOutput(nullptr);
  EXPECT_EQ(output->GetAbscissa()->GetCurrentState(), 2);
  // Sources are filled before FinishStep, which copies them into the row chosen by SetStepIndex.
  // For i = 1, b holds 100, 101 and 102, which land in elements 3 to 5. Steps 2 and 3 are not
  // stored and stay 0.
  for (int32_t i = 0; i < 2; ++i) {
    Elements(study_->GetTime())[0] = 0.1 * i;
    Elements(a)[0] = 10 + i;
    for (int32_t k = 0; k < 3; ++k) Elements(b)[k] = 100 * i + k;
    study_->SetStepIndex(0, i);
    study_->FinishStep(false);
  }
  EXPECT_EQ(Numbers(aOut), (std::vector<double>{10, 11, 0, 0}));
  EXPECT_EQ(Numbers(bOut), (std::vector<double>{0, 1, 2, 100, 101, 102, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Numbers(output->GetAbscissa()->GetAbscissaOutputs()[0]), (std::vector<double>{0, 0.1, 0, 0}));
  // Five answers for four rows: index 4 lies past the end and -1 before the start, and both must
  // give false.
  const std::vector<bool> expected = {true, true, false, false, false};
  for (int32_t i = -1; i < 5; ++i)
    EXPECT_EQ(output->IsStepOfCurrentState(i), i >= 0 && expected[static_cast<size_t>(i)]) << i;

  // A new state: nothing reads as current until stored again.
  study_->OpenOutput(nullptr);
  // The numbers of the earlier state are not erased, as the 10 kept further down shows; they only
  // stop being current.
  EXPECT_FALSE(output->IsStepOfCurrentState(0));
  EXPECT_FALSE(output->IsStepOfCurrentState(1));
  study_->SetStepIndex(0, 1);
  study_->FinishStep(true);
  EXPECT_FALSE(output->IsStepOfCurrentState(0));
  EXPECT_TRUE(output->IsStepOfCurrentState(1));

  // Reallocation keeps the values of a grown output's leading steps.
  output->GetAbscissa()->SetStepCountFor(study_->GetTime(), 5);
  output->AllocateSteps();
  EXPECT_EQ(Numbers(aOut), (std::vector<double>{10, 11, 0, 0, 0}));
  EXPECT_EQ(output->GetAbscissa()->GetCurrentState(), 1);
}

TEST_F(OutputRecordingTest, ZeroStepsGiveOutputsWithoutRows) {
  BuildMirrorModel();
  VynOutputFolder* output = study_->GetOutput();
  // No step count is set, so it is 0. The extents still name b's three elements, but the output
  // holds none.
  output->BuildOutputs();
  output->AllocateSteps();
  EXPECT_EQ(Shape(output->GetOutputs()[1]), (std::vector<int32_t>{0, 3, -2}));
  EXPECT_EQ(output->GetOutputs()[1]->GetData()->GetNumberOfElements(), 0);
  EXPECT_EQ(output->GetRecordedStepCount(), 0);
  study_->FinishStep(false);  // step 0 of none: nothing stored, nothing broken
  EXPECT_FALSE(output->IsStepOfCurrentState(0));
}

TEST_F(OutputRecordingTest, LinearStepIndexIsRowMajor) {
  VynAbscissaFolder* abscissa = study_->GetOutput()->GetAbscissa();
  EXPECT_EQ(abscissa->CurrentStepIndex(), 0);  // t's counter not allocated yet
  auto* p = Make<VynFloat>(study_, "p", kScalar);
  // A second abscissa adds a second step dimension. The linear index is the first counter times
  // the second count plus the second counter: 2 * 4 + 1 = 9.
  abscissa->AddOutputFloat(p, "P");
  abscissa->SetStepCountAt(0, 3);
  abscissa->SetStepCountAt(1, 4);
  abscissa->SetStepCountAt(2, 9);  // no third dimension: ignored
  abscissa->AllocateSteps();
  EXPECT_EQ(abscissa->GetStepCounts(), (std::vector<int32_t>{3, 4}));
  EXPECT_EQ(Shape(abscissa->GetStateCountData()), (std::vector<int32_t>{3, 4, -2}));
  EXPECT_EQ(abscissa->GetAbscissaOutputs()[1]->GetName().Str(), "P");
  study_->SetStepIndex(0, 2);
  // Setting a counter also selects its abscissa, so the selected index ends at 1.
  study_->SetStepIndex(1, 1);
  EXPECT_EQ(abscissa->CurrentStepIndex(), 9);
  EXPECT_EQ(study_->GetOutput()->GetSelectedAbscissaIndex(), 1);
  // Puts the counters at 2 and 3, one below their counts: 2 * 4 + 3 = 11, the last of 12 rows.
  // Index 12 is the first past the end.
  abscissa->SetCountersToLastStep();
  EXPECT_EQ(abscissa->CurrentStepIndex(), 11);
  study_->StoreAbscissaStep();
  EXPECT_TRUE(study_->GetOutput()->IsStepOfCurrentState(11));
  EXPECT_FALSE(study_->GetOutput()->IsStepOfCurrentState(12));
}

TEST_F(OutputRecordingTest, AbscissaSelection) {
  VynOutputFolder* output = study_->GetOutput();
  VynOutputFloat* tOut = output->GetAbscissa()->GetAbscissaOutputs()[0];
  EXPECT_EQ(tOut->GetName().Str(), "t");
  EXPECT_EQ(output->GetSelectedAbscissa(), tOut);
  auto* p = Make<VynFloat>(study_, "p", kScalar);
  VynOutputFloat* pOut = output->GetAbscissa()->AddOutputFloat(p, nullptr);
  EXPECT_EQ(pOut->GetName().Str(), "p");
  output->SelectAbscissa(p);
  EXPECT_EQ(output->GetSelectedAbscissaIndex(), 1);
  output->SelectAbscissa(study_->GetStepValue());  // no abscissa records it: index 0, output kept
  EXPECT_EQ(output->GetSelectedAbscissaIndex(), 0);
  EXPECT_EQ(output->GetSelectedAbscissa(), pOut);
  // Two abscissas exist, so index 2 is out of range. The index is stored before the throw and
  // stays 2, while the selected output remains the earlier one.
  EXPECT_THROW(study_->SetStepIndex(2, 0), std::out_of_range);
  EXPECT_EQ(output->GetSelectedAbscissaIndex(), 2);
  EXPECT_EQ(output->GetSelectedAbscissa(), pOut);
}

TEST_F(OutputRecordingTest, PostProcessedOutputReservesItsSteps) {
  auto* source = Make<VynFloat>(study_, "src", kThree);
  auto* post = Make<VynOutputFloatPostProc>(study_->GetOutput(), "pp");
  post->SetSource(source);
  // Size and dimension count come from the source until SetDims gives the output extents of its
  // own; 2 by 2 then makes 4.
  EXPECT_EQ(post->GetSourceSize(), 3);
  EXPECT_EQ(post->GetSourceDimCount(), 1);
  static constexpr int32_t kTwoByTwo[] = {2, 2, -2};
  post->SetDims(kTwoByTwo);
  post->SetSource(study_->GetTime());  // only the first source counts
  EXPECT_EQ(post->GetSource(), source);
  EXPECT_EQ(post->GetSourceSize(), 4);
  study_->GetOutput()->GetAbscissa()->SetStepCountFor(study_->GetTime(), 2);
  study_->GetOutput()->AllocateSteps();
  post->AllocateSteps();
  EXPECT_EQ(Shape(post), (std::vector<int32_t>{2, 2, 2, -2}));
  // Step 1 covers elements 4 to 7. They are filled with the largest double instead of the source's
  // values, and step 0 keeps its zeros.
  post->StoreStep(1);
  const double big = std::numeric_limits<double>::max();
  EXPECT_EQ(big, 1.7976931348623157e308);
  EXPECT_EQ(Numbers(post), (std::vector<double>{0, 0, 0, 0, big, big, big, big}));
}

TEST_F(OutputRecordingTest, SetDimsLimits) {
  auto* post = Make<VynOutputFloatPostProc>(study_->GetOutput(), "pp");
  const std::string kError = "Dimensionality for this output is either undefined or larger than supported.";
  // The longest accepted list has 999 extents; with the end mark it fills 1000 entries.
  std::vector<int32_t> list(999, 1);
  list.push_back(-2);
  EXPECT_EQ(loadtest::ThrownHeader([&] { post->SetDims(list.data()); }), "");
  EXPECT_EQ(post->GetSourceDimCount(), 999);
  EXPECT_EQ(post->GetSourceDims().size(), 1000u);
  // Turns the old end mark into an extent and appends a new mark, which makes 1000 extents, one
  // too many.
  list.back() = 1;
  list.push_back(-2);
  const std::string tooMany = loadtest::ThrownHeader([&] { post->SetDims(list.data()); });
  EXPECT_NE(tooMany.find(kError), std::string::npos) << tooMany;
  EXPECT_EQ(post->GetSourceDims().size(), 1000u);  // the extents stay as they were
  static constexpr int32_t kOpen[] = {3, -1, -2};
  const std::string open = loadtest::ThrownHeader([&] { post->SetDims(kOpen); });
  EXPECT_NE(open.find(kError), std::string::npos) << open;
  EXPECT_EQ(post->GetSourceDimCount(), 1);  // what was read before the open extent
}

TEST_F(OutputRecordingTest, LinksAndLookups) {
  BuildMirrorModel();
  VynOutputFolder* output = study_->GetOutput();
  output->BuildOutputs();
  VynOutputFloat* aOut = output->GetOutputs()[0];
  auto* link = Make<VynOutputFloatLink>(main_.get(), "link");
  EXPECT_EQ(link->GetSource(), nullptr);
  EXPECT_FALSE(link->HasDescription());
  // The link passes through its target to the real source and returns the target's own data
  // pointer, so both show the same numbers without a copy.
  link->SetLinkTarget(aOut);
  EXPECT_EQ(link->GetSource(), a);
  EXPECT_EQ(link->GetData(), aOut->GetData());
  EXPECT_EQ(link->GetOutputFolder(), output);
  EXPECT_EQ(link->GetDescription(), "This data object stores values of Main.S.a.");
  link->SetDescription("Own text");
  EXPECT_EQ(link->GetDescription(), "Own text");

  EXPECT_TRUE(VynOutputFloatLink::IsOutputLink(aOut));
  EXPECT_TRUE(VynOutputFloatLink::IsOutputLink(link));
  EXPECT_TRUE(VynOutputFloatLink::IsOutputLink(Make<VynOutputFloatPostProc>(main_.get(), "pp")));
  EXPECT_FALSE(VynOutputFloatLink::IsOutputLink(a));

  // The search goes by the recorded value and into subfolders: b's output lies in F's mirror.
  EXPECT_EQ(FindInTree(output, b), output->GetOutputs()[1]);
  EXPECT_EQ(FindInTree(output, c), nullptr);
  EXPECT_EQ(GetFloatDataPtr(aOut), aOut->GetData()->GetDoubleData());
  // The reference R stands for F's mirror: its output counts in both.
  auto* fMirror = dynamic_cast<VynFolder*>(output->GetMembers()[2]);
  ASSERT_NE(fMirror, nullptr);
  // Only outputs directly in the folder are listed, here the one of a. An index outside the list
  // gives null.
  EXPECT_EQ(GetOutputFloats(output).size(), 1u);
  EXPECT_EQ(GetOutputFloatAt(fMirror, 0), output->GetOutputs()[1]);
  EXPECT_EQ(GetOutputFloatAt(fMirror, 1), nullptr);
  EXPECT_EQ(GetOutputFloatAt(fMirror, -1), nullptr);
  EXPECT_EQ(IndexOfOutputFloat(output, aOut), 0);
  EXPECT_EQ(IndexOfOutputFloat(output, b), -1);
}

}  // namespace
