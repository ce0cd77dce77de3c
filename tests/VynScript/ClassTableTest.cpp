/*
 * Checks the runtime class records that the core's and the standard library's class tables
 * produce. The .def files are included several times with a different VYN_CLASS each time, so one
 * list of rows yields the records, the names, the type-map checks and a row count. Records live in
 * a type map shared by the whole process and are built when an accessor or the start-up first
 * needs them. Two tests therefore need a process in which no record exists yet and skip themselves
 * otherwise.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>

#include "VynScript/ClassLibraries.h"
#include "VynScript/ClassTable.h"
#include "VynScript/CoreClassStartup.h"
#include "VynScript/LibraryStartup.h"
// The classes whose code left the placeholder list: the type-map test needs
// every class complete.
#include "VynScript/ScriptMessageObject.h"
#include "VynScript/VynMainFolder.h"
#include "VynStd/FnArrCat.h"
#include "VynStd/FnArrDesignVar.h"
#include "VynStd/FnArrMatrix.h"
#include "VynStd/FnArrRange.h"
#include "VynStd/FnArrRepMat.h"
#include "VynStd/FnArrReshape.h"
#include "VynStd/FnArrSmooth.h"
#include "VynStd/FnAssert.h"
#include "VynStd/FnCompare.h"
#include "VynStd/FnElem.h"
#include "VynStd/FnElemPair.h"
#include "VynStd/FnFile.h"
#include "VynStd/FnFilterDesign.h"
#include "VynStd/FnIf.h"
#include "VynStd/FnInterpol.h"
#include "VynStd/FnIntrospection.h"
#include "VynStd/FnLink.h"
#include "VynStd/FnLogical.h"
#include "VynStd/FnObjSearch.h"
#include "VynStd/FnObjSort.h"
#include "VynStd/FnObjValue.h"
#include "VynStd/FnParamSquareWave.h"
#include "VynStd/FnRot.h"
#include "VynStd/FnSet.h"
#include "VynStd/FnString.h"
#include "VynStd/FnTransform3D.h"
#include "VynStd/FnVec.h"
#include "VynStd/GlobalRoot.h"
#include "VynStd/InputFile.h"
#include "VynStd/OpGeneral.h"
#include "VynStd/OperationBase.h"
#include "VynStd/OperationSettings.h"
#include "VynStd/OutputFile.h"
#include "VynStd/OutputFolder.h"
#include "VynStd/Project.h"
#include "VynStd/StdPlaceholders.h"
#include "VynStd/StdStartup.h"
#include "VynStd/Study.h"
#include "VynStd/StyleColour.h"
#include "VynStd/StyleEnum.h"
#include "VynStd/StyleFolder.h"
#include "VynStd/StyleNumeric.h"
#include "VynStd/SystemValues.h"
#include "VynStd/SystemValuesViews.h"
#include "VynStd/VynFunEx.h"
#include "base/StrUtil.h"
#include "tests/VynScript/RegisteredLibraries.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

// Sets the name and kind as written in the table beside the record the accessor returned, so that
// a test can compare the two.
struct Row {
  const VynRuntimeClass* record;
  const char* name;
  VynClassKind kind;
};

// Every row of the core's and the standard library's tables with the record
// its accessor returns.
std::vector<Row> TableRows() {
  // Each included row expands to one initialiser, in file order, core rows first. Filling the
  // vector calls every accessor, so it also builds records that do not exist yet.
  return {
#define VYN_CLASS(Name, Parent, Kind, Library, Flags, Description) \
  {RuntimeClassOf(VynTypeTag<Name>{}), #Name, VynClassKind::Kind},
#include "VynScript/CoreClasses.def"
#include "VynStd/StdClasses.def"
#undef VYN_CLASS
  };
}

// The records of both tables, as the start-up builds them.
void BuildTableRecords() {
  // Must come before StartLibraries: without it the class-record step builds the core's records
  // only, as a test further down shows.
  InstallStdStartup();
  StartLibraries(AStartupStep::ClassRecords);
}

// Each part ends with a "+" and the last one is cut off: a record with the first and third factory
// gives "decl+ref". The empty case is handled apart, since there is nothing to cut.
std::string FactoriesText(const VynRuntimeClass* r) {
  std::string text;
  if (r->DeclareFactory) text += "decl+";
  if (r->CreateFactory) text += "create+";
  if (r->ReferenceFactory) text += "ref+";
  return text.empty() ? "none" : text.substr(0, text.size() - 1);
}

// One line per record, ordered by name: what a record holds and which library lists it.
std::string RenderTable() {
  // Keyed by the record's address. A record that no library lists is absent here and is rendered
  // with "-" as its library.
  std::map<const VynRuntimeClass*, std::string> listedBy;
  for (ALibraryInit* library : ALibraryRegistry::Instance().GetLibraries())
    for (const VynRuntimeClass* r : library->GetClasses()) listedBy[r] = ReadableTypeName(typeid(*library));
  // Sorting by class name keeps the golden text independent of the row order in the .def files.
  std::map<std::string, std::string> lines;
  for (const Row& row : TableRows()) {
    const VynRuntimeClass* r = row.record;
    const VynRuntimeClass* parent = r->ParentRuntimeClass();
    auto listed = listedBy.find(r);
    lines[r->ClassName] = StrUtil::Format(
        "%s kind=%d factories=%s parent=%s depth=%d library=%s description=\"%s\"\n", r->ClassName.c_str(), r->Kind,
        FactoriesText(r).c_str(), parent ? parent->ClassName.c_str() : "-", r->Depth,
        listed == listedBy.end() ? "-" : listed->second.c_str(), r->Description.c_str());
  }
  std::string text;
  for (const auto& [name, line] : lines) text += line;
  return text;
}

TEST(CoreClassTable, RendersAsTheGoldenFile) {
  // Comes before rendering because the library column is read from the registry.
  RegisteredLibraries();
  const std::string golden =
      osmira::test::ReadFile(osmira::test::SourcePath("tests/VynScript") + "/golden/CoreClassTable.txt");
  // Stops on an empty golden text, which would otherwise fail as one huge difference.
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(RenderTable(), golden);
}

TEST(CoreClassTable, EveryRowResolvesToItsOwnRecord) {
  BuildTableRecords();
  const std::vector<Row> rows = TableRows();
  // The counts by kind below add up to this total: 103 + 68 + 108 + 9 + 2 = 290. A new row changes
  // both the total and the count of its kind.
  ASSERT_EQ(rows.size(), 290u);
  std::map<VynClassKind, int> kinds;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.record->ClassName, row.name);
    const VynRuntimeClass* parent = row.record->ParentRuntimeClass();
    // The root class has no parent, so the depth step is checked for the other classes only.
    if (parent) {
      EXPECT_EQ(row.record->Depth, parent->Depth + 1);
    }
    // Ancestors is indexed by depth: entry 0 is the root class and the entry at the record's own
    // depth is the record itself.
    EXPECT_EQ(row.record->Ancestors[row.record->Depth], row.record);
    EXPECT_EQ(row.record->Ancestors[0], VynObjectGeneral::RuntimeClass());
    ++kinds[row.kind];
  }
  EXPECT_EQ(kinds[VynClassKind::Declarable], 103);
  EXPECT_EQ(kinds[VynClassKind::Abstract], 68);
  EXPECT_EQ(kinds[VynClassKind::Internal], 108);
  EXPECT_EQ(kinds[VynClassKind::InternalNoFactory], 9);
  EXPECT_EQ(kinds[VynClassKind::BaseOnly], 2);
}

// The type map knows every class after start-up, the unlisted ones included.
TEST(CoreClassTable, TypeMapKnowsEveryCoreClass) {
  BuildTableRecords();
#define VYN_CLASS(Name, Parent, Kind, Library, Flags, Description) \
  EXPECT_EQ(RuntimeClassTypeMap::Instance().Find(typeid(Name)), Name::RuntimeClass()) << #Name;
#include "VynScript/CoreClasses.def"
#include "VynStd/StdClasses.def"
#undef VYN_CLASS
  // An object of a class that no library lists, made without its factory.
  VynObjectLayerGlobals layer(
      nullptr, ACollectedStr("Layer"),
      AMemberAttributes(AMemberAttributes::Denied, AMemberAttributes::Const, AMemberAttributes::Normal));
  EXPECT_EQ(layer.GetRuntimeClass(), VynObjectLayerGlobals::RuntimeClass());
}

TEST(CoreClassTable, DeepestChainIsTheCameraDrawing) {
  const std::vector<Row> rows = TableRows();
  auto deepest = std::max_element(rows.begin(), rows.end(),
                                  [](const Row& a, const Row& b) { return a.record->Depth < b.record->Depth; });
  EXPECT_EQ(deepest->record, VynDrawCamera::RuntimeClass());
  EXPECT_EQ(deepest->record->Depth, 11);
  // max_element returns the first of equal rows, so this count is what proves that no other class
  // is as deep.
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const Row& r) { return r.record->Depth == 11; }), 1);
}

TEST(CoreClassTable, OneAccessorBuildsTheMissingAncestorsFirst) {
  // Listed from the most derived class to the root, so entry i has depth 9 - i: VynCameraLookAt is
  // at 9 and VynObjectGeneral at 0.
  const std::type_info* chain[] = {&typeid(VynCameraLookAt), &typeid(VynCamera),       &typeid(VynModelViewObject),
                                   &typeid(Vyn3DObject),     &typeid(VynConfigFolder), &typeid(VynFolder),
                                   &typeid(VynRealObject),   &typeid(VynObject),       &typeid(VynObjectTreeElement),
                                   &typeid(VynObjectGeneral)};
  // The exact size checked below holds only if no earlier test in this process has built a record.
  if (RuntimeClassTypeMap::Instance().Size() != 0) GTEST_SKIP() << "records exist already: needs a fresh process";
  // This single call must create all ten records, since each record refers to its ancestors.
  const VynRuntimeClass* lookAt = VynCameraLookAt::RuntimeClass();
  EXPECT_EQ(RuntimeClassTypeMap::Instance().Size(), 10u);
  for (int i = 0; i < 10; ++i) {
    const VynRuntimeClass* r = RuntimeClassTypeMap::Instance().Find(*chain[i]);
    ASSERT_NE(r, nullptr) << i;
    EXPECT_EQ(r->Depth, 9 - i);
    EXPECT_EQ(lookAt->Ancestors[9 - i], r);
  }
}

// The core's part of the start-up stands alone: without the standard
// library installed it builds the records of the core's rows and no others.
TEST(CoreClassTable, StartupWithoutTheStandardLibraryBuildsTheCoreRecordsOnly) {
  if (RuntimeClassTypeMap::Instance().Size() != 0) GTEST_SKIP() << "records exist already: needs a fresh process";
  // Here each row expands to an increment, so the expected size follows the table and is not just
  // a fixed number.
  size_t coreRows = 0;
#define VYN_CLASS(Name, Parent, Kind, Library, Flags, Description) ++coreRows;
#include "VynScript/CoreClasses.def"
#undef VYN_CLASS
  // InstallStdStartup is left out on purpose. VynFunction is then known, while VynStyle and
  // VynDrawObject are not.
  StartLibraries(AStartupStep::ClassRecords);
  EXPECT_EQ(coreRows, 53u);
  EXPECT_EQ(RuntimeClassTypeMap::Instance().Size(), coreRows);
  EXPECT_NE(RuntimeClassTypeMap::Instance().Find(typeid(VynFunction)), nullptr);
  EXPECT_EQ(RuntimeClassTypeMap::Instance().Find(typeid(VynStyle)), nullptr);
  EXPECT_EQ(RuntimeClassTypeMap::Instance().Find(typeid(VynDrawObject)), nullptr);
}

TEST(CoreClassTable, BuildingTwiceChangesNothing) {
  // The first call makes sure the records exist whichever tests ran before. The second is the one
  // under test: it must print nothing, add nothing and leave the record's address as it was.
  BuildCoreClassRecords();
  const size_t size = RuntimeClassTypeMap::Instance().Size();
  const VynRuntimeClass* folder = VynFolder::RuntimeClass();
  testing::internal::CaptureStdout();
  BuildCoreClassRecords();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(RuntimeClassTypeMap::Instance().Size(), size);
  EXPECT_EQ(VynFolder::RuntimeClass(), folder);
}

}  // namespace
