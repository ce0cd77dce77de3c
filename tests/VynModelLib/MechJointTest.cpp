// Joints: the component sets of every kind, Axis and Ref (joint_table.vyn),
// poses that satisfy or violate each joint against SciPy's measures of the
// same poses (joint_poses.vyn; joint_references.py writes both fixtures and
// both tables), rates against differences, drawing sizes and visibility.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "VynModelLib/VynDrawStdJoint.h"
#include "VynModelLib/VynJoint.h"
#include "VynModelLib/VynKinLinear.h"
#include "VynModelLib/VynKinRotational.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnParamSupport.h"
#include "tests/VynModelLib/support/MechTestStudy.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"
#include "tests/VynModelLib/support/SegmentMotion.h"

namespace {

using M = AMemberAttributes;

struct ATableRow {
  const char* name;
  const char* coordinates;
  const char* constraints;
  double linearRef;
  int32_t orientationType;
  std::array<int32_t, 3> axes;
};

const ATableRow kTable[] = {
#include "tests/VynModelLib/JointTableReferences.inc"
};

struct APoseRow {
  bool satisfied;
  std::vector<double> q;
  // Per joint: Linear 0-2, then Orientation 0-2.
  std::vector<double> values;
};

const APoseRow kPoses[] = {
#include "tests/VynModelLib/JointPoseReferences.inc"
};

// The joints of joint_poses.vyn in the order of the reference values.
const char* const kPoseJoints[] = {"Sph", "TS", "Cyl", "Rev", "Pri", "Uni", "Std"};

class JointTest : public modellibtest::ModelLibModelTest {
 protected:
  void LoadModel(const char* model) {
    VynMechObject::EvaluationCounter = 0;
    VynMechObject::DependencyWalkOn = true;
    ASSERT_EQ(Load(model), "") << output_;
    study_ = std::make_unique<mechtest::MechTestStudy>(&Main());
    study_->ResetToLoadTimePositions();
  }

  template <class T>
  T* Find(const char* name) {
    VynObject* object = Main().FindMemberByName(ACollectedStr(name));
    return object != nullptr && object->IsKindOf(T::RuntimeClass()) ? static_cast<T*>(object) : nullptr;
  }

  // "L2 O0": the measure and component of each entry.
  static std::string Entries(const VynStdJoint* joint, const VynKinMeasureBase* m) {
    std::string out;
    for (int32_t i = 0; i < m->GetEntryCount(); ++i) {
      const VynKinMeasure* e = m->GetKinMeasure(i);
      out += out.empty() ? "" : " ";
      out += e == joint->GetLinear() ? "L" : e == joint->GetOrientation() ? "O" : "?";
      out += std::to_string(m->GetKinMeasureIndexArr()->GetData()->At(i));
    }
    return out;
  }

  // The entries' values out of a joint's six measure values.
  static std::vector<double> Pick(const VynStdJoint* joint, const VynKinMeasureBase* m, const double* six) {
    std::vector<double> out;
    for (int32_t i = 0; i < m->GetEntryCount(); ++i) {
      const int32_t offset = m->GetKinMeasure(i) == joint->GetLinear() ? 0 : 3;
      out.push_back(six[offset + m->GetKinMeasureIndexArr()->GetData()->At(i)]);
    }
    return out;
  }

  static bool IsOutOfPlane(const VynStdJoint* joint, const VynKinMeasureBase* m, int32_t i) {
    const auto* type = static_cast<const VynValue*>(joint->GetOrientation()->FindMemberByName(ACollectedStr("Type")));
    return fnparam::EnumValueOf(type) == VynKinRotational::PlanarAngles &&
           m->GetKinMeasure(i) == joint->GetOrientation() && m->GetKinMeasureIndexArr()->GetData()->At(i) > 0;
  }

  std::unique_ptr<mechtest::MechTestStudy> study_;
};

TEST_F(JointTest, EveryKindAxisAndRefGivesItsComponentSets) {
  LoadModel("joint/joint_table.vyn");
  for (const ATableRow& row : kTable) {
    auto* joint = Find<VynStdJoint>(row.name);
    ASSERT_NE(joint, nullptr) << row.name;
    EXPECT_EQ(Entries(joint, joint), row.coordinates) << row.name;
    EXPECT_EQ(Entries(joint, joint->GetConstraints()), row.constraints) << row.name;
    EXPECT_EQ(joint->GetDim() + joint->GetConstraints()->GetDim(), 6) << row.name;
    const VynKinRotational* o = joint->GetOrientation();
    auto member = [](const VynFolder* f, const char* name) {
      return static_cast<const VynValue*>(f->FindMemberByName(ACollectedStr(name)));
    };
    EXPECT_EQ(fnparam::FloatOf(member(joint->GetLinear(), "Ref"), -1.0), row.linearRef) << row.name;
    EXPECT_EQ(fnparam::EnumValueOf(member(o, "Type")), row.orientationType) << row.name;
    const int32_t checked = row.orientationType == VynKinRotational::RotAxesAngles  ? 3
                            : row.orientationType == VynKinRotational::PlanarAngles ? 1
                                                                                    : 0;
    const char* axes[] = {"Axis1", "Axis2", "Axis3"};
    for (int32_t k = 0; k < checked; ++k)
      EXPECT_EQ(fnparam::EnumValueOf(member(o, axes[k])), row.axes[k]) << row.name << " " << axes[k];
    // What the joint writes into its measures follows its entries and is
    // valid from ConfigVar on; what a model may choose stays a constant.
    const std::string name = row.name;
    const bool followsRef = name.rfind("Sph", 0) != 0 && name.rfind("Std", 0) != 0 && name.rfind("Uni", 0) != 0;
    const VynValue* ref = member(joint->GetLinear(), "Ref");
    EXPECT_EQ(ref->GetMemberAttributes().GetEvalMoment(), followsRef ? M::ConfigVar : M::Const) << row.name;
    if (followsRef) EXPECT_EQ(ref->GetUpdateSource(), joint->GetKinMeasureArr()) << row.name;
    const bool universal = name.rfind("Uni", 0) == 0;
    for (const char* axis : axes)
      EXPECT_EQ(member(o, axis)->GetMemberAttributes().GetEvalMoment(), universal ? M::ConfigVar : M::Const)
          << row.name << " " << axis;
  }
}

// Both frames at the identity: the universal joint with equal axes sits in
// its sequence's lock and still gives finite coordinates.
TEST_F(JointTest, UniversalJointWithEqualAxesIsFiniteAtTheIdentity) {
  LoadModel("joint/joint_table.vyn");
  const double q[14] = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
  study_->SetAllPosCoords(q);
  for (const char* name : {"Uni_xx", "Uni_yy", "Uni_zz"}) {
    auto* joint = Find<VynStdJoint>(name);
    ASSERT_NE(joint, nullptr);
    joint->UpdatePos();
    std::array<double, 2> pos{};
    joint->GetPos(pos.data());
    for (double v : pos) {
      EXPECT_TRUE(std::isfinite(v)) << name;
      EXPECT_NEAR(v, 0.0, 1e-12) << name;
    }
  }
}

// Satisfying poses hold every constraint at zero and give the angles and
// distances they were built with; violated ones give SciPy's residuals.
TEST_F(JointTest, PosesGiveTheReferenceCoordinatesAndResiduals) {
  LoadModel("joint/joint_poses.vyn");
  ASSERT_EQ(study_->GetSegs().size(), 14u);
  // Each joint once among the joints, its Constraints among the constraints.
  ASSERT_EQ(study_->GetJoints().size(), std::size(kPoseJoints));
  ASSERT_EQ(study_->GetKinEqs().size(), std::size(kPoseJoints));
  for (size_t p = 0; p < std::size(kPoses); ++p) {
    const APoseRow& pose = kPoses[p];
    study_->SetAllPosCoords(pose.q.data());
    for (size_t j = 0; j < std::size(kPoseJoints); ++j) {
      auto* joint = Find<VynStdJoint>(kPoseJoints[j]);
      ASSERT_NE(joint, nullptr) << kPoseJoints[j];
      joint->UpdatePos();
      const double* six = pose.values.data() + 6 * j;
      for (const VynKinMeasureBase* m : {static_cast<const VynKinMeasureBase*>(joint),
                                         static_cast<const VynKinMeasureBase*>(joint->GetConstraints())}) {
        std::vector<double> expected = Pick(joint, m, six);
        std::vector<double> actual(expected.size());
        m->GetPos(actual.data());
        // The out-of-plane components of planar angles are Euler parameters,
        // whose common sign the rotation does not fix: one sign for both.
        double sign = 0.0;
        for (size_t i = 0; i < expected.size(); ++i) {
          if (!IsOutOfPlane(joint, m, static_cast<int32_t>(i))) continue;
          if (sign == 0.0) sign = actual[i] * expected[i] < 0.0 ? -1.0 : 1.0;
          expected[i] *= sign;
        }
        for (size_t i = 0; i < expected.size(); ++i)
          EXPECT_NEAR(actual[i], expected[i], 1e-12) << kPoseJoints[j] << " pose " << p << " entry " << i;
        if (pose.satisfied && m != joint)
          for (double v : actual) EXPECT_NEAR(v, 0.0, 1e-12) << kPoseJoints[j] << " pose " << p;
      }
    }
  }
}

// Every segment on a smooth motion; Vel and Acc of each joint and of its
// constraints against central differences of Pos and of Vel.
TEST_F(JointTest, RatesEqualDifferencesAlongASmoothMotion) {
  LoadModel("joint/joint_poses.vyn");
  const size_t n = study_->GetSegs().size();
  std::vector<mechtest::AMotion> motions(n);
  for (size_t k = 0; k < n; ++k) {
    motions[k] = mechtest::kTumbling[k % 2];
    for (int i = 0; i < 3; ++i) motions[k].w[i] *= 0.5 + 0.1 * static_cast<double>(k);
  }
  auto move = [&](double t) {
    std::vector<double> q(7 * n), qd(6 * n), qdd(6 * n);
    for (size_t k = 0; k < n; ++k) {
      const mechtest::AMotion& m = motions[k];
      const mechtest::Quat e = mechtest::QuatMul(m.e0, mechtest::QuatOf({m.w[0] * t, m.w[1] * t, m.w[2] * t}));
      const double norm = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2] + e[3] * e[3]);
      for (int i = 0; i < 3; ++i) {
        q[7 * k + i] = m.r0[i] + m.v[i] * t + 0.5 * m.a[i] * t * t;
        qd[6 * k + i] = m.v[i] + m.a[i] * t;
        qd[6 * k + 3 + i] = m.w[i];
        qdd[6 * k + i] = m.a[i];
      }
      for (int i = 0; i < 4; ++i) q[7 * k + 3 + i] = e[i] / norm;
    }
    study_->SetTime(t);
    study_->SetAllPosCoords(q.data());
    study_->SetAllVelCoords(qd.data());
    study_->SetAllAccCoords(qdd.data());
    mechtest::UpdateMeasures(*study_);
  };
  const double t = 0.3, h = 1e-5;
  for (const char* name : kPoseJoints) {
    auto* joint = Find<VynStdJoint>(name);
    ASSERT_NE(joint, nullptr);
    for (const VynKinMeasureBase* m : {static_cast<const VynKinMeasureBase*>(joint),
                                       static_cast<const VynKinMeasureBase*>(joint->GetConstraints())}) {
      std::vector<double> side[2][2];
      for (int s = 0; s < 2; ++s) {
        move(s == 0 ? t + h : t - h);
        side[s][0] = mechtest::MeasureValues(m, 0);
        side[s][1] = mechtest::MeasureValues(m, 1);
      }
      move(t);
      const std::vector<double> vel = mechtest::MeasureValues(m, 1);
      const std::vector<double> acc = mechtest::MeasureValues(m, 2);
      for (size_t i = 0; i < vel.size(); ++i) {
        EXPECT_NEAR(vel[i], (side[0][0][i] - side[1][0][i]) / (2 * h), 1e-6) << name << " vel " << i;
        EXPECT_NEAR(acc[i], (side[0][1][i] - side[1][1][i]) / (2 * h), 1e-6) << name << " acc " << i;
      }
    }
  }
}

// Seg2 turned by Rx(0.3)·Ry(-0.2)·Rz(0.5): the angles about x, y, z that the
// model chose for its spherical joint; a weld's measure cannot be chosen.
TEST_F(JointTest, OnlyASphericalJointLetsTheModelChooseItsOrientationMeasure) {
  LoadModel("joint/joint_sph_choice.vyn");
  const mechtest::Quat e =
      mechtest::QuatMul(mechtest::QuatMul(mechtest::QuatOf({0.3, 0.0, 0.0}), mechtest::QuatOf({0.0, -0.2, 0.0})),
                        mechtest::QuatOf({0.0, 0.0, 0.5}));
  const double q[14] = {0, 0, 0, 1, 0, 0, 0, 0.1, 0.2, 0.3, e[0], e[1], e[2], e[3]};
  study_->SetAllPosCoords(q);
  auto* joint = Find<VynStdJoint>("S");
  ASSERT_NE(joint, nullptr);
  joint->UpdatePos();
  std::array<double, 3> pos{};
  joint->GetPos(pos.data());
  const std::array<double, 3> expected = {0.3, -0.2, 0.5};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(pos[i], expected[i], 1e-12) << i;
  study_.reset();  // its objects go with the model
  const std::string header = Load("joint/joint_std_choice.vyn");
  EXPECT_NE(header.find("'Type'  :  Initialization denied"), std::string::npos) << header;
}

TEST_F(JointTest, DrawSizeComesFromTheFramesAndFillsTheOpenSizeMembers) {
  LoadModel("joint/joint_draw.vyn");
  const struct {
    const char* joint;
    double size;
  } sizes[] = {{"J53", 0.3}, {"J05", 0.18}, {"J01", 0.1}, {"J00", 0.18}};
  for (const auto& c : sizes) EXPECT_NEAR(Find<VynStdJoint>(c.joint)->GetDrawSize(), c.size, 1e-12) << c.joint;
  const double expected[VynDrawStdJoint::kSizeCount] = {0.036, 0.072, 0.072, 0.072, 0.012, 0.012};
  for (const char* name : {"J53", "Given"}) {
    auto* joint = Find<VynStdJoint>(name);
    joint->ApplyDrawSize();
    for (int i = 0; i < VynDrawStdJoint::kSizeCount; ++i) {
      const double want = std::string(name) == "Given" && i == 1 ? 0.5 : expected[i];  // L given in the model
      EXPECT_NEAR(fnparam::FloatOf(joint->GetJointDrawing()->GetSize(i), -1.0), want, 1e-15) << name << " " << i;
    }
  }
}

// With the joint switch on, only a joint without a drawing of its own and
// without Visible in the model shows its default drawing.
TEST_F(JointTest, DefaultDrawingShowsOnlyWithoutADrawingOfItsOwn) {
  LoadModel("joint/joint_draw.vyn");
  const struct {
    const char* joint;
    bool visible;
  } cases[] = {{"J53", true}, {"Given", false}, {"Own", false}};
  for (const auto& c : cases) {
    const VynDrawStdJoint* drawing = Find<VynStdJoint>(c.joint)->GetJointDrawing();
    EXPECT_EQ(drawing->GetVisible()->IsOn(), c.visible) << c.joint;
  }
}

}  // namespace
