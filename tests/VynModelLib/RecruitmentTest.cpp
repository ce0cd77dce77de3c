// Muscle recruitment in a body study on the arm of models/recruit/arm.vyn:
// the muscle forces of every criterion, dense and sparse, static and moving,
// against recruitment_references.py; the full equilibrium the reactions
// close; the reaction cases; the refused settings; and the equilibrium of a
// chain of hinges (models/recruit/chain.vyn), whose elimination mixes rows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "VynModelLib/AMuscleSystemModel.h"
#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/OsmiraStudy.h"
#include "VynModelLib/OsmiraStudyOpr.h"
#include "VynModelLib/VynForce3D.h"
#include "VynModelLib/VynMuscle.h"
#include "VynModelLib/VynReacForce.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynModelLib/VynSeg.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnOutputSearch.h"
#include "math/LUCompletePivoting.h"
#include "tests/VynModelLib/support/MechStudyFixture.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

using mechstudytest::MechStudyTest;

struct ARecruitmentRow {
  int criterion;
  int motion;
  double t;
  double forces[5];
};

const ARecruitmentRow kReference[] = {
#include "RecruitmentReferences.inc"
};

// The criteria of recruitment_references.py, in its order.
const char* const kCriteria[] = {
    "",
    "Power = 2.0;",
    "Type = MR_Quadratic;",
    "Type = MR_QuadraticAux; AuxLinearTerm = { Weight = 0.5; };",
    "Type = MR_Linear;",
    "Type = MR_MinMaxStrict;",
    "Type = MR_MinMaxAux; AuxQuadraticTerm = { Weight = 0.1; };",
};
const char* const kMotions[] = {"DriverPos = {1.2}; DriverVel = {0.0};", "DriverPos = {0.6}; DriverVel = {0.8};"};
const char* const kMuscles[] = {"Biceps", "Brachialis", "Triceps", "Anconeus", "Brachioradialis"};

constexpr const char* kForces =
    "nStep = 5;\n    VynOutputFun Forces = { Val = {Main.Biceps.Fm, Main.Brachialis.Fm, Main.Triceps.Fm, "
    "Main.Anconeus.Fm, Main.Brachioradialis.Fm, Main.Study.MaxMuscleActivity}; };";

std::string ArmModel(const std::string& drive, const std::string& criterion, const std::string& extra = "") {
  std::string text = osmira::test::ReadFile(osmira::test::SourcePath("tests/VynModelLib") + "/models/recruit/arm.vyn");
  text = osmira::test::ReplaceAll(text, "ELBOW_DRIVE", drive);
  text = osmira::test::ReplaceAll(text, "CRITERION", criterion);
  text = osmira::test::ReplaceAll(text, "nStep = 5;", kForces);
  return osmira::test::ReplaceAll(text, "  OsmiraStudy Study", extra + "\n  OsmiraStudy Study");
}

class RecruitmentTest : public MechStudyTest {
 protected:
  OsmiraStudy* Body() { return dynamic_cast<OsmiraStudy*>(Study()); }
  /// Loads the long chain with extra lines and checks the model's reduced
  /// equations against the plain elimination.
  void ExpectThePlainElimination(const std::string& extra, int extraMuscles, bool infinite, int segments);

  std::string Run(const char* path = "Study.InverseDynamics") {
    auto* operation = dynamic_cast<VynOperation*>(Main().FindObject(path));
    EXPECT_NE(operation, nullptr) << path;
    if (operation == nullptr) return "no operation";
    std::string header;
    output_ = CaptureLog([&] { header = loadtest::ThrownHeader([&] { operation->Execute(nullptr); }); });
    return header;
  }

  /// The chain of hinges of models/recruit/chain.vyn, CRITERION unreplaced.
  static std::string ChainModel() {
    return osmira::test::ReadFile(osmira::test::SourcePath("tests/VynModelLib") + "/models/recruit/chain.vyn");
  }

  /// Loads the chain with the criterion settings and runs it.
  void LoadAndRunChain(const std::string& criterion) {
    ASSERT_EQ(LoadText(osmira::test::ReplaceAll(ChainModel(), "CRITERION", criterion)), "") << output_;
    ASSERT_EQ(Run(), "") << output_;
  }

  /// Sets the type of the driver's (first) reaction component.
  void SetReactionType(const char* driver, int32_t type) {
    auto* reaction = dynamic_cast<VynReacForce*>(Main().FindObject((std::string(driver) + ".Reaction").c_str()));
    ASSERT_NE(reaction, nullptr) << driver;
    VynEnumState* state = nullptr;
    for (VynEnumState* const* s = VynReacForceType::Table(); *s != nullptr; ++s)
      if ((*s)->GetValue() == type) state = *s;
    ASSERT_NE(state, nullptr);
    auto* types = dynamic_cast<VynEnum*>(reaction->FindMemberByName(ACollectedStr("Type")));
    ASSERT_NE(types, nullptr);
    types->GetData()->SetAt(state, 0);
  }

  /// Rows of the five muscle forces and the largest activity, one per step.
  std::vector<std::vector<double>> Forces() { return Series("Study.Forces"); }

  /// The largest entry of (reactions + muscle forces + known loads) over the
  /// equilibrium equations of the last step, relative to the largest term.
  double EquilibriumResidual() {
    OsmiraStudy* study = Body();
    const size_t m = 6 * study->GetSegments().size();
    const size_t nReac = study->GetNumberOfReactionComponents();
    std::vector<double> reactions(nReac * m), rhs(m);
    study->GetReactionJacobian(reactions.data());
    std::vector<double>& applied = study->GetAppliedForceJacobianWork();
    study->GetAppliedForceJacobian(applied.data());
    study->GetGravityAndInertiaForces(rhs.data(), applied.data());
    std::vector<double> sum(m);
    double scale = 1.0;
    for (size_t j = 0; j < m; ++j) sum[j] = -rhs[j], scale = std::max(scale, std::fabs(rhs[j]));
    size_t component = 0;
    for (VynReacForce* reaction : study->GetReactions())
      for (double f : reaction->GetFout()) {
        for (size_t j = 0; j < m; ++j) sum[j] += f * reactions[component * m + j];
        ++component;
      }
    size_t offset = 0;
    for (VynAppliedForce* force : study->GetAppliedForces()) {
      if (auto* muscle = dynamic_cast<VynMuscle*>(force)) {
        const double f = muscle->GetDirection() * muscle->GetState().fm;
        for (size_t j = 0; j < m; ++j) sum[j] += f * applied[offset * m + j];
      }
      offset += force->GetFin().size();
    }
    double largest = 0.0;
    for (double s : sum) largest = std::max(largest, std::fabs(s));
    return largest / scale;
  }

  // The reaction columns of each kind, which the recruitment step takes
  // block by block from the segments each reaction acts on, must be those
  // of the full reaction Jacobian sorted by kind, to the bit.
  void ExpectReactionColumnsOfTheFullJacobian() {
    OsmiraStudy* study = Body();
    study->BuildMuscleEquations(-1.0);
    const size_t m = 6 * study->GetSegments().size();
    const size_t nReac = study->GetNumberOfReactionComponents();
    std::vector<double> full(nReac * m), columns(nReac * m);
    study->GetReactionJacobian(full.data());
    int kinds = 0;
    for (int32_t kind = 1; kind <= 5; ++kind) {
      const auto count = static_cast<size_t>(study->GetSizes().kindCount[kind]);
      if (count == 0) continue;
      ++kinds;
      study->GetReactionColumnsOfKind(kind, columns.data(), full.data());
      EXPECT_EQ(std::memcmp(columns.data(), study->GetReactionColumns(kind), sizeof(double) * count * m), 0)
          << "kind " << kind;
    }
    EXPECT_GT(kinds, 0);
  }
};

TEST_F(RecruitmentTest, EveryCriterionDenseAndSparseMatchesTheIndependentSolution) {
  for (int criterion = 0; criterion < 7; ++criterion) {
    for (const char* mode : {"NewRecruitmentSolversOnOff = On;", "NewRecruitmentSolversOnOff = Off;"}) {
      for (int motion = 0; motion < 2; ++motion) {
        SCOPED_TRACE(std::string(kCriteria[criterion]) + " " + mode + " " + kMotions[motion]);
        ASSERT_EQ(LoadText(ArmModel(kMotions[motion], std::string(kCriteria[criterion]) + " " + mode)), "") << output_;
        ASSERT_EQ(Run(), "") << output_;
        const auto rows = Forces();
        ASSERT_EQ(rows.size(), 5u);
        size_t step = 0;
        for (const ARecruitmentRow& row : kReference) {
          if (row.criterion != criterion || row.motion != motion) continue;
          double largest = 0.0;
          for (int k = 0; k < 5; ++k) {
            // The interior-point solvers stop short of the bounds by up to
            // about 1e-5 in activity.
            const double s = Body()->GetMuscles()[static_cast<size_t>(k)]->GetStrength();
            EXPECT_NEAR(rows[step][k] / s, row.forces[k] / s, 2e-5) << "t " << row.t << " " << kMuscles[k];
            largest = std::max(largest, row.forces[k] / s);
          }
          EXPECT_NEAR(rows[step][5], largest, 2e-5) << "t " << row.t;
          ++step;
        }
        EXPECT_EQ(step, 5u);
        // The reactions are exact for the activities found; only the sparse
        // min/max stages leave the muscles' equation open by their 1e-6
        // tolerance.
        const bool sparseMinMax = criterion == 5 && std::string(mode).find("On") != std::string::npos;
        EXPECT_LT(EquilibriumResidual(), sparseMinMax ? 1e-6 : 1e-8);
      }
    }
  }
}

struct AReactionCase {
  const char* name;
  const char* driverReaction;
  const char* extra;
  bool musclesLoaded;
  const char* message;  // "" for none
};

TEST_F(RecruitmentTest, ReactionKindsDecideWhatTheMusclesCarry) {
  const AReactionCase cases[] = {
      {"driver carries the load", "Reaction.Type = {On};", "", false,
       "The muscles in the model are not loaded due to kinetically over-constrained mechanical system."},
      {"driver may only push the other way", "Reaction.Type = {NonPositive};", "", true, ""},
      {"driver may carry the load", "Reaction.Type = {NonNegative};", "", false, ""},
      {"a second hinge on the elbow", "Reaction.Type = {Off};",
       "VynRevoluteJoint Twin = { VynRefFrame &F0 = Main.Ground.Elbow; VynRefFrame &F1 = Main.Fore.Top; Axis = y; "
       "};",
       true,
       "  List of redundant reactions: \n   0: Main.Twin.Constraints.Reaction[0]\n   1: "
       "Main.Twin.Constraints.Reaction[1]\n   2: Main.Twin.Constraints.Reaction[2]\n   3: "
       "Main.Twin.Constraints.Reaction[3]\n   4: Main.Twin.Constraints.Reaction[4]\n"},
  };
  for (const AReactionCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = ArmModel(kMotions[0], "", c.extra);
    text = osmira::test::ReplaceAll(text, "Reaction.Type = {Off};", c.driverReaction);
    ASSERT_EQ(LoadText(text), "") << output_;
    ASSERT_EQ(Run(), "") << output_;
    const auto rows = Forces();
    ASSERT_EQ(rows.size(), 5u);
    // A reaction without weight next to muscles at their bound 0 keeps the
    // interior point a little further from the bound.
    for (int k = 0; k < 5; ++k) {
      const double s = Body()->GetMuscles()[static_cast<size_t>(k)]->GetStrength();
      EXPECT_NEAR(rows[4][k] / s, (c.musclesLoaded ? kReference[0].forces[k] : 0.0) / s, 1e-4) << kMuscles[k];
    }
    EXPECT_LT(EquilibriumResidual(), 1e-8);
    ExpectReactionColumnsOfTheFullJacobian();
    if (*c.message != '\0') {
      const size_t first = output_.find(c.message);
      EXPECT_NE(first, std::string::npos) << output_;
      // Once per reset, not once per step.
      EXPECT_EQ(output_.find(c.message, first + 1), std::string::npos) << output_;
    }
  }
}

// The study fills its reaction columns step after step without clearing
// them while the reaction kinds stay as they were: each kind's block must
// still be that of the full Jacobian after kinds change, also where the
// counts of the kinds stay and only the reactions holding the places swap
// (the drivers act on different segments, so rows left from the other
// would show).
TEST_F(RecruitmentTest, ReactionColumnsFollowTheKindsFromStepToStep) {
  ASSERT_NO_FATAL_FAILURE(LoadAndRunChain(""));
  OsmiraStudy* study = Body();
  struct AKinds {
    const char* name;
    int32_t d1, d2, d3;
  };
  const AKinds steps[] = {
      {"first on, second non-negative", VynReacForce::On, VynReacForce::NonNegative, VynReacForce::Off},
      {"the same again", VynReacForce::On, VynReacForce::NonNegative, VynReacForce::Off},
      {"the two swapped", VynReacForce::NonNegative, VynReacForce::On, VynReacForce::Off},
      {"the third on instead", VynReacForce::NonNegative, VynReacForce::Off, VynReacForce::On},
      {"all off", VynReacForce::Off, VynReacForce::Off, VynReacForce::Off},
      {"all off again", VynReacForce::Off, VynReacForce::Off, VynReacForce::Off},
  };
  for (const AKinds& step : steps) {
    SCOPED_TRACE(step.name);
    ASSERT_NO_FATAL_FAILURE(SetReactionType("D1", step.d1));
    ASSERT_NO_FATAL_FAILURE(SetReactionType("D2", step.d2));
    ASSERT_NO_FATAL_FAILURE(SetReactionType("D3", step.d3));
    ExpectReactionColumnsOfTheFullJacobian();
    // The step's kinds are those set.
    int32_t on = 0;
    for (const int32_t type : {step.d1, step.d2, step.d3}) on += type == VynReacForce::On ? 1 : 0;
    EXPECT_EQ(study->GetSizes().kindCount[1], 15 + on);
  }
}

TEST_F(RecruitmentTest, FewerUnknownsThanEquationsGivesZerosAndTheErrorText) {
  std::string text = ArmModel(kMotions[0], "");
  for (const char* muscle : kMuscles)
    text = osmira::test::ReplaceAll(text, std::string("VynViaPointMuscle ") + muscle + " =",
                                    std::string("VynFolder ") + muscle + "Parts =");
  text = osmira::test::ReplaceAll(text,
                                  "VynOutputFun Forces = { Val = {Main.Biceps.Fm, Main.Brachialis.Fm, "
                                  "Main.Triceps.Fm, Main.Anconeus.Fm, Main.Brachioradialis.Fm, ",
                                  "VynOutputFun Forces = { Val = {");
  ASSERT_EQ(LoadText(text), "") << output_;
  ASSERT_EQ(Run(), "") << output_;
  const char* noMuscles = "No muscles in the model.";
  const size_t first = output_.find(noMuscles);
  EXPECT_NE(first, std::string::npos) << output_;
  EXPECT_EQ(output_.find(noMuscles, first + 1), std::string::npos) << output_;
  EXPECT_NE(output_.find("No solution found :  There are fewer unknown forces (muscles and reactions) than dynamic "
                         "equations."),
            std::string::npos)
      << output_;
  auto* elbow = dynamic_cast<VynReacForce*>(Main().FindObject("Elbow.Constraints.Reaction"));
  ASSERT_NE(elbow, nullptr);
  for (double f : elbow->GetFout()) EXPECT_EQ(f, 0.0);
}

struct ASettingsCase {
  const char* settings;
  const char* message;  // "" when the load passes
};

TEST_F(RecruitmentTest, BadSettingsAreRefusedAtLoad) {
  const ASettingsCase cases[] = {
      {"PrimaryTerm = { Weight = 0.0; };",
       "Muscle recruitment problem is indeterminate :  PrimaryTerm.Weight must be positive"},
      {"UpperBound = 0.0;", "Upper bound must be positive"},
      {"Type = MR_MinMaxAux;",
       "For MR_MinMaxAux recruitment either AuxLinearTerm.Weight or AuxQuadraticTerm.Weight should be positive."},
      {"Type = MR_MinMaxAux; AuxLinearTerm = { Weight = 0.5; };", ""},
      {"Power = 1.99;", "The Polynomial criterion allows only Power values of 2.0..5.0"},
      {"Power = 5.01;", "The Polynomial criterion allows only Power values of 2.0..5.0"},
      {"Power = 2.0;", ""},
      {"Power = 5.0;", ""},
      {"Type = MR_Quadratic; Power = 7.0;", ""},
      {"IterativeRefinementSteps = -1;", "The number of iterative refinement steps must be non-negative"},
      {"LowerBound = 1.0;", "Lower bound must be less than upper bound"},
      {"LowerBound = -0.1;", "Lower bound must be positive"},
      {"AuxLinearTerm = { Weight = -1.0; };",
       "Weight factor for a muscle recruitment criterion term must be nonnegative."},
  };
  for (const ASettingsCase& c : cases) {
    SCOPED_TRACE(c.settings);
    const std::string header = LoadText(ArmModel(kMotions[0], c.settings));
    if (*c.message == '\0') {
      EXPECT_EQ(header, "") << output_;
      continue;
    }
    EXPECT_NE((header + output_).find(c.message), std::string::npos) << header << output_;
  }
}

TEST_F(RecruitmentTest, TheMuscleInverseDynamicsBelongsToABodyStudy) {
  const std::string header = LoadText(
      "Main = { VynMechStudy Study = { Gravity = {0.0, 0.0, -9.81}; VynMechOprInvMuscleDynAnl Id = { VynMechOprKinAnl "
      "&K = "
      "Main.Study.Kinematics; }; }; };");
  EXPECT_NE((header + output_).find("can only be used in an OsmiraStudy"), std::string::npos) << header << output_;
}

}  // namespace

namespace {

constexpr const char* kMetabolismModels = R"(
  VynMetabModelSimple MS = { EtaCon = 0.5; EtaEcc = -2.0; };
  VynMetabModelSimple MS2 = { EtaCon = 0.1; EtaEcc = -0.5; };
)";

constexpr const char* kPowers = R"(VynOutputFun Powers = { Val = {Main.Study.Pmet, Main.Study.Pmet2[0],
      Main.Study.Pmet2[1], Main.Biceps.Pm, Main.Brachialis.Pm, Main.Triceps.Pm,
      Main.Anconeus.Pm, Main.Brachioradialis.Pm, Main.Biceps.Pmet, Main.Brachialis.Pmet, Main.Triceps.Pmet,
      Main.Anconeus.Pmet, Main.Brachioradialis.Pmet}; };
    VynOutputFun Forces = {)";

double Simple(double pm, double etaCon, double etaEcc) { return pm >= 0.0 ? pm / etaCon : pm / etaEcc; }

TEST_F(RecruitmentTest, MetabolicTotalsUseTheStudyDefaultAndTheAlternativeModels) {
  std::string text = ArmModel(kMotions[1], "", kMetabolismModels);
  text = osmira::test::ReplaceAll(text, "Gravity = {0.0, 0.0, -9.81};",
                                  "Gravity = {0.0, 0.0, -9.81}; MetabolicModel = &Main.MS; "
                                  "MetabolicModel2 = {&Main.MS2, &Main.MS}; "
                                  "MetabolicMuscles2 = {&Main.Biceps};");
  text = osmira::test::ReplaceAll(text, "VynOutputFun Forces = {", kPowers);
  ASSERT_EQ(LoadText(text), "") << output_;
  ASSERT_EQ(Run(), "") << output_;
  auto* function = dynamic_cast<VynOutputFun*>(Main().FindObject("Study.Powers"));
  ASSERT_NE(function, nullptr);
  VynValue* series = function->EvaluateCall(nullptr, {});
  const double* data = series->GetData()->GetDoubleData();
  bool someWork = false;
  for (int step = 0; step < 5; ++step) {
    SCOPED_TRACE(step);
    const double* row = data + step * 13;
    double total = 0.0, all2 = 0.0;
    for (int k = 0; k < 5; ++k) {
      // No muscle has a model of its own: each takes the study's default.
      EXPECT_NEAR(row[8 + k], Simple(row[3 + k], 0.5, -2.0), 1e-9) << kMuscles[k];
      total += row[8 + k];
      all2 += Simple(row[3 + k], 0.5, -2.0);
      someWork = someWork || std::fabs(row[3 + k]) > 1e-3;
    }
    EXPECT_NEAR(row[0], total, 1e-9);
    EXPECT_NEAR(row[1], Simple(row[3], 0.1, -0.5), 1e-9);
    EXPECT_NEAR(row[2], all2, 1e-9);
  }
  EXPECT_TRUE(someWork);
}

TEST_F(RecruitmentTest, WithoutAlternativeModelsPmet2IsPmetAndTheExportFileIsCreatedEmpty) {
  const std::string path = testing::TempDir() + "equil_export_" + std::to_string(getpid()) + ".txt";
  std::ofstream(path) << "left over";
  std::string text = ArmModel(kMotions[1], "", "");
  text = osmira::test::ReplaceAll(text, "Gravity = {0.0, 0.0, -9.81};",
                                  "Gravity = {0.0, 0.0, -9.81}; EquilEqExportFileName = \"" + path + "\";");
  text = osmira::test::ReplaceAll(text, "Main.Study.MaxMuscleActivity", "Main.Study.Pmet, Main.Study.Pmet2[0]");
  ASSERT_EQ(LoadText(text), "") << output_;
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
  ASSERT_EQ(Run(), "") << output_;
  for (const auto& row : Forces()) {
    ASSERT_EQ(row.size(), 7u);
    EXPECT_EQ(row[5], row[6]);
  }
  std::remove(path.c_str());
}

}  // namespace

namespace {

const double kConstrained[][5] = {
#include "RecruitmentConstraintReferences.inc"
};

TEST_F(RecruitmentTest, ActivityBoundsAndConstraintRowsMoveTheSolutionAsTheReferenceDoes) {
  const char* const cases[] = {
      "VynMuscleActivityBound Cap = { VynMuscle &M = Main.Brachialis; UpperBoundOnOff = On; UpperBound = 0.05; };",
      "VynMuscleActivityBound Floor = { VynMuscle &M = Main.Brachioradialis; LowerBoundOnOff = On; "
      "LowerBound = 0.12; };",
      "VynMuscleActivityConstraint Order = { VynMuscle &A = Main.Biceps; VynMuscle &B = Main.Brachialis; "
      "CType = NonNegative; Coef = {{1.0, -1.0}}; Const = {0.0}; };",
      "VynMuscleActivityConstraint Tie = { VynMuscle &A = Main.Biceps; VynMuscle &B = Main.Brachioradialis; "
      "CType = EqualToZero; Coef = {{1.0, -1.0}}; Const = {0.01}; };",
  };
  for (size_t c = 0; c < std::size(cases); ++c) {
    SCOPED_TRACE(cases[c]);
    ASSERT_EQ(LoadText(ArmModel(kMotions[0], "", cases[c])), "") << output_;
    ASSERT_EQ(Run(), "") << output_;
    const auto rows = Forces();
    ASSERT_EQ(rows.size(), 5u);
    for (int k = 0; k < 5; ++k) {
      const double s = Body()->GetMuscles()[static_cast<size_t>(k)]->GetStrength();
      EXPECT_NEAR(rows[4][k] / s, kConstrained[c][k] / s, 2e-5) << kMuscles[k];
    }
  }
}

TEST_F(RecruitmentTest, ActivityConstraintsOfTheWrongShapeAreRefused) {
  const char* const rows = "Coef = {{1.0, -1.0}}; Const = {0.0};";
  const struct {
    const char* constraint;
    const char* message;
  } cases[] = {
      {"Coef = {{1.0, -1.0, 0.5}}; Const = {0.0};",
       "Number of rows of Coef must match number of constraints (nCon) and number of columns must match number of "
       "muscles."},
      {"nCon = 2; Coef = {{1.0, -1.0}}; Const = {0.0};", "Number of rows of Coef must match number of constraints"},
      {"Coef = {{1.0, -1.0}}; Const = {0.0, 1.0};",
       "Number of elements in Const must match number of constraints (nCon)."},
      // A force list shorter than the rows would read the next row's numbers.
      {"ForceArr = {&Main.Biceps}; ForceIndexArr = {0}; Coef = {{1.0, -1.0}}; Const = {0.0};",
       "Number of rows of Coef must match number of constraints"},
      {"nCon = -1; Coef = {{1.0, -1.0}}; Const = {0.0};", "is out of range"},
      {rows, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.constraint);
    const std::string extra = std::string("VynMuscleActivityConstraint Rows = { VynMuscle &A = Main.Biceps; ") +
                              "VynMuscle &B = Main.Brachialis; " + c.constraint + " };";
    std::string header = LoadText(ArmModel(kMotions[0], "", extra));
    if (header.empty()) header = Run();
    if (*c.message == '\0') {
      EXPECT_EQ(header, "") << output_;
      continue;
    }
    EXPECT_NE((header + output_).find(c.message), std::string::npos) << header << output_;
  }
}

TEST_F(RecruitmentTest, AnActivityConstraintOnAMuscleThatIsNotRecruitedStopsTheRun) {
  const std::string extra =
      "VynViaPointMuscle Weak = { VynRefFrame &O = Main.Upper.O1; VynRefFrame &I = Main.Fore.I2; "
      "VynMuscleModelUsr1 M = { F0 = 100; S = -5; }; };\n"
      "  VynMuscleActivityBound Cap = { VynMuscle &M = Main.Weak; UpperBoundOnOff = On; };";
  ASSERT_EQ(LoadText(ArmModel(kMotions[0], "", extra)), "") << output_;
  const std::string header = Run();
  EXPECT_NE((header + output_).find("A muscle activity constraint was applied to a muscle that is not in the study."),
            std::string::npos)
      << header << output_;
}

}  // namespace

namespace {

const double kWeighted[][5] = {
#include "RecruitmentWeightReferences.inc"
};

TEST_F(RecruitmentTest, NormalisationsAndPerMuscleVariablesWeighTheMuscles) {
  const struct {
    const char* criterion;
    int reference;
  } cases[] = {
      {"Type = MR_Quadratic; PrimaryTerm = { Type = MR_Constant; };", 0},
      {"PrimaryTerm = { Nfactor_SearchName = \"Nf\"; };", 1},
      {"PrimaryTerm = { Weight_SearchName = \"Wt\"; };", 1},
      // An integer of the searched name is no recruitment variable.
      {"PrimaryTerm = { Weight_SearchName = \"Count\"; };", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.criterion);
    std::string text = ArmModel(kMotions[0], c.criterion);
    text = osmira::test::ReplaceAll(text, "VynMuscleModel M = { F0 = 500; Lf0 = 0.1; };",
                                    "VynMuscleModel M = { F0 = 500; Lf0 = 0.1; }; VynVar Nf = 2.0; "
                                    "VynVar Wt = 0.125; VynInt Count = 3;");
    ASSERT_EQ(LoadText(text), "") << output_;
    ASSERT_EQ(Run(), "") << output_;
    const auto rows = Forces();
    ASSERT_EQ(rows.size(), 5u);
    const double* expected = c.reference < 0 ? kReference[0].forces : kWeighted[c.reference];
    for (int k = 0; k < 5; ++k) {
      const double s = Body()->GetMuscles()[static_cast<size_t>(k)]->GetStrength();
      EXPECT_NEAR(rows[4][k] / s, expected[k] / s, 2e-5) << kMuscles[k];
    }
  }
}

TEST_F(RecruitmentTest, ABoundWithAZeroDivisorIsLeftOutAndReportedOncePerRun) {
  std::string text = ArmModel(kMotions[1], "UpperBoundVar = { Weight = 0.0; };");
  ASSERT_EQ(LoadText(text), "") << output_;
  ASSERT_EQ(Run(), "") << output_;
  const char* message = "A muscle's upper activity bound has a zero or non-finite divisor";
  const size_t first = output_.find(message);
  EXPECT_NE(first, std::string::npos) << output_;
  EXPECT_EQ(output_.find(message, first + 1), std::string::npos) << output_;
  // No bound is active on the arm: the forces are those of the bounded run.
  const auto rows = Forces();
  ASSERT_EQ(rows.size(), 5u);
  for (int k = 0; k < 5; ++k)
    EXPECT_NEAR(rows[0][k] / Body()->GetMuscles()[static_cast<size_t>(k)]->GetStrength(),
                kReference[5].forces[k] / Body()->GetMuscles()[static_cast<size_t>(k)]->GetStrength(), 2e-5)
        << kMuscles[k];
}

TEST_F(RecruitmentTest, AForceConstraintOnASwitchedOffReactionStopsTheRun) {
  const std::string extra =
      "VynForceConSimpleBound Limit = { VynReacForce &R = Main.Drive.Reaction; UpperBoundOnOff = On; };";
  ASSERT_EQ(LoadText(ArmModel(kMotions[0], "", extra)), "") << output_;
  const std::string header = Run();
  EXPECT_NE((header + output_).find("A force constraint was applied to a reaction force that is not in the study."),
            std::string::npos)
      << header << output_;
}

// On a chain the rows that survive the elimination of the hinge reactions
// combine the equations of several segments; the muscle forces found from
// them and the reactions recovered afterwards must balance every segment.
TEST_F(RecruitmentTest, OnAChainOfHingesTheReactionsCloseEverySegmentsEquilibrium) {
  for (int criterion : {0, 2, 4}) {
    for (const char* mode : {"NewRecruitmentSolversOnOff = On;", "NewRecruitmentSolversOnOff = Off;"}) {
      SCOPED_TRACE(std::string(kCriteria[criterion]) + " " + mode);
      ASSERT_NO_FATAL_FAILURE(LoadAndRunChain(std::string(kCriteria[criterion]) + " " + mode));
      EXPECT_GT(Body()->GetMaxMuscleActivity(), 1e-3);
      EXPECT_LT(EquilibriumResidual(), 1e-8);
      ExpectReactionColumnsOfTheFullJacobian();
    }
  }
}

// The muscles' forces and every reaction's components after a step.
std::vector<double> StepForces(OsmiraStudy* study) {
  std::vector<double> out;
  for (VynMuscle* muscle : study->GetMuscles()) out.push_back(muscle->GetState().fm);
  for (VynReacForce* reaction : study->GetReactions())
    for (double f : reaction->GetFout()) out.push_back(f);
  return out;
}

// A force-dependent reaction is eliminated together with the ordinary ones
// when the step includes it: its columns follow theirs in the factored
// block and its force is recovered from the same solve. The chain's middle
// driver made force-dependent must then carry exactly what it carries as an
// ordinary reaction that is On, with the same muscle forces, and every
// segment must balance.
TEST_F(RecruitmentTest, ForceDependentReactionsAreEliminatedBesideTheOthers) {
  const std::string chain = ChainModel();
  const std::string middle = "VynKinMeasure &Angle = Main.J2; DriverPos = {0.2}; DriverVel = {0.0}; ";
  ASSERT_EQ(LoadText(osmira::test::ReplaceAll(osmira::test::ReplaceAll(chain, "CRITERION", ""),
                                              middle + "Reaction.Type = {Off};", middle + "Reaction.Type = {On};")),
            "")
      << output_;
  ASSERT_EQ(Run(), "") << output_;
  ASSERT_EQ(Body()->GetSizes().kindCount[1], 16);
  const std::vector<double> ordinary = StepForces(Body());
  EXPECT_LT(EquilibriumResidual(), 1e-8);

  ASSERT_EQ(LoadText(osmira::test::ReplaceAll(osmira::test::ReplaceAll(chain, "CRITERION", ""),
                                              middle + "Reaction.Type = {Off};",
                                              middle + "CType = {ForceDep}; Reaction.Type = {Off};")),
            "")
      << output_;
  ASSERT_EQ(Run(), "") << output_;
  auto* operation = dynamic_cast<VynMechOprInvMuscleDynAnl*>(Main().FindObject("Study.InverseDynamics"));
  ASSERT_NE(operation, nullptr);
  // Left out, the driver carries nothing and the muscles hold the chain.
  const std::vector<double> without = StepForces(Body());
  output_ = CaptureLog([&] { EXPECT_TRUE(operation->DoForceAnalysis(true)); });
  EXPECT_EQ(output_, "");
  ASSERT_EQ(Body()->GetSizes().kindCount[1], 15);
  ASSERT_EQ(Body()->GetSizes().kindCount[5], 1);
  const std::vector<double> included = StepForces(Body());
  EXPECT_LT(EquilibriumResidual(), 1e-8);

  ASSERT_EQ(included.size(), ordinary.size());
  const size_t muscles = Body()->GetMuscles().size();
  // The driver's place among the values: after the muscles, the components
  // of the reactions before it.
  size_t driver = muscles;
  for (VynReacForce* reaction : Body()->GetReactions()) {
    if (reaction == Main().FindObject("D2.Reaction")) break;
    driver += reaction->GetFout().size();
  }
  ASSERT_LT(driver, included.size());
  EXPECT_GT(std::fabs(ordinary[driver]), 1e-3);
  EXPECT_EQ(without[driver], 0.0);
  // The two routes reduce the equations in different orders, so the
  // interior point stops at slightly different activities (within 1e-6);
  // through strengths of up to 1000 N that moves the reactions by up to
  // about 1e-5 of the largest. Each route's own reactions close the
  // equilibrium exactly, which is checked above.
  double largest = 0.0;
  for (size_t k = muscles; k < ordinary.size(); ++k) largest = std::max(largest, std::fabs(ordinary[k]));
  for (size_t k = 0; k < included.size(); ++k) {
    if (k < muscles) {
      const double s = Body()->GetMuscles()[k]->GetStrength();
      EXPECT_NEAR(included[k] / s, ordinary[k] / s, 1e-6) << "muscle " << k;
    } else {
      EXPECT_NEAR(included[k], ordinary[k], 1e-4 * largest) << "reaction value " << k - muscles;
    }
  }
}

// A recruited muscle's column is its rows of the full applied-force
// Jacobian times its force gradient, turned by its side, whatever muscle
// held that place in the steps before: the recruited set changes from step
// to step, so places shift between muscles that pull on other segments
// (the chain's muscles span one to three hinges; M1 and M2 are made the
// weakest, so a threshold of 200 moves every later muscle two places up).
TEST_F(RecruitmentTest, AMuscleColumnHoldsItsOwnRowsWhateverThePlaceHeldBefore) {
  const std::string chain = osmira::test::ReplaceAll(ChainModel(), "F0 = 1000;", "F0 = 100;");
  ASSERT_EQ(LoadText(osmira::test::ReplaceAll(chain, "CRITERION", "")), "") << output_;
  ASSERT_EQ(Run(), "") << output_;
  OsmiraStudy* study = Body();
  const size_t m = 6 * study->GetSegments().size();
  struct AStep {
    double threshold;
    size_t recruited;
  };
  const AStep steps[] = {{-1.0, 9}, {200.0, 7}, {-1.0, 9}, {450.0, 6}, {1e9, 0}, {200.0, 7}, {-1.0, 9}};
  for (const AStep& step : steps) {
    SCOPED_TRACE("threshold " + std::to_string(step.threshold));
    study->BuildMuscleEquations(step.threshold);
    const std::vector<VynMuscle*>& recruited = study->GetRecruited();
    ASSERT_EQ(recruited.size(), step.recruited);
    std::vector<double>& applied = study->GetAppliedForceJacobianWork();
    study->GetAppliedForceJacobian(applied.data());
    size_t offset = 0;
    size_t next = 0;
    for (VynAppliedForce* force : study->GetAppliedForces()) {
      if (next < recruited.size() && force == recruited[next]) {
        const VynMuscle* muscle = recruited[next];
        const double g = muscle->GetDirection() < 0 ? -muscle->GetForceGradient() : muscle->GetForceGradient();
        const double* column = study->GetMuscleColumn(next);
        size_t wrong = 0;
        for (size_t j = 0; j < m; ++j) wrong += column[j] == g * applied[offset * m + j] ? 0 : 1;
        EXPECT_EQ(wrong, 0u) << "place " << next << " (" << muscle->GetName().Str() << ")";
        // A segment's rows the column says it does not hold are zero: the
        // elimination reads no others.
        const uint8_t* blocks = study->GetMuscleColumnBlocks(next);
        size_t unflagged = 0;
        for (size_t j = 0; j < m; ++j) unflagged += column[j] != 0.0 && blocks[j / 6] == 0 ? 1 : 0;
        EXPECT_EQ(unflagged, 0u) << "place " << next << " (" << muscle->GetName().Str() << ")";
        ++next;
      }
      offset += force->GetFin().size();
    }
    EXPECT_EQ(next, recruited.size());
  }
}

// A chain of `segments` hinges about y and x in turn, each driven without
// load, four muscles across each hinge and one across each pair: long
// enough that a muscle's segment flags fill more than a word and a
// multiplier column holds more than four entries.
std::string LongChain(int segments) {
  const auto node = [](const char* name, double x, double y, double z) {
    return "    VynRefNode " + std::string(name) + " = { sRel = {" + std::to_string(x) + ", " + std::to_string(y) +
           ", " + std::to_string(z) + "}; };\n";
  };
  const auto outlets = [&](double z) {
    return node("Out1", 0.03, 0.0, z) + node("Out2", -0.03, 0.0, z) + node("Out3", 0.0, 0.03, z) +
           node("Out4", 0.0, -0.03, z);
  };
  const auto above = [](int k) { return k == 1 ? std::string("Main.Ground") : "Main.S" + std::to_string(k - 1); };
  std::string text =
      "Main = {\n  VynFixedRefFrame Ground = {\n" + node("Bottom", 0.0, 0.0, 0.0) + outlets(0.05) + "  };\n";
  for (int k = 1; k <= segments; ++k) {
    const std::string s = "S" + std::to_string(k);
    text += "  VynSeg " + s + " = {\n    Mass = 0.5; Jii = {0.004, 0.004, 0.001}; r0 = {0.0, 0.0, " +
            std::to_string(-0.15 - 0.3 * (k - 1)) + "};\n" + node("Top", 0.0, 0.0, 0.15) +
            node("Bottom", 0.0, 0.0, -0.15) + node("In1", 0.03, 0.0, 0.1) + node("In2", -0.03, 0.0, 0.1) +
            node("In3", 0.0, 0.03, 0.1) + node("In4", 0.0, -0.03, 0.1) + node("Mid", 0.04, 0.01, 0.0) + outlets(-0.1) +
            "  };\n";
    const std::string j = std::to_string(k);
    text += "  VynRevoluteJoint J" + j + " = { VynRefFrame &F0 = " + above(k) + ".Bottom; VynRefFrame &F1 = Main." + s +
            ".Top; Axis = " + (k % 2 ? "y" : "x") + "; };\n";
    text += "  VynKinEqSimpleDriver D" + j + " = { VynKinMeasure &Angle = Main.J" + j + "; DriverPos = {" +
            std::to_string(0.05 * (k % 3 + 1)) + "}; DriverVel = {0.0}; Reaction.Type = {Off}; };\n";
    for (int i = 1; i <= 4; ++i)
      text += "  VynViaPointMuscle M" + j + "_" + std::to_string(i) + " = { VynRefFrame &O = " + above(k) + ".Out" +
              std::to_string(i) + "; VynRefFrame &I = Main." + s + ".In" + std::to_string(i) +
              "; VynMuscleModel M = { F0 = 1000; Lf0 = 0.1; }; };\n";
    if (k >= 2)
      text += "  VynViaPointMuscle P" + j + " = { VynRefFrame &O = " + above(k - 1) +
              ".Out1; VynRefFrame &V = " + above(k) + ".Mid; VynRefFrame &I = Main." + s +
              ".In3; VynMuscleModel M = { F0 = 1000; Lf0 = 0.1; }; };\n";
  }
  text += "  VynForce3D Load = { VynRefFrame &Fr = Main.S" + std::to_string(segments) +
          ".Bottom; F = {2.0, 1.0, -5.0}; };\n"
          "  OsmiraStudy Study = {\n    VynFolder &Model = Main;\n    Gravity = {0.0, 0.0, -9.81};\n"
          "    nStep = 1;\n    Kinematics = { KinematicTol = 1e-12; };\n"
          "    InverseDynamics = { Criterion = { }; };\n  };\n};\n";
  return text;
}

// A muscle of infinite strength from the ground to S1: its column is
// infinite in S1's rows, which reach all but one reduced equation.
constexpr const char* kInfiniteMuscle =
    "  VynViaPointMuscle Z = { VynRefFrame &O = Main.Ground.Out2; VynRefFrame &I = Main.S1.In4; "
    "VynMuscleModel M = { F0 = 1e308 * 1e308; Lf0 = 0.1; }; };\n";

// A muscle of a strength far beyond the others', the last column: its
// entries are the largest of the rows S1's rows reach, the rows' traces are
// taken against them, and the column is in the last, shorter group of
// columns the matrix is written in.
constexpr const char* kStrongMuscle =
    "  VynViaPointMuscle Z = { VynRefFrame &O = Main.Ground.Out2; VynRefFrame &I = Main.S1.In4; "
    "VynMuscleModel M = { F0 = 1e14; Lf0 = 0.1; }; };\n";

// A plain muscle beside them: the columns go two by two, and a column
// that is not finite must leave its neighbour's as it is, whichever comes
// first.
constexpr const char* kPlainMuscle =
    "  VynViaPointMuscle Y = { VynRefFrame &O = Main.Ground.Out1; VynRefFrame &I = Main.S1.In1; "
    "VynMuscleModel M = { F0 = 800; Lf0 = 0.1; }; };\n";
const std::string kInfiniteThenPlain = std::string(kInfiniteMuscle) + kPlainMuscle;
const std::string kPlainThenInfinite = std::string(kPlainMuscle) + kInfiniteMuscle;

struct AEliminationCase {
  const char* name;
  const char* extra;
  int extraMuscles;
  bool infinite;
  int segments = 11;
};
const AEliminationCase kEliminationCases[] = {
    {"finite columns", "", 0, false},
    // Its products must reach only the entries the plain elimination takes
    // them to, where the multipliers are not zero: the other stays 0.
    {"an infinite column", kInfiniteMuscle, 1, true},
    {"a last column far stronger than the others", kStrongMuscle, 1, false},
    {"an infinite column, then a finite one", kInfiniteThenPlain.c_str(), 2, true},
    {"a finite column, then an infinite one", kPlainThenInfinite.c_str(), 2, true},
    // A muscle's segments are found sixteen and sixty-four at a time: past
    // a whole sixteen, and in a second sixty-four.
    {"finite columns, 20 segments", "", 0, false, 20},
    {"an infinite column, 70 segments", kInfiniteMuscle, 1, true, 70},
};

// The reduced equations, formed by the model from the multipliers' nonzero
// entries and the segments each muscle reaches, must be those of the plain
// elimination to the bit: the multipliers X L11 = L21 formed column by
// column in full, every row of every column subtracted in the rows' order,
// and the rounding traces cleared.
TEST_F(RecruitmentTest, ReducedEquationsAreThePlainEliminationsToTheBit) {
  for (const AEliminationCase& test : kEliminationCases) {
    SCOPED_TRACE(test.name);
    ExpectThePlainElimination(test.extra, test.extraMuscles, test.infinite, test.segments);
  }
}

void RecruitmentTest::ExpectThePlainElimination(const std::string& extra, int extraMuscles, bool infinite,
                                                int segments) {
  ASSERT_EQ(LoadText(osmira::test::ReplaceAll(LongChain(segments), "  VynForce3D Load", extra + "  VynForce3D Load")),
            "")
      << output_;
  // The criterion cannot weigh an infinite strength, but the run has set
  // the posture first, and the equations are what is checked here.
  const std::string run = Run();
  if (!infinite) {
    ASSERT_EQ(run, "") << output_;
  }
  OsmiraStudy* study = Body();
  AMusc::CMuscleSystemModelForOsmiraStudy model(study, 0.0, false);
  model.Update();
  // The study's reaction columns at the same posture, for the factor here.
  study->BuildMuscleEquations(-1.0);
  const int m = model.NumStudyEquations, n = model.NumUnknowns, c = model.ReactionRank;
  const int32_t* counts = study->GetSizes().kindCount;
  ASSERT_EQ(m, 6 * segments);
  ASSERT_EQ(counts[2] + counts[3] + counts[4], 0);
  ASSERT_EQ(n, 5 * segments - 1 + extraMuscles);
  size_t special = 0;
  for (int j = 0; j < n; ++j)
    for (int r = 0; r < m; ++r) special += std::isfinite(study->GetMuscleColumn(j)[r]) ? 0 : 1;
  ASSERT_EQ(special > 0, infinite);
  const int q = counts[1];
  std::vector<double> lu(study->GetReactionColumns(1), study->GetReactionColumns(1) + static_cast<size_t>(m) * q);
  std::vector<int> P(m), Q(q);
  ASSERT_EQ(AMath::LinAlg::LUDecomposeCompletePivoting(lu.data(), m, q, P.data(), Q.data(), 1.1, 1e-6), c);
  for (int i = 0; i < m; ++i) ASSERT_EQ(P[i], model.RowPermutation[i]) << i;
  const int e = m - c;
  ASSERT_EQ(e, segments);

  std::vector<double> X(static_cast<size_t>(e) * c, 0.0), column(e);
  for (int t = c; t-- > 0;) {
    for (int i = 0; i < e; ++i) column[i] = lu[static_cast<size_t>(c + i) * q + t];
    for (int s = t + 1; s < c; ++s)
      for (int i = 0; i < e; ++i) column[i] -= lu[static_cast<size_t>(s) * q + t] * X[static_cast<size_t>(i) * c + s];
    for (int i = 0; i < e; ++i) X[static_cast<size_t>(i) * c + t] = column[i] != 0.0 ? column[i] : 0.0;
  }
  std::vector<int> position(m);
  for (int i = 0; i < m; ++i) position[P[i]] = i;
  size_t longColumns = 0;
  for (int t = 0; t < c; ++t) {
    int entries = 0;
    for (int i = 0; i < e; ++i) entries += X[static_cast<size_t>(i) * c + t] != 0.0 ? 1 : 0;
    longColumns += entries > 4 ? 1 : 0;
  }
  EXPECT_GT(longColumns, 0u);
  const auto reduce = [&](const double* values, double* out, size_t stride) {
    for (int r = 0; r < m; ++r) {
      const double v = values[r];
      if (v == 0.0) continue;
      if (position[r] >= c) {
        out[static_cast<size_t>(position[r] - c) * stride] += v;
        continue;
      }
      for (int i = 0; i < e; ++i) {
        const double x = X[static_cast<size_t>(i) * c + position[r]];
        if (x != 0.0) out[i * stride] -= v * x;
      }
    }
  };
  std::vector<double> reduced(static_cast<size_t>(e) * n, 0.0), rhs(e, 0.0);
  for (int j = 0; j < n; ++j) reduce(study->GetMuscleColumn(j), reduced.data() + j, n);
  reduce(model.FullRhs->GetData(), rhs.data(), 1);
  for (int i = 0; i < e; ++i) {
    double largest = 0.0;
    for (int j = 0; j < n; ++j) largest = std::max(largest, std::fabs(reduced[static_cast<size_t>(i) * n + j]));
    for (int j = 0; j < n; ++j) {
      double& x = reduced[static_cast<size_t>(i) * n + j];
      if (std::fabs(x) <= largest * 1e-12) x = 0.0;
    }
  }

  ASSERT_EQ(model.EquilibriumMatrix->GetRows(), e);
  ASSERT_EQ(model.EquilibriumMatrix->GetCols(), n);
  size_t differing = 0, nonzero = 0;
  for (size_t k = 0; k < reduced.size(); ++k) {
    differing += std::memcmp(&reduced[k], model.EquilibriumMatrix->GetData() + k, sizeof(double)) != 0 ? 1 : 0;
    nonzero += reduced[k] != 0.0 ? 1 : 0;
  }
  for (int i = 0; i < e; ++i)
    differing += std::memcmp(&rhs[i], model.EquilibriumRhs->GetData() + i, sizeof(double)) != 0 ? 1 : 0;
  EXPECT_EQ(differing, 0u);
  EXPECT_GT(nonzero, reduced.size() / 4);
}

// The reduced equations are summed into the model's matrices: a model made
// afresh (each operation makes one at its first step) must start them from
// zero whatever its memory held before, and so give the equations of a
// model kept from step to step.
TEST_F(RecruitmentTest, ANewModelsEquationsAreThoseOfAKeptOne) {
  ASSERT_NO_FATAL_FAILURE(LoadAndRunChain(""));
  OsmiraStudy* study = Body();
  AMusc::CMuscleSystemModelForOsmiraStudy kept(study, 0.0, false);
  kept.Update();
  kept.Update();
  const AMath::LinAlg::MatrixFR<double>& C = *kept.EquilibriumMatrix;
  const AMath::LinAlg::MatrixFR<double>& d = *kept.EquilibriumRhs;
  ASSERT_GT(C.GetNumberOfElements(), 0);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    {
      // Freed blocks of the same sizes full of nonzero bits, which the new
      // model's matrices may well be given.
      std::vector<AMath::LinAlg::MatrixFR<double>> used(4);
      for (size_t k = 0; k < used.size(); ++k)
        used[k].ResizeAndFill(k % 2 == 0 ? C.GetRows() : d.GetRows(), k % 2 == 0 ? C.GetCols() : 1, 7.0);
    }
    AMusc::CMuscleSystemModelForOsmiraStudy fresh(study, 0.0, false);
    fresh.Update();
    ASSERT_EQ(fresh.EquilibriumMatrix->GetRows(), C.GetRows());
    ASSERT_EQ(fresh.EquilibriumMatrix->GetCols(), C.GetCols());
    ASSERT_EQ(fresh.EquilibriumRhs->GetRows(), d.GetRows());
    size_t differing = 0;
    for (int i = 0; i < C.GetNumberOfElements(); ++i)
      differing += fresh.EquilibriumMatrix->GetData()[i] == C.GetData()[i] ? 0 : 1;
    for (int i = 0; i < d.GetNumberOfElements(); ++i)
      differing += fresh.EquilibriumRhs->GetData()[i] == d.GetData()[i] ? 0 : 1;
    EXPECT_EQ(differing, 0u);
  }
}

// The model factors the eliminated reactions' columns in storage it takes
// over from the study: the study building the equations of another posture
// between a model's update and its write-back must leave that factor as it
// is, so the reactions are those of the model's own step. (With the muscles
// idle the write-back reads nothing else of the study's.)
TEST_F(RecruitmentTest, AModelsFactorStaysItsOwnWhileTheStudyBuildsTheNextStep) {
  ASSERT_NO_FATAL_FAILURE(LoadAndRunChain(""));
  OsmiraStudy* study = Body();
  AMusc::CMuscleSystemModelForOsmiraStudy model(study, 0.0, false);
  model.Update();
  ASSERT_GT(model.ReactionRank, 0);
  AMath::LinAlg::MatrixFC<double> activities(model.NumUnknowns, 1, 0.0);
  model.StoreSolution(&activities);
  const std::vector<double> alone = StepForces(study);
  ASSERT_GT(*std::max_element(alone.begin(), alone.end()), 1.0);

  model.Update();
  std::vector<double> q(7 * study->GetSegments().size());
  study->GetAllPosCoords(q.data());
  std::vector<double> moved = q;
  moved[7] += 0.05;  // the second segment
  study->SetAllPosCoords(moved.data());
  study->BuildMuscleEquations(-1.0);
  study->SetAllPosCoords(q.data());
  model.StoreSolution(&activities);
  const std::vector<double> between = StepForces(study);
  ASSERT_EQ(between.size(), alone.size());
  size_t differing = 0;
  for (size_t k = 0; k < alone.size(); ++k) differing += std::memcmp(&alone[k], &between[k], sizeof(double)) != 0;
  EXPECT_EQ(differing, 0u);
}

// The write-back reads a muscle's column only in the segments' rows it
// holds. The reactions it recovers must be those of the plain sums over
// every row, to the bit, whatever the solver handed over: activities a
// hair below zero (whose products with the zeros are -0), zeros of either
// sign, and a right-hand side of -0 where no muscle pulls.
TEST_F(RecruitmentTest, ReactionsAreThoseOfTheWholeColumnsForAnyActivities) {
  // The chain, and a long one: a muscle's segments are found sixty-four at
  // a time, and its last ones lie in the second sixty-four.
  const std::string models[] = {osmira::test::ReplaceAll(ChainModel(), "CRITERION", ""), LongChain(70)};
  for (const std::string& text : models) {
    SCOPED_TRACE(&text == models ? "the chain" : "70 segments");
    ASSERT_EQ(LoadText(text), "") << output_;
    ASSERT_EQ(Run(), "") << output_;
    OsmiraStudy* study = Body();
    AMusc::CMuscleSystemModelForOsmiraStudy model(study, 0.0, false);
    model.Update();
    // The study's reaction columns at the same posture, for the factor here.
    study->BuildMuscleEquations(-1.0);
    const int m = model.NumStudyEquations, n = model.NumUnknowns, c = model.ReactionRank;
    const int32_t* counts = study->GetSizes().kindCount;
    ASSERT_EQ(counts[2] + counts[3] + counts[4] + counts[5], 0);
    const int q = counts[1];
    std::vector<double> lu(study->GetReactionColumns(1), study->GetReactionColumns(1) + static_cast<size_t>(m) * q);
    std::vector<int> P(m), Q(q);
    ASSERT_EQ(AMath::LinAlg::LUDecomposeCompletePivoting(lu.data(), m, q, P.data(), Q.data(), 1.1, 1e-6), c);
    ASSERT_GT(c, 0);
    const std::vector<double> rhs(model.FullRhs->GetData(), model.FullRhs->GetData() + m);

    struct Case {
      const char* name;
      std::function<double(int)> activity;
    };
    const Case cases[] = {
        {"positive", [](int j) { return 0.05 + 0.01 * j; }},
        {"every third a hair below zero", [](int j) { return j % 3 == 0 ? -1e-13 : 0.05 + 0.01 * j; }},
        {"one below zero, the others zeros of both signs",
         [n](int j) { return j == n / 2   ? -0.25
                             : j % 2 == 0 ? 0.0
                                          : -0.0; }},
        // Its products with the column round to zeros of either sign or to
        // the smallest numbers.
        {"one the least below zero",
         [n](int j) { return j == n / 2 ? -std::numeric_limits<double>::denorm_min() : 0.0; }},
    };
    for (const Case& k : cases)
      for (const bool negativeZeros : {false, true}) {
        SCOPED_TRACE(std::string(k.name) + (negativeZeros ? ", right-hand side -0" : ""));
        for (int r = 0; r < m; ++r) (*model.FullRhs)(r, 0) = negativeZeros ? -0.0 : rhs[r];
        AMath::LinAlg::MatrixFC<double> activities(n, 1, 0.0);
        for (int j = 0; j < n; ++j) activities(j, 0) = k.activity(j);

        std::vector<double> residual(model.FullRhs->GetData(), model.FullRhs->GetData() + m);
        for (int j = 0; j < n; ++j) {
          const double a = activities(j, 0);
          if (a == 0.0) continue;
          for (int r = 0; r < m; ++r) residual[r] -= a * study->GetMuscleColumn(j)[r];
        }
        std::vector<double> w(c), expected(q, 0.0);
        for (int i = 0; i < c; ++i) {
          double value = residual[P[i]];
          for (int t = 0; t < i; ++t) value -= lu[static_cast<size_t>(i) * q + t] * w[t];
          w[i] = value;
        }
        for (int r = c; r-- > 0;) {
          double value = w[r];
          for (int h = r + 1; h < c; ++h) value -= lu[static_cast<size_t>(r) * q + h] * w[h];
          w[r] = value / lu[static_cast<size_t>(r) * q + r];
        }
        for (int r = 0; r < c; ++r) expected[Q[r]] = w[r];

        model.StoreSolution(&activities);
        size_t component = 0, differing = 0;
        for (VynReacForce* reaction : study->GetReactions())
          for (const double f : reaction->GetFout()) {
            const int32_t kind = study->GetReactionKind(component);
            const double want = kind == 1 ? expected[study->GetReactionIndexInKind(component)] : 0.0;
            differing += std::memcmp(&f, &want, sizeof f) != 0 ? 1 : 0;
            ++component;
          }
        EXPECT_EQ(component, static_cast<size_t>(study->GetNumberOfReactionComponents()));
        EXPECT_EQ(differing, 0u);
      }
  }
}

// What the position, velocity and force levels left in every muscle.
std::vector<double> MuscleLevels(OsmiraStudy* study) {
  std::vector<double> out;
  for (VynMuscle* muscle : study->GetMuscles()) {
    const VynMuscle::AState& s = muscle->GetState();
    for (double x : {s.lmt, s.lmtDot, s.strength, s.ft0, s.ft0Grad, muscle->GetFin()[0]}) out.push_back(x);
  }
  return out;
}

struct ARefreshCase {
  const char* name;
  const char* extra;                          // added to the Biceps
  std::function<void(OsmiraStudy*)> between;  // after the run, before the refresh
  bool positionsKept;
  bool velocitiesKept;
  bool bicepsRecomputed;  // whatever the others do
  bool musclesMove;
};

void MoveForearm(OsmiraStudy* study, double dx) {
  std::vector<double> q(7 * study->GetSegments().size());
  study->GetAllPosCoords(q.data());
  q[7] += dx;  // the forearm is the second segment
  study->SetAllPosCoords(q.data());
}

// The step's force refresh keeps a muscle path the kinematics of the step
// computed and recomputes it whenever positions, velocities or its inputs may
// have moved since; kept or not, it leaves every muscle exactly as the full
// force update does.
TEST_F(RecruitmentTest, TheForceRefreshKeepsOnlyMusclePathsThatAreStillCurrent) {
  const ARefreshCase cases[] = {
      {"right after the run's last step", "", [](OsmiraStudy*) {}, true, true, false, false},
      {"the study moved the forearm", "", [](OsmiraStudy* study) { MoveForearm(study, 0.01); }, false, false, false,
       true},
      {"another sweep moved the forearm", "",
       [](OsmiraStudy* study) {
         VynSeg* fore = study->GetSegments()[1];
         double q[7];
         fore->GetPosCoords(q);
         q[0] += 0.01;
         fore->SetPosCoords(q);
         ++VynMechObject::EvaluationCounter;
         fore->UpdatePos();
       },
       false, false, false, true},
      {"new velocities", "",
       [](OsmiraStudy* study) {
         std::vector<double> v(6 * study->GetSegments().size());
         study->GetAllVelCoords(v.data());
         v[6 + 4] += 0.5;  // the forearm's angular velocity about its y axis
         study->SetAllVelCoords(v.data());
       },
       true, false, false, true},
      {"back to the load-time positions", "", [](OsmiraStudy* study) { study->ResetToLoadTimePositions(); }, false,
       false, false, true},
      {"a value the position expressions compute", "VynVar Late = Main.Elbow.Pos[0];", [](OsmiraStudy*) {}, true, true,
       true, false},
  };
  for (const ARefreshCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = ArmModel(kMotions[1], "");
    text = osmira::test::ReplaceAll(text, "VynMuscleModel M = { F0 = 500;",
                                    std::string(c.extra) + " VynMuscleModel M = { F0 = 500;");
    ASSERT_EQ(LoadText(text), "") << output_;
    ASSERT_EQ(Run(), "") << output_;
    OsmiraStudy* study = Body();
    const std::vector<double> before = MuscleLevels(study);
    c.between(study);
    study->BuildMuscleEquations(-1.0);
    const std::vector<double> refreshed = MuscleLevels(study);
    const int32_t counter = VynMechObject::EvaluationCounter;
    for (size_t k = 0; k < study->GetMuscles().size(); ++k) {
      const VynMuscle* muscle = study->GetMuscles()[k];
      const bool recomputed = k == 0 && c.bicepsRecomputed;
      EXPECT_EQ(muscle->GetStamp(EMechLevel::Pos) != counter, c.positionsKept && !recomputed) << kMuscles[k];
      EXPECT_EQ(muscle->GetStamp(EMechLevel::Vel) != counter, c.velocitiesKept && !recomputed) << kMuscles[k];
      EXPECT_EQ(muscle->GetStamp(EMechLevel::Force), counter) << kMuscles[k];
    }
    study->UpdateForces();
    const std::vector<double> full = MuscleLevels(study);
    ASSERT_EQ(refreshed.size(), full.size());
    for (size_t i = 0; i < full.size(); ++i) EXPECT_EQ(refreshed[i], full[i]) << kMuscles[i / 6] << " value " << i % 6;
    // A case that should move the muscles shows nothing unless it does.
    EXPECT_EQ(before != full, c.musclesMove);
  }
}

// The force handler a study runs after its force sweep leaves the objects
// the sweep has just brought to the force level as they are; a force hook
// anywhere else still runs the level: a load whose vector changed since the
// sweep follows it.
TEST_F(RecruitmentTest, AForceHookOutsideTheSweepsOwnHandlerStillRunsTheForceLevel) {
  ASSERT_EQ(LoadText(ArmModel(kMotions[1], "",
                              "  VynForce3D Push = { VynRefFrame &Fr = Main.Fore.I1; F = {1.0, 2.0, 3.0}; };")),
            "")
      << output_;
  ASSERT_EQ(Run(), "") << output_;
  auto* push = dynamic_cast<VynForce3D*>(Main().FindObject("Push"));
  ASSERT_NE(push, nullptr);
  auto* f = dynamic_cast<VynValue*>(push->FindMemberByName(ACollectedStr("F")));
  ASSERT_NE(f, nullptr);
  const auto fin = [&] { return std::vector<double>(push->GetFin().begin(), push->GetFin().end()); };
  Body()->UpdateForces();
  const std::vector<double> swept = {1.0, 2.0, 3.0};
  ASSERT_EQ(fin(), swept);
  for (int k = 0; k < 3; ++k) f->GetData()->SetFloat(4.0 + k, k);
  {
    const AHandledForceSweep handled;
    EXPECT_TRUE(push->OnEvaluationMoment(AMemberAttributes::ForceVar));
    EXPECT_EQ(fin(), swept) << "the sweep's own handler";
  }
  EXPECT_TRUE(push->OnEvaluationMoment(AMemberAttributes::ForceVar));
  EXPECT_EQ(fin(), (std::vector<double>{4.0, 5.0, 6.0})) << "after the sweep's handler";
  // A new sweep runs every level again, its handler included.
  for (int k = 0; k < 3; ++k) f->GetData()->SetFloat(7.0 + k, k);
  Body()->UpdateForces();
  EXPECT_EQ(fin(), (std::vector<double>{7.0, 8.0, 9.0}));
}

// A muscle's segment rows take its frames' positions as its position update
// left them, kept beside the rows. Wherever the step's force refresh finds
// the frames (where the run left them, moved by the study, moved by another
// sweep), the rows must be those the frames' own positions and the muscle's
// frame rows give, to the bit.
TEST_F(RecruitmentTest, AMusclesSegmentRowsTakeItsFramesWhereTheyAre) {
  const struct {
    const char* name;
    std::function<void(OsmiraStudy*)> between;
  } cases[] = {
      {"right after the run", [](OsmiraStudy*) {}},
      {"the study moved the forearm", [](OsmiraStudy* study) { MoveForearm(study, 0.02); }},
      {"another sweep moved the forearm",
       [](OsmiraStudy* study) {
         VynSeg* fore = study->GetSegments()[1];
         double q[7];
         fore->GetPosCoords(q);
         q[1] -= 0.03;
         fore->SetPosCoords(q);
         ++VynMechObject::EvaluationCounter;
         fore->UpdatePos();
       }},
      {"and back again", [](OsmiraStudy* study) { MoveForearm(study, -0.02); }},
  };
  ASSERT_EQ(LoadText(ArmModel(kMotions[1], "")), "") << output_;
  ASSERT_EQ(Run(), "") << output_;
  OsmiraStudy* study = Body();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.between(study);
    study->BuildMuscleEquations(-1.0);
    size_t checked = 0, differing = 0;
    for (VynMuscle* muscle : study->GetMuscles()) {
      const auto dim = static_cast<size_t>(muscle->GetDim());
      const std::vector<VynRefFrame*>& frames = muscle->GetDependentFrames();
      for (const VynSeg* segment : muscle->GetSegments()) {
        std::vector<double> rows(6 * dim);
        bool first = true;
        for (size_t f = 0; f < frames.size(); ++f) {
          if (frames[f]->GetBaseFrame() != segment) continue;
          const double* frameRows = muscle->GetFrameJacobians() + f * dim * 6;
          if (first)
            segment->SetFrameJacobianRows(rows.data(), frames[f]->GetPosition(), frameRows, dim);
          else
            segment->AddFrameJacobianRows(rows.data(), frames[f]->GetPosition(), frameRows, dim);
          first = false;
        }
        const double* held = muscle->FindSegmentJacobianRows(segment);
        ASSERT_NE(held, nullptr);
        differing += std::memcmp(rows.data(), held, sizeof(double) * rows.size()) != 0 ? 1 : 0;
        ++checked;
      }
    }
    EXPECT_GT(checked, study->GetMuscles().size());
    EXPECT_EQ(differing, 0u);
  }
}

// The model keeps the layout of its multipliers by segments from step to
// step while their pattern holds. Whatever the step changes (the kinds of
// the reactions, which reactions are eliminated, the posture), a kept
// model's reduced equations must be those of a model made afresh at the
// step, to the bit.
TEST_F(RecruitmentTest, AKeptModelsReducedEquationsAreThoseOfAFreshOneFromStepToStep) {
  ASSERT_NO_FATAL_FAILURE(LoadAndRunChain(""));
  OsmiraStudy* study = Body();
  const struct {
    const char* name;
    int32_t d1, d2, d3;
    double move;
  } steps[] = {
      {"as run", VynReacForce::Off, VynReacForce::Off, VynReacForce::Off, 0.0},
      {"the same again", VynReacForce::Off, VynReacForce::Off, VynReacForce::Off, 0.0},
      {"moved", VynReacForce::Off, VynReacForce::Off, VynReacForce::Off, 0.03},
      {"first on", VynReacForce::On, VynReacForce::Off, VynReacForce::Off, 0.0},
      {"second on instead", VynReacForce::Off, VynReacForce::On, VynReacForce::Off, 0.0},
      {"second on, moved back", VynReacForce::Off, VynReacForce::On, VynReacForce::Off, -0.03},
      {"third on instead", VynReacForce::Off, VynReacForce::Off, VynReacForce::On, 0.0},
      {"first on instead", VynReacForce::On, VynReacForce::Off, VynReacForce::Off, 0.0},
      {"first and third on", VynReacForce::On, VynReacForce::Off, VynReacForce::On, 0.0},
      {"second and third on", VynReacForce::Off, VynReacForce::On, VynReacForce::On, 0.0},
      {"all off again", VynReacForce::Off, VynReacForce::Off, VynReacForce::Off, 0.0},
  };
  AMusc::CMuscleSystemModelForOsmiraStudy kept(study, 0.0, false);
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    ASSERT_NO_FATAL_FAILURE(SetReactionType("D1", step.d1));
    ASSERT_NO_FATAL_FAILURE(SetReactionType("D2", step.d2));
    ASSERT_NO_FATAL_FAILURE(SetReactionType("D3", step.d3));
    if (step.move != 0.0) MoveForearm(study, step.move);
    kept.Update();
    AMusc::CMuscleSystemModelForOsmiraStudy fresh(study, 0.0, false);
    fresh.Update();
    ASSERT_GT(kept.NumEquations, 0);
    ASSERT_EQ(kept.NumEquations, fresh.NumEquations);
    ASSERT_EQ(kept.NumUnknowns, fresh.NumUnknowns);
    const AMath::LinAlg::MatrixFR<double>& C = *kept.EquilibriumMatrix;
    const AMath::LinAlg::MatrixFR<double>& d = *kept.EquilibriumRhs;
    ASSERT_EQ(C.GetNumberOfElements(), fresh.EquilibriumMatrix->GetNumberOfElements());
    ASSERT_EQ(d.GetNumberOfElements(), fresh.EquilibriumRhs->GetNumberOfElements());
    size_t differing = 0, nonzero = 0;
    for (int i = 0; i < C.GetNumberOfElements(); ++i) {
      differing += std::memcmp(C.GetData() + i, fresh.EquilibriumMatrix->GetData() + i, sizeof(double)) != 0;
      nonzero += C.GetData()[i] != 0.0;
    }
    for (int i = 0; i < d.GetNumberOfElements(); ++i)
      differing += std::memcmp(d.GetData() + i, fresh.EquilibriumRhs->GetData() + i, sizeof(double)) != 0;
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(nonzero, 0u);
  }
}

// The operation keeps its step inputs from step to step, and with them the
// primary term's powers of the last step. Whatever strengths a step brings
// (the same, others, one changed in its last bit, the first again), the
// weights must be those inputs made afresh at the step give, to the bit.
TEST_F(RecruitmentTest, KeptStepInputsWeighAsFreshOnesWhateverTheLastStepsStrengths) {
  // A primary term normalised by a constant: its base is the strength.
  ASSERT_EQ(LoadText(ArmModel(kMotions[0], "Type = MR_Quadratic; PrimaryTerm = { Type = MR_Constant; };")), "")
      << output_;
  ASSERT_EQ(Run(), "") << output_;
  auto* operation = dynamic_cast<VynMechOprInvMuscleDynAnl*>(Main().FindObject("Study.InverseDynamics"));
  ASSERT_NE(operation, nullptr);
  AMusc::CMuscleSystemModelForOsmiraStudy model(Body(), 0.0, false);
  model.Update();
  ASSERT_GT(model.NumMuscles, 1);
  std::vector<double> strengths(static_cast<size_t>(model.NumMuscles));
  for (int i = 0; i < model.NumMuscles; ++i) strengths[i] = (*model.Strengths)(i, 0);
  const struct {
    const char* name;
    double scale;
    bool firstOnly;
  } steps[] = {{"as loaded", 1.0, false},
               {"the same again", 1.0, false},
               {"all doubled", 2.0, false},
               {"the first a bit above", std::nextafter(2.0, 3.0), true},
               {"as loaded again", 1.0, false}};
  VynMechOprInvMuscleDynAnl::AStepInputs kept;
  std::vector<double> previous;
  size_t changes = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    for (int i = 0; i < model.NumMuscles; ++i)
      if (!step.firstOnly || i == 0) (*model.Strengths)(i, 0) = strengths[i] * step.scale;
    operation->BuildWeightsAndBounds(model, kept);
    VynMechOprInvMuscleDynAnl::AStepInputs fresh;
    operation->BuildWeightsAndBounds(model, fresh);
    ASSERT_EQ(kept.W.GetNumberOfElements(), fresh.W.GetNumberOfElements());
    ASSERT_EQ(kept.W.GetNumberOfElements(), model.NumUnknowns);
    EXPECT_EQ(std::memcmp(kept.W.GetData(), fresh.W.GetData(), sizeof(double) * model.NumUnknowns), 0);
    const std::vector<double> now(fresh.W.GetData(), fresh.W.GetData() + model.NumUnknowns);
    if (!previous.empty() && std::memcmp(previous.data(), now.data(), sizeof(double) * now.size()) != 0) ++changes;
    previous = now;
  }
  // The weights follow the strengths: every step but the second moves them.
  EXPECT_EQ(changes, 3u);
}

// A parameter study over the strength of the biceps' plain model, the
// muscle inverse dynamics its analysis: each design's run recruits with the
// strength of that design, and the model's own strength is back for the
// next run. Normalised by the nominal strength, which for a plain model is
// the strength itself, every design recruits as without a normalisation:
// a nominal strength left from another design would weigh the biceps apart.
TEST_F(RecruitmentTest, AParameterStudyOverAMuscleStrengthRecruitsWithEachDesignsStrength) {
  std::vector<double> plainForces;
  for (const char* criterion : {"", "PrimaryTerm = { Type = MR_NominalStrength; };"}) {
    SCOPED_TRACE(criterion);
    std::string text = ArmModel(kMotions[0], criterion, "VynVar BicepsF0 = DesignVar(500.0);");
    text = osmira::test::ReplaceAll(text, "VynMuscleModel M = { F0 = 500;", "VynMuscleModel M = { F0 = Main.BicepsF0;");
    const size_t end = text.rfind("};");
    ASSERT_NE(end, std::string::npos);
    text.insert(end,
                "  VynParamStudy Grid = {\n"
                "    VynFolder &Model = Main;\n"
                "    nStep = {3};\n"
                "    Analysis = { VynOperation &Run = Main.Study.InverseDynamics; };\n"
                "    VynDesVar F0 = { Val = Main.BicepsF0; Min = 250.0; Max = 750.0; };\n"
                "    VynDesMeasure Strength = { Val = Main.Biceps.Strength; };\n"
                "    VynDesMeasure Force = { Val = Main.Biceps.Fm; };\n"
                "  };\n");
    ASSERT_EQ(LoadText(text), "") << output_;
    auto* grid = dynamic_cast<VynOperation*>(Main().FindObject("Grid.ParameterStudy"));
    ASSERT_NE(grid, nullptr);
    std::string header;
    output_ = CaptureLog([&] {
      header = loadtest::ThrownHeader([&] {
        grid->PrepareExecute();
        grid->Execute(nullptr);
      });
    });
    ASSERT_EQ(header, "") << output_;
    const auto values = [&](const char* path) {
      const VynValue* value = AsVynValue(Main().FindObject(path));
      if (value == nullptr) return std::vector<double>{};
      const AData* data = value->GetData();
      return std::vector<double>(data->GetDoubleData(), data->GetDoubleData() + data->GetNumberOfElements());
    };
    const std::vector<double> designs = values("Grid.Output.Abscissa.F0");
    const std::vector<double> strengths = values("Grid.Output.Strength.Val");
    const std::vector<double> forces = values("Grid.Output.Force.Val");
    ASSERT_EQ(designs, (std::vector<double>{250.0, 500.0, 750.0})) << output_;
    ASSERT_EQ(strengths, designs);
    ASSERT_EQ(forces.size(), designs.size());
    // Under the cubic criterion a stronger biceps carries more of the load.
    EXPECT_LT(forces[0], forces[1]);
    EXPECT_LT(forces[1], forces[2]);
    if (plainForces.empty())
      plainForces = forces;
    else
      for (size_t k = 0; k < forces.size(); ++k)
        EXPECT_NEAR(forces[k], plainForces[k], 1e-9 * plainForces[k]) << "design " << designs[k];
    // The model's own design, run on its own, gives the middle design's force.
    ASSERT_EQ(Run(), "") << output_;
    EXPECT_EQ(Body()->GetMuscles()[0]->GetStrength(), 500.0);
    EXPECT_EQ(Body()->GetMuscles()[0]->GetNominalStrength(), 500.0);
    EXPECT_NEAR(Body()->GetMuscles()[0]->GetState().fm, forces[1], 1e-6 * forces[1]);
  }
}

}  // namespace
