// The model library's enumerations with their states, and small models that
// declare its classes: one of each quarter, the abstract and internal
// refusals, the Detailed appearance and the global functions it creates.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "VynModelLib/ModelLibClassList.h"
#include "VynModelLib/ModelLibEnums.h"
#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/ModelLibStartup.h"
#include "VynScript/ClassDocExport.h"
#include "VynScript/LibraryRegistry.h"
#include "VynScript/VynMainFolder.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"
#include "tests/VynScript/LoadTestSupport.h"

namespace {

class ModelLibModel : public modellibtest::ModelLibModelTest {
 protected:
  VynFolder& Global() { return *app_.GetGlobalRoot(); }

  // "name=value, ..." of a state list.
  static std::string StatesText(VynEnumState* const* states) {
    // The state list ends with a null pointer, and an empty list gives an empty text. The
    // separator is written only once some text exists, so three states become "x=0, y=1, z=2".
    std::string text;
    for (; *states; ++states)
      text += (text.empty() ? "" : ", ") + std::string((*states)->GetName().Str()) + "=" +
              std::to_string((*states)->GetValue());
    return text;
  }

  // Gives -1 for a path that finds no object, so a missing member shows up as a failed comparison
  // with its path instead of a null access.
  int32_t Appearance(const char* path) {
    VynObject* object = Main().FindObject(path);
    return object ? object->GetMemberAttributes().GetAppearance() : -1;
  }
};

// One neutral set of attributes, shared by the owner folder and the enumeration values that the
// tests create directly, without a model.
AMemberAttributes Attributes() {
  return AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::NotDefinedDemand, AMemberAttributes::Normal);
}

// The states are compared as one text, so names, values and their order must all match.
struct AEnumCase {
  const VynRuntimeClass* (*record)();
  const char* states;
};

TEST_F(ModelLibModel, EnumerationsOfferTheirStatesAndStartAtTheFirst) {
  const AEnumCase cases[] = {
      {&VynEnumOptSolver::RuntimeClass,
       "OptSimpleSearch=0, OptFeasibleDirSearch1=1, OptFeasibleDirSearch2=2, OptComplexPenalty=3"},
      {&VynEnumFourierSerieType::RuntimeClass, "CosSin=0, Cos=1, Sin=2"},
      {&VynEnumNewtonSolver::RuntimeClass, "NEWTON_RELAX=0, NEWTON_GSS=1, CONTINUATION1=2, CONTINUATION2=3"},
      {&VynKinSolverType::RuntimeClass,
       "KinSolDeterminate=0, KinSolOverDeterminate=1, KinSolOff=2, KinSolDeterminate2=3, KinSolSettingNotUsed=4"},
      {&VynFDKSolverType::RuntimeClass, "FDK_Solver_Newton=0, FDK_Solver_Complex=1"},
      {&VynEnumKinSys::RuntimeClass, "KIN_SYS_DET1=0, KIN_SYS_DET2=1, KIN_SYS_OVER_DET1=2"},
      {&VynMuscleRecruitmentSolver::RuntimeClass,
       "MinMaxSimplex=0, MinMaxOOSolSimplex=1, MinMaxOOSolQP=2, MinMaxNRSimplex=3, MinMaxAQP=4"},
      {&VynEnumMuscleRecruitmentType::RuntimeClass,
       "MR_MinMaxStrict=0, MR_MinMaxAux=1, MR_Linear=2, MR_Quadratic=3, MR_QuadraticAux=4, MR_Polynomial=5"},
      {&VynEnumMuscleRecruitmentNormalizationType::RuntimeClass,
       "MR_Constant=0, MR_CurrentStrength=1, MR_NominalStrength=2"},
      {&VynDBType::RuntimeClass,
       "MS_SQLServer_2008=0, MS_SQLServer_2005=1, MS_SQLServer_2000=2, MS_Access=3, MySQL=4, Oracle=5, OracleXE=6"},
      {&VynEnumVTKLandmarkTransformType::RuntimeClass,
       "VTK_LANDMARK_RIGIDBODY=6, VTK_LANDMARK_SIMILARITY=7, VTK_LANDMARK_AFFINE=12"},
      {&VynEnumRBFFunType::RuntimeClass,
       "RBF_Biharmonic=0, RBF_Triharmonic=1, RBF_ThinPlate=2, RBF_Gaussian=3, RBF_MultiQuadratic=4, "
       "RBF_InverseMultiQuadratic=5"},
      {&VynEnumBoundingBoxType::RuntimeClass, "BB_Cartesian=0, BB_PrincipalAxes=1"},
      {&VynEnumSolverODE::RuntimeClass,
       "ODE_RK12=0, ODE_RK23=1, ODE_RK4=2, ODE_RK45f=3, ODE_RK45dp=4, ODE_SG12=5, ODE_RADAU5=6"},
      {&VynReacForceType::RuntimeClass, "Off=0, On=1, NonPositive=5, NonNegative=6"},
      {&VynForceConstraintType::RuntimeClass, "EqualToZero=2, NonPositive=5, NonNegative=6"},
      {&VynDesMeasureType::RuntimeClass,
       "OutputFun=0, ObjectiveFun=1, EqualToZero=2, LessThanZero=3, GreaterThanZero=4"},
      {&VynKinEqType::RuntimeClass, "Hard=7, Soft=8, ForceDep=8"},
      {&VynRefFrameAxis::RuntimeClass, "x=0, y=1, z=2"},
      {&VynKinRotationalType::RuntimeClass, "RotAxesAngles=0, RotVector=1, EulerParam=2, PlanarAngles=3, DirCosines=4"},
      {&VynKinLinearType::RuntimeClass, "CartesianCoord=5, LineLineDistance=6, SphericalCoord=7, CylindricalCoord=8"},
      {&VynKinSPSheetSolverType::RuntimeClass, "SPSolverFull=0, SPSolverModes=3"},
      {&VynImageOrigin::RuntimeClass,
       "OriginTopLeft=0, OriginTopRight=1, OriginBottomLeft=2, OriginBottomRight=3, OriginCenter=4"},
  };
  // Stands in for a model: every value below is created with this folder as its owner, which is
  // why it is declared before the loop. The test does not delete the values itself.
  VynFolder owner(nullptr, ACollectedStr::Get("Owner"), Attributes());
  for (const AEnumCase& test : cases) {
    const VynRuntimeClass* record = test.record();
    SCOPED_TRACE(record->ClassName);
    // The cast gives null both when nothing was created and when the object is not an enumeration,
    // so the assertion after it covers both before the value is used.
    auto* value =
        dynamic_cast<VynEnum*>(record->CreateObject(&owner, ACollectedStr::Get(record->ClassName), Attributes()));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetRuntimeClass(), record);
    EXPECT_EQ(StatesText(value->GetStates()), test.states);
    // The start is the first state in table order, not the state with value 0.
    // VynForceConstraintType, for example, has no 0 and starts at EqualToZero, which is 2.
    EXPECT_EQ(value->GetStateName(), value->GetStates()[0]->GetName());
  }
  // Equal values, different states: code tells them apart by identity.
  VynEnumState* const* kinEq = VynKinEqType::Table();
  // Entries 1 and 2 are Soft and ForceDep, both with value 8, so a comparison by value would take
  // one for the other.
  EXPECT_NE(kinEq[1], kinEq[2]);
  // A state shared by two enumerations is one object of the global root.
  EXPECT_EQ(VynReacForceType::Table()[2], VynForceConstraintType::Table()[1]);
}

TEST_F(ModelLibModel, StartupStatesJoinTheGlobalRootInOrder) {
  const auto& members = Global().GetMembers();
  // Positions must rise strictly from one row to the next, while other members may lie between
  // them. Because the start is 0 and the comparison is strict, the first state must also not be
  // the very first member of the global root.
  size_t last = 0;
  for (const AModelLibState& row : GetModelLibStartupStates()) {
    SCOPED_TRACE(row.name);
    auto* state = dynamic_cast<VynEnumState*>(Global().FindMemberByName(ACollectedStr::Get(row.name)));
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->GetValue(), row.value);
    // Searches by pointer, so the position is that of the object found by name above and not of
    // another member with an equal name.
    size_t at = 0;
    while (at < members.size() && members[at] != state) ++at;
    EXPECT_GT(at, last);
    last = at;
  }
}

TEST_F(ModelLibModel, DeclarableClassesOfEachQuarterLoadAndShowTheirAppearance) {
  // Load answers with the error text, and an empty text means success. The test stops on an error
  // because the lookups below need the loaded objects.
  ASSERT_EQ(Load("quarters.vyn"), "");
  EXPECT_EQ(Main().FindObject("segment")->GetRuntimeClass(), VynSeg::RuntimeClass());
  // Paths are dotted from the main folder. The expected values show how far Detailed reaches:
  // muscle.inner is Detailed, but muscle.inner.deeper is Normal again, and so is muscle itself. A
  // drawing declared outside a muscle, as lineDrawing is, stays Normal.
  const struct {
    const char* path;
    TObjectAppearanceState appearance;
  } cases[] = {
      {"muscle.muscleDrawing", AMemberAttributes::Detailed},
      {"lineDrawing", AMemberAttributes::Normal},
      {"muscle.direct", AMemberAttributes::Detailed},
      {"muscle.inner", AMemberAttributes::Detailed},
      {"muscle.inner.deeper", AMemberAttributes::Normal},
      {"ligament.node", AMemberAttributes::Normal},
      {"muscle", AMemberAttributes::Normal},
  };
  for (const auto& test : cases) EXPECT_EQ(Appearance(test.path), test.appearance) << test.path;
  // Compares type, dimensions and values in one text, here two rows of two numbers.
  EXPECT_EQ(DataAt("geev"), "VynFloat[2][2] {{2.0, 3.0}, {0.0, 0.0}}");
}

TEST_F(ModelLibModel, AbstractAndInternalClassesAreRefused) {
  // The Load call after the comparison is evaluated only when the check fails, to show the actual
  // message. A passing run loads the model once.
  EXPECT_NE(Load("abstract.vyn").find("abstract"), std::string::npos) << Load("abstract.vyn");
  // These names are refused with a different message than an abstract class: they are not accepted
  // as class names at all. VynOprSetODE belongs here although its kind is abstract, because no
  // library lists it and a search by name does not find it.
  for (const char* model :
       {"internal_VynFunGenEigenProblem.vyn", "internal_VynOprSetODE.vyn", "internal_OsmiraStudy1.vyn"}) {
    EXPECT_NE(Load(model).find("Class name expected"), std::string::npos) << model;
  }
}

TEST_F(ModelLibModel, GlobalFunctionsAreMadeOnceInTheirOrder) {
  // Names and records are parallel arrays matched by index, and the loop runs over the length of
  // the names. A new function needs an entry at the same place in both, or the loop reads past the
  // records.
  const char* names[] = {"STL_Vertices", "STL_Size",     "LAPACK_geev", "LAPACK_syevd",
                         "LAPACK_sysv",  "LAPACK_getrs", "transf3D"};
  const VynRuntimeClass* records[] = {
      VynFunSurfSTLVertices::RuntimeClass(),          VynFunSurfSTLSize::RuntimeClass(),
      VynFunGenEigenProblem::RuntimeClass(),          VynFunSymEigenProblem::RuntimeClass(),
      VynFunSolveSymEqSystem::RuntimeClass(),         VynFunSolveGenEqSystem::RuntimeClass(),
      VynFunTransform3DLinRef4Globals::RuntimeClass()};
  const auto& members = Global().GetMembers();
  // The same strict order check as for the start-up states: each function must stand later among
  // the global members than the one before it, with gaps allowed.
  size_t last = 0;
  for (size_t i = 0; i < std::size(names); ++i) {
    SCOPED_TRACE(names[i]);
    VynObject* function = Global().FindMemberByName(ACollectedStr::Get(names[i]));
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function->GetRuntimeClass(), records[i]);
    size_t at = 0;
    while (at < members.size() && members[at] != function) ++at;
    EXPECT_GT(at, last);
    last = at;
  }
  // Calling the registration again must return the object already in the global root, not a second
  // one of the same name.
  EXPECT_EQ(RegisterVynFunTransform3DLinRef4Globals(), Global().FindMemberByName(ACollectedStr::Get("transf3D")));
}

TEST_F(ModelLibModel, ClassDocumentationMakesAnObjectOfEveryListedClass) {
  // The process id in the folder name keeps test processes that run at the same time from writing
  // into each other's files.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("osmira_modellib_ac_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::ostringstream log;
  // Two outputs are kept apart: what the export prints is captured here and must hold no failed
  // class lookup, while its progress goes to the log that is searched below.
  const std::string printed = loadtest::CaptureOutput([&] { ExportClassML(folder.string(), log); });
  EXPECT_EQ(printed.find("Failed dynamic runtime class lookup"), std::string::npos) << printed;

  // The loop does not filter by kind, so abstract and internal classes must report their object
  // information too. The line is matched exactly, including the two blanks after the colon and the
  // line break.
  for (const VynRuntimeClass* record : GetModelLibClassList()) {
    const std::string line = "saving " + record->ClassName + ".VynClassML :  Object information added.\n";
    EXPECT_NE(log.str().find(line), std::string::npos) << record->ClassName;
  }
  // Reached even after failed checks, since the checks above record a failure without leaving the
  // test.
  std::filesystem::remove_all(folder);
}

}  // namespace
