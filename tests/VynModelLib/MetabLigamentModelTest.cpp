// Metabolism and ligament models on their own: the B and U heat rates over
// a table of inputs from muscle_force_references.py, the simple
// efficiencies, the mass of a muscle whose volume is not given, the
// once-per-analysis reports, and the polynomial ligament law.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynScript/VynValueClasses.h"
#include "tests/VynModelLib/MuscleForceReferences.h"
#include "tests/VynModelLib/support/MechTestStudy.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"
#include "tests/VynScript/LoadTestSupport.h"

namespace {

using namespace muscle_refs;

class MetabLigamentModels : public modellibtest::ModelLibModelTest {
 protected:
  template <class T>
  T* Find(const std::string& name) {
    return dynamic_cast<T*>(Main().FindObject(("Main." + name).c_str()));
  }
};

// A NaN expected is a NaN result.
void ExpectSame(double actual, double expected, const char* what) {
  if (std::isnan(expected))
    EXPECT_TRUE(std::isnan(actual)) << what << ": " << actual;
  else
    EXPECT_NEAR(actual, expected, 1e-9 * (1.0 + std::fabs(expected))) << what;
}

AMetabInputs InputsOf(const AMetabRow& row) {
  AMetabInputs in;
  in.pm = row.pm;
  in.activity = row.activity;
  in.f0 = row.f0;
  in.fiber = {row.nominal, row.lengthStrength, row.lengthStrength, row.fiberLength, row.fiberVelocity, row.fiberForce};
  in.vol0 = row.vol0;
  in.lf0 = row.lf0;
  in.fastFiberFraction = 0.5;
  in.slowFiberMaxVelocity = row.vs;
  in.fastFiberMaxVelocity = row.vf;
  return in;
}

TEST_F(MetabLigamentModels, HeatRatesOfTheDetailedModels) {
  ASSERT_EQ(Load("muscle/muscle_arm.vyn"), "") << output_;
  auto* b = Find<VynMetabModelB>("MB");
  auto* u = Find<VynMetabModelU>("MU");
  ASSERT_TRUE(b && u);
  int row = 0;
  for (const AMetabRow& r : kMetabRows) {
    SCOPED_TRACE(row++);
    AMetabHeatRates heat;
    double pmet = 0.0;
    loadtest::CaptureOutput([&] { pmet = b->Compute(InputsOf(r), nullptr, heat); });
    ExpectSame(pmet, r.b, "B");
    // A volume not given is no mass: no mass-borne heat, never a cooling.
    if (r.vol0 <= 0.0) {
      EXPECT_EQ(heat.basal, 0.0);
      EXPECT_EQ(heat.activation, 0.0);
      EXPECT_EQ(heat.maintenance, 0.0);
    }
    loadtest::CaptureOutput([&] { pmet = u->Compute(InputsOf(r), nullptr, heat); });
    ExpectSame(pmet, r.u, "U");
    if (r.vol0 <= 0.0) EXPECT_EQ(heat.total, 0.0);
  }
}

TEST_F(MetabLigamentModels, SimpleEfficiencies) {
  ASSERT_EQ(Load("muscle/muscle_arm.vyn"), "") << output_;
  auto* simple = Find<VynMetabModelSimple>("MS");
  ASSERT_NE(simple, nullptr);
  EXPECT_DOUBLE_EQ(simple->Compute(10.0), 40.0);
  EXPECT_DOUBLE_EQ(simple->Compute(-10.0), -10.0 / -1.2);
  EXPECT_DOUBLE_EQ(simple->Compute(0.0), 0.0);
}

// Per model and analysis: the first muscle with an issue in full, the
// second as one summary warning, then silence until the reset.
TEST_F(MetabLigamentModels, ReportsComeOnceInFullThenOnceAsSummary) {
  VynMechObject::EvaluationCounter = 0;
  VynMechObject::DependencyWalkOn = true;
  ASSERT_EQ(Load("muscle/metab_reports.vyn"), "") << output_;
  mechtest::MechTestStudy study(&Main());
  study.ResetToLoadTimePositions(0.0);
  const double q[7] = {0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0}, qd[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 1.0};
  study.SetTime(0.1);
  study.SetAllPosCoords(q);
  study.SetAllVelCoords(qd);
  study.UpdateForces();
  const auto output = [&](const char* name) {
    auto* muscle = Find<VynMuscle>(name);
    muscle->SetRecruitedForce(10.0);
    return loadtest::CaptureOutput([&] { muscle->UpdateOutput(); });
  };
  const std::string volume =
      "Zero muscle volume :  VynMetabModelB neglects activation, maintenance and basal metabolic power contributions.";
  const std::string fibre =
      "Fiber length issue :  Normalization problem because of zero optimal fiber-length. VynMetabModelB assumes "
      "optimal fiber length at all positions.";
  const std::string several = " :  Several muscles have similar issue in this metabolic model, see previous messages. ";
  const std::string first = output("M1");
  EXPECT_NE(first.find("Metabolic model for muscle :  "), std::string::npos) << first;
  EXPECT_NE(first.find("M1"), std::string::npos) << first;
  EXPECT_NE(first.find(volume), std::string::npos) << first;
  EXPECT_NE(first.find(fibre), std::string::npos) << first;
  const std::string second = output("M2");
  EXPECT_EQ(second.find("M2"), std::string::npos) << second;
  EXPECT_NE(second.find("Metabolic model :  Zero muscle volume" + several), std::string::npos) << second;
  EXPECT_NE(second.find("Metabolic model :  Fiber length issue" + several), std::string::npos) << second;
  EXPECT_EQ(output("M3"), "");
  EXPECT_EQ(output("M1"), "");
  study.ResetToLoadTimePositions(0.0);
  const std::string rearmed = output("M3");
  EXPECT_NE(rearmed.find(volume), std::string::npos) << rearmed;
  EXPECT_NE(rearmed.find("M3"), std::string::npos) << rearmed;
}

TEST_F(MetabLigamentModels, PolynomialLigamentLaw) {
  ASSERT_EQ(Load("muscle/ligament_models.vyn"), "") << output_;
  for (const ALigamentRow& row : kLigamentRows) {
    SCOPED_TRACE(std::string(row.model) + " at " + std::to_string(row.length));
    auto* model = Find<VynLigamentModelPol>(row.model);
    ASSERT_NE(model, nullptr);
    model->SetCurrentLength(row.length);
    ExpectSame(model->GetForce(), row.force, row.model);
  }
  // The slope at the nominal strain: a1 times F1 / (L1 - L0), from both
  // sides of L1 with the linear region on.
  auto* stiff = Find<VynLigamentModelPol>("Stiff");
  const double h = 1e-6;
  stiff->SetCurrentLength(1.1 - h);
  const double below = stiff->GetForce();
  stiff->SetCurrentLength(1.1 + h);
  const double above = stiff->GetForce();
  EXPECT_NEAR((above - below) / (2.0 * h), 2.0 * 100.0 / 0.1, 0.1);
}

// Every coefficient divides by the nominal elongation eps1 * L0: without one
// the load stops at the member that took it away.
TEST_F(MetabLigamentModels, PolynomialLigamentNeedsAnElongation) {
  const struct {
    const char* arguments;
    const char* member;  // "" when the load passes
  } cases[] = {{"", ""}, {"-def STRAIN=0", "eps1"}, {"-def STRAIN=0.0 -def SLACK=2", "eps1"}, {"-def SLACK=0", "L0"}};
  const std::string path = loadtest::ModelPath("muscle/ligament_no_elongation.vyn");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    std::string header;
    output_ = loadtest::CaptureOutput(
        [&] { header = loadtest::ThrownHeader([&] { app_.LoadModel(nullptr, path, c.arguments); }); });
    if (*c.member == '\0') {
      EXPECT_EQ(header, "") << output_;
      continue;
    }
    EXPECT_NE(header.find("The nominal elongation (eps1*L0) of the ligament model must be a nonzero finite number"),
              std::string::npos)
        << header;
    EXPECT_NE(header.find(std::string("'Model.") + c.member + "'"), std::string::npos) << header;
  }
}

}  // namespace
