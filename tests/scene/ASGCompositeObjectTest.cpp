// Composite nodes made in code: the per-view records and how setters pass
// them on by mode, the lazy build, children, linked names and bounding
// spheres through nested transforms against Eigen.

#include <gtest/gtest.h>

#include <Eigen/Geometry>
#include <Eigen/SVD>
#include <memory>
#include <osg/Group>
#include <osg/MatrixTransform>
#include <string>

#include "scene/ASGCompositeObject.h"
#include "scene/ASGContainer.h"
#include "scene/ASGPrimitiveSolids.h"
#include "tests/scene/SceneTestClasses.h"

namespace {

using asg::ASGCompositeObject;
using scenetest::TestLeaf;

/// A composite that counts its lazy builds, like a drawing node making its
/// primitives.
class CountingComposite : public ASGCompositeObject {
 public:
  using ASGCompositeObject::ASGCompositeObject;
  bool LazyBuild() override {
    ++lazyBuilds;
    return true;
  }
  int lazyBuilds = 0;
};

// A drawing node D with its own primitive P and a nested drawing node N
// with its primitive Q; every node holds records for views 1, 2 and 3.
class PropagationTree : public ::testing::Test {
 protected:
  PropagationTree() {
    d_ = new CountingComposite(&container_, &root_, false, false);
    p_ = new TestLeaf(&container_, d_, true);
    n_ = new CountingComposite(&container_, d_, false, false);
    q_ = new TestLeaf(&container_, n_, true);
    root_.AddChild(d_);
    d_->AddChild(p_);
    d_->AddChild(n_);
    n_->AddChild(q_);
    for (ASGCompositeObject* node : Nodes()) node->GetViewState(3);
    container_.SetCurrentView(2);
    root_.SetCurrentView(2);
  }
  std::vector<ASGCompositeObject*> Nodes() const { return {d_, p_, n_, q_}; }
  void ResetRecords() {
    for (ASGCompositeObject* node : Nodes()) {
      for (uint32_t view = 1; view <= 3; ++view) {
        node->GetViewState(view) = asg::ViewState::Defaults();
        node->GetViewState(view).view = static_cast<int32_t>(view);
      }
    }
    root_.SetCurrentView(2);
  }

  /// "D:111 P:111 N:111 Q:111": each node's visible flag in views 1, 2, 3.
  std::string Visibility() const {
    std::string out;
    const char* names = "DPNQ";
    int i = 0;
    for (ASGCompositeObject* node : Nodes()) {
      out += std::string(out.empty() ? "" : " ") + names[i++] + ":";
      for (int view = 1; view <= 3; ++view) out += node->GetViewStateMap().at(view).visible ? '1' : '0';
    }
    return out;
  }

  asg::ASGContainer container_;
  ASGCompositeObject root_{&container_, nullptr, false, false};
  CountingComposite* d_;
  TestLeaf* p_;
  CountingComposite* n_;
  TestLeaf* q_;
};

TEST_F(PropagationTree, HidingPassesByViewAndMode) {
  const struct {
    uint32_t view;
    uint32_t mode;
    bool unlinkView3;  // view 3 changed on its own first
    const char* expected;
  } cases[] = {
      {1, 0, false, "D:000 P:000 N:000 Q:000"}, {1, 0, true, "D:001 P:001 N:001 Q:001"},
      {1, 1, false, "D:000 P:000 N:111 Q:111"}, {1, 2, false, "D:111 P:111 N:111 Q:111"},
      {2, 0, false, "D:101 P:101 N:101 Q:101"}, {2, 1, false, "D:101 P:101 N:111 Q:111"},
      {2, 2, false, "D:111 P:111 N:111 Q:111"}, {3, 0, false, "D:110 P:110 N:110 Q:110"},
      {3, 1, false, "D:110 P:110 N:111 Q:111"}, {3, 2, false, "D:111 P:111 N:111 Q:111"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "view " << c.view << " mode " << c.mode << " unlink " << c.unlinkView3);
    ResetRecords();
    if (c.unlinkView3) d_->SetVisible(true, 3, 0);
    d_->SetVisible(false, c.view, c.mode);
    EXPECT_EQ(Visibility(), c.expected);
    // The node shows the record of the current view.
    EXPECT_EQ(d_->GetShownState().visible, d_->GetViewStateMap().at(2).visible);
  }
}

TEST_F(PropagationTree, FirstPropagatingShowRunsTheLazyBuildOnce) {
  d_->SetVisible(true, 1, 2);
  EXPECT_EQ(d_->lazyBuilds + p_->lazyBuilds + n_->lazyBuilds + q_->lazyBuilds, 0);
  EXPECT_FALSE(d_->IsLazilyBuilt());
  d_->SetVisible(false, 1, 0);
  EXPECT_EQ(d_->lazyBuilds, 0) << "hiding builds nothing";
  d_->SetVisible(true, 1, 1);
  EXPECT_EQ(d_->lazyBuilds, 1);
  EXPECT_EQ(p_->lazyBuilds, 1);
  EXPECT_EQ(n_->lazyBuilds, 0) << "mode 1 stops at nested drawings";
  d_->SetVisible(true, 2, 0);
  EXPECT_EQ(d_->lazyBuilds, 1);
  EXPECT_EQ(n_->lazyBuilds, 1);
  EXPECT_EQ(q_->lazyBuilds, 1);
}

TEST_F(PropagationTree, FollowsAllViewsIsDerivedFromTheChildren) {
  EXPECT_TRUE(d_->FollowsAllViews(3));
  q_->SetTransparency(0.25, 3, 0);
  EXPECT_FALSE(q_->FollowsAllViews(3));
  EXPECT_TRUE(n_->FollowsAllViews(3)) << "derived only when refreshed";
  d_->RefreshViewState(3);
  EXPECT_FALSE(n_->FollowsAllViews(3));
  EXPECT_FALSE(d_->FollowsAllViews(3));
  EXPECT_TRUE(d_->FollowsAllViews(2));
  EXPECT_FALSE(d_->FollowsAllViews(4)) << "no record for view 4";
  ASGCompositeObject childless(&container_, nullptr, false, false);
  childless.GetViewState(3).followsAllViews = false;
  childless.RefreshViewState(3);
  EXPECT_TRUE(childless.FollowsAllViews(3));
  // Opacity for view 1 skips the unlinked record of view 3.
  d_->SetTransparency(0.5, 1, 0);
  EXPECT_EQ(q_->GetViewStateMap().at(3).material.GetOpacity(), 0.25);
  EXPECT_EQ(q_->GetViewStateMap().at(2).material.GetOpacity(), 0.5);
}

TEST_F(PropagationTree, ResetViewStateCopiesViewOneExceptForViewOne) {
  d_->SetVisible(false, 2, 0);
  d_->ResetViewState(1, 0);
  EXPECT_EQ(Visibility(), "D:101 P:101 N:101 Q:101");
  d_->ResetViewState(2, 1);
  EXPECT_EQ(Visibility(), "D:111 P:111 N:101 Q:101");
  EXPECT_EQ(d_->GetViewStateMap().at(2).view, 2);
}

TEST_F(PropagationTree, CopiedViewStatesReachEveryChildAndShowTheView) {
  asg::ViewStateMap map;
  map[1] = asg::ViewState::Defaults();
  map[4] = asg::ViewState::Defaults();
  map[4].view = 4;
  map[4].visible = false;
  d_->CopyViewStates(map, 4);
  for (ASGCompositeObject* node : Nodes()) {
    EXPECT_EQ(node->GetViewStateMap().size(), 2u);
    EXPECT_EQ(node->GetNodeView(), 4u);
    EXPECT_FALSE(node->GetShownState().visible);
  }
  // The container's view is unchanged; a view already current is not shown
  // again.
  container_.SetCurrentView(2);
  EXPECT_EQ(q_->GetNodeView(), 4u);
}

TEST(CompositeRecords, NewRecordsFollowViewOneDefaults) {
  ASGCompositeObject node(nullptr, nullptr, false, false);
  const asg::ViewState& state = node.GetViewState(5);
  EXPECT_EQ(state.view, 5);
  EXPECT_EQ(state.material.values[0], 0.6000000238418579);
  EXPECT_EQ(state.material.values[4], 0.6000000238418579);
  EXPECT_EQ(state.material.values[6], 1.0);
  EXPECT_EQ(state.material.values[12], 0.7);
  EXPECT_EQ(state.material.values[13], 1.0);
  EXPECT_TRUE(state.visible && state.followsAllViews && !state.sharedMaterial && !state.wireframe);
  EXPECT_TRUE(node.HasViewState(1)) << "view 1 is made as the template";
  const double rgb[3] = {0.2, 0.4, 1.0};
  node.SetColor(rgb, 0.5, 1);
  const asg::MaterialState& m = node.GetViewStateMap().at(5).material;
  EXPECT_DOUBLE_EQ(m.values[3], 0.2);
  EXPECT_DOUBLE_EQ(m.values[6], 0.6);  // 0.2 + 0.8 * 0.5
  EXPECT_DOUBLE_EQ(m.values[7], 0.7);
  EXPECT_DOUBLE_EQ(m.values[8], 1.0);
}

// A primitive that a change for the shown view passed by (mode 1 reaches
// only the group's children) still follows view 1 there, and so does its
// composite: the same whether the container was switched to its view (2)
// or never was (view 0, no viewer). A later change for view 1 is drawn.
TEST(CompositeRecords, AChildAChangePassedByFollowsWhetherOrNotTheViewWasSwitchedTo) {
  for (uint32_t view : {2u, 0u}) {
    SCOPED_TRACE(view);
    asg::ASGContainer container;
    if (view != 0) container.SetCurrentView(view);
    ASGCompositeObject node(&container, nullptr, false, false);
    auto* sphere = new asg::ASGPrimitiveSphere(&container, &node, false);
    node.AddChild(sphere);
    const double red[3] = {1, 0, 0};
    node.SetColor(red, 1.0, 1);
    node.SetCurrentView(view);
    node.SetVisible(false, view, 1);
    // Asked before anything that would make the sphere's record.
    EXPECT_TRUE(sphere->FollowsAllViews(view));
    EXPECT_TRUE(node.FollowsAllViews(view));
    EXPECT_TRUE(sphere->GetAppliedState().visible);
    node.SetVisible(false, 1, 0);
    EXPECT_FALSE(sphere->GetAppliedState().visible);
    EXPECT_EQ(sphere->GetTransform()->getNodeMask(), 0u);
  }
}

TEST(CompositeChildren, AddingTwiceKeepsOneEntryAndRemovingDeletes) {
  asg::ASGContainer container;
  auto root = std::make_unique<ASGCompositeObject>(&container, nullptr, false, false);
  auto* child = new ASGCompositeObject(&container, root.get(), false, false);
  EXPECT_TRUE(root->AddChild(child));
  EXPECT_FALSE(root->AddChild(child));
  EXPECT_EQ(root->GetChildCount(), 1u);
  root->GetNode();
  auto* late = new ASGCompositeObject(&container, root.get(), false, false);
  root->AddChild(late);
  EXPECT_EQ(root->GetGroup()->getNumChildren(), 1u);
  root->AttachPendingChildren();
  EXPECT_EQ(root->GetGroup()->getNumChildren(), 2u);
  EXPECT_TRUE(root->Contains(late));
  container.Select(late, 2, 0);
  EXPECT_TRUE(root->RemoveChild(late));
  EXPECT_TRUE(container.GetSelection().empty()) << "a removed child leaves the selection";
  EXPECT_EQ(root->GetGroup()->getNumChildren(), 1u);
  EXPECT_FALSE(root->RemoveChild(late));
  EXPECT_TRUE(root->RemoveChildFromLists(child));
  EXPECT_EQ(root->GetChildCount(), 0u);
  delete child;
}

// Transforms as the scene builds them: rows, scale then rotate then
// translate.
osg::Matrixd RowMatrix(const Eigen::Vector3d& s, const Eigen::Quaterniond& q, const Eigen::Vector3d& t) {
  return osg::Matrixd::scale(s.x(), s.y(), s.z()) * osg::Matrixd::rotate(osg::Quat(q.x(), q.y(), q.z(), q.w())) *
         osg::Matrixd::translate(t.x(), t.y(), t.z());
}

Eigen::Affine3d ColumnTransform(const Eigen::Vector3d& s, const Eigen::Quaterniond& q, const Eigen::Vector3d& t) {
  return Eigen::Translation3d(t) * q * Eigen::Scaling(s);
}

double LargestSingularValue(const Eigen::Matrix3d& m) {
  return Eigen::JacobiSVD<Eigen::Matrix3d>(m).singularValues()(0);
}

TEST(CompositeBounds, SpheresThroughNestedTransformsMatchEigen) {
  const Eigen::Vector3d s1(2.0, 1.0, 0.5), t1(1.0, -2.0, 3.0);
  const Eigen::Quaterniond q1(Eigen::AngleAxisd(0.7, Eigen::Vector3d(1, 2, -1).normalized()));
  const Eigen::Vector3d s2(0.5, 3.0, 1.5), t2(-0.25, 0.5, 2.0);
  const Eigen::Quaterniond q2(Eigen::AngleAxisd(-2.1, Eigen::Vector3d(0, 1, 1).normalized()));
  const Eigen::Vector3d points[] = {{0, 0, 0}, {1, 0, 0}, {0.3, -0.7, 2.2}};
  const double radii[] = {0.1, 0.5, 0.02};

  ASGCompositeObject outer(nullptr, nullptr, false, false);
  auto* inner = new ASGCompositeObject(nullptr, &outer, false, false);
  outer.AddChild(inner);
  outer.GetTransform()->setMatrix(RowMatrix(s1, q1, t1));
  inner->GetTransform()->setMatrix(RowMatrix(s2, q2, t2));
  for (int i = 0; i < 3; ++i) {
    asg::BoundingSphere sphere{{points[i].x(), points[i].y(), points[i].z()}, radii[i], 1.0};
    inner->AddChild(new TestLeaf(nullptr, inner, true, sphere));
  }

  const Eigen::Affine3d a1 = ColumnTransform(s1, q1, t1);
  const Eigen::Affine3d a2 = ColumnTransform(s2, q2, t2);
  const double stretch = LargestSingularValue(a1.linear()) * LargestSingularValue(a2.linear());
  const std::vector<asg::BoundingSphere> spheres = outer.GetBoundingSpheres(false, 0.0);
  ASSERT_EQ(spheres.size(), 3u);
  Eigen::Vector3d high = Eigen::Vector3d::Constant(-1e300), low = Eigen::Vector3d::Constant(1e300);
  for (int i = 0; i < 3; ++i) {
    const Eigen::Vector3d expected = a1 * (a2 * points[i]);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(spheres[i].centre[k], expected[k], 1e-12) << i;
    // The sphere still holds its geometry: the radius grows by the largest
    // stretch of each transform.
    EXPECT_NEAR(spheres[i].radius, radii[i] * stretch, 1e-12) << i;
    high = high.cwiseMax(expected + Eigen::Vector3d::Constant(radii[i] * stretch));
    low = low.cwiseMin(expected - Eigen::Vector3d::Constant(radii[i] * stretch));
  }
  const std::array<double, 6> box = outer.GetBoundingBox(false, 0.0);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(box[k], high[k], 1e-12);
    EXPECT_NEAR(box[k + 3], low[k], 1e-12);
  }
}

TEST(CompositeBounds, NothingVisibleGivesTheUnitBoxAndCachesFollowInvalidation) {
  ASGCompositeObject node(nullptr, nullptr, false, false);
  auto* leaf = new TestLeaf(nullptr, &node, true, {{5, 5, 5}, 1.0, 1.0});
  node.AddChild(leaf);
  EXPECT_EQ(node.GetBoundingBox(false, 0.0), (std::array<double, 6>{6, 6, 6, 4, 4, 4}));
  node.SetCurrentView(1);
  node.SetVisible(false, 1, 0);
  EXPECT_EQ(node.GetBoundingBox(true, 0.0), (std::array<double, 6>{0.5, 0.5, 0.5, -0.5, -0.5, -0.5}));
  // The cached list stays until the spheres are invalidated.
  node.GetTransform()->setMatrix(osg::Matrixd::translate(1, 0, 0));
  EXPECT_EQ(node.GetBoundingBox(false, 0.0)[0], 6.0);
  node.InvalidateSpheres();
  EXPECT_EQ(node.GetBoundingBox(false, 0.0)[0], 7.0);
  // A minimum size above every sphere's leaves nothing.
  EXPECT_EQ(node.GetBoundingBox(false, 2.0)[0], 0.5);
}

TEST(CompositeBounds, AFullUpdateDropsTheCachedSpheres) {
  asg::ASGContainer container;
  ASGCompositeObject node(&container, nullptr, false, false);
  node.AddChild(new TestLeaf(&container, &node, true, {{0, 0, 0}, 1.0, 1.0}));
  EXPECT_EQ(node.GetBoundingBox(false, 0.0)[0], 1.0);
  node.GetTransform()->setMatrix(osg::Matrixd::translate(2, 0, 0));
  container.SetFullUpdate(false);
  node.Update(false, true, true);
  EXPECT_EQ(node.GetBoundingBox(false, 0.0)[0], 1.0) << "kept between full updates";
  container.SetFullUpdate(true);
  node.Update(true, true, true);
  EXPECT_EQ(node.GetBoundingBox(false, 0.0)[0], 3.0);
}

// The spheres of a turned, scaled and moved node stand where its children's
// spheres are: in the world they coincide with Eigen's transform of the
// children's centres, the display of a sphere smaller than 0.01 is 0.01.
TEST(CompositeBounds, ShownSpheresStandOnTheChildrensSpheres) {
  asg::ASGContainer container;
  const Eigen::Vector3d s(2.0, 2.0, 2.0), t(1.0, -2.0, 0.5);
  const Eigen::Quaterniond q(Eigen::AngleAxisd(0.9, Eigen::Vector3d(1, -1, 2).normalized()));
  const Eigen::Vector3d points[] = {{1, 0, 0}, {0, 0.3, 3}};
  const double radii[] = {0.5, 0.004};
  ASGCompositeObject node(&container, nullptr, false, false);
  for (int i = 0; i < 2; ++i)
    node.AddChild(new TestLeaf(&container, &node, true, {{points[i].x(), points[i].y(), points[i].z()}, radii[i], 1}));
  node.GetTransform()->setMatrix(RowMatrix(s, q, t));
  node.SetVisible(false, 3, 0);
  node.SetCurrentView(2);
  node.GetNode();

  node.ShowBoundingSpheres();
  ASSERT_EQ(node.GetChildCount(), 4u);
  EXPECT_EQ(node.GetGroup()->getNumChildren(), 4u) << "a built node shows them at once";
  const std::vector<asg::BoundingSphere> world = node.GetBoundingSpheres(false, 0.0);
  ASSERT_EQ(world.size(), 4u);
  const Eigen::Affine3d a = ColumnTransform(s, q, t);
  for (int i = 0; i < 2; ++i) {
    auto* sphere = dynamic_cast<asg::ASGPrimitiveSphere*>(node.GetChild(2 + i));
    ASSERT_NE(sphere, nullptr) << i;
    const Eigen::Vector3d expected = a * points[i];
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(world[2 + i].centre[k], expected[k], 1e-12) << i;
    EXPECT_NEAR(world[2 + i].radius, std::max(radii[i], 0.01) * 2.0, 1e-12) << i;
    // Translucent blue for every view that follows view 1; the node's
    // hidden camera view hides them too.
    asg::MaterialState material = sphere->GetViewStateMap().at(1).material;
    for (int k = 0; k < 3; ++k) {
      EXPECT_DOUBLE_EQ(material.Diffuse()[k], k == 2 ? 0.9 : 0.3);
      EXPECT_DOUBLE_EQ(material.Specular()[k], 1.0);
    }
    EXPECT_DOUBLE_EQ(material.GetOpacity(), 0.6);
    EXPECT_TRUE(sphere->IsVisible(2));
    EXPECT_FALSE(sphere->IsVisible(3));
    EXPECT_TRUE(sphere->GetGroupFlag());
    EXPECT_EQ(sphere->GetParent(), &node);
  }

  // Showing again replaces the display, also after the node's caches took
  // in the spheres shown, and a selected sphere leaves the selection.
  container.Select(node.GetChild(2), 2, 0);
  node.ShowBoundingSpheres();
  EXPECT_EQ(node.GetChildCount(), 4u);
  EXPECT_EQ(node.GetGroup()->getNumChildren(), 4u);
  EXPECT_TRUE(container.GetSelection().empty());
  // A shown sphere removed on its own is not removed twice.
  EXPECT_TRUE(node.RemoveChild(node.GetChild(3)));
  node.ShowBoundingSpheres();
  EXPECT_EQ(node.GetChildCount(), 4u);
  EXPECT_EQ(node.GetBoundingSpheres(false, 0.0).size(), 4u);
}

}  // namespace
