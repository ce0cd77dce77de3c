// The 3-D object and drawing bases made in code: a frame whose pose the test
// writes holds formatted drawings, which take that pose by pointer at their
// update; scene nodes come from a recording factory.

#include <gtest/gtest.h>

#include <Eigen/Geometry>
#include <array>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "VynScript/SceneNodes.h"
#include "VynStd/DrawObjectRigid.h"
#include "VynStd/StyleFolder.h"
#include "math/Rotation3x3.h"
#include "tests/VynStd/StyleTestSupport.h"

namespace {

using M = AMemberAttributes;

/// A 3-D object whose pose the test writes; the Euler parameters follow the
/// axes at UpdateEulerParameters.
class PosedFrame : public Vyn3DObject {
 public:
  PosedFrame(VynFolder* owner, const char* name)
      : Vyn3DObject(owner, ACollectedStr::Get(name), AMemberAttributes(M::Optional, M::Const, M::Normal)) {
    // The test class has no runtime class of its own and goes by that of its base.
    SetRuntimeClass(Vyn3DObject::RuntimeClass());
  }
  // Null is how a frame says it has no pose. Otherwise the getters hand out the members' own
  // addresses, so a later write to position or axes is seen by whoever kept the pointer.
  const double* GetPosition() const override { return posed ? position : nullptr; }
  const double* GetAxes() const override { return posed ? axes : nullptr; }
  const double* GetEulerParameters() const override { return posed ? euler : nullptr; }
  void UpdateEulerParameters() override { AMath::Amatrix2eulerpar(axes, euler); }
  bool posed = true;
  double position[3] = {0, 0, 0};
  double axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // Scalar part first, so 1, 0, 0, 0 is the identity and agrees with the unit matrix above.
  double euler[4] = {1, 0, 0, 0};
};

/// A formatted drawing as the concrete drawing classes derive it.
class TestDrawing : public VynDrawObjectRigidFormatted {
 public:
  TestDrawing(VynFolder* owner, const char* name)
      : VynDrawObjectRigidFormatted(owner, ACollectedStr::Get(name),
                                    AMemberAttributes(M::Optional, M::Const, M::Normal)) {
    SetRuntimeClass(VynDrawObjectRigidFormatted::RuntimeClass());
  }
};

// Recorded nodes: kind and linked object's name; the factory owns them.
struct Node {
  std::string kind;
  std::string linked;
  // Plain pointers into the factory's own list; a node does not own its children.
  std::vector<Node*> children;
};

class RecordingFactory : public asg::ASceneNodeFactory {
 public:
  // Installs itself as the process-wide factory for as long as it lives, and its destructor sets
  // the factory back to null. A test therefore declares it before the first scene node is made.
  RecordingFactory() { asg::SetSceneNodeFactory(this); }
  ~RecordingFactory() override { asg::SetSceneNodeFactory(nullptr); }
  // The scene code passes node pointers around as handles, so a Node can travel under the other
  // type and be cast back here. This holds just for pointers that came from Make, and nothing may
  // use one as a real scene object.
  static Node* Of(asg::ASGCompositeObject* node) { return reinterpret_cast<Node*>(node); }

  asg::ASGCompositeObject* CreateComposite(asg::ASGContainer*, asg::ASGCompositeObject*, bool,
                                           VynFolder* linked) override {
    return Make("composite", linked);
  }
  // Returns the parent, not the child.
  asg::ASGCompositeObject* AddChild(asg::ASGCompositeObject* node, asg::ASGCompositeObject* child) override {
    Of(node)->children.push_back(Of(child));
    return node;
  }
  asg::ASGCompositeObject* Create3DObject(asg::ASGContainer*, asg::ASGCompositeObject*, bool,
                                          VynFolder* linked) override {
    return Make("3d", linked);
  }
  asg::ASGCompositeObject* CreateDrawObjectRigid(asg::ASGContainer*, asg::ASGCompositeObject*, bool,
                                                 VynFolder* drawing) override {
    return Make("rigid", drawing);
  }
  asg::ASGCompositeObject* CreateDrawObjectRigidFormatted(asg::ASGContainer*, asg::ASGCompositeObject*, bool,
                                                          VynFolder* drawing) override {
    return Make("formatted", drawing);
  }
  // Visibility and position are not recorded; the tests compare kinds, linked names and children.
  void SetVisible(asg::ASGCompositeObject*, bool, int32_t, int32_t) override {}
  void SetPosition(asg::ASGCompositeObject*, const double*) override {}
  // View 2 alone can report an unlinked state, and only after a test has set the flag.
  bool HasUnlinkedDisplayState(const asg::ASGCompositeObject*, int32_t view) const override {
    return view == 2 && unlinkedView2;
  }

  bool unlinkedView2 = false;

 private:
  // Takes the name from the linked object, which must not be null.
  asg::ASGCompositeObject* Make(const char* kind, VynFolder* linked) {
    nodes_.push_back(std::make_unique<Node>(Node{kind, linked->GetName().CStr(), {}}));
    return reinterpret_cast<asg::ASGCompositeObject*>(nodes_.back().get());
  }
  // Nodes are held by pointer, so their addresses stay valid when the vector grows; the handles
  // given out and the children lists rely on that.
  std::vector<std::unique_ptr<Node>> nodes_;
};

class DrawObjects : public styletest::StyleTest {
 protected:
  // The drawing is made inside the frame, and this ownership is what the tests later see as its
  // pose, its scene parent and its dependency.
  void SetUp() override {
    frame_ = new PosedFrame(model_.GetModelRoot(), "Frame");
    drawing_ = new TestDrawing(frame_, "Drawing");
  }
  PosedFrame* frame_ = nullptr;
  TestDrawing* drawing_ = nullptr;
};

TEST_F(DrawObjects, PoseFollowsTheFrameByPointerAfterTheUpdate) {
  // Before the update the drawing has no frame pose to read and answers the origin and the
  // identity rotation.
  EXPECT_EQ(drawing_->GetDefaultPosition(), (std::array<double, 3>{0, 0, 0}));
  EXPECT_EQ(drawing_->GetDefaultOrientation(), (std::array<double, 4>{1, 0, 0, 0}));
  EXPECT_EQ(drawing_->CountSceneNodes(), 0u);
  // Each test here configures a drawing before updating it; the pose pointers are looked at after
  // both steps.
  VynConfigFolder::Configure(drawing_);
  drawing_->Update();
  // Compares addresses, not numbers: equal values in a copy would not pass.
  EXPECT_EQ(drawing_->GetPosePosition(), frame_->position);
  EXPECT_EQ(drawing_->GetPoseRotation(), frame_->axes);
  EXPECT_EQ(drawing_->CountSceneNodes(), 1u);
  // Moves the frame without another update: the drawing reads it in place.
  const double position[3] = {0.5, -2.0, 3.25};
  std::copy(position, position + 3, frame_->position);
  EXPECT_EQ(drawing_->GetDefaultPosition(), (std::array<double, 3>{0.5, -2.0, 3.25}));
}

TEST_F(DrawObjects, OrientationIsTheQuaternionOfTheFramesMatrix) {
  VynConfigFolder::Configure(drawing_);
  drawing_->Update();
  // The angles cover the hard cases of turning a matrix into a quaternion. At a half turn the
  // scalar part is zero, at 3.1 radians it is close to zero, and at 0.001 the vector part nearly
  // vanishes.
  const struct {
    const char* name;
    double angle;
    Eigen::Vector3d axis;
  } rotations[] = {
      {"identity", 0.0, {1, 0, 0}},           {"quarter turn about z", M_PI / 2, {0, 0, 1}},
      {"half turn about x", M_PI, {1, 0, 0}}, {"near half turn, skew axis", 3.1, {1, -2, 0.5}},
      {"small skew", 1e-3, {0.3, 0.4, -1}},   {"two thirds about the diagonal", 2 * M_PI / 3, {1, 1, 1}},
  };
  for (const auto& r : rotations) {
    SCOPED_TRACE(r.name);
    const Eigen::Matrix3d R = Eigen::AngleAxisd(r.angle, r.axis.normalized()).toRotationMatrix();
    // The axes are stored row by row, so row 1, column 2 lands at index 5. Writing them is enough,
    // since the drawing reads the frame's matrix by pointer and needs no new update inside the
    // loop.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) frame_->axes[3 * i + j] = R(i, j);
    const Eigen::Quaterniond q(R);
    const std::array<double, 4> e = drawing_->GetDefaultOrientation();
    // A quaternion and its negative describe the same rotation, so the expected one is turned to
    // the side of the answer. For a half turn about x, an answer of (0, -1, 0, 0) against (0, 1,
    // 0, 0) has the dot product -1, and the sign flips the expected values.
    const double sign = (e[0] * q.w() + e[1] * q.x() + e[2] * q.y() + e[3] * q.z()) < 0 ? -1.0 : 1.0;
    EXPECT_NEAR(e[0], sign * q.w(), 1e-12);
    EXPECT_NEAR(e[1], sign * q.x(), 1e-12);
    EXPECT_NEAR(e[2], sign * q.y(), 1e-12);
    EXPECT_NEAR(e[3], sign * q.z(), 1e-12);
  }
}

TEST_F(DrawObjects, FrameWithFormattedDrawingGivesLinkedNodes) {
  RecordingFactory factory;
  auto* unposed = new PosedFrame(model_.GetModelRoot(), "Unposed");
  // Set before the update, so that the drawing Idle finds null pointers when it asks for its pose.
  unposed->posed = false;
  auto* idle = new TestDrawing(unposed, "Idle");
  VynConfigFolder::Configure(drawing_);
  VynConfigFolder::Configure(idle);
  drawing_->Update();
  idle->Update();
  // A rigid drawing without a pose counts no node, nor does its frame.
  EXPECT_EQ(unposed->CountSceneNodes(), 0u);
  // One node for the frame and one for its drawing.
  ASSERT_EQ(frame_->CountSceneNodes(), 2u);
  // One call on the frame builds both nodes: its own and, as a child, the drawing's.
  Node* node = RecordingFactory::Of(frame_->CreateSceneNode(nullptr, nullptr, false));
  EXPECT_EQ(node->kind + " " + node->linked, "3d Frame");
  // Stops the test before children[0] is read from an empty list.
  ASSERT_EQ(node->children.size(), 1u);
  EXPECT_EQ(node->children[0]->kind + " " + node->children[0]->linked, "formatted Drawing");
  // The drawing remembers the node made for it, and it is the very one hung under the frame.
  EXPECT_EQ(RecordingFactory::Of(drawing_->GetSceneNode()), node->children[0]);
}

TEST_F(DrawObjects, DescriptionNotesTellOfAnUnlinkedViewThenTheDependencies) {
  RecordingFactory factory;
  VynConfigFolder::Configure(drawing_);
  drawing_->Update();
  // Gives the drawing a scene node, as the display state is asked of a node.
  frame_->CreateSceneNode(nullptr, nullptr, false);
  ASSERT_NE(drawing_->GetSceneNode(), nullptr);
  const std::string dependencies = "Configuration dependencies:\n    'Main.Frame'\n\n";
  std::ostringstream linked;
  drawing_->WriteSystemDescription(linked);
  EXPECT_EQ(linked.str(), dependencies);
  // The same drawing is written again with nothing but this flag changed, so the added paragraph
  // can come from the view's state alone. It stands before the dependencies, which stay the same.
  factory.unlinkedView2 = true;
  std::ostringstream unlinked;
  drawing_->WriteSystemDescription(unlinked);
  EXPECT_EQ(unlinked.str(),
            "This drawing object has been been modified\nthrough a user interface operation,\n"
            "and its visual representation is no longer\nlinked to its state in the Model Tree.\n"
            "This link can be reestablised by using\nthe Model View Reset action.\n" +
                dependencies);
}

TEST_F(DrawObjects, OwnDrawingsLeaveOutAutoGeneratedOnesAndMaterialsKeepMemberOrder) {
  auto* made = new TestDrawing(frame_, "Made");
  // The mark is what keeps this drawing out of the frame's list below, although the frame owns it
  // just as it owns drawing_.
  Vyn3DObject::MarkDefaultDrawing(made);
  std::unordered_set<VynObject*> own;
  frame_->CollectOwnDrawObjects(own);
  EXPECT_EQ(own, (std::unordered_set<VynObject*>{drawing_}));
  // The set still holds drawing_ from the first call, which would spoil the next comparison.
  own.clear();
  made->CollectOwnDrawObjects(own);  // a drawing collects itself
  EXPECT_EQ(own, (std::unordered_set<VynObject*>{made}));

  EXPECT_EQ(drawing_->GetMaterials().Size(), 0u);
  // Made before the two members, so a list that gathered materials from outside the drawing would
  // show it first.
  auto* first = Make<VynStyleDrawMaterial1>("Unused");  // not a member of the drawing
  auto* a = NewMember<VynStyleDrawMaterial1>({drawing_, "A", M::Optional, M::Const});
  auto* b = NewMember<VynStyleDrawMaterialScale>({drawing_, "B", M::Optional, M::Const});
  // Two different material classes are counted alike, and the assertion guards the indexed reads
  // below.
  ASSERT_EQ(drawing_->GetMaterials().Size(), 2u);
  EXPECT_EQ(drawing_->GetMaterials().GetAt(0), a);
  EXPECT_EQ(drawing_->GetMaterials().GetAt(1), b);
  EXPECT_NE(drawing_->GetMaterials().GetAt(0), first);
}

TEST_F(DrawObjects, TreeWalkFindsDrawingsDepthFirst) {
  // Inner belongs to drawing_, not to the frame, so it must come between the two drawings of the
  // frame. A walk level by level would give drawing_, second, inner instead.
  auto* inner = new TestDrawing(drawing_, "Inner");
  auto* second = new TestDrawing(frame_, "Second");
  std::vector<VynDrawObject*> found;
  GetDrawObjectsInTree(model_.GetModelRoot(), found);
  EXPECT_EQ(found, (std::vector<VynDrawObject*>{drawing_, inner, second}));
}

}  // namespace
