// Reference-frame transforms of models/transf3d.vyn on segments posed by
// hand: the closed-form cases at the load pose, the switches, the same-root
// rule, and random poses against SciPy's rotation composition
// (ref/make_transf3d_refs.py).
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "VynModelLib/VynFunTransform3DLinRef.h"
#include "VynModelLib/VynSeg.h"
#include "VynScript/MemberAttributes.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/VynValue.h"
#include "tests/VynModelLib/support/MechTestStudy.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"

namespace {

#include "tests/VynModelLib/Transf3DReferences.inc"

using M = AMemberAttributes;

class Transf3D : public modellibtest::ModelLibModelTest {
 protected:
  void SetUp() override {
    VynMechObject::EvaluationCounter = 0;
    VynMechObject::DependencyWalkOn = true;
    ASSERT_EQ(Load("transf3d.vyn"), "") << output_;
    study_ = std::make_unique<mechtest::MechTestStudy>(&Main());
    ASSERT_EQ(study_->GetSegs().size(), 2u);
    study_->ResetToLoadTimePositions();
    study_->UpdatePositions();
  }

  // The value at path evaluated again at PosVar, as a study step would.
  std::vector<double> At(const char* path) {
    VynValue* value = AsVynValue(Main().FindObject(path));
    if (!value || !value->GetData()) return {};
    value->Evaluate(M::PosVar, false);
    const AData& data = *value->GetData();
    return std::vector<double>(data.GetDoubleData(), data.GetDoubleData() + data.GetNumberOfElements());
  }

  void ExpectNear(const std::vector<double>& actual, const std::vector<double>& expected, const std::string& what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-12) << what << " " << i;
  }

  std::unique_ptr<mechtest::MechTestStudy> study_;
};

TEST_F(Transf3D, ClosedFormsAtTheLoadPose) {
  // S: r = (0,0,5), a quarter turn about z; F: origin (0.3,-0.2,0.1), the
  // same turn; FN at sRel (1,2,3) on F, globally (-1.7,0.8,3.1).
  const struct {
    const char* path;
    std::vector<double> expected;
  } cases[] = {
      {"SToGlobalPoint", {0, 1, 5}},
      {"GToS", {1, 0, 0}},
      {"SelfToSelf", {0.3, -0.2, 0.7, 1.1, 0.4, -0.5}},
      {"NoRotation", {0.7, 0.2, 4.9}},         // p + r_S - r_F
      {"NoTranslation", {1, 0, 0}},            // R_F^T R_S p
      {"Unchanged", {1, 2, 3}},                // transf3D(p)
      {"OnlyRefOut", {1, 2, 3}},               // a segment is its own root
      {"NodeToRootOut", {1.5, 2, 3}},          // p + sRel
      {"NodeNoRotationOut", {-1.5, 1.0, 3.0}}  // p + r_FN - r_F
  };
  for (const auto& c : cases) ExpectNear(At(c.path), c.expected, c.path);
}

TEST_F(Transf3D, RandomPosesAgreeWithRotationComposition) {
  const char* const paths[4] = {"SNToTN", "SToGlobal", "AcrossOut", "SNToTNoRotation"};
  for (const ATransf3DPose& pose : kTransf3DPoses) {
    study_->SetAllPosCoords(pose.q);
    for (int k = 0; k < 4; ++k)
      ExpectNear(At(paths[k]), std::vector<double>(pose.expected[k], pose.expected[k] + 6), paths[k]);
    ExpectNear(At("FreeBetween"), std::vector<double>(pose.expected[0], pose.expected[0] + 6), "FreeBetween");
  }
}

TEST_F(Transf3D, CallsFollowThePosture) {
  // The same call at two poses: the frame parts are read live.
  study_->SetAllPosCoords(kTransf3DPoses[0].q);
  const std::vector<double> first = At("SNToTN");
  study_->SetAllPosCoords(kTransf3DPoses[1].q);
  ExpectNear(At("SNToTN"), std::vector<double>(kTransf3DPoses[1].expected[0], kTransf3DPoses[1].expected[0] + 6),
             "second pose");
  EXPECT_NE(first, At("SNToTN"));
}

// A mesh maps its vertices one at a time through the point map, without a
// signature: the transform's own frames (none for transf3D's class, which
// then gives the point back), bit for bit what the script call gives.
TEST_F(Transf3D, MeshVerticesMapAsTheCallOfTheSameFrames) {
  const std::vector<double> p = {0.3, -0.2, 0.7, 1.1, 0.4, -0.5};
  const auto mapped = [&](const char* name, VynFolder& root) {
    auto* transform = dynamic_cast<VynFunTransform3D*>(root.FindMemberByName(ACollectedStr::Get(name)));
    EXPECT_NE(transform, nullptr) << name;
    std::vector<double> out(p.size());
    for (size_t i = 0; transform && i < p.size(); i += 3) transform->GetPointMap().TransformPoint(&p[i], &out[i]);
    return out;
  };
  for (const ATransf3DPose& pose : kTransf3DPoses) {
    study_->SetAllPosCoords(pose.q);
    EXPECT_EQ(mapped("Across", Main()), At("AcrossOut"));
    ExpectNear(mapped("Across", Main()), std::vector<double>(pose.expected[2], pose.expected[2] + 6), "Across");
  }
  // Mesh passes back to back, only the posture changed between them: each
  // pass sees its own frames with no script call reading them first.
  for (size_t k = std::size(kTransf3DPoses); k-- > 0;) {
    const ATransf3DPose& pose = kTransf3DPoses[k];
    study_->SetAllPosCoords(pose.q);
    ExpectNear(mapped("Across", Main()), std::vector<double>(pose.expected[2], pose.expected[2] + 6),
               "Across, mesh only");
  }
  const std::vector<double> point = {0.5, 0.0, 0.0};
  std::vector<double> out(3);
  auto* node = dynamic_cast<VynFunTransform3D*>(Main().FindMemberByName(ACollectedStr::Get("NodeNoRotation")));
  ASSERT_NE(node, nullptr);
  node->GetPointMap().TransformPoint(point.data(), out.data());
  EXPECT_EQ(out, At("NodeNoRotationOut"));
  ASSERT_NE(app_.GetGlobalRoot(), nullptr);
  EXPECT_EQ(mapped("transf3D", *app_.GetGlobalRoot()), p);
}

TEST_F(Transf3D, ConstantPlacementNeedsOneRoot) {
  study_.reset();  // it refers to the model the next load deletes
  const std::string header = Load("transf3d_roots.vyn");
  EXPECT_NE((header + output_)
                .find("Ref and RefTarget must be rigidly attached to the same root, for instance segment or fixed "
                      "reference frame."),
            std::string::npos)
      << header << output_;
}

}  // namespace
