// The model library's class table as the registry sees it after start-up:
// the list and its order, the sets the records file into, one golden
// rendering of every record, the is-a cases that follow from the parents,
// and the enumerations with their states.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "VynModelLib/ModelLibClassList.h"
#include "VynModelLib/ModelLibEnums.h"
#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/ModelLibStartup.h"
#include "VynScript/ClassLibraries.h"
#include "VynScript/LibraryRegistry.h"
#include "VynScript/RuntimeClass.h"
#include "tests/VynScript/LoadTestSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

// Picks the library by its dynamic type, so its place among the registered libraries does not
// matter. The first match is returned by reference. When none matches, the function throws, so a
// caller cannot go on with a missing library. It reads the process-wide registry and therefore
// needs the start-up calls of the fixture below to have run.
const ALibraryInit& ModelLib() {
  const auto& libraries = ALibraryRegistry::Instance().GetLibraries();
  for (const ALibraryInit* library : libraries)
    if (dynamic_cast<const ALibInitVynModelLib*>(library)) return *library;
  throw std::runtime_error("no model library registered");
}

class ModelLibTable : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, because the registry belongs to the process and
  // the tests only read it. The order matters: the model library's start-up is installed, then the
  // process is prepared, and only then is the start-up built.
  static void SetUpTestSuite() {
    InstallModelLibStartup();
    loadtest::PrepareProcess();
    BuildModelLibStartup();
  }
};

// These words are written into the golden table, so changing one changes the row of every record
// of that kind. A value outside the three named kinds falls through to "base-only".
const char* KindName(int32_t kind) {
  switch (kind) {
    case VynRuntimeClass::kDeclarable:
      return "declarable";
    case VynRuntimeClass::kAbstract:
      return "abstract";
    case VynRuntimeClass::kInternal:
      return "internal";
  }
  return "base-only";
}

// One line per record: name, kind, the factories it holds (Declare,
// Create, Reference), parent, depth, flags and description.
std::string Render(const VynRuntimeClass* record) {
  std::ostringstream line;
  // The parent is held as a function, which may be null. Such a record renders with an empty
  // parent column.
  const VynRuntimeClass* parent = record->ParentRuntimeClass ? record->ParentRuntimeClass() : nullptr;
  // The factory column always has three places, so a record with Declare and Create but no
  // Reference shows "DC-". Each flag brings its own leading blank: a record of depth 3 with no
  // flags gives "3 | | ", and with the first flag "3 | DetailedMembers | ".
  line << record->ClassName << " | " << KindName(record->Kind) << " | " << (record->DeclareFactory ? "D" : "-")
       << (record->CreateFactory ? "C" : "-") << (record->ReferenceFactory ? "R" : "-") << " | "
       << (parent ? parent->ClassName : "") << " | " << record->Depth << " |"
       << (record->DetailedMembers ? " DetailedMembers" : "")
       << (record->DetailedDeclaration ? " DetailedDeclaration" : "") << " | " << record->Description << "\n";
  return line.str();
}

TEST_F(ModelLibTable, ListHoldsTheRecordsInOrderAndFilesEachOnce) {
  const auto& list = ModelLib().GetClasses();
  // An assertion that stops the test, since the fixed index 191 below is valid only for a list of
  // sufficient length. First, last and one inner record together pin the order at three points;
  // the golden table covers the rest.
  ASSERT_EQ(list.size(), 215u);
  EXPECT_EQ(list.front()->ClassName, "VynMechObject");
  EXPECT_EQ(list[191]->ClassName, "VynOutputGCD");
  EXPECT_EQ(list.back()->ClassName, "VynFunTransform3DRBFdyn");

  const ALibraryRegistry& registry = ALibraryRegistry::Instance();
  std::map<int32_t, int> kinds;
  std::set<std::string> names;
  for (const VynRuntimeClass* record : list) {
    ++kinds[record->Kind];
    // The insert reports false when the name is already there, so a class listed twice fails here
    // with its name.
    EXPECT_TRUE(names.insert(record->ClassName).second) << record->ClassName;
    // The set answers this very record: no earlier registration took the name.
    const ALibraryRegistry::ClassSet& set = record->Kind == VynRuntimeClass::kDeclarable ? registry.GetDeclarable()
                                            : record->Kind == VynRuntimeClass::kAbstract ? registry.GetAbstract()
                                                                                         : registry.GetInternal();
    EXPECT_EQ(ALibraryRegistry::Find(set, record->ClassName), record) << record->ClassName;
  }
  // The three counts add up to 215, the size of the list, so no listed record can have a further
  // kind.
  EXPECT_EQ(kinds[VynRuntimeClass::kDeclarable], 157);
  EXPECT_EQ(kinds[VynRuntimeClass::kAbstract], 50);
  EXPECT_EQ(kinds[VynRuntimeClass::kInternal], 8);
}

// These records are in none of the three sets that are searched by name, yet they still have a
// depth and parents. The checks after the loop reach them through their C++ type or their own
// accessor instead.
TEST_F(ModelLibTable, UnlistedOdeClassesAreOnlyInTheTypeMap) {
  const ALibraryRegistry& registry = ALibraryRegistry::Instance();
  for (const VynRuntimeClass* record : GetModelLibUnlistedClasses()) {
    SCOPED_TRACE(record->ClassName);
    EXPECT_EQ(ALibraryRegistry::Find(registry.GetDeclarable(), record->ClassName), nullptr);
    EXPECT_EQ(ALibraryRegistry::Find(registry.GetAbstract(), record->ClassName), nullptr);
    EXPECT_EQ(ALibraryRegistry::Find(registry.GetInternal(), record->ClassName), nullptr);
    EXPECT_GE(record->Depth, 0);
  }
  EXPECT_EQ(RuntimeClassTypeMap::Instance().Find(typeid(VynEnumSolverODE)), VynEnumSolverODE::RuntimeClass());
  EXPECT_EQ(VynOprSetODE::RuntimeClass()->Kind, VynRuntimeClass::kAbstract);
  EXPECT_EQ(VynOprSetODE::RuntimeClass()->ParentRuntimeClass(), VynOprSetODEBase::RuntimeClass());
  EXPECT_EQ(VynOprSetODEBase::RuntimeClass()->ParentRuntimeClass(), VynOprSetSolver::RuntimeClass());
}

TEST_F(ModelLibTable, RecordsRenderAsTheGoldenTable) {
  std::string actual;
  for (const VynRuntimeClass* record : ModelLib().GetClasses()) actual += Render(record);
  actual += "-- unlisted\n";
  for (const VynRuntimeClass* record : GetModelLibUnlistedClasses()) actual += Render(record);
  // Rows follow the order of the list, so moving a record changes the golden file even when its
  // content stays the same.
  const std::string path = osmira::test::SourcePath("tests/VynModelLib") + "/golden/ModelLibClassTable.txt";
  // When the variable is set, even to an empty value, the file is rewritten from the actual text
  // and the comparison below then reads back what was just written. The stream is a temporary that
  // closes at the end of this statement, before the file is read.
  if (std::getenv("OSMIRA_UPDATE_GOLDEN")) std::ofstream(path, std::ios::binary) << actual;
  EXPECT_EQ(actual, osmira::test::ReadFile(path));
}

// Holds accessors rather than records, so a record is fetched only when the loop calls them.
struct AIsACase {
  const VynRuntimeClass* (*record)();
  const VynRuntimeClass* (*base)();
  bool expected;
};

// A true row may span several parent steps. The false rows pair classes with related names that
// the parent chain does not join: VynKinSPSheet descends from VynKinPLine but not from
// VynKinSPLine.
TEST_F(ModelLibTable, IsATestsFollowTheParents) {
  const AIsACase cases[] = {
      {&VynForce3D::RuntimeClass, &VynForceBase::RuntimeClass, true},
      {&VynKinDriverMarker::RuntimeClass, &VynKinEq::RuntimeClass, true},
      {&VynKinDriverMarker::RuntimeClass, &VynKinEqDriver::RuntimeClass, true},
      {&VynKinMeasureQuadComb::RuntimeClass, &VynKinMeasureLinComb::RuntimeClass, true},
      {&VynKinCoM::RuntimeClass, &VynKinLinear::RuntimeClass, true},
      {&VynJoint::RuntimeClass, &VynKinMeasureOrg::RuntimeClass, true},
      {&VynKinSPSheet::RuntimeClass, &VynKinPLine::RuntimeClass, true},
      {&VynKinSPSheet::RuntimeClass, &VynKinSPLine::RuntimeClass, false},
      {&VynMechOprInvMuscleDynAnl::RuntimeClass, &VynOperation::RuntimeClass, true},
      {&VynSurfPlaneFit::RuntimeClass, &VynSurfEllipsoid::RuntimeClass, true},
      {&VynPrismaticJoint::RuntimeClass, &VynCylindricalJoint::RuntimeClass, true},
      {&VynTransSphericalJoint::RuntimeClass, &VynStdJoint::RuntimeClass, true},
      {&VynVirtualMarkerBVH::RuntimeClass, &VynOprData::RuntimeClass, true},
      {&VynSurfFileArray::RuntimeClass, &VynFile::RuntimeClass, true},
      {&VynSurfFileArray::RuntimeClass, &VynSurfFileVar::RuntimeClass, false},
      {&VynImageOrigin::RuntimeClass, &VynEnumVar::RuntimeClass, true},
      {&VynMuscle::RuntimeClass, &VynViaPointMuscle::RuntimeClass, false},
  };
  for (const AIsACase& test : cases) {
    SCOPED_TRACE(std::string(test.record()->ClassName) + " / " + test.base()->ClassName);
    EXPECT_EQ(test.record()->IsKindOf(test.base()), test.expected);
  }
  const VynRuntimeClass* shortestPath = VynMuscleShortestPath::RuntimeClass();
  // Ancestors is indexed by depth, from the root at 0 to the record itself at its own depth. A
  // depth of 15 thus means 16 entries, and the test stops on another depth before it reads entry
  // 15.
  ASSERT_EQ(shortestPath->Depth, 15);
  EXPECT_EQ(shortestPath->Ancestors[0], VynObjectGeneral::RuntimeClass());
  EXPECT_EQ(shortestPath->Ancestors[7], VynMechObject::RuntimeClass());
  EXPECT_EQ(shortestPath->Ancestors[15], shortestPath);
}

}  // namespace
