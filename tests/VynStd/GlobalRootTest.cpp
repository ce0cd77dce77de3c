/*
 * Builds the global root in memory, without loading a model, and checks its constants, enumeration
 * states and System tree: their order, defaults, attributes and lookup. The fixture installs a
 * fresh root beside an empty Main folder, and its tests reach members by index or by dotted path.
 * Some contents take effect in a later step, library settings in ConfigureSystemFolder, layer
 * links and host texts at the start of the Const moment, so those tests look at the state before
 * and after it. The remaining tests build single folders, among them one that takes its solver
 * settings from environment variables.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "VynScript/FolderLoadSteps.h"
#include "VynScript/VynScriptApp.h"
#include "VynStd/GlobalRoot.h"
#include "VynStd/SystemValues.h"
#include "VynStd/SystemValuesViews.h"
#include "math/NumericalLibrary.h"
#include "tests/VynScript/ObjectModelFakes.h"
#include "tests/support/TestSupport.h"

namespace {

using A = AMemberAttributes;

// Joins the names with single spaces and stops at the last member, so a folder with fewer members
// than asked for gives a shorter text and not a read past the end.
std::string MemberNames(const VynFolder& folder, size_t first, size_t count) {
  std::string out;
  for (size_t i = first; i < first + count && i < folder.GetMemberCount(); ++i) {
    if (!out.empty()) out += " ";
    out += folder.GetMembers()[i]->GetName().Str();
  }
  return out;
}

// Tries the data as a double first and as an int second, so Float and Int members compare alike.
// Anything else gives NaN, which equals nothing and so fails the comparison that uses it.
double NumberOf(const VynObject* object) {
  const VynValue* value = AsVynValue(object);
  if (value == nullptr) return std::numeric_limits<double>::quiet_NaN();
  double d = 0.0;
  int i = 0;
  if (value->GetData()->GetDouble(d, 0) == IOsmira::kDataOk) return d;
  if (value->GetData()->GetInt(i, 0) == IOsmira::kDataOk) return i;
  return std::numeric_limits<double>::quiet_NaN();
}

class GlobalRootTest : public testing::Test {
 protected:
  VynFolder main_{nullptr, ACollectedStr("Main"), objtest::Attrs()};
  VynStdGlobalRoot root_;
  // Has to be declared last, as it takes the addresses of the two folders above: members are built
  // in order of declaration and destroyed in reverse, so this one goes before the folders it
  // refers to.
  objtest::InstalledRoots roots_{&main_, &root_};
};

TEST_F(GlobalRootTest, MembersInConstructionOrder) {
  EXPECT_EQ(root_.GetName().Str(), "Global");
  EXPECT_EQ(root_.GetOwner(), nullptr);
  EXPECT_EQ(MemberNames(root_, 0, 3), "Path None pi");
  // Path, None and pi take indexes 0 to 2, the 48 enumeration states 3 to 50, and System the last,
  // 51. Other tests here rely on these positions.
  ASSERT_EQ(root_.GetMemberCount(), 3u + 48u + 1u);
  EXPECT_EQ(root_.GetMembers().back()->GetName().Str(), "System");
  EXPECT_TRUE(root_.GetMembers()[1]->IsKindOf(VynObjectPtrNone::RuntimeClass()));
  EXPECT_DOUBLE_EQ(NumberOf(root_.GetMembers()[2]), std::numbers::pi);
  for (size_t i : {size_t{1}, size_t{2}}) {
    EXPECT_EQ(root_.GetMembers()[i]->GetMemberAttributes().GetInitialisation(), A::Denied);
    EXPECT_EQ(root_.GetMembers()[i]->GetMemberAttributes().GetEvalMoment(), A::SysConst);
  }
  EXPECT_EQ(root_.GetMembers().back()->GetMemberAttributes().GetEvalMoment(), A::Const);
}

TEST_F(GlobalRootTest, EnumerationStatesInOrderWithTheirValues) {
  // Values repeat across the groups: On, ObjectiveFun and TransitionEnd are all 1, and Soft and
  // ForceDep are both 8. A state is therefore told apart by its name. A new one in the middle
  // shifts the member indexes after it, such as the 50 expected for PriorityHigh below.
  const std::string expected =
      "Off=0 On=1 OutputFun=0 ObjectiveFun=1 EqualToZero=2 LessThanZero=3 GreaterThanZero=4 NonPositive=5 "
      "NonNegative=6 Hard=7 Soft=8 ForceDep=8 TransitionStart=0 TransitionEnd=1 x=0 y=1 z=2 RotAxesAngles=0 "
      "RotVector=1 EulerParam=2 PlanarAngles=3 DirCosines=4 CartesianCoord=5 LineLineDistance=6 SphericalCoord=7 "
      "CylindricalCoord=8 SPSolverFull=0 SPSolverModes=3 ConstantValue=0 PiecewiseLinear=1 Bezier=2 Bspline=3 "
      "LowPass=0 HighPass=1 BandPass=2 BandStop=3 OnCancel=2 OnOK=3 OnMouseDrag=1001 OnMouseRelease=1002 "
      "OriginTopLeft=0 OriginTopRight=1 OriginBottomLeft=2 OriginBottomRight=3 OriginCenter=4 PriorityLow=2 "
      "PriorityNormal=3 PriorityHigh=4";
  std::string actual;
  for (size_t i = 3; i < 3 + 48; ++i) {
    auto* state = dynamic_cast<VynEnumState*>(root_.GetMembers()[i]);
    ASSERT_NE(state, nullptr) << i;
    if (!actual.empty()) actual += " ";
    actual += std::string(state->GetName().Str()) + "=" + std::to_string(state->GetValue());
  }
  EXPECT_EQ(actual, expected);
  EXPECT_EQ(root_.GetEnumStates().size(), 48u);
  EXPECT_EQ(root_.GetOnState()->GetName().Str(), "On");
  EXPECT_EQ(root_.GetEnumStatePick()->Size(), 48u);
}

TEST_F(GlobalRootTest, LookupGoesThroughTheNameHint) {
  // A collected string carries a tag and an index on its master entry, which serve as a hint to
  // the member's position: pi is member 2, and PriorityHigh, the last of 48 states starting at 3,
  // is member 50.
  const ACollectedStr pi("pi");
  EXPECT_EQ(pi.Master().Tag(), kCollectedStrTagGlobalRootMember);
  EXPECT_EQ(pi.Master().Index(), 2);
  EXPECT_EQ(root_.FindMemberByName(pi), root_.GetMembers()[2]);
  EXPECT_EQ(root_.FindMemberByName(ACollectedStr("PriorityHigh")), root_.GetMembers()[50]);
  // A name never added to the global root, and the unhinted "Path".
  EXPECT_EQ(root_.FindMemberByName(ACollectedStr("NeverAGlobalName")), nullptr);
  // Path is member 0 but has no hint, so the lookup by collected string misses it; the search by
  // characters and length, 4 here, finds it.
  EXPECT_EQ(root_.FindMemberByName(ACollectedStr("Path")), nullptr);
  EXPECT_EQ(root_.FindMember("Path", 4), root_.GetPathFolder());
}

TEST_F(GlobalRootTest, HintOfAMemberNameStaysWithTheFirstGlobalMember) {
  // A folder member of the same name does not move the hint.
  VynFolder other(&root_, ACollectedStr("pi"), objtest::Attrs());
  // The string is built anew after the other folder exists, so it would show a hint that had
  // moved.
  EXPECT_EQ(ACollectedStr("pi").Master().Index(), 2);
  EXPECT_EQ(root_.FindMemberByName(ACollectedStr("pi")), root_.GetMembers()[2]);
}

// One expected member: where it is, its exact class, its initialisation and evaluation attributes,
// and its default. The value is a double for all kinds, which holds both ends of the Int range
// exactly.
struct SystemMemberCase {
  const char* path;
  const VynRuntimeClass* (*record)();
  TInitialisation initialisation;
  TEvaluationMoment moment;
  double value;
};

TEST_F(GlobalRootTest, SystemMembersFoundByPathWithTheirDefaults) {
  const double pi = std::numbers::pi;
  // MinVal differs in meaning between the two types: for Float it is the smallest positive
  // normalised double, for Int the most negative value. Epsilon is 2 to the power -52, the gap
  // between 1 and the next double.
  const SystemMemberCase cases[] = {
      {"System.Float.Digits", &VynIntVar::RuntimeClass, A::Denied, A::Const, 15},
      {"System.Float.MaxVal", &VynFloatVar::RuntimeClass, A::Denied, A::Const, 1.7976931348623157e+308},
      {"System.Float.MinVal", &VynFloatVar::RuntimeClass, A::Denied, A::Const, 2.2250738585072014e-308},
      {"System.Float.Epsilon", &VynFloatVar::RuntimeClass, A::Denied, A::Const, 2.220446049250313e-16},
      {"System.Int.MaxVal", &VynIntVar::RuntimeClass, A::Denied, A::Const, 2147483647.0},
      {"System.Int.MinVal", &VynIntVar::RuntimeClass, A::Denied, A::Const, -2147483648.0},
      {"System.Lib.MKL.CBWR", &VynIntVar::RuntimeClass, A::Optional, A::Const, 4},
      {"System.Lib.MKL.NumThreads", &VynIntVar::RuntimeClass, A::Optional, A::Const, 1},
      {"System.Lib.MKL.DynamicsOnOff", &VynIntVar::RuntimeClass, A::Optional, A::Const, 0},
      {"System.Lib.MKL.PARDISO_OnOff", &VynIntVar::RuntimeClass, A::Optional, A::Const, 1},
      {"System.Lib.MKL.CBWR_BRANCH_OFF", &VynIntVar::RuntimeClass, A::Denied, A::SysConst, 1},
      {"System.Lib.MKL.CBWR_AVX2", &VynIntVar::RuntimeClass, A::Denied, A::SysConst, 10},
      {"System.Lib.MKL.CBWR_AVX512", &VynIntVar::RuntimeClass, A::Denied, A::SysConst, 12},
      {"System.Lib.OpenMP.DynamicsOnOff", &VynIntVar::RuntimeClass, A::Optional, A::Const, 0},
      {"System.Compatibility.CompatibilityMode_Osmira5_3", &VynIntVar::RuntimeClass, A::Optional, A::Const, 0},
      {"System.Compatibility.NewWrappingInSPLineOnOff", &VynIntVar::RuntimeClass, A::Optional, A::Const, 1},
      {"System.Compatibility.ShortestPathSolverVersion", &VynIntVar::RuntimeClass, A::Optional, A::Const, 4},
      {"System.Compatibility.ShortestPathMaxAngle", &VynFloatVar::RuntimeClass, A::Optional, A::Const, pi},
      {"System.Drawing.DefaultVisibility.AllOnOff", &VynSwitchVar::RuntimeClass, A::Optional, A::Const, 0},
      {"System.Drawing.DefaultVisibility.VynKinMeasureOnOff", &VynSwitchVar::RuntimeClass, A::Optional, A::Const, 0},
  };
  for (const SystemMemberCase& c : cases) {
    SCOPED_TRACE(c.path);
    VynObject* member = root_.FindObject(c.path);
    ASSERT_NE(member, nullptr);
    // Compares the class itself, so a member of a derived class would fail here where IsKindOf
    // would accept it.
    EXPECT_EQ(member->GetRuntimeClass(), c.record());
    EXPECT_EQ(member->GetMemberAttributes().GetInitialisation(), c.initialisation);
    EXPECT_EQ(member->GetMemberAttributes().GetEvalMoment(), c.moment);
    if (member->IsKindOf(VynEnum::RuntimeClass()))
      EXPECT_EQ(static_cast<VynEnum*>(member)->GetValue(), c.value);
    else
      EXPECT_EQ(NumberOf(member), c.value);
  }
}

TEST_F(GlobalRootTest, SystemFoldersInMemberOrder) {
  // These are complete lists in order, so a missing, extra or moved member fails. Order carries
  // meaning elsewhere: the environment test reads texts by index, and a layer's kind equals its
  // position.
  const std::pair<const char*, const char*> cases[] = {
      {"System", "Float Int Lib Compatibility Environment StandardViews Drawing"},
      {"System.Lib", "MKL OpenMP"},
      {"System.Lib.MKL",
       "CBWR NumThreads DynamicsOnOff PARDISO_OnOff CBWR_BRANCH_OFF CBWR_AUTO CBWR_COMPATIBLE CBWR_SSE2 CBWR_SSE3 "
       "CBWR_SSSE3 CBWR_SSE4_1 CBWR_SSE4_2 CBWR_AVX CBWR_AVX2 CBWR_AVX512"},
      {"System.Compatibility",
       "CompatibilityMode_Osmira5_3 NewWrappingInSPLineOnOff ShortestPathSolverVersion ShortestPathMaxAngle "
       "Osmira73_ExperimentalShortestPathSolver"},
      {"System.Environment", "MachineHostName MachineUserName OsmiraPathPythonHome OsmiraPathPluginPythonHome"},
      {"System.StandardViews", "StandardViewDefinitions Layers"},
      {"System.StandardViews.StandardViewDefinitions",
       "GSVMechanicalSegmentsJoints GSVMechanicalSegments GSVMusculoskeletalMuscleBoneLigaments "
       "GSVKinematicsDriversMotion"},
      {"System.StandardViews.Layers",
       "OLGMuscles OLGMusclesNodes OLGMusclesSurfaces OLGSegments OLGBones OLGJoints OLGLigaments "
       "OLGLigamentsSurfaces OLGForces OLGForcesReaction OLGForcesReactionSurfaces OLGForcesApplied "
       "OLGForcesAppliedSurfaces OLGKinematics OLGKinematicsDriversMotion OLGKinematicsMocapMarkers"},
      {"System.Drawing.DefaultVisibility",
       "AllOnOff VynRefFrameOnOff VynSegOnOff VynJointOnOff VynParamSurfOnOff VynMuscleOnOff VynForceOnOff "
       "VynForceSurfaceOnOff VynKinMeasureOnOff"},
  };
  for (const auto& [path, names] : cases) {
    SCOPED_TRACE(path);
    auto* folder = dynamic_cast<VynSystemFolder*>(root_.FindObject(path));
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(MemberNames(*folder, 0, folder->GetMemberCount()), names);
  }
}

TEST_F(GlobalRootTest, DefaultVisibilitySwitchesStartOff) {
  auto* folder = dynamic_cast<VynFolder*>(root_.FindObject("System.Drawing.DefaultVisibility"));
  ASSERT_NE(folder, nullptr);
  ASSERT_EQ(folder->GetMemberCount(), 9u);
  for (VynObject* member : folder->GetMembers()) {
    auto* value = dynamic_cast<VynSwitchVar*>(member);
    ASSERT_NE(value, nullptr);
    EXPECT_FALSE(value->IsOn());
    EXPECT_EQ(value->GetStateName().Str(), "Off") << member->GetName().Str();
  }
}

TEST_F(GlobalRootTest, DeprecatedCompatibilityMembersCarryTheirNotes) {
  const std::pair<const char*, const char*> cases[] = {
      {"System.Compatibility.CompatibilityMode_Osmira5_3", "This member is a global compatibility mode option"},
      {"System.Compatibility.NewWrappingInSPLineOnOff", "This was used to switch between the 1st and 2nd"},
      {"System.Compatibility.Osmira73_ExperimentalShortestPathSolver",
       "by the global setting System.Compatibility.ShortestPathSolverVersion."},
  };
  for (const auto& [path, part] : cases) {
    SCOPED_TRACE(path);
    const VynObject* member = root_.FindObject(path);
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->GetMemberAttributes().GetAppearance(), A::Deprecated);
    EXPECT_NE(member->GetMemberAttributes().GetDescription().find(part), std::string::npos);
  }
  // The setting that the last note points to must not be marked as deprecated itself.
  EXPECT_EQ(root_.FindObject("System.Compatibility.ShortestPathSolverVersion")->GetMemberAttributes().GetAppearance(),
            A::Normal);
}

TEST_F(GlobalRootTest, LibrarySettingsApplyAtConfigurationNotAtEvaluation) {
  // Library settings are shared by the whole process, so a known state is set first: one thread,
  // no dynamic adjustment.
  AMath::SetLibraryThreads(1);
  AMath::SetLibraryDynamicThreads(false);
  auto* threads = AsVynValue(root_.FindObject("System.Lib.MKL.NumThreads"));
  auto* dynamics = AsVynValue(root_.FindObject("System.Lib.MKL.DynamicsOnOff"));
  ASSERT_NE(threads, nullptr);
  threads->GetData()->SetInt(2, 0);
  dynamics->GetData()->SetInt(1, 0);
  // Writing the member's data alone must not reach the library; the new count arrives with the
  // configuration step.
  EXPECT_EQ(AMath::GetLibraryThreads(), 1);
  root_.ConfigureSystemFolder();
  EXPECT_EQ(AMath::GetLibraryThreads(), 2);
  EXPECT_TRUE(AMath::GetLibraryDynamicThreads());
  // Going back to 1 and 0 shows that the step can be repeated with new values, and leaves the
  // library as it was set at the top of the test.
  threads->GetData()->SetInt(1, 0);
  dynamics->GetData()->SetInt(0, 0);
  root_.ConfigureSystemFolder();
  EXPECT_EQ(AMath::GetLibraryThreads(), 1);
  EXPECT_FALSE(AMath::GetLibraryDynamicThreads());
}

TEST_F(GlobalRootTest, ResetTreeRestoresTheKeptDefaults) {
  // The defaults have to be kept before the change: ResetTree puts back what was kept, here 1 in
  // place of 6. A value that was not changed, such as pi, comes out the same.
  KeepDefaultsOfTree(&root_);
  auto* threads = AsVynValue(root_.FindObject("System.Lib.MKL.NumThreads"));
  threads->GetData()->SetInt(6, 0);
  ResetTree(&root_);
  EXPECT_EQ(NumberOf(threads), 1);
  EXPECT_DOUBLE_EQ(NumberOf(root_.FindObject("pi")), std::numbers::pi);
}

TEST_F(GlobalRootTest, LayersCarryTheirKinds) {
  auto* layers = dynamic_cast<VynFolder*>(root_.FindObject("System.StandardViews.Layers"));
  ASSERT_NE(layers, nullptr);
  ASSERT_EQ(layers->GetMemberCount(), 16u);
  for (size_t i = 0; i < 16; ++i) {
    auto* layer = dynamic_cast<VynObjectLayerGlobals*>(layers->GetMembers()[i]);
    ASSERT_NE(layer, nullptr);
    // The kind is the layer's position: OLGMuscles is 0 and OLGKinematicsMocapMarkers 15. A layer
    // added in the middle would need new kinds for those after it.
    EXPECT_EQ(layer->GetKind(), static_cast<int32_t>(i));
  }
  EXPECT_EQ(layers->GetExpectedMembers().GetMinimum(0), 0u);
}

// Writes the state name of each element with a space after it, so switches without elements give
// an empty text. The expected texts of the next test end in a space for this reason.
std::string SwitchText(const VynSwitch* switches) {
  std::string out;
  for (int i = 0; i < switches->GetData()->GetNumberOfElements(); ++i)
    out += std::string(switches->GetStateNameAt(i).Str()) + " ";
  return out;
}

TEST_F(GlobalRootTest, StandardViewsLinkTheirLayersAtConst) {
  auto* folder = dynamic_cast<VynFolder*>(root_.FindObject("System.StandardViews.StandardViewDefinitions"));
  ASSERT_NE(folder, nullptr);
  // The two switch texts are tied to the layers: one that is not empty has an entry for each
  // layer, as the view with three layers shows three times On. An empty one stands for a switch
  // without elements.
  const struct {
    const char* member;
    const char* viewName;
    const char* layers;
    const char* modelDefined;
    const char* autoGenerated;
  } cases[] = {
      {"GSVMechanicalSegmentsJoints", "Mechanical - Segments, Joints", "OLGSegments OLGJoints ", "", "On On "},
      {"GSVMechanicalSegments", "Mechanical - Segments", "OLGSegments ", "On ", ""},
      {"GSVMusculoskeletalMuscleBoneLigaments", "MusculoSkeletal - Muscles,Bones,Ligaments",
       "OLGMuscles OLGBones OLGLigaments ", "On On On ", "On On On "},
      {"GSVKinematicsDriversMotion", "Kinematics - DriversMotion", "OLGKinematicsDriversMotion ", "", "On "},
  };
  // After SysConst the views have their names but no layers yet; the links appear when the folder
  // sees the start of Const.
  BeginEvaluateExpressions(*folder, AMemberAttributes::SysConst);
  for (const auto& c : cases) {
    auto* view = dynamic_cast<VynStandardModelViewDefinitionGlobals*>(folder->FindMember(c.member, strlen(c.member)));
    ASSERT_NE(view, nullptr) << c.member;
    EXPECT_STREQ(view->GetViewName(), c.viewName);
    EXPECT_TRUE(view->GetLayers().empty());
  }
  folder->OnEvaluationMomentStart(AMemberAttributes::Const);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.member);
    auto* view = dynamic_cast<VynStandardModelViewDefinitionGlobals*>(folder->FindMember(c.member, strlen(c.member)));
    std::string layers;
    for (VynObject* layer : view->GetLayers()) layers += std::string(layer->GetName().Str()) + " ";
    EXPECT_EQ(layers, c.layers);
    EXPECT_EQ(SwitchText(view->GetShowModelDefined()), c.modelDefined);
    EXPECT_EQ(SwitchText(view->GetShowAutoGenerated()), c.autoGenerated);
  }
}

TEST(StandardViewDefinitionsTest, LinksNothingOutsideAStandardViewsFolder) {
  // The owner is a plain folder without layers, so the Const step has nothing to link; it must
  // leave the view empty and not fail.
  VynFolder owner(nullptr, ACollectedStr("Owner"), objtest::Attrs());
  auto* folder = objtest::Make<VynSystemValuesStandardViewDefinitionsFolder>(&owner, "Definitions");
  folder->OnEvaluationMomentStart(AMemberAttributes::Const);
  auto* view = dynamic_cast<VynStandardModelViewDefinitionGlobals*>(folder->GetMembers()[0]);
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->GetLayers().empty());
}

TEST(StandardViewDefinitionTest, AddDrawGroupFillsTheFirstFreeElementUntilFull) {
  VynFolder owner(nullptr, ACollectedStr("Owner"), objtest::Attrs());
  auto* view = objtest::Make<VynStandardModelViewDefinitionGlobals>(&owner, "View");
  // The same object is added over and over: duplicates are not filtered, and each takes an element
  // of its own until the capacity is reached. The next call returns false.
  for (int i = 0; i < VynStandardModelViewDefinitionGlobals::kDrawGroupCapacity; ++i)
    EXPECT_TRUE(view->AddDrawGroup(&owner));
  EXPECT_FALSE(view->AddDrawGroup(&owner));
}

/// A script application holding a global root, with its host texts set.
class HostApp : public VynScriptApp {
 public:
  explicit HostApp(VynFolder* root) : root_(root) {}
  VynFolder* GetGlobalRoot() override { return root_; }
  VynFolder* GetSettingsRoot() override { return nullptr; }

 private:
  // Borrowed, not owned: the root has to outlive the application, which the test below ensures by
  // declaring it first.
  VynFolder* root_;
};

TEST(EnvironmentFolderTest, TakesTheApplicationsTextsAtConst) {
  VynStdGlobalRoot root;
  HostApp app(&root);
  osmira::test::TempDir dir;
  const char* base = dir.Path().c_str();
  app.SetSystemPaths(base, nullptr, base, base, base, base, base, "host-7", "ana");
  app.SetPythonHomes("/opt/py", "/opt/plugin-py");
  auto* environment = dynamic_cast<VynFolder*>(root.FindObject("System.Environment"));
  ASSERT_NE(environment, nullptr);
  // Reads a text by position with an unchecked cast, so it relies on the folder's order: host,
  // user, Python home, plug-in Python home.
  auto text = [environment](size_t i) {
    return std::string(static_cast<VynString*>(environment->GetMembers()[i])->GetText());
  };
  // SysConst is too early: the texts stay empty until the folder sees Const, even though the
  // application already has them.
  environment->OnEvaluationMomentStart(AMemberAttributes::SysConst);
  EXPECT_EQ(text(0), "");
  environment->OnEvaluationMomentStart(AMemberAttributes::Const);
  EXPECT_EQ(text(0), "host-7");
  EXPECT_EQ(text(1), "ana");
  EXPECT_EQ(text(2), "/opt/py");
  EXPECT_EQ(text(3), "/opt/plugin-py");
}

// ---- The environment read by the Compatibility folder ----

struct EnvironmentCase {
  const char* solverVersion;  // null: variable absent
  const char* maxAngle;
  int32_t version;
  double angle;
  bool warning;
};

class CompatibilityEnvironmentTest : public testing::TestWithParam<EnvironmentCase> {
 protected:
  // Environment variables belong to the process, so leaving them set would change the defaults of
  // a folder built in a later test.
  void TearDown() override {
    unsetenv("ShortestPathSolverVersion");
    unsetenv("ShortestPathMaxAngle");
  }
};

TEST_P(CompatibilityEnvironmentTest, ValuesAndWarning) {
  const EnvironmentCase& c = GetParam();
  // A null value removes the variable, since one inherited from the shell would otherwise be read.
  // The 1 makes setenv replace an existing value.
  auto set = [](const char* name, const char* value) {
    if (value != nullptr)
      setenv(name, value, 1);
    else
      unsetenv(name);
  };
  set("ShortestPathSolverVersion", c.solverVersion);
  set("ShortestPathMaxAngle", c.maxAngle);
  VynFolder owner(nullptr, ACollectedStr("Owner"), objtest::Attrs());
  // Built with the application, before a console has set up how messages
  // print: the folder prints nothing until it is asked to report.
  testing::internal::CaptureStdout();
  // The folder reads the variables while it is being built, so they have to be set before this
  // line; the values are checked without a further step.
  auto* folder = objtest::Make<VynSystemValuesCompatibilityFolder>(&owner, "Compatibility");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(NumberOf(folder->FindObject("ShortestPathSolverVersion")), c.version);
  EXPECT_EQ(NumberOf(folder->FindObject("ShortestPathMaxAngle")), c.angle);
  testing::internal::CaptureStdout();
  folder->ReportEnvironmentWarnings();
  folder->ReportEnvironmentWarnings();
  const std::string printed = testing::internal::GetCapturedStdout();
  const std::string text =
      "ShortestPathSolverVersion outside the valid range from 2 to 4 has been selected. Default version 4 is "
      "selected";
  const size_t first = printed.find(text);
  EXPECT_EQ(first != std::string::npos, c.warning) << printed;
  if (first != std::string::npos) {
    EXPECT_EQ(printed.find(text, first + 1), std::string::npos) << "reported once: " << printed;
  }
  if (!c.warning) {
    EXPECT_EQ(printed, "");
  }
}

// Versions 2 and 3 are taken as given; 1 and 5 lie outside the range 2 to 4 and give 4 with the
// warning. The whole text has to be a number: 3x is not read as 3, nor 0.5rad as 0.5, and the
// defaults 4 and pi apply. An absent variable gives its default without a warning.
INSTANTIATE_TEST_SUITE_P(Cases, CompatibilityEnvironmentTest,
                         testing::Values(EnvironmentCase{nullptr, nullptr, 4, std::numbers::pi, false},
                                         EnvironmentCase{"3", "0.5", 3, 0.5, false},
                                         EnvironmentCase{"2", nullptr, 2, std::numbers::pi, false},
                                         EnvironmentCase{"1", nullptr, 4, std::numbers::pi, true},
                                         EnvironmentCase{"5", nullptr, 4, std::numbers::pi, true},
                                         EnvironmentCase{"three", "wide", 4, std::numbers::pi, true},
                                         EnvironmentCase{"3x", "0.5rad", 4, std::numbers::pi, true}));

}  // namespace
