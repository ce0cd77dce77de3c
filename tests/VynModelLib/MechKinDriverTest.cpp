// Drivers on the joint angle of the pendulum of driver/pendulum.vyn: the
// test study writes the motion each driver prescribes, and the residuals
// are zero, or the offset added to the motion; the defaults, the force-
// dependent rule, the mechanical power and the marker; every load message
// of driver/errors.vyn; and the data files of driver/files.vyn.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "VynModelLib/VynKinDriver.h"
#include "VynModelLib/VynKinEqDriver.h"
#include "VynModelLib/VynKinEqInterPolDriver.h"
#include "VynModelLib/VynMechStudyBase.h"
#include "VynModelLib/VynReacForce.h"
#include "VynScript/MainFolderOps.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnParamSupport.h"
#include "math/InternParamInterpol.h"
#include "math/InterpolFunction.h"
#include "mech/KinDriverValues.h"
#include "tests/VynModelLib/support/MechStudyFixture.h"
#include "tests/VynModelLib/support/MechTestStudy.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"
#include "tests/VynScript/LoadTestSupport.h"

namespace {

/// Angle, rate and acceleration of a motion at t.
struct Motion {
  // The order matters: the tests build a Motion by position, as {q, qd, qdd}, and an empty
  // initialiser gives a motion at rest at angle zero.
  double q, qd, qdd;
};
using MotionFn = std::function<Motion(double)>;

/// The numbers of member of the object named name below folder.
std::vector<double> ValuesOf(VynFolder& folder, const char* name, const char* member) {
  // A missing object, an object that is no folder, a missing member or a member that is no value
  // each gives an empty vector, so a comparison with expected numbers fails instead of reading
  // through a null pointer.
  VynObject* object = folder.FindMemberByName(ACollectedStr(name));
  if (object == nullptr || !object->IsFolder()) return {};
  VynObject* value = static_cast<VynFolder*>(object)->FindMemberByName(ACollectedStr(member));
  if (value == nullptr || !value->IsKindOf(VynValue::RuntimeClass())) return {};
  // FloatsOf gives a view of the numbers. They are copied out here, so the result no longer
  // depends on the value's storage, which a later load or "Set Value" may replace.
  const std::span<const double> numbers = fnparam::FloatsOf(static_cast<const VynValue*>(value));
  return {numbers.begin(), numbers.end()};
}

// These points feed the reference interpolations and must equal those of the Ip drivers in the
// fixture. InterpolationEnds relies on the same end values, 0.0 and 0.3.
constexpr double kT[] = {0.0, 0.5, 1.0, 1.5, 2.0};
constexpr double kData[] = {0.0, 0.2, 0.1, 0.4, 0.3};

// Base of the tests on the loaded pendulum. Each test gets a fresh model and a study over it; the
// test sets time and coordinates directly and reads the driver's residual buffers, with no
// analysis run in between.
class DriverPendulum : public modellibtest::ModelLibModelTest {
 protected:
  void SetUp() override {
    // Both are static members shared by all mechanical objects, so they are set before the load to
    // give every test the same start, whatever ran before it in the process.
    VynMechObject::EvaluationCounter = 0;
    VynMechObject::DependencyWalkOn = true;
    // A fatal failure in SetUp keeps the test body from running, so no test works on a model that
    // did not load.
    ASSERT_EQ(Load("driver/pendulum.vyn"), "");
    study_ = std::make_unique<mechtest::MechTestStudy>(&Main());
    // Place hands over the coordinates of exactly one segment, seven positions and six rates; a
    // second segment would make its arrays too short.
    ASSERT_EQ(study_->GetSegs().size(), 1u);
    study_->ResetToLoadTimePositions();
  }

  // A missing name is reported here, but an object of another class yields only a null pointer.
  // The table tests therefore assert on the result before they use it.
  template <class T = VynKinEqDriver>
  T* Driver(const char* name) {
    VynObject* object = Main().FindMemberByName(ACollectedStr(name));
    EXPECT_NE(object, nullptr) << name;
    return object != nullptr && object->IsKindOf(T::RuntimeClass()) ? static_cast<T*>(object) : nullptr;
  }

  /// The arm turned by m.q about z at time t, with the rates of m.
  void Place(double t, const Motion& m) {
    study_->SetTime(t);
    // Three translations, then the rotation as a unit quaternion with the scalar first, which
    // takes half the angle: for q = 0.35 the entries are cos 0.175 = 0.985 and sin 0.175 = 0.174.
    // The translations stay zero, so the arm turns about the origin.
    const double q[7] = {0, 0, 0, std::cos(m.q / 2), 0, 0, std::sin(m.q / 2)};
    // With rotation about z alone, the angle's rate is the last of the three angular components,
    // and its acceleration likewise.
    const double qd[6] = {0, 0, 0, 0, 0, m.qd};
    const double qdd[6] = {0, 0, 0, 0, 0, m.qdd};
    study_->SetAllPosCoords(q);
    study_->SetAllVelCoords(qd);
    study_->SetAllAccCoords(qdd);
  }

  /// Residuals of the driver's first component.
  static Motion Residual(const VynKinEqDriver* driver) {
    // A residual is the measured value minus the driven one. Only element 0 is read, so this suits
    // drivers of one coordinate.
    return {driver->PosBuffer()[0], driver->VelBuffer()[0], driver->AccBuffer()[0]};
  }

  std::unique_ptr<mechtest::MechTestStudy> study_;
};

// Start position p, start rate v and constant acceleration a. With p = 0.1, v = 0.4, a = -0.3 and
// t = 0.5 this gives 0.2625, 0.25 and -0.3.
Motion Quadratic(double p, double v, double a, double t) { return {p + v * t + 0.5 * a * t * t, v + a * t, a}; }

// sum c_k t^k written out power by power.
Motion Power(const std::vector<double>& c, double t) {
  Motion m{0, 0, 0};
  for (size_t k = 0; k < c.size(); ++k) {
    m.q += c[k] * std::pow(t, k);
    // The guards drop terms whose derivative is zero. They also keep k - 1 and k - 2 from wrapping
    // round, since k is unsigned: at k = 0 the exponent would be huge and zero times infinity
    // would spoil the sum.
    if (k >= 1) m.qd += k * c[k] * std::pow(t, k - 1);
    if (k >= 2) m.qdd += k * (k - 1.0) * c[k] * std::pow(t, k - 2);
  }
  return m;
}

// The reference is the mechanics library's own series evaluated directly, so the comparison checks
// what the driver passes to it and reads from it. CosSinSeries further down is the independent
// closed form.
Motion Fourier(AMech::FourierSeriesType type, double t) {
  static const double a[] = {0.1, 0.2, -0.1}, b[] = {9.0, 0.3, 0.05};
  AMech::CFourierDriverValues values;
  values.Configure(type, std::numbers::pi, a, b, 1, 3);
  Motion m{};
  // The second argument is the order of the derivative: 0, 1 and 2 fill angle, rate and
  // acceleration.
  values.Evaluate(t, 0, &m.q);
  values.Evaluate(t, 1, &m.qd);
  values.Evaluate(t, 2, &m.qdd);
  return m;
}

// The numerical core's interpolation of the fixture's points.
MotionFn Interpolation(std::shared_ptr<AInterpolFunction> f) {
  // The lambda holds a share of the interpolation, which therefore lives as long as any copy of
  // the returned function. All copies use the one object, so each call sets the parameter anew
  // before it reads.
  return [f](double t) {
    Motion m{};
    // A time the interpolation refuses is reported as a failure here, so a reference motion is not
    // taken from it unnoticed.
    EXPECT_TRUE(f->SetParameter(t));
    f->GetOutput(&m.q, 0);
    f->GetOutput(&m.qd, 1);
    f->GetOutput(&m.qdd, 2);
    return m;
  };
}

TEST_F(DriverPendulum, EachDriverKindHoldsItsMotionAndReportsAnOffset) {
  using AMech::FourierSeriesType;
  // One row for each driver of the fixture with the motion it must prescribe, written
  // independently of the driver object. A changed coefficient in the fixture needs the same change
  // here.
  const struct {
    const char* name;
    MotionFn motion;
  } cases[] = {
      {"Simple", [](double t) { return Quadratic(0.1, 0.4, -0.3, t); }},
      {"SimpleVelOnly", [](double t) { return Quadratic(0.0, 0.4, 0.0, t); }},
      {"Poly",
       [](double t) {
         return Power({0.1, 0.3, -0.2, 0.05, 0.01, -0.004}, t);
       }},
      {"FourierCosSin", [](double t) { return Fourier(FourierSeriesType::CosSin, t); }},
      {"FourierCos", [](double t) { return Fourier(FourierSeriesType::Cos, t); }},
      {"FourierSin", [](double t) { return Fourier(FourierSeriesType::Sin, t); }},
      {"Sum",
       [](double t) {
         // The sum is expected to add its three parts in value, rate and acceleration alike. At t
         // = 1 they give 0.35, -0.03 and 0.45, together 0.77. The first part has the same
         // coefficients as the row Motion.
         const Motion g = Power({0.05, 0.1, 0.2}, t), h = Power({0.0, -0.05, 0.0, 0.02}, t),
                      s = Quadratic(0.2, 0.1, 0.3, t);
         return Motion{g.q + h.q + s.q, g.qd + h.qd + s.qd, g.qdd + h.qdd + s.qdd};
       }},
      {"Plain",
       [](double) {
         return Motion{0, 0, 0};
       }},
      {"Motion",
       [](double t) {
         return Power({0.05, 0.1, 0.2}, t);
       }},
      {"IpConstant",
       [](double) {
         return Motion{0, 0, 0};
       }},
      {"IpLinear", Interpolation(std::make_shared<APiecewiseLinearInterpol>(5, kT, kData, 1))},
      {"IpBezier", Interpolation(std::make_shared<ABezierInterpol>(5, kT, kData, 1))},
      {"IpBspline", Interpolation(std::make_shared<ABsplineInterpol>(5, kT, kData, 4, 1))},
  };
  // The three offsets differ in size and sign, so a residual that landed in the wrong buffer or
  // had its sign turned would show.
  const Motion offset{1e-3, -2e-3, 3e-3};
  for (const auto& c : cases) {
    VynKinEqDriver* driver = Driver(c.name);
    ASSERT_NE(driver, nullptr) << c.name;
    ASSERT_EQ(driver->GetDim(), 1) << c.name;
    // The times 0.5, 1.0 and 1.5 fall on points of kT and the others between them. All lie inside
    // the range, since the ends behave differently and have their own test.
    for (const double t : {0.3, 0.5, 0.77, 1.0, 1.25, 1.5, 1.6}) {
      const Motion m = c.motion(t);
      Place(t, m);
      const Motion r = Residual(driver);
      EXPECT_NEAR(r.q, 0.0, 1e-12) << c.name << " t " << t;
      EXPECT_NEAR(r.qd, 0.0, 1e-12) << c.name << " t " << t;
      EXPECT_NEAR(r.qdd, 0.0, 1e-12) << c.name << " t " << t;
      // The first placement alone would also pass for a driver whose residuals are always zero.
      // The second, off the motion by a known amount, must return just that amount.
      Place(t, {m.q + offset.q, m.qd + offset.qd, m.qdd + offset.qdd});
      const Motion off = Residual(driver);
      EXPECT_NEAR(off.q, offset.q, 1e-12) << c.name << " t " << t;
      EXPECT_NEAR(off.qd, offset.qd, 1e-12) << c.name << " t " << t;
      EXPECT_NEAR(off.qdd, offset.qdd, 1e-12) << c.name << " t " << t;
    }
  }
}

TEST_F(DriverPendulum, SmallExamplesAndOpenStartValues) {
  VynKinEqDriver* simple = Driver("Simple");
  study_->SetTime(0.5);
  // The driven position follows from the time alone, with no coordinates placed: 0.1 + 0.2 -
  // 0.0375 = 0.2625, where 0.15 is half of the acceleration's 0.3.
  EXPECT_NEAR(simple->GetDriverPos()[0], 0.1 + 0.4 * 0.5 - 0.15 * 0.25, 1e-15);
  // Left open, the start values are zeros of nDim elements, not set by the model.
  EXPECT_EQ(ValuesOf(Main(), "SimpleVelOnly", "DriverPos"), std::vector<double>{0.0});
  EXPECT_EQ(ValuesOf(Main(), "SimpleVelOnly", "DriverAcc"), std::vector<double>{0.0});
  for (const char* member : {"DriverPos0", "DriverVel0", "DriverAcc0"})
    EXPECT_EQ(ValuesOf(Main(), "Plain", member), std::vector<double>{0.0}) << member;
  // The sum's current values are its outputs.
  VynKinEqDriver* sum = Driver("Sum");
  study_->SetTime(0.9);
  // Exact equality is meant: both sides are read after the same SetTime, one through the script
  // member and one through the C++ call, and must be the same number.
  EXPECT_EQ(ValuesOf(Main(), "Sum", "DriverPos"), std::vector<double>{sum->GetDriverPos()[0]});
  EXPECT_EQ(ValuesOf(Main(), "Sum", "DriverVel"), std::vector<double>{sum->GetDriverVel()[0]});
  EXPECT_EQ(ValuesOf(Main(), "Sum", "DriverAcc"), std::vector<double>{sum->GetDriverAcc()[0]});
}

TEST_F(DriverPendulum, MotionAndMarkerAreSoftWithoutReaction) {
  const struct {
    const char* name;
    int32_t type;
    int32_t reaction;
  } cases[] = {{"Plain", 7, VynReacForce::On},
               {"Simple", 7, VynReacForce::On},
               {"Motion", 8, VynReacForce::Off},
               {"Marker", 8, VynReacForce::Off},
               {"Marker02", 8, VynReacForce::Off}};
  for (const auto& c : cases) {
    // VynKinEq is the class all rows can be fetched as, equation drivers and markers alike.
    VynKinEq* driver = Driver<VynKinEq>(c.name);
    ASSERT_NE(driver, nullptr) << c.name;
    // The markers have more than one component, three for Marker and two for Marker02, and each
    // must carry the type and reaction of its row.
    for (int32_t i = 0; i < driver->GetDim(); ++i) {
      EXPECT_EQ(driver->GetCTypeValue(i), c.type) << c.name << " " << i;
      EXPECT_FALSE(driver->IsForceDepType(i)) << c.name;
      EXPECT_EQ(driver->GetReaction()->GetType(i), c.reaction) << c.name << " " << i;
    }
  }
}

// Held by force-dependent kinematics, a component keeps its measured rates
// while its position has the offset and d taken off.
TEST_F(DriverPendulum, AForceDependentComponentKeepsItsMeasuredRates) {
  study_->SetForceDepKinematics(true);
  VynKinEqDriver* driver = Driver("Held");
  // The offset is taken off the position only. At t = 0.6 the driven position is 0.1 + 0.24 -
  // 0.054 = 0.286, so the residual is 0.4 - 0.05 - 0.286 = 0.064, while rate and acceleration stay
  // at -0.7 and 1.3.
  driver->SetForceDepOffset(0, 0.05);
  const double t = 0.6;
  const Motion m{0.4, -0.7, 1.3};
  Place(t, m);
  const Motion d = Quadratic(0.1, 0.4, -0.3, t);
  EXPECT_TRUE(driver->IsForceDependent(0));
  EXPECT_NEAR(driver->PosBuffer()[0], m.q - 0.05 - d.q, 1e-14);
  EXPECT_NEAR(driver->VelBuffer()[0], m.qd, 1e-14);
  EXPECT_NEAR(driver->AccBuffer()[0], m.qdd, 1e-14);
  // The same driver type outside force-dependent kinematics subtracts all.
  study_->SetForceDepKinematics(false);
  // The same motion is placed again so that only the mode differs. The driven rate 0.4 - 0.18 =
  // 0.22 now comes off as well, and the residual changes from -0.7 to -0.92.
  Place(t, m);
  EXPECT_FALSE(driver->IsForceDependent(0));
  EXPECT_NEAR(driver->VelBuffer()[0], m.qd - d.qd, 1e-14);
}

TEST_F(DriverPendulum, PowerIsTheReactionTimesTheDriverRate) {
  const double t = 0.8, force = 5.0;
  study_->SetTime(t);
  VynKinEqDriver* simple = Driver("Simple");
  // The reaction is written as if a solver had found it, so the power can be checked without an
  // analysis: the rate at t = 0.8 is 0.4 - 0.24 = 0.16, and 5 times that is 0.8.
  simple->GetReaction()->WriteSolved(std::vector<double>{force});
  EXPECT_NEAR(simple->GetPmech(), force * Quadratic(0.1, 0.4, -0.3, t).qd, 1e-14);
  VynKinEqDriver* motion = Driver("Motion");
  motion->GetReaction()->WriteSolved(std::vector<double>{force});
  // The rate of this driver is not zero here (0.1 + 0.4 * 0.8 = 0.42), so the product would be
  // 2.1. A driver whose reaction is off must report exactly zero power even with a force written
  // to it.
  EXPECT_EQ(motion->GetPmech(), 0.0);
}

TEST_F(DriverPendulum, AMarkerDrivesItsPointOntoTheTrajectory) {
  const double t = 0.7, angle = 0.35;
  Place(t, {angle, 0.2, 0.1});
  // Point minus trajectory. The driven point sits at distance one along the arm, at (cos, sin),
  // and the trajectory is (0.5 + 0.1 t, 0.2 + 0.3 t^2) in the plane, with a constant 0.1 left in
  // z. At t = 0.7 the first two errors are about 0.369 and -0.004.
  const double error[3] = {std::cos(angle) - (0.5 + 0.1 * t), std::sin(angle) - (0.2 + 0.3 * t * t), 0.1};
  auto* marker = Driver<VynKinDriverMarker>("Marker");
  ASSERT_EQ(marker->GetDim(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(marker->PosBuffer()[i], error[i], 1e-14) << i;
  // The driver values are zero although the residual is not: the trajectory enters through what
  // the marker measures, not through its driven positions.
  for (const double d : marker->GetDriverPos()) EXPECT_EQ(d, 0.0);
  auto* selected = Driver<VynKinDriverMarker>("Marker02");
  // Marker02 keeps components 0 and 2, packed without a gap, so its second residual is the z
  // error.
  ASSERT_EQ(selected->GetDim(), 2);
  EXPECT_NEAR(selected->PosBuffer()[0], error[0], 1e-14);
  EXPECT_NEAR(selected->PosBuffer()[1], error[2], 1e-14);
}

TEST_F(DriverPendulum, InterpolationEnds) {
  const char* const kOnePoint =
      "The time array T must have at least two elements for a proper interpolation. A constant function will be used "
      "instead";
  // The text searched is what the fixture's load printed. A driver with a single point must
  // announce that it falls back to a constant.
  const size_t first = output_.find(kOnePoint);
  ASSERT_NE(first, std::string::npos);
  // The search starts one character past the first hit, so any second warning is found. The driver
  // that asks for a constant has one point by intent and must stay silent.
  EXPECT_EQ(output_.find(kOnePoint, first + 1), std::string::npos) << "ConstantValue warns too";
  // One point: its value at every time; the piecewise-linear driver holds
  // the first and last points outside T, the last point included.
  const struct {
    const char* name;
    double t;
    double d;
  } ends[] = {{"OnePoint", -3.0, 0.25}, {"OnePoint", 4.0, 0.25}, {"OnePointConstant", 1.0, 0.75},
              {"IpConstant", 1.7, 0.0}, {"IpLinear", -0.5, 0.0}, {"IpLinear", 2.0, 0.3},
              {"IpLinear", 2.5, 0.3}};
  // Outside its points the linear driver stands still. At t = 2.0, the last point itself, the rate
  // is already zero and not the last segment's slope, (0.3 - 0.4) / 0.5 = -0.2.
  for (const auto& e : ends) {
    VynKinEqDriver* driver = Driver(e.name);
    driver->SetTime(e.t);
    EXPECT_EQ(driver->GetDriverPos()[0], e.d) << e.name << " " << e.t;
    EXPECT_EQ(driver->GetDriverVel()[0], 0.0) << e.name << " " << e.t;
    EXPECT_EQ(driver->GetDriverAcc()[0], 0.0) << e.name << " " << e.t;
  }
  // The smooth interpolations do not hold their end values: a time just before the first point or
  // just after the last one throws.
  for (const char* name : {"IpBezier", "IpBspline"})
    for (const double t : {-0.1, 2.1}) {
      const std::string header = loadtest::ThrownHeader([&] { Driver(name)->SetTime(t); });
      EXPECT_NE(header.find("Time, 't', has an invalid value for this interpolation"), std::string::npos)
          << name << " " << t << ": " << header;
    }
}

// A driver whose points a study's model holds.
constexpr const char* kStudiedDriver = R"(
Main = {
  VynFolder Model = {
    VynFixedRefFrame Ground = {};
    VynSeg Arm = { Mass = 1.0; Jii = {0.1, 0.1, 0.1}; };
    VynRevoluteJoint Joint = { VynRefFrame &F0 = Main.Model.Ground; VynRefFrame &F1 = Main.Model.Arm; Axis = z; };
    VynKinEqInterPolDriver Drv = {
      VynKinMeasure &m = Main.Model.Joint;
      Type = PiecewiseLinear; T = {0.0, 1.0, 2.0}; Data = {{0.0, 1.0, 4.0}};
    };
  };
  VynMechStudy Study = { VynFolder &Model = Main.Model; Gravity = {0.0, 0.0, -9.81}; };
};)";

class DriverStudy : public mechstudytest::MechStudyTest {
 protected:
  /// "Set Value" on a member of the driver.
  void Set(const char* member, std::vector<int32_t> extents, const std::vector<double>& elements) {
    // The path is relative to Main. The extents give the new shape, {4} for a vector and {1, 4}
    // for one row of four columns; a shape other than the present one makes the value reshape.
    loadtest::SetFloatsAt(Main(), std::string("Model.Drv.") + member, std::move(extents), elements);
  }
  /// Driven angle and rate at t.
  std::vector<double> Driven(double t) {
    // The driver is looked up at each call, so no pointer is kept across a change of the model. If
    // it is missing, the empty result also fails the caller's comparison.
    auto* driver = dynamic_cast<VynKinEqDriver*>(Main().FindObject("Model.Drv"));
    EXPECT_NE(driver, nullptr);
    if (!driver) return {};
    driver->SetTime(t);
    return {driver->GetDriverPos()[0], driver->GetDriverVel()[0]};
  }
};

// The driver reads T and Data in place. A reshape by "Set Value" frees
// their old storage: the next evaluation sees the new points without an
// update (the sanitised build stops at a read of the old storage). Values
// changed in place reach it through the update of the design values a study
// makes before each run, at every such update.
TEST_F(DriverStudy, ChangedPointsReachTheNextEvaluation) {
  ASSERT_EQ(LoadText(kStudiedDriver), "") << output_;
  auto* study = dynamic_cast<VynMechStudyBase*>(Main().FindObject("Study"));
  ASSERT_NE(study, nullptr);
  // The points (0, 0), (1, 1), (2, 4) give 1 + 3 * 0.5 = 2.5 at t = 1.5, with slope 3. This first
  // evaluation also makes the driver use the storage that the next step replaces.
  EXPECT_EQ(Driven(1.5), (std::vector<double>{2.5, 3.0}));
  // T and Data are set one after the other, so for a moment four times face three data columns.
  // Nothing may evaluate the driver between the two calls.
  Set("T", {4}, {0.0, 1.0, 2.0, 3.0});
  Set("Data", {1, 4}, {0.0, 1.0, 4.0, 9.0});
  // In the new segment from (2, 4) to (3, 9) the value is 4 + 5 * 0.5 = 6.5. No update has run, so
  // the reshape alone must be noticed.
  EXPECT_EQ(Driven(2.5), (std::vector<double>{6.5, 5.0}));
  Set("Data", {1, 4}, {0.0, 2.0, 8.0, 18.0});
  // Data kept its shape, so only this update brings the new numbers to the driver: 8 + 10 * 0.5 =
  // 13.
  study->UpdateDesignVariables();
  EXPECT_EQ(Driven(2.5), (std::vector<double>{13.0, 10.0}));
  Set("Data", {1, 4}, {0.0, 4.0, 16.0, 36.0});
  // A second change and update show that the refresh is not limited to the first one: 16 + 20 *
  // 0.5 = 26.
  study->UpdateDesignVariables();
  EXPECT_EQ(Driven(2.5), (std::vector<double>{26.0, 20.0}));
  // Now the points shrink, again without an update. With two points left, the line through (0, 0)
  // and (4, 8) gives 5 at t = 2.5 and slope 2.
  Set("T", {2}, {0.0, 4.0});
  Set("Data", {1, 2}, {0.0, 8.0});
  EXPECT_EQ(Driven(2.5), (std::vector<double>{5.0, 2.0}));
}

class DriverLoad : public modellibtest::ModelLibModelTest {
 protected:
  // Returns the header of the thrown message, or an empty string if the load went through; printed
  // text goes to output_. The defines select the case inside the model file.
  std::string LoadWith(const char* model, const std::string& defines) {
    std::string header;
    output_ = loadtest::CaptureOutput([&] {
      header = loadtest::ThrownHeader([&] { app_.LoadModel(nullptr, loadtest::ModelPath(model), defines); });
    });
    return header;
  }
};

// Each case of driver/errors.vyn stops the load with its text on the
// object it names.
TEST_F(DriverLoad, EveryFailureStopsTheLoadOnItsObject) {
  const char* const kWrongCount = "Incorrect number of elements in kinematic constraint specification";
  // The closing quote in the object text pins the end of the name: "Bad'" matches a message on the
  // driver itself but not one on "Bad.Data'". The last case names the data file instead.
  const struct {
    int number;
    const char* object;
    const char* text;
  } cases[] = {
      {1, "Bad.DriverPos'", kWrongCount},
      {2, "Bad.DriverVel'", kWrongCount},
      {3, "Bad.DriverAcc'", kWrongCount},
      {4, "Bad.PolyCoef'", "The number of rows in the matrix must be the same as the number of driven coordinates"},
      {5, "Bad.A'", "The number of rows in the matrix must be the same as the number of driven coordinates"},
      {6, "Bad.B'", "Number of rows in the matrix must be the same as the number of driven coordinates"},
      {7, "Bad'", "The same number of Fourier terms, i.e., columns, must be specified in A and B"},
      {8, "Bad.Two'", kWrongCount},
      {9, "Bad.DriverVel0'", kWrongCount},
      {10, "Bad.DriverVel'", "Obligatory"},
      {11, "Bad'", "Data points cannot be specified by both 'FileName' and by initialization of 'T' and 'Data'"},
      {12, "Bad'", "Data points must be specified by either 'FileName' or by initialization of both 'T' and 'Data'"},
      {13, "Bad.Data'",
       "The matrix must contain the same number of columns as T has elements, i.e., data points and time must match"},
      {14, "Bad.Data'", "The matrix must contain the same number of rows as there are coordinates to be driven"},
      {15, "Bad'", "'BsplineOrder' can only be set for Type=Bspline."},
      {16, "Bad'",
       "The order of the B-spline interpolation must be at least 4 for a kinematic driver (BsplineOrder>=4)."},
      {17, "Bad'", "The order of the B-spline interpolation cannot exceed the number of data points."},
      {18, "Bad'", "Parameter values are not monotonically increasing."},
      {19, "missing.txt", "The data file does not exist."},
  };
  for (const auto& c : cases) {
    // Every case loads the model anew, with CASE selecting the faulty declaration.
    const std::string header = LoadWith("driver/errors.vyn", "-def CASE=" + std::to_string(c.number));
    EXPECT_NE(header.find(c.text), std::string::npos) << c.number << ": " << header;
    EXPECT_NE(header.find(c.object), std::string::npos) << c.number << ": " << header;
  }
}

// One data file per case of driver/files.vyn (a driver of two components):
// the points read, or the message with its file and line.
TEST_F(DriverLoad, DataFiles) {
  // The largest double marks a value missing from a short line when reading goes on. It keeps its
  // place in the matrix, so the values after it do not shift.
  const double big = std::numeric_limits<double>::max();
  const std::vector<double> kT3 = {0, 1, 2};
  // Data holds one row per driven component and one column per point, turned against the file,
  // where each line is a point: time 1 with values 3 and 4 puts 3 in the first row and 4 in the
  // second.
  const std::vector<double> kData3 = {1, 3, 5, 2, 4, 6};
  const struct {
    const char* name;
    int file;
    bool goOn;
    const char* message;  // in the thrown header, or printed when reading goes on
    // An empty T marks a case whose load must fail, even where reading on is allowed, as with a
    // file without points. Otherwise these are the exact contents expected after the load.
    std::vector<double> T, data;
  } cases[] = {
      {"lf", 1, false, "", kT3, kData3},
      {"crlf", 2, false, "", kT3, kData3},
      {"lone cr", 3, false, "", kT3, kData3},
      {"long lines", 4, false, "", kT3, kData3},
      {"too many", 5, false, "data/too_many.txt(3) :  Too many values on line in data file.", {}, {}},
      {"too many, on", 5, true, "data/too_many.txt(3) :  Too many values on line in data file.", kT3, kData3},
      {"short, text", 6, false, "data/short_text.txt(3) :  Unexpected end of line in data file.", {}, {}},
      {"short, text, on",
       6,
       true,
       "data/short_text.txt(3) :  Unexpected end of line in data file.",
       kT3,
       {1, 3, 5, 2, big, 6}},
      {"short at end", 7, false, "data/short_end.txt(3) :  Unexpected end of line in data file.", {}, {}},
      {"short at end, on",
       7,
       true,
       "data/short_end.txt(3) :  Unexpected end of line in data file.",
       kT3,
       {1, 3, 5, 2, big, 6}},
      {"no points",
       8,
       true,
       "No data points found in file. Each row in data file is a data point that is entered in 'T' and 'Data'",
       {},
       {}},
      // Two of each kind: the second message names the file only.
      {"faults twice, on",
       10,
       true,
       "data/faults_twice.txt :  Unexpected end of multiples line in data file.",
       {0, 1, 2, 3, 4, 5},
       {1, 3, 5, 7, big, 1, 2, 4, big, 8, big, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string header =
        LoadWith("driver/files.vyn", "-def FILE=" + std::to_string(c.file) + " -def CONTINUE=" + (c.goOn ? "1" : "0"));
    // A load that stops carries its message in the thrown header; one that goes on has only
    // printed it.
    const std::string& where = c.T.empty() ? header : output_;
    EXPECT_NE(where.find(c.message), std::string::npos) << c.name << ": " << header << output_;
    // After a stopped load there are no points to compare.
    if (c.T.empty()) continue;
    // A kind of fault is reported with its line the first time and once more, for the file as a
    // whole, when it recurs. In the expected data the point at T = 2 lacks its second value and
    // the point at T = 4 lacks both.
    if (c.file == 10)
      for (const char* text : {"faults_twice.txt(2) :  Too many values on line in data file.",
                               "faults_twice.txt(3) :  Unexpected end of line in data file.",
                               "faults_twice.txt :  Too many values on multiple lines in data file."})
        EXPECT_NE(output_.find(text), std::string::npos) << text;
    EXPECT_EQ(header, "") << c.name;
    EXPECT_EQ(ValuesOf(Main(), "Drv", "T"), c.T) << c.name;
    EXPECT_EQ(ValuesOf(Main(), "Drv", "Data"), c.data) << c.name;
  }
}

TEST_F(DriverLoad, NumbersAreThoseOfStrtod) {
  ASSERT_EQ(LoadWith("driver/files.vyn", "-def FILE=9 -def CONTINUE=0"), "");
  // Each row is one line of the file: the time, then the two components. The spellings cover a
  // negative zero, a missing digit before or after the point, signs and both exponent letters, a
  // number just below the smallest normal double, and one needing 17 digits.
  const char* const numbers[3][3] = {{"0.1", "-0.0", ".5"},
                                     {"5.", "+3.25e+2", "1E-5"},
                                     {"6.02214076e23", "2.2250738585072011e-308", "0.30000000000000004"}};
  std::vector<double> T, data(6);
  for (int r = 0; r < 3; ++r) {
    T.push_back(std::strtod(numbers[r][0], nullptr));
    // The same turn from lines to rows as in the file: line r supplies element r of the first
    // component and element 3 + r of the second.
    data[r] = std::strtod(numbers[r][1], nullptr);
    data[3 + r] = std::strtod(numbers[r][2], nullptr);
  }
  const std::vector<double> readT = ValuesOf(Main(), "Drv", "T"), readData = ValuesOf(Main(), "Drv", "Data");
  // The sizes are asserted first because the byte comparisons read exactly three and six numbers.
  ASSERT_EQ(readT.size(), 3u);
  ASSERT_EQ(readData.size(), 6u);
  // Bytes are compared, not values, because -0.0 == 0.0 holds and a lost sign would pass
  // unnoticed.
  EXPECT_EQ(std::memcmp(readT.data(), T.data(), 3 * sizeof(double)), 0);
  EXPECT_EQ(std::memcmp(readData.data(), data.data(), 6 * sizeof(double)), 0);
}

// ---- Coefficients set anew ----

// A polynomial and a Fourier driver on a joint a study's model holds.
constexpr const char* kClosedFormDrivers = R"(
Main = {
  VynFolder Model = {
    VynFixedRefFrame Ground = {};
    VynSeg Arm = { Mass = 1.0; Jii = {0.1, 0.1, 0.1}; };
    VynRevoluteJoint Joint = { VynRefFrame &F0 = Main.Model.Ground; VynRefFrame &F1 = Main.Model.Arm; Axis = z; };
    VynKinEqPolynomialDriver Poly = { VynKinMeasure &m = Main.Model.Joint; PolyCoef = {{1.0, 2.0}}; };
    VynKinEqFourierDriver Fourier = {
      VynKinMeasure &m = Main.Model.Joint;
      Type = CosSin; Freq = 0.25; A = {{1.0, 0.5}}; B = {{0.0, 2.0}};
    };
  };
  VynMechStudy Study = { VynFolder &Model = Main.Model; Gravity = {0.0, 0.0, -9.81}; };
};)";

/// The sum of a_j cos(j w t) + b_j sin(j w t) and its derivatives, term by
/// term.
Motion CosSinSeries(const std::vector<double>& a, const std::vector<double>& b, double w, double t) {
  Motion m{0, 0, 0};
  // The term j = 0 is the constant a_0 and has no rate. The loop runs over a, so b must be at
  // least as long. With a = {1, 0.5}, b = {0, 2}, w = pi / 2 and t = 0.5 the angle x is pi / 4 and
  // q = 1 + 2.5 * 0.7071 = 2.768.
  for (size_t j = 0; j < a.size(); ++j) {
    const double x = static_cast<double>(j) * w * t, jw = static_cast<double>(j) * w;
    m.q += a[j] * std::cos(x) + b[j] * std::sin(x);
    m.qd += jw * (b[j] * std::cos(x) - a[j] * std::sin(x));
    m.qdd -= jw * jw * (a[j] * std::cos(x) + b[j] * std::sin(x));
  }
  return m;
}

class ClosedFormDriverChange : public mechstudytest::MechStudyTest {
 protected:
  void SetUp() override {
    MechStudyTest::SetUp();
    // Set values are not saved anywhere when the model closes.
    previousValuesFile_ = VynMainFolder::GetModifiedValuesFile();
    VynMainFolder::SetModifiedValuesFile(&values_);
    ASSERT_EQ(LoadText(kClosedFormDrivers), "") << output_;
  }
  void TearDown() override {
    // The model is closed while the fixture's own file is still in place. The previous file must
    // be back before the fixture is destroyed, or the static pointer would refer to a dead object.
    loadtest::CaptureOutput([&] { app_.UnloadModel(nullptr); });
    VynMainFolder::SetModifiedValuesFile(previousValuesFile_);
  }

 public:
  /// "Set Value" on a member of a driver.
  void Set(const char* path, std::vector<int32_t> extents, const std::vector<double>& elements) {
    loadtest::SetFloatsAt(Main(), path, std::move(extents), elements);
  }

  /// What a study does before each run.
  void UpdateDesignValues() {
    // A fatal assertion leaves only this helper: the calling test goes on, though it is marked as
    // failed.
    ASSERT_NE(Study(), nullptr);
    Study()->UpdateDesignVariables();
  }

  void LoadValueFile(const std::string& text) {
    // The process number keeps test processes running side by side from writing the same file.
    const std::string file = testing::TempDir() + "closed_form_drivers_" + std::to_string(getpid()) + ".vynset";
    // The temporary stream is destroyed at the end of this statement, which writes out and closes
    // the file before it is loaded.
    std::ofstream(file) << text;
    output_ = loadtest::CaptureOutput([&] { EXPECT_TRUE(LoadValuesFile(Main(), file)); });
    std::filesystem::remove(file);
  }

  /// d, d' and d'' of the driver at t.
  Motion Driven(const char* path, double t) {
    auto* driver = dynamic_cast<VynKinEqDriver*>(Main().FindObject(path));
    EXPECT_NE(driver, nullptr) << path;
    if (!driver) return {};
    // SetTime comes first, since the three values read next belong to the time last set.
    driver->SetTime(t);
    return {driver->GetDriverPos()[0], driver->GetDriverVel()[0], driver->GetDriverAcc()[0]};
  }

 private:
  loadtest::CountingValuesFile values_;
  AModifiedValuesFile* previousValuesFile_ = nullptr;
};

// One way of changing coefficients: the driver it concerns, the change, and the motion that must
// follow from it. The name becomes part of the test's name, so it has to be unique and made of
// letters and digits.
struct CoefRoad {
  const char* name;
  const char* driver;
  // A plain function pointer, so the lambdas of the table capture nothing and reach the model only
  // through the public helpers of the fixture they are given.
  void (*change)(ClosedFormDriverChange& test);
  MotionFn expected;
};

// The angular frequency 2 pi * 0.25, tied to Freq in the model text above; the road that sets Freq
// to 0.5 expects twice this value.
constexpr double kW = std::numbers::pi / 2.0;  // Freq 0.25 Hz

const CoefRoad kCoefRoads[] = {
    {"PolyMoreColumnsWithoutUpdate", "Model.Poly",
     [](ClosedFormDriverChange& test) {
       // Two columns become four, so the value gets a new shape, and no update follows. At t = 2
       // the new polynomial gives 1 - 4 + 2 + 2 = 1.
       test.Set("Model.Poly.PolyCoef", {1, 4}, {1.0, -2.0, 0.5, 0.25});
     },
     [](double t) {
       return Power({1.0, -2.0, 0.5, 0.25}, t);
     }},
    {"PolyFewerColumnsWithoutUpdate", "Model.Poly",
     [](ClosedFormDriverChange& test) {
       // One column leaves a constant, so rate and acceleration must drop to zero and not keep
       // terms of the old, longer row.
       test.Set("Model.Poly.PolyCoef", {1, 1}, {3.0});
     },
     [](double t) { return Power({3.0}, t); }},
    {"PolyReshapedAtTwoUpdates", "Model.Poly",
     [](ClosedFormDriverChange& test) {
       // Two reshapes, each with its own update and no evaluation between them: only the last row
       // of coefficients may show in the result.
       test.Set("Model.Poly.PolyCoef", {1, 3}, {0.0, 1.0, 1.0});
       test.UpdateDesignValues();
       test.Set("Model.Poly.PolyCoef", {1, 5}, {1.0, 0.0, 0.0, 0.0, -0.5});
       test.UpdateDesignValues();
     },
     [](double t) {
       return Power({1.0, 0.0, 0.0, 0.0, -0.5}, t);
     }},
    {"PolyValueFileWithoutUpdate", "Model.Poly",
     [](ClosedFormDriverChange& test) { test.LoadValueFile("Main.Model.Poly.PolyCoef = {{2.0, 0.0, -1.0}};\n"); },
     [](double t) {
       return Power({2.0, 0.0, -1.0}, t);
     }},
    {"FourierMoreTermsWithoutUpdate", "Model.Fourier",
     [](ClosedFormDriverChange& test) {
       // A has three terms while B still has two until the next call. The driver needs equal
       // numbers, so the evaluation comes only after both are set.
       test.Set("Model.Fourier.A", {1, 3}, {1.0, 0.5, -0.25});
       test.Set("Model.Fourier.B", {1, 3}, {0.0, 2.0, 0.75});
     },
     [](double t) {
       return CosSinSeries({1.0, 0.5, -0.25}, {0.0, 2.0, 0.75}, kW, t);
     }},
    {"FourierFewerTermsWithoutUpdate", "Model.Fourier",
     [](ClosedFormDriverChange& test) {
       test.Set("Model.Fourier.A", {1, 1}, {3.0});
       test.Set("Model.Fourier.B", {1, 1}, {0.0});
     },
     [](double t) { return CosSinSeries({3.0}, {0.0}, kW, t); }},
    {"FourierValuesSetAtTwoUpdates", "Model.Fourier",
     [](ClosedFormDriverChange& test) {
       // A keeps its shape here, so the update is what carries the values over. The second round
       // must replace the first, and it also changes the frequency.
       test.Set("Model.Fourier.A", {1, 2}, {2.0, 1.0});
       test.UpdateDesignValues();
       test.Set("Model.Fourier.A", {1, 2}, {-1.0, 4.0});
       // Empty extents address a single number instead of an array.
       test.Set("Model.Fourier.Freq", {}, {0.5});
       test.UpdateDesignValues();
     },
     [](double t) {
       return CosSinSeries({-1.0, 4.0}, {0.0, 2.0}, 2.0 * kW, t);
     }},
    {"FourierValueFileThenUpdated", "Model.Fourier",
     [](ClosedFormDriverChange& test) {
       // Both matrices grow to three columns within one file, so they match again by the time the
       // update runs.
       test.LoadValueFile(
           "Main.Model.Fourier.A = {{0.5, 0.0, 1.0}};\n"
           "Main.Model.Fourier.B = {{0.0, 1.0, -1.0}};\n");
       test.UpdateDesignValues();
     },
     [](double t) {
       return CosSinSeries({0.5, 0.0, 1.0}, {0.0, 1.0, -1.0}, kW, t);
     }},
};

class CoefChangeRoad : public ClosedFormDriverChange, public ::testing::WithParamInterface<CoefRoad> {};

// The polynomial driver reads PolyCoef in place and the Fourier driver holds
// the terms of A and B. Each road by which they change (a reshape frees the
// old storage) is followed by evaluations that must give the closed form of
// the new coefficients; the sanitised build stops at a read of the old
// storage.
TEST_P(CoefChangeRoad, ReachesTheNextEvaluation) {
  const CoefRoad& road = GetParam();
  // Selects the closed form of the coefficients as loaded. The name is wrapped in a string because
  // comparing the bare pointers would compare addresses, not text.
  const MotionFn before = std::string(road.driver) == "Model.Poly"
                              ? MotionFn([](double t) {
                                  return Power({1.0, 2.0}, t);
                                })
                              : MotionFn([](double t) {
                                  return CosSinSeries({1.0, 0.5}, {0.0, 2.0}, kW, t);
                                });
  // Evaluating before the change makes the driver take up the old coefficients; without it the
  // test could not tell a refreshed driver from one used for the first time. The assertions are
  // fatal because a wrong start would make the rest meaningless.
  for (const double t : {0.5, 1.5}) {
    const Motion m = Driven(road.driver, t), e = before(t);
    ASSERT_NEAR(m.q, e.q, 1e-12) << t;
    ASSERT_NEAR(m.qd, e.qd, 1e-12) << t;
    ASSERT_NEAR(m.qdd, e.qdd, 1e-12) << t;
  }
  road.change(*this);
  // Two of the times were already used with the old coefficients, so a result kept from then would
  // be noticed.
  for (const double t : {0.5, 1.5, 2.0}) {
    const Motion m = Driven(road.driver, t), e = road.expected(t);
    EXPECT_NEAR(m.q, e.q, 1e-12) << t << output_;
    EXPECT_NEAR(m.qd, e.qd, 1e-12) << t;
    EXPECT_NEAR(m.qdd, e.qdd, 1e-12) << t;
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, CoefChangeRoad, ::testing::ValuesIn(kCoefRoads),
                         [](const ::testing::TestParamInfo<CoefRoad>& info) { return std::string(info.param.name); });

// Rows that no longer match the driven coordinates stop the evaluation that
// would read them, and again at the next one; fitting rows set later are
// taken.
TEST_F(ClosedFormDriverChange, WrongRowsSetAnewStopEachEvaluation) {
  // Two rows for a joint with a single driven coordinate. Setting them is accepted; the mismatch
  // shows up at the evaluation.
  Set("Model.Poly.PolyCoef", {2, 2}, {1.0, 1.0, 2.0, 2.0});
  // The second attempt shows that the failed check is not taken as done: the same rows must be
  // refused again.
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::string header;
    output_ = loadtest::CaptureOutput([&] { header = loadtest::ThrownHeader([&] { Driven("Model.Poly", 1.0); }); });
    // Header and printed text are searched together, so the message counts whichever way it is
    // delivered.
    EXPECT_NE((header + output_)
                  .find("The number of rows in the matrix must be the same as the number of driven coordinates"),
              std::string::npos)
        << attempt << ": " << header << output_;
  }
  // One row fits again, and the driver must recover without an update or a reload. With 1 + t +
  // t^2 at t = 2 the value is 7, the rate 1 + 4 = 5 and the acceleration 2.
  Set("Model.Poly.PolyCoef", {1, 3}, {1.0, 1.0, 1.0});
  const Motion m = Driven("Model.Poly", 2.0);
  EXPECT_NEAR(m.q, 7.0, 1e-12);
  EXPECT_NEAR(m.qd, 5.0, 1e-12);
  EXPECT_NEAR(m.qdd, 2.0, 1e-12);
}

}  // namespace
