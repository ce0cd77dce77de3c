// The data-file base (counter and file name), the float fill, the matrix
// member and the collection of the objects of one class below a folder.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "VynScript/FileValue.h"
#include "VynScript/VynRefObject.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/DataFileBase.h"
#include "VynStd/GlobalRoot.h"
#include "VynStd/OutputFileBase.h"
#include "base/StrUtil.h"
#include "tests/VynScript/ObjectModelFakes.h"

namespace {

using A = AMemberAttributes;
using objtest::Make;

/// The names of the objects, joined by blanks.
std::string Names(const std::vector<VynObject*>& objects) {
  // The blank goes in front of every name but the first, so an empty list gives an empty text and
  // the order of the objects can be compared as one string.
  std::string out;
  for (const VynObject* object : objects) out += (out.empty() ? "" : " ") + std::string(object->GetName().Str());
  return out;
}

// The constructor is given the folder class, and the object's own class is set in a separate step.
// The target may be a folder above the owner, which is how CollectTree builds its cycle.
VynRefObject* MakeRef(VynFolder* owner, const char* name, VynObject* target) {
  auto* ref = new VynRefObject(owner, ACollectedStr(name), objtest::Attrs(), VynFolder::RuntimeClass());
  ref->SetRuntimeClass(VynRefObject::RuntimeClass());
  ref->SetTarget(target);
  return ref;
}

TEST(DataFileBase, CreatesCounterAndFileNameWiredForReading) {
  VynFolder root(nullptr, ACollectedStr("Main"), objtest::Attrs());
  auto* file = Make<VynDataFileBase>(&root, "Data");
  // Fatal on a mismatch, because the next lines index both members. The counter is the first
  // member although it is evaluated after the file name.
  ASSERT_EQ(file->GetMemberCount(), 2u);
  EXPECT_EQ(file->GetMembers()[0], file->GetUpdData());
  EXPECT_EQ(file->GetMembers()[1], file->GetFileName());
  EXPECT_STREQ(file->GetUpdData()->GetName().Str().data(), "UpdData");
  EXPECT_STREQ(file->GetFileName()->GetName().Str().data(), "FileName");

  // Counter and file name share the DesignVar moment, so the moment alone does not order them; the
  // dependency checked further down does.
  const AMemberAttributes& counter = file->GetUpdData()->GetMemberAttributes();
  EXPECT_EQ(counter.GetInitialisation(), A::Denied);
  EXPECT_EQ(counter.GetEvalMoment(), A::DesignVar);
  EXPECT_EQ(counter.GetAppearance(), A::System);
  const AMemberAttributes& name = file->GetFileName()->GetMemberAttributes();
  EXPECT_EQ(name.GetInitialisation(), A::Obligatory);
  EXPECT_EQ(name.GetEvalMoment(), A::DesignVar);

  // The file name is evaluated before the counter, whose update reads.
  ASSERT_EQ(file->GetUpdData()->GetDependencies().size(), 1u);
  EXPECT_EQ(file->GetUpdData()->GetDependencies()[0], file->GetFileName());
  EXPECT_TRUE(file->GetUpdData()->HasUpdateFunction());
  EXPECT_EQ(file->GetFileName()->GetData()->GetDimensions()->GetElementCount(), 1);
}

// Called directly, without any evaluation, UpdateData raises the counter from 0 to 1 and then to
// 2, so the count tells how often the file was updated.
TEST(DataFileBase, EachUpdateAddsExactlyOne) {
  VynFolder root(nullptr, ACollectedStr("Main"), objtest::Attrs());
  auto* file = Make<VynDataFileBase>(&root, "Data");
  EXPECT_EQ(file->GetUpdDataCount(), 0);
  file->UpdateData();
  EXPECT_EQ(file->GetUpdDataCount(), 1);
  file->UpdateData();
  EXPECT_EQ(file->GetUpdDataCount(), 2);
}

TEST(DataFileBase, EvaluatingTheCounterRunsTheUpdate) {
  VynFolder root(nullptr, ACollectedStr("Main"), objtest::Attrs());
  auto* file = Make<VynDataFileBase>(&root, "Data");
  // This call comes before Evaluate and leaves the counter with DesignVar as its valid moment, the
  // same moment that is evaluated below.
  file->UpdateValidEvaluationMoment();
  EXPECT_EQ(file->GetUpdData()->GetValidMoment(), A::DesignVar);
  // The test never calls UpdateData itself: the count of 1 shows that evaluating the counter goes
  // through its update function.
  file->GetUpdData()->Evaluate(A::DesignVar, false);
  EXPECT_EQ(file->GetUpdDataCount(), 1);
  // Evaluated again with the DesignVar moment, the file is read again.
  file->GetUpdData()->Evaluate(A::DesignVar, false);
  EXPECT_EQ(file->GetUpdDataCount(), 2);
}

TEST(FloatSetAllElements, FillsEveryElementAndMarksACodeDefault) {
  VynFolder root(nullptr, ACollectedStr("Main"), objtest::Attrs());
  auto* vector = Make<VynVector>(&root, "v");
  const int32_t three[] = {3, -2};
  // The extent is set first because the fill writes only to elements that exist; it does not
  // create them.
  vector->GetData()->SetDimensions(three);
  vector->SetAllElements(2.5);
  const double* elements = vector->GetData()->GetDoubleData();
  EXPECT_EQ(elements[0], 2.5);
  EXPECT_EQ(elements[1], 2.5);
  EXPECT_EQ(elements[2], 2.5);
  // Kind 1 records that the value was set from code. Such a value does not count as defined in the
  // model, as the next check shows.
  EXPECT_EQ(vector->GetCodeInitialisationKind(), 1);
  EXPECT_FALSE(vector->IsDefinedInModel());
}

TEST(FloatSetAllElements, ValueWithoutElementsKeepsItsDataButIsMarked) {
  VynFolder root(nullptr, ACollectedStr("Main"), objtest::Attrs());
  auto* vector = Make<VynVector>(&root, "v");
  const int32_t none[] = {0, -2};
  vector->GetData()->SetDimensions(none);
  // A different kind is set beforehand, so that the 1 expected at the end can only come from
  // SetAllElements, which marks the value even when there is nothing to fill.
  vector->SetCodeInitialisationKind(4);
  vector->SetAllElements(7.0);
  // The fill must not grow the value to make room for 7.0: the extent stays 0.
  EXPECT_EQ(vector->GetData()->GetDimensions()->GetElementCount(), 0);
  EXPECT_EQ(vector->GetData()->GetDimensions()->GetExtents()[0], 0);
  EXPECT_EQ(vector->GetCodeInitialisationKind(), 1);
}

TEST(NewMatrixMember, CreatesAStampedMatrixOfOpenShape) {
  VynFolder root(nullptr, ACollectedStr("Main"), objtest::Attrs());
  // The braces give owner, name, initialisation and evaluation moment. The appearance is left out
  // and comes out as Normal below.
  VynMatrix* matrix = NewMatrixMember({&root, "M", A::Denied, A::DesignVar});
  ASSERT_EQ(root.GetMemberCount(), 1u);
  EXPECT_EQ(root.GetMembers()[0], matrix);
  EXPECT_STREQ(matrix->GetName().Str().data(), "M");
  EXPECT_EQ(matrix->GetMemberAttributes().GetInitialisation(), A::Denied);
  EXPECT_EQ(matrix->GetMemberAttributes().GetEvalMoment(), A::DesignVar);
  EXPECT_EQ(matrix->GetMemberAttributes().GetAppearance(), A::Normal);
  EXPECT_TRUE(matrix->IsKindOf(VynMatrix::RuntimeClass()));
  EXPECT_EQ(matrix->GetData()->GetDimensions()->GetDimensionCount(), 2);
}

/// Main { a; F1 { b; F2 { c; back -> Main } ; d }; r1 -> F1; r2 -> F1; e }
class CollectTree : public ::testing::Test {
 protected:
  // Creation order is member order, and the expected name lists depend on it: d is added after F2,
  // so c comes before d, and F1 must stay the second member because a test fetches it by index. F1
  // is also created before r1 and r2, which need it as target.
  void SetUp() override {
    main_ = std::make_unique<VynFolder>(nullptr, ACollectedStr("Main"), objtest::Attrs());
    Make<VynVar>(main_.get(), "a");
    auto* f1 = Make<VynFolder>(main_.get(), "F1");
    Make<VynVar>(f1, "b");
    auto* f2 = Make<VynFolder>(f1, "F2");
    Make<VynIntVar>(f2, "c");
    MakeRef(f2, "back", main_.get());
    Make<VynVar>(f1, "d");
    MakeRef(main_.get(), "r1", f1);
    MakeRef(main_.get(), "r2", f1);
    Make<VynVar>(main_.get(), "e");
  }
  std::unique_ptr<VynFolder> main_;
};

// The walk enters F1 at its place among the members, giving b, then c from F2, then d. The
// reference back to Main adds nothing because the walk started there, and r1 and r2 add nothing
// because F1 was already entered, so e follows directly.
TEST_F(CollectTree, PreOrderInMemberOrderEachObjectOnceThroughReferencesAndCycles) {
  AClassCollector collector;
  CollectObjectsOfClassInTree(main_.get(), VynValue::RuntimeClass(), collector);
  EXPECT_EQ(Names(collector.result), "a b c d e");
  std::vector<VynObject*> values;
  // The values are copied into a list of plain objects so that Names can join them; both ways of
  // collecting must agree in content and order.
  for (VynValue* value : CollectValuesInTree(main_.get(), 16)) values.push_back(value);
  EXPECT_EQ(Names(values), "a b c d e");
}

// The references r1, r2 and back do not appear in the result themselves; only the folders they
// lead to count.
TEST_F(CollectTree, MatchingFoldersAreListedAndEntered) {
  AClassCollector collector;
  CollectObjectsOfClassInTree(main_.get(), VynFolder::RuntimeClass(), collector);
  // The root is not tested at the start, but reached through the reference
  // back to it, it is tested like any object (and not entered again).
  EXPECT_EQ(Names(collector.result), "F1 F2 Main");
  // A new collector keeps the folders found above out of this result. The integer c is missing
  // from the expected names because it is not a VynFloat.
  AClassCollector floats;
  CollectObjectsOfClassInTree(static_cast<VynFolder*>(main_->GetMembers()[1]), VynFloat::RuntimeClass(), floats);
  // Below F1 the reference back leads into Main, whose members come before
  // F1's last member d; F1 itself is not entered twice.
  EXPECT_EQ(Names(floats.result), "b a e d");
}

TEST(CollectOutputFilesInTree, FindsFilesInsideSubfoldersAndThroughReferencesOnce) {
  VynStdGlobalRoot global;
  // Declared before the study, the global root and its installation outlive the study and its
  // files, since locals are destroyed in reverse order.
  objtest::InstalledRoots roots(nullptr, &global);
  VynFolder study(nullptr, ACollectedStr("Study"), objtest::Attrs());
  auto* first = Make<VynOutputFileBase>(&study, "Out1");
  auto* sub = Make<VynFolder>(&study, "Sub");
  auto* second = Make<VynOutputFileBase>(sub, "Out2");
  // The two references give each file a second path: Out2 through the folder Sub and Out1
  // directly. The result must still hold two entries, in the order of first discovery.
  MakeRef(&study, "again", sub);
  MakeRef(&study, "first", first);
  const std::vector<VynOutputFileBase*> files = CollectOutputFilesInTree(&study);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0], first);
  EXPECT_EQ(files[1], second);
  // Below a file only its own members are looked at.
  EXPECT_TRUE(CollectOutputFilesInTree(second).empty());
}

TEST(StrUtilFormat, ThreeTextsLongerThanTheBufferAreWhole) {
  // Three different letters make a cut or swapped part visible; the lengths add up to 2000 + 2000
  // + 1000 = 5000.
  const std::string a(2000, 'a'), b(2000, 'b'), c(1000, 'c');
  const std::string text = StrUtil::Format("%s%s%s", a.c_str(), b.c_str(), c.c_str());
  ASSERT_EQ(text.size(), 5000u);
  EXPECT_EQ(text, a + b + c);
  // An empty argument leaves nothing between the bars and does not shift the text after it.
  EXPECT_EQ(StrUtil::Format("<%s|%s|%s>", "x", "", "zz"), "<x||zz>");
}

}  // namespace
