// The three-element muscle model: strengths and states against an
// independent solution of its equilibrium (muscle_model_references.py:
// SciPy's brentq for the tendon lengths, quadrature for the energies), the
// identities of its laws, its messages and when it searches.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "VynModelLib/ModelLibStartup.h"
#include "VynModelLib/VynMuscleModel3E.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"
#include "tests/VynScript/LoadTestSupport.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct AReference {
  const char* model;
  bool legacy;
  double lmt, lmtDot, ft;
  double strength, ft0, ft0Grad, fp, pennationAngle, lt, lm, activity, epotT, epotP;
};

const AReference kReferences[] = {
#include "tests/VynModelLib/MuscleModelReferences.inc"
};

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

void ExpectRelative(double actual, double expected, double tolerance, const char* what) {
  // Relative to the expected value: a zero angle must come out exactly 0.
  EXPECT_NEAR(actual, expected, tolerance * std::fabs(expected)) << what;
}

class Muscle3E : public modellibtest::ModelLibModelTest {
 protected:
  VynMuscleModel3E* Model(const char* name) {
    return dynamic_cast<VynMuscleModel3E*>(Main().FindObject((std::string("Main.") + name).c_str()));
  }

  void CheckReferences(bool legacy) {
    for (const AReference& r : kReferences) {
      if (r.legacy != legacy) continue;
      SCOPED_TRACE(std::string(r.model) + " Lmt " + std::to_string(r.lmt) + " LmtDot " + std::to_string(r.lmtDot));
      VynMuscleModel3E* model = Model(r.model);
      ASSERT_NE(model, nullptr);
      const double f0 = model->GetLaws().GetParameters().F0;
      const AMuscleModelValues& v = model->GetValues();
      std::string printed = loadtest::CaptureOutput([&] { model->SetLength(r.lmt, r.lmtDot, false); });
      EXPECT_EQ(printed, "");
      EXPECT_NEAR(v.Strength, r.strength, f0 * 1e-7);
      EXPECT_NEAR(v.Ft0, r.ft0, f0 * 1e-7);
      EXPECT_NEAR(v.Ft0Grad, r.ft0Grad, f0 * 1e-7);
      printed = loadtest::CaptureOutput([&] { model->SetTendonForce(r.ft); });
      EXPECT_EQ(printed, "");
      EXPECT_NEAR(v.Fp, r.fp, f0 * 1e-7);
      ExpectRelative(v.PennationAngle, r.pennationAngle, 1e-7, "PennationAngle");
      ExpectRelative(v.Lt, r.lt, 1e-7, "Lt");
      ExpectRelative(v.Lm, r.lm, 1e-7, "Lm");
      ExpectRelative(v.CorrectedActivity, r.activity, 1e-7, "CorrectedActivity");
      ExpectRelative(v.EPOTt, r.epotT, 1e-9, "EPOTt");
      ExpectRelative(v.EPOTp, r.epotP, 1e-9, "EPOTp");
      EXPECT_EQ(v.EPOTmt, v.EPOTp + v.EPOTt);
      EXPECT_EQ(v.LmDot, r.lmtDot);
    }
  }
};

TEST_F(Muscle3E, StrengthAndStateMatchTheEquilibrium) {
  ASSERT_EQ(Load("muscle_3e.vyn"), "") << output_;
  CheckReferences(false);
  // Parameters as the model gives them, defaults where it does not.
  const AMuscle3EParameters& a = Model("A")->GetLaws().GetParameters();
  EXPECT_EQ(a.Jt, 3.0);
  EXPECT_EQ(a.PEFactor, 5.0);
  EXPECT_FALSE(a.LegacyPennation);
  EXPECT_EQ(Model("C")->GetLaws().GetParameters().K2, 6.0);
  // The search interval and the fibre-type constants.
  EXPECT_DOUBLE_EQ(Model("A")->GetTendonSearchLow(), 0.2 * (1.0 - 0.025));
  EXPECT_DOUBLE_EQ(Model("A")->GetTendonSearchHigh(), 0.2 * 1.5);
  const AMuscleModelValues& c = Model("C")->GetValues();
  EXPECT_EQ(c.FastFiberFraction, 0.7);
  EXPECT_DOUBLE_EQ(c.SlowFiberMaxVelocity, 1.5 * 0.12);
  EXPECT_DOUBLE_EQ(c.FastFiberMaxVelocity, 7.5 * 0.12);
  // A trial tendon length that leaves no room for a pennated fibre: it
  // stands at a right angle with no length.
  VynMuscleModel3E* steep = Model("C");
  steep->SetLength(0.3, 0.0, false);
  steep->Residual(1.0, 0.3);
  EXPECT_EQ(steep->GetFiberLength(), 0.0);
  EXPECT_EQ(std::fabs(steep->GetValues().PennationAngle), 1.5707963267948966);
}

TEST_F(Muscle3E, LegacyPennationMatchesItsEquilibrium) {
  ASSERT_EQ(Load("muscle_3e_legacy.vyn"), "") << output_;
  EXPECT_TRUE(Model("A")->GetLaws().GetParameters().LegacyPennation);
  CheckReferences(true);
}

TEST_F(Muscle3E, LawIdentities) {
  AMuscle3EParameters p;
  p.F0 = 1000.0, p.Lf0 = 0.1, p.Lt0 = 0.2, p.Epsilon0 = 0.05, p.Fcfast = 0.3;
  for (bool legacy : {false, true}) {
    SCOPED_TRACE(legacy ? "legacy" : "current");
    p.LegacyPennation = legacy;
    const AMuscle3ELaws laws(p);
    EXPECT_EQ(laws.ForceLength(0.1, 0.0), 1.0);
    EXPECT_EQ(laws.ForceLength(0.0, 0.0), 0.0);
    EXPECT_EQ(laws.ForceLength(-0.1, 0.0), 0.0);
    EXPECT_EQ(laws.ForceVelocity(0.0), 1.0);
    EXPECT_NEAR(laws.ForceVelocity(-laws.GetMaxVelocity()), 0.0, 1e-15);
    const double vcap = laws.GetVelocityCap();
    EXPECT_DOUBLE_EQ(vcap, 0.3 * (0.3 * 8.0 + 2.0) * 0.1);
    EXPECT_DOUBLE_EQ(laws.ForceVelocity(vcap), 1.3);
    for (double beyond : {vcap * 1.01, vcap * 3.0, 1e6})
      EXPECT_EQ(laws.ForceVelocity(beyond), laws.ForceVelocity(vcap));
    // The tendon law and its inverse: slack, exponential, linear.
    const double ltF = laws.GetTendonLengthAtF0();
    EXPECT_DOUBLE_EQ(laws.TendonForce(ltF), 1000.0);
    EXPECT_EQ(laws.TendonForce(0.2), 0.0);
    for (double lt : {0.2, 0.2025, 0.205, 0.2099, ltF, 0.22, 0.3})
      EXPECT_NEAR(laws.TendonLength(laws.TendonForce(lt)), lt, 1e-14) << lt;
    EXPECT_EQ(laws.TendonLength(laws.TendonForce(0.19)), 0.2);
    EXPECT_LT(laws.TendonForce(0.19), 0.0);
    EXPECT_EQ(laws.ParallelForce(0.0999), 0.0);
    EXPECT_DOUBLE_EQ(laws.ParallelForce(0.5), 1000.0);
    EXPECT_NEAR(AMuscle3ELaws::SpringEnergy(0.2, 0.2, ltF, 1000.0, 3.0), 0.0, 1e-12);
  }
  // Away from the optimal length the legacy form at a zero angle (a quarter
  // degree) differs slightly from the logarithmic form.
  p.LegacyPennation = false;
  const double current = AMuscle3ELaws(p).ForceLength(0.08, 0.0);
  p.LegacyPennation = true;
  const double legacy = AMuscle3ELaws(p).ForceLength(0.08, 0.0);
  EXPECT_NE(current, legacy);
  EXPECT_NEAR(current, legacy, 1e-3);
}

TEST_F(Muscle3E, OverstretchAndZeroLength) {
  ASSERT_EQ(Load("muscle_3e_messages.vyn"), "") << output_;
  VynMuscleModel3E* model = Model("Plain");
  const double limit = 2.0 * 0.1 + 1.2 * 0.2;
  const AMuscleModelValues& v = model->GetValues();
  const char* kWarning = "The muscle has been stretched too much";
  const struct {
    double lmt;
    bool reset;
    size_t warnings;
  } steps[] = {
      {limit, false, 0},         // at the limit the muscle still has strength
      {limit + 1e-9, false, 1},  // just above: one warning
      {limit + 0.01, false, 0},  // not again in the same analysis
      {0.0, false, 0},           // no length yet: silent
      {limit + 0.02, true, 1},   // a new analysis warns again
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.lmt);
    if (s.reset) model->ResetUpdateStamps();
    const std::string printed = loadtest::CaptureOutput([&] { model->SetLength(s.lmt, 0.0, false); });
    EXPECT_EQ(Count(printed, kWarning), s.warnings) << printed;
    if (s.warnings) EXPECT_NE(printed.find("Muscle without strength"), std::string::npos) << printed;
    if (s.lmt == limit) {
      EXPECT_GT(v.Strength, 0.0);
      continue;
    }
    EXPECT_EQ(v.Strength, 0.0);
    EXPECT_EQ(v.Ft0, 0.0);
    EXPECT_EQ(v.Ft0Grad, 0.0);
    EXPECT_EQ(v.Lt, 0.2);
    EXPECT_EQ(v.PennationAngle, 1.5707963267948966);
    EXPECT_EQ(v.Fiber.FiberLength, 0.0);
  }
}

TEST_F(Muscle3E, PennationCloseToNinetyDegreesWarnsEveryTime) {
  ASSERT_EQ(Load("muscle_3e_messages.vyn"), "") << output_;
  VynMuscleModel3E* model = Model("Steep");
  for (double lmt : {0.1505, 0.1506}) {
    const std::string printed = loadtest::CaptureOutput([&] { model->SetLength(lmt, 0.0, false); });
    EXPECT_EQ(Count(printed, "Pennation angle close to 90 degrees"), 1u) << printed;
    EXPECT_NE(model->GetValues().Strength, 0.0);
  }
  const std::string printed = loadtest::CaptureOutput([&] { model->SetLength(0.22, 0.0, false); });
  EXPECT_EQ(printed, "");
}

TEST_F(Muscle3E, FailedSearchGivesNoStrengthAndOneErrorPerAnalysis) {
  ASSERT_EQ(Load("muscle_3e_messages.vyn"), "") << output_;
  VynMuscleModel3E* model = Model("Stiff");
  const AMuscleModelValues& v = model->GetValues();
  // A stiff parallel element carries more than the tendon at the far end
  // of the search interval: no sign change.
  const struct {
    double lmt;
    bool reset;
    bool error;
  } steps[] = {{0.40, false, true}, {0.401, false, false}, {0.402, true, true}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.lmt);
    if (s.reset) model->ResetUpdateStamps();
    EXPECT_TRUE(model->IsFailureMessagePending() == s.error);
    const std::string header = loadtest::ThrownHeader([&] { model->SetLength(s.lmt, 0.0, false); });
    EXPECT_EQ(header.find("Convergence failed") != std::string::npos, s.error) << header;
    EXPECT_FALSE(model->IsFailureMessagePending());
    // Never the laws at a tendon length of 0: no strength at all.
    EXPECT_EQ(v.Strength, 0.0);
    EXPECT_EQ(v.Ft0, 0.0);
    EXPECT_EQ(v.Ft0Grad, 0.0);
    EXPECT_EQ(v.Lt, 0.2);
  }
  // The model recovers where an equilibrium exists.
  model->SetLength(0.3, 0.0, false);
  EXPECT_GT(v.Strength, 0.0);
}

TEST_F(Muscle3E, NegativeFibreForceIsCorrected) {
  ASSERT_EQ(Load("muscle_3e_messages.vyn"), "") << output_;
  VynMuscleModel3E* model = Model("Plain");
  const AMuscleModelValues& v = model->GetValues();
  const char* kWarning = "Internal muscle model equilibrium corrected: extreme conditions led to negative fiber force.";
  // The fibres stretched well past their optimal length carry more passive
  // force than a tendon force of 1 N.
  model->SetLength(0.35, 0.0, false);
  for (int repeat = 0; repeat < 2; ++repeat) {
    const std::string printed = loadtest::CaptureOutput([&] { model->SetTendonForce(1.0); });
    EXPECT_EQ(Count(printed, kWarning), 1u) << printed;
    EXPECT_EQ(model->GetContractileForce(), 0.0);
    EXPECT_EQ(v.Fiber.FiberForce, 0.0);
    EXPECT_EQ(v.CorrectedActivity, 0.0);
    EXPECT_DOUBLE_EQ(v.Fp, 1.0);  // no pennation: all of the tendon force
  }
  // A tendon force of 0: slack tendon, no passive force, no activity.
  const std::string printed = loadtest::CaptureOutput([&] { model->SetTendonForce(0.0); });
  EXPECT_EQ(printed, "");
  EXPECT_EQ(v.Lt, 0.2);
  EXPECT_EQ(model->GetParallelForce(), 0.0);
  EXPECT_EQ(v.CorrectedActivity, 0.0);
}

TEST_F(Muscle3E, UnchangedInputsDoNotSearchAgain) {
  ASSERT_EQ(Load("muscle_3e_messages.vyn"), "") << output_;
  VynMuscleModel3E* model = Model("Plain");
  const struct {
    double lmt, lmtDot;
    bool recompute;
    bool searches;
  } steps[] = {
      {0.3, 0.1, false, true},  {0.3, 0.1, false, false}, {0.3, 0.1, true, true},   {0.3, 0.2, false, true},
      {0.31, 0.2, false, true}, {kNaN, 0.2, false, true}, {kNaN, 0.2, false, true}, {0.3, 0.2, false, true},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(std::to_string(s.lmt) + " " + std::to_string(s.lmtDot) + (s.recompute ? " recompute" : ""));
    const int64_t before = model->GetResidualEvaluations();
    loadtest::ThrownHeader([&] { model->SetLength(s.lmt, s.lmtDot, s.recompute); });
    EXPECT_EQ(model->GetResidualEvaluations() != before, s.searches);
  }
}

}  // namespace
