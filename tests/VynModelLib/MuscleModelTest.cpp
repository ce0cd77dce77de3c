// The constant, user-strength and two-element linear muscle models loaded
// from fixtures: strengths and states against their laws, the old and new
// member names with their once-per-configuration notice, the define-demand
// error, the corrected-activity rule and the calibration hand-over.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "VynModelLib/ModelLibStartup.h"
#include "VynModelLib/VynMuscleModel3E.h"
#include "VynScript/VynValueClasses.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"
#include "tests/VynScript/LoadTestSupport.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The search resumes one character after each hit, so overlapping matches count too: "aa" in "aaa"
// gives 2.
size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class MuscleModels : public modellibtest::ModelLibModelTest {
 protected:
  // The cast gives nullptr when the object at the path is not a T. The default T serves checks
  // common to every model, and a test names a derived class to reach its stiffness or its laws.
  template <class T = VynMuscleModel>
  T* Model(const char* path) {
    return dynamic_cast<T*>(Main().FindObject(path));
  }
};

TEST_F(MuscleModels, ConstantAndUserStrengths) {
  ASSERT_EQ(Load("muscle_models.vyn"), "") << output_;
  // model, Lmt, LmtDot, Ft; expected Strength (= Ft0Grad) and activity
  const struct {
    // The expected activity is ft over strength: 500 / 1000 and 225 / 450 both give 0.5.
    // Main.NoStrength is the edge case, where 0 / 0 has to come out as 0 and not as NaN.
    const char* path;
    double lmt, lmtDot, ft;
    double strength, activity;
  } cases[] = {
      {"Main.Constant", 0.3, 0.1, 500.0, 1000.0, 0.5},
      {"Main.Constant", 0.25, -0.2, 0.0, 1000.0, 0.0},
      {"Main.NoStrength", 0.3, 0.0, 0.0, 0.0, 0.0},
      {"Main.Half", 0.3, 0.0, 225.0, 450.0, 0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    VynMuscleModel* model = Model(c.path);
    // The assertion ends the test before a null model is used; the expectations below it let the
    // remaining rows run.
    ASSERT_NE(model, nullptr);
    // The user strength is a VelVar expression: evaluated as a study would.
    if (VynValue* s = dynamic_cast<VynValue*>(Main().FindObject((std::string(c.path) + ".S").c_str())))
      s->Evaluate(AMemberAttributes::VelVar, false);
    // The length goes in before the force: strength is checked straight after this call, and the
    // activity only once SetTendonForce has been given the row's ft.
    model->SetLength(c.lmt, c.lmtDot, false);
    // The reference is taken once and read again after SetTendonForce, so GetValues must hand out
    // the model's own live values. A copy would still show the state before the force was set.
    const AMuscleModelValues& v = model->GetValues();
    EXPECT_EQ(v.Strength, c.strength);
    EXPECT_EQ(v.Ft0Grad, c.strength);
    EXPECT_EQ(v.Ft0, 0.0);
    // The call has to stay silent in every row, including the one without strength, where no force
    // is asked of the muscle.
    std::string printed = loadtest::CaptureOutput([&] { model->SetTendonForce(c.ft); });
    EXPECT_EQ(printed, "");
    EXPECT_EQ(v.CorrectedActivity, c.activity);
    // These models put the whole length into the fibre: Lm and its rate equal the input exactly,
    // Lt is zero, and the fibre carries the full tendon force.
    EXPECT_EQ(v.Lm, c.lmt);
    EXPECT_EQ(v.LmDot, c.lmtDot);
    EXPECT_EQ(v.Lt, 0.0);
    EXPECT_EQ(v.Fiber.FiberForce, c.ft);
  }
  // Fibre-type constants from the fibre length with the default velocity
  // constants of the three-element model.
  const AMuscleModelValues& constant = Model("Main.Constant")->GetValues();
  EXPECT_DOUBLE_EQ(constant.SlowFiberMaxVelocity, 0.2);
  EXPECT_DOUBLE_EQ(constant.FastFiberMaxVelocity, 1.0);
  EXPECT_EQ(constant.FastFiberFraction, 0.5);
  EXPECT_EQ(constant.ConcentricEfficiency, 0.25);
  EXPECT_EQ(constant.EccentricEfficiency, -1.25);
}

TEST_F(MuscleModels, LinearModelFollowsItsLaws) {
  ASSERT_EQ(Load("muscle_models.vyn"), "") << output_;
  const struct {
    // The first three numbers of a row are the input and the rest are the expected results. The
    // included rows must keep this order, since the aggregate is filled by position.
    double lmt, lmtDot, ft;
    double strength, lt, lm, activity, lengthStrength, lengthVelocityStrength, epotT;
  } cases[] = {
#include "tests/VynModelLib/MuscleModelLinearReferences.inc"
  };
  auto* model = Model<VynMuscleModel2ELin>("Main.Linear");
  ASSERT_NE(model, nullptr);
  // The stiffness is a force over the stretch at which it is reached: 0.25 * 0.04 is a stretch of
  // 0.01, and 1200 / 0.01 gives 120000.
  EXPECT_DOUBLE_EQ(model->GetTendonStiffness(), 1200.0 / (0.25 * 0.04));
  const AMuscleModelValues& v = model->GetValues();
  // Slow fibres reach -V0, fast ones -5 V0.
  EXPECT_DOUBLE_EQ(v.SlowFiberMaxVelocity, 1.2);
  EXPECT_DOUBLE_EQ(v.FastFiberMaxVelocity, 6.0);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.lmt) + " " + std::to_string(c.lmtDot));
    model->SetLength(c.lmt, c.lmtDot, false);
    // Strength depends on the length and its rate alone here, so it is checked before the row's
    // force goes in.
    EXPECT_NEAR(v.Strength, c.strength, 1e-9);
    EXPECT_EQ(v.Ft0Grad, v.Strength);
    EXPECT_EQ(v.Ft0, 0.0);
    model->SetTendonForce(c.ft);
    // The tendon stretches with its force, so the split of the length into Lt and Lm is read only
    // after SetTendonForce.
    EXPECT_NEAR(v.Lt, c.lt, 1e-12);
    EXPECT_NEAR(v.Lm, c.lm, 1e-12);
    // Infinity minus infinity is NaN, so a tolerance cannot compare two infinite activities; such
    // rows check only that the result is infinite too.
    if (std::isinf(c.activity))
      EXPECT_TRUE(std::isinf(v.CorrectedActivity));
    else
      EXPECT_NEAR(v.CorrectedActivity, c.activity, 1e-12);
    EXPECT_NEAR(v.Fiber.LengthStrength, c.lengthStrength, 1e-9);
    EXPECT_NEAR(v.Fiber.LengthVelocityStrength, c.lengthVelocityStrength, 1e-9);
    EXPECT_EQ(v.Fiber.FiberLength, v.Lm);
    EXPECT_NEAR(v.EPOTt, c.epotT, 1e-9);
    // The tendon is the only part that stores elastic energy in this model, so the total must
    // equal the tendon's share exactly.
    EXPECT_EQ(v.EPOTmt, v.EPOTt);
  }
}

// Notices when a model gives a length or strain in its old name: one per
// configuration, on the first old member met, whatever else it gives.
TEST_F(MuscleModels, OldNamesGiveOneNoticePerConfiguration) {
  // The "is ignored" rows expect the value of the new member to win, and the "deprecated" rows
  // expect the value of the old one to be used.
  const struct {
    const char* model;
    const char* notice;
    const char* path;
    double lf0, strain;
  } cases[] = {
      {"muscle_lfbar_ignored.vyn", "Lfbar is ignored, Lf0 is used.", "Main.Second", 0.1, 0.05},
      {"muscle_old_names.vyn",
       "Lfbar and Espilonbar are deprecated objects. It is recommended to use Lf0 and Epsilon0, respectively.",
       "Main.Old", 0.2, 0.04},
      {"muscle_3e_gammabar.vyn", "Gammabar is ignored, Gamma0 is used.", "Main.Both", 0.1, 0.05},
      {"muscle_3e_old_names.vyn",
       "Lfbar, Gammabar, and Espilonbar are deprecated objects. It is recommended to use Lf0, Gamma0, and "
       "Epsilon0, respectively.",
       "Main.Old", 0.12, 0.06},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    ASSERT_EQ(Load(c.model), "") << output_;
    EXPECT_EQ(Count(output_, c.notice), 1u) << output_;
    // Both wordings are added up, so a second notice of either kind fails the row. A notice that
    // names three old members still counts as one.
    EXPECT_EQ(Count(output_, "deprecated objects") + Count(output_, "is ignored"), 1u) << output_;
    VynMuscleModel* model = Model(c.path);
    ASSERT_NE(model, nullptr);
    // No row expects 0.0, so a read that leaves the variable untouched fails the comparison below.
    double lf0 = 0.0;
    model->GetEffectiveLf0()->GetData()->GetDouble(lf0, 0);
    EXPECT_EQ(lf0, c.lf0);
    // The two-element model is checked through its stiffness, where the strain is a divisor: 1000
    // / (0.2 * 0.05) is 100000, and a strain of 0.04 gives 125000.
    if (auto* linear = dynamic_cast<VynMuscleModel2ELin*>(model))
      EXPECT_DOUBLE_EQ(linear->GetTendonStiffness(), 1000.0 / (0.2 * c.strain));
    if (auto* three = dynamic_cast<VynMuscleModel3E*>(model)) {
      EXPECT_EQ(three->GetLaws().GetParameters().Epsilon0, c.strain);
      EXPECT_EQ(three->GetLaws().GetParameters().Lf0, c.lf0);
    }
    // A configuration update of any muscle model lets the next notice out.
    EXPECT_EQ(loadtest::CaptureOutput([&] { model->ValidateValuesOfMoment(AMemberAttributes::DesignVar); }), "");
    // The load has already used up the notice, so the validation above prints nothing and the one
    // below prints it again. The update runs outside both captures, so its own output is not
    // counted.
    model->UpdateConfig();
    const std::string again =
        loadtest::CaptureOutput([&] { model->ValidateValuesOfMoment(AMemberAttributes::DesignVar); });
    EXPECT_EQ(Count(again, c.notice), 1u) << again;
  }
  // Gamma0 exists only for the three-element rows, so it is checked apart from the table. The loop
  // leaves its last model loaded, hence the fresh load.
  ASSERT_EQ(Load("muscle_3e_gammabar.vyn"), "");
  EXPECT_EQ(Model<VynMuscleModel3E>("Main.Both")->GetLaws().GetParameters().Gamma0, 0.2);
  ASSERT_EQ(Load("muscle_3e_old_names.vyn"), "");
  EXPECT_EQ(Model<VynMuscleModel3E>("Main.Old")->GetLaws().GetParameters().Gamma0, 0.25);
}

TEST_F(MuscleModels, LengthAndStrainInNeitherFormStopTheLoad) {
  const struct {
    const char* model;
    const char* member;
  } cases[] = {
      {"muscle_no_lf0.vyn", "Lf0"},
      {"muscle_no_epsilon.vyn", "Epsilon0"},
      {"muscle_3e_no_epsilon.vyn", "Epsilon0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    // Load returns the error's header instead of throwing, so one string is searched for both the
    // message and the name of the member.
    const std::string header = Load(c.model);
    EXPECT_NE(header.find("Obligatory initialization of member"), std::string::npos) << header;
    EXPECT_NE(header.find(c.member), std::string::npos) << header;
  }
}

TEST_F(MuscleModels, CorrectedActivityRule) {
  // The ratio is a static function and needs no loaded model; this parentless folder only stands
  // in as the object passed along with the numbers.
  VynFolder owner(
      nullptr, ACollectedStr::Get("Owner"),
      AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::NotDefinedDemand, AMemberAttributes::Normal));
  const char* kMessage = "Bad muscle activity calculation: Muscle force and strength leads to NaN.";
  const struct {
    // A NaN quotient is reported only when there is a force to speak of: with a NaN strength, 1e-7
    // stays silent and 1e-6 prints the message. Negative and NaN forces give 0 silently, and
    // infinity over infinity is NaN and is reported. The result is 0 in each of these cases, never
    // NaN.
    double force, strength, ratio;
    bool message;
  } cases[] = {
      {500.0, 1000.0, 0.5, false}, {0.0, 1000.0, 0.0, false},       {-3.0, 1000.0, 0.0, false},
      {kNaN, 1000.0, 0.0, false},  {1e-7, kNaN, 0.0, false},        {1e-6, kNaN, 0.0, true},
      {500.0, kNaN, 0.0, true},    {HUGE_VAL, HUGE_VAL, 0.0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.force) + " / " + std::to_string(c.strength));
    // No row expects -1, so the comparison also shows that the call delivered a result.
    double ratio = -1.0;
    const std::string printed =
        loadtest::CaptureOutput([&] { ratio = VynMuscleModel::ActivityRatio(&owner, c.force, c.strength); });
    EXPECT_EQ(ratio, c.ratio);
    EXPECT_EQ(Count(printed, kMessage), c.message ? 1u : 0u) << printed;
    if (c.message) EXPECT_NE(printed.find("ERROR"), std::string::npos) << printed;
  }
}

// Records what a model hands to the calibration.
class RecordingCalibration : public IMuscleCalibration {
 public:
  // Calls are kept in the order they arrive, and the comparison of the vectors below depends on
  // that order as well as on names and values.
  void SetCalibratedLength(VynVar* member, double value) override {
    handed.emplace_back(member->GetName().Str(), value);
  }
  std::vector<std::pair<std::string, double>> handed;
};

TEST_F(MuscleModels, CalibrationIsHandedTheLengthMembers) {
  ASSERT_EQ(Load("muscle_models.vyn"), "") << output_;
  using Handed = std::vector<std::pair<std::string, double>>;
  const struct {
    const char* path;
    // The linear model hands over its fibre length under both the new and the old name with the
    // same value. The constant model has no tendon length to hand over, so its second list is
    // empty.
    Handed fiber, tendon;
  } cases[] = {
      {"Main.Constant", {{"Lf0", 0.3}}, {}},
      {"Main.Linear", {{"Lf0", 0.3}, {"Lfbar", 0.3}}, {{"Lt0", 0.4}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Separate recorders keep the two calls apart, so a tendon member handed over by the fibre
    // call would show up in the wrong list.
    RecordingCalibration fiber, tendon;
    Model(c.path)->SetCalibratedFiberLength(fiber, 0.3);
    Model(c.path)->SetCalibratedTendonLength(tendon, 0.4);
    EXPECT_EQ(fiber.handed, c.fiber);
    EXPECT_EQ(tendon.handed, c.tendon);
  }
}

}  // namespace
