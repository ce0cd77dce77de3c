// Frames, vectors and arrows: where their pieces end up, checked through
// Eigen's quaternions rather than the scene's own rotation code.

#include <gtest/gtest.h>
#include <unistd.h>

#include <Eigen/Geometry>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <osg/Geometry>
#include <osg/MatrixTransform>
#include <osg/Transform>
#include <osgDB/ReadFile>
#include <osgDB/WriteFile>
#include <string>
#include <vector>

#include "scene/ASGContainer.h"
#include "scene/ASGIllustrations.h"
#include "scene/ASGPLine.h"
#include "scene/ASGPrimitiveSolids.h"

namespace {

using asg::ASGPrimitiveCone;
using asg::ASGPrimitiveRound;

const double kGrey[3] = {0.4, 0.4, 0.4};

// A point on the primitive's own axis, at `along` times its height from
// its centre, in the node's frame.
Eigen::Vector3d OnAxis(const ASGPrimitiveRound& p, double along) {
  const auto& q = p.GetOrientation();
  const auto& c = p.GetPosition();
  const Eigen::Quaterniond rotation = Eigen::Quaterniond(q[0], q[1], q[2], q[3]).normalized();
  return Eigen::Vector3d(c[0], c[1], c[2]) + rotation * Eigen::Vector3d(0, 0, along * p.GetHeight());
}

std::vector<ASGPrimitiveRound*> Rounds(const asg::ASGCompositeObject& node) {
  std::vector<ASGPrimitiveRound*> list;
  for (size_t i = 0; i < node.GetChildCount(); ++i)
    if (auto* r = dynamic_cast<ASGPrimitiveRound*>(node.GetChild(i))) list.push_back(r);
  return list;
}

TEST(RefFrame, AxesRunFromTheOriginToTheirHeadsApex) {
  struct Case {
    double length, thickness, apex;
  };
  for (const Case& c : {Case{1.0, 0.008, 1.0}, Case{2.0, 0.01, 1.874}}) {
    SCOPED_TRACE(c.length);
    asg::ASGContainer container;
    asg::ASGRefFrame frame(&container, nullptr, kGrey, false, true);
    EXPECT_TRUE(frame.IsFrameNode());
    if (c.length != 1.0) {
      frame.SetAxisLength(c.length);
      frame.SetAxisThickness(c.thickness);
    }
    frame.SetVisible(true, 1, 0);
    const auto rounds = Rounds(frame);
    ASSERT_EQ(rounds.size(), 9u);
    for (int axis = 0; axis < 3; ++axis) {
      SCOPED_TRACE(axis);
      const Eigen::Vector3d unit = Eigen::Vector3d::Unit(axis);
      const auto* shaft = rounds[3 * axis];
      const auto* head = rounds[3 * axis + 1];
      const auto* origin = rounds[3 * axis + 2];
      ASSERT_NE(dynamic_cast<const asg::ASGPrimitiveCylinder*>(shaft), nullptr);
      const double t = c.thickness;
      // Cones: base a quarter behind the centre, apex three quarters ahead.
      EXPECT_TRUE(OnAxis(*origin, 0.75).isZero(1e-12)) << OnAxis(*origin, 0.75).transpose();
      EXPECT_TRUE(OnAxis(*origin, -0.25).isApprox(6 * t * unit, 1e-12));
      EXPECT_TRUE(OnAxis(*shaft, -0.5).isApprox(6 * t * unit, 1e-12));
      EXPECT_TRUE(OnAxis(*shaft, 0.5).isApprox((0.832 * c.length + 6 * t) * unit, 1e-12));
      EXPECT_TRUE(OnAxis(*head, -0.25).isApprox((0.832 * c.length + 6 * t) * unit, 1e-12));
      EXPECT_TRUE(OnAxis(*head, 0.75).isApprox(c.apex * unit, 1e-12)) << OnAxis(*head, 0.75).transpose();
      EXPECT_DOUBLE_EQ(head->GetRadius(), 5 * t);
    }
    // Half transparent, in the node's colour.
    EXPECT_DOUBLE_EQ(rounds[0]->GetViewStateMap().at(1).material.GetOpacity(), 0.5);
    EXPECT_DOUBLE_EQ(rounds[0]->GetViewStateMap().at(1).material.values[3], 0.4);
  }
}

TEST(VectorNode, ConeSitsOnTheTipAndHidesForTheZeroVector) {
  asg::ASGContainer container;
  container.SetCurrentView(1);
  asg::ASGVector vector(&container, nullptr, kGrey, 1, false, true);
  vector.SetVisible(true, 1, 0);
  ASSERT_NE(vector.GetCone(), nullptr);
  ASSERT_NE(vector.GetLine(), nullptr);
  // Not drawn before the first update after SetVector.
  vector.SetVector(0, 0, 2);
  EXPECT_EQ(vector.GetLine()->GetPoint(1), (asg::ASGPLine2D::Point{0, 0, 0}));
  vector.Update(false, false, false);
  EXPECT_EQ(vector.GetLine()->GetPoint(1), (asg::ASGPLine2D::Point{0, 0, 2}));
  EXPECT_DOUBLE_EQ(vector.GetLine()->GetWidth(1), 1.0);
  const auto& centre = vector.GetCone()->GetPosition();
  EXPECT_NEAR(centre[0], 0.0, 1e-15);
  EXPECT_NEAR(centre[2], 1.97, 1e-12);
  EXPECT_TRUE(vector.GetCone()->IsVisible(1));

  struct Case {
    double x, y, z;
  };
  for (const Case& c : {Case{3, 0, 0}, Case{0, -2, 0}, Case{1, 2, -2}, Case{0, 0, -1}}) {
    vector.SetVector(c.x, c.y, c.z);
    vector.Update(false, false, false);
    EXPECT_TRUE(OnAxis(*vector.GetCone(), 0.75).isApprox(Eigen::Vector3d(c.x, c.y, c.z), 1e-12))
        << OnAxis(*vector.GetCone(), 0.75).transpose();
  }

  vector.SetVector(0, 0, 0);
  vector.Update(false, false, false);
  EXPECT_FALSE(vector.GetCone()->IsVisible(1));
  EXPECT_EQ(vector.GetLine()->GetPointCount(), 2u);
  vector.SetVector(0, 1, 0);
  vector.Update(false, false, false);
  EXPECT_TRUE(vector.GetCone()->IsVisible(1));
}

TEST(ArrowNode, StylesAndTipsMakeTheirPiecesAndShortenTheShaft) {
  struct Case {
    int style, tip;
    bool shaft, head, second;
    double shaftHeight;  // for length 1 and thickness 0.05
  };
  const std::vector<Case> cases = {
      {0, 0, true, false, false, 1.0},  {0, 1, true, false, false, 1 - 1.49 * 0.05},
      {1, 0, true, true, false, 0.85},  {1, 1, true, true, false, 0.85},
      {2, 0, true, true, true, 0.75},   {2, 1, true, true, true, 0.75},
      {3, 0, false, false, false, 0.0}, {3, 1, false, false, false, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("style " + std::to_string(c.style) + " tip " + std::to_string(c.tip));
    asg::ASGContainer container;
    asg::ASGArrow arrow(&container, nullptr, kGrey, c.style, c.tip, false, true);
    arrow.SetTipColor(1, 0, 0);
    arrow.SetDirection(0, 1, 0);
    arrow.SetLineLength(0.5);
    EXPECT_TRUE(arrow.LazyBuild());
    EXPECT_FALSE(arrow.LazyBuild());
    arrow.Update(true, false, false);
    const size_t children = (c.shaft ? 2 : 0) + (c.tip ? 1 : 0) + (c.head ? 1 : 0) + (c.second ? 1 : 0);
    EXPECT_EQ(arrow.GetChildCount(), children);
    EXPECT_EQ(arrow.GetShaft() != nullptr, c.shaft);
    EXPECT_EQ(arrow.GetLine() != nullptr, c.shaft);
    EXPECT_EQ(arrow.GetTip() != nullptr, c.tip != 0);
    EXPECT_EQ(arrow.GetHead() != nullptr, c.head);
    EXPECT_EQ(arrow.GetSecondHead() != nullptr, c.second);
    if (c.shaft) {
      EXPECT_NEAR(arrow.GetShaft()->GetHeight(), c.shaftHeight, 1e-12);
      EXPECT_TRUE(OnAxis(*arrow.GetShaft(), -0.5).isZero(1e-12));
      EXPECT_TRUE(arrow.GetLine()->GetLineSmooth());
      EXPECT_EQ(arrow.GetLine()->GetPoint(1), (asg::ASGPLine2D::Point{0, 0.5, 0}));
    }
    if (c.head) EXPECT_TRUE(OnAxis(*arrow.GetHead(), 0.75).isApprox(Eigen::Vector3d(0, 1, 0), 1e-12));
    if (c.tip) {
      EXPECT_DOUBLE_EQ(arrow.GetTip()->GetViewStateMap().at(1).material.values[3], 1.0);
      EXPECT_DOUBLE_EQ(arrow.GetTip()->GetViewStateMap().at(1).material.values[4], 0.0);
    }
  }
}

TEST(ArrowNode, ScalingWithTheViewRebuildsOnAViewportUpdate) {
  asg::ASGContainer container;
  for (bool scales : {false, true}) {
    SCOPED_TRACE(scales);
    asg::ASGArrow arrow(&container, nullptr, kGrey, 1, 1, false, true);
    arrow.SetScaleWithView(scales);
    arrow.SetDirection(1, 0, 0);
    arrow.LazyBuild();
    arrow.Update(true, false, false);
    const double before = arrow.GetShaft()->GetHeight();
    arrow.SetLength(2.0);
    container.SetViewportUpdate(false);
    arrow.Update(false, false, false);
    EXPECT_DOUBLE_EQ(arrow.GetShaft()->GetHeight(), before);
    container.SetViewportUpdate(true);
    arrow.Update(false, false, false);
    EXPECT_DOUBLE_EQ(arrow.GetShaft()->GetHeight(), scales ? 2.0 - 3 * 0.05 : before);
  }
}

// An arrow's solids draw with the matrix they report: the scene's products
// through their nodes (the modelview, the inverse a pick uses, the bound a
// cull tests) are those of a plain matrix transform holding it, after the
// arrow is laid out anew, and the matrix puts the solids where their pose
// says. A solid's bound is found again when its arrow's is.
TEST(ArrowNode, EachSolidDrawsWithTheMatrixItReports) {
  asg::ASGContainer container;
  container.SetCurrentView(1);
  container.SetFullUpdate(true);
  asg::ASGArrow arrow(&container, nullptr, kGrey, 2, 1, false, true);
  arrow.SetDirection(0.0, 0.6, 0.8);
  arrow.SetLength(1.5);
  arrow.SetThickness(0.04);
  arrow.SetPosition({1.0, -2.0, 0.5});
  arrow.LazyBuild();
  arrow.Update(true, false, false);
  osg::Node* root = arrow.GetNode();
  ASSERT_EQ(Rounds(arrow).size(), 4u);
  // Bounds found once, then a new layout: each must be found again.
  root->getBound();
  arrow.SetLength(2.5);
  arrow.SetDirection(1.0, 0.0, 0.0);
  arrow.Update(true, false, false);
  // Found from the top, as the cull and pick traversals do.
  root->getBound();
  for (ASGPrimitiveRound* solid : Rounds(arrow)) {
    const osg::Matrixd pose(solid->GetPoseMatrix().data());
    const Eigen::Vector3d top = OnAxis(*solid, 0.5);
    const osg::Vec3d mapped = osg::Vec3d(0, 0, 0.5) * pose;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(mapped[k], top[k], 1e-12) << k;

    osg::ref_ptr<osg::MatrixTransform> twin = new osg::MatrixTransform(pose);
    for (unsigned i = 0; i < solid->GetTransform()->getNumChildren(); ++i)
      twin->addChild(solid->GetTransform()->getChild(i));
    const osg::NodePath drawn = {arrow.GetTransform(), solid->GetTransform()};
    const osg::NodePath plain = {arrow.GetTransform(), twin.get()};
    EXPECT_EQ(osg::computeLocalToWorld(drawn), osg::computeLocalToWorld(plain));
    EXPECT_EQ(osg::computeWorldToLocal(drawn), osg::computeWorldToLocal(plain));
    EXPECT_EQ(solid->GetTransform()->getBound().center(), twin->getBound().center());
    EXPECT_EQ(solid->GetTransform()->getBound().radius(), twin->getBound().radius());
  }
}

// The arrow poses its solids itself from the turn they share: each one's
// matrix is the library's product of the solid's own pose, bit for bit,
// through a run of layouts (the identity turn along z, negative zeros, a
// direction that is not finite, which leaves the pose to the solid's own
// update, and a return from it).
TEST(ArrowNode, EachSolidsMatrixIsTheProductOfItsOwnPose) {
  struct Layout {
    std::array<double, 3> direction;
    double length, thickness;
    std::array<double, 3> position;
  };
  const double nan = std::nan("");
  const Layout layouts[] = {
      {{0.0, 0.6, 0.8}, 1.5, 0.04, {1.0, -2.0, 0.5}},   {{0.0, 0.0, 1.0}, 2.0, 0.04, {1.0, -2.0, 0.5}},
      {{-0.0, 0.0, -1.0}, 2.0, 0.05, {0, 0, 0}},        {{1.0, -0.0, 0.0}, 0.5, 0.0, {0, 0, 0}},
      {{nan, 0.0, 1.0}, 1.0, 0.04, {0, 0, 0}},          {{0.48, 0.6, 0.64}, 1.0, 0.04, {0, 0, 0}},
      {{0.48, 0.6, 0.64}, 1.5e308, 1.5e308, {0, 0, 0}}, {{0.0, 1.0, 0.0}, 3.0, 0.1, {0, 0, 0}},
  };
  asg::ASGContainer container;
  container.SetCurrentView(1);
  container.SetFullUpdate(true);
  asg::ASGArrow arrow(&container, nullptr, kGrey, 2, 1, false, true);
  arrow.LazyBuild();
  for (size_t k = 0; k < std::size(layouts); ++k) {
    SCOPED_TRACE(k);
    const Layout& l = layouts[k];
    arrow.SetDirection(l.direction[0], l.direction[1], l.direction[2]);
    arrow.SetLength(l.length);
    arrow.SetThickness(l.thickness);
    arrow.SetPosition(l.position);
    arrow.Update(true, false, false);
    ASSERT_EQ(Rounds(arrow).size(), 4u);
    for (ASGPrimitiveRound* solid : Rounds(arrow)) {
      const auto& q = solid->GetOrientation();
      const auto& p = solid->GetPosition();
      osg::Matrixd want = osg::Matrixd::scale(solid->GetRadius(), solid->GetRadius(), solid->GetHeight());
      want.postMultRotate(osg::Quat(q[1], q[2], q[3], q[0]));
      want.postMultTranslate(osg::Vec3d(p[0], p[1], p[2]));
      const auto got = solid->GetPoseMatrix();
      for (int i = 0; i < 16; ++i) {
        if (std::isnan(want.ptr()[i])) {
          EXPECT_TRUE(std::isnan(got[i])) << i;
          continue;
        }
        EXPECT_EQ(got[i], want.ptr()[i]) << i;
        EXPECT_EQ(std::signbit(got[i]), std::signbit(want.ptr()[i])) << i;
      }
    }
  }
}

// A solid's node may outlive its arrow (a graph held elsewhere, as a viewer
// holds the scene): it goes on drawing where the arrow put it last.
TEST(ArrowNode, ASolidsNodeOutlivingItsArrowDrawsWhereItWasLast) {
  asg::ASGContainer container;
  container.SetCurrentView(1);
  container.SetFullUpdate(true);
  auto arrow = std::make_unique<asg::ASGArrow>(&container, nullptr, kGrey, 2, 1, false, true);
  arrow->SetDirection(0.0, 0.6, 0.8);
  arrow->SetLength(1.5);
  arrow->LazyBuild();
  arrow->Update(true, false, false);
  std::vector<osg::ref_ptr<osg::MatrixTransform>> held;
  std::vector<osg::Matrixd> last;
  for (ASGPrimitiveRound* solid : Rounds(*arrow)) {
    held.emplace_back(solid->GetTransform());
    last.emplace_back(solid->GetPoseMatrix().data());
  }
  ASSERT_EQ(held.size(), 4u);
  arrow.reset();
  for (size_t i = 0; i < held.size(); ++i) {
    EXPECT_EQ(osg::computeLocalToWorld(osg::NodePath{held[i].get()}), last[i]) << i;
    EXPECT_EQ(osg::computeWorldToLocal(osg::NodePath{held[i].get()}), osg::Matrixd::inverse(last[i])) << i;
  }
}

// The bits of a matrix, so that signed zeros count.
bool SameBits(const double* a, const double* b) { return std::memcmp(a, b, 16 * sizeof(double)) == 0; }

// An arrow's pieces leave their matrices to be worked out when first read
// or drawn. Two arrows take the same layouts; one has its pieces' matrices
// read after each, the other only after the last, in each way a matrix is
// first reached: by the primitive, by a cull or pick through the node, by
// a bound from the top, by the bound list, by a node file, after a piece's
// own input changed (the drawn matrix stays the layout's until the piece's
// update), and through a node outliving its arrow. The second must give
// the first's bits at every piece.
TEST(ArrowNode, APieceReadLateGivesTheMatrixItsLayoutGave) {
  struct Layout {
    std::array<double, 3> direction;
    double length, thickness;
  };
  const Layout layouts[] = {
      {{0.0, 0.6, 0.8}, 1.5, 0.04}, {{-0.0, 0.0, -1.0}, 2.0, 0.05}, {{0.48, -0.6, 0.64}, 1.2, 0.03}};
  enum class Reach { kPrimitive, kCull, kBound, kBoundList, kNodeFile, kInputChanged, kOutlived };
  for (Reach reach : {Reach::kPrimitive, Reach::kCull, Reach::kBound, Reach::kBoundList, Reach::kNodeFile,
                      Reach::kInputChanged, Reach::kOutlived}) {
    SCOPED_TRACE(static_cast<int>(reach));
    asg::ASGContainer container;
    container.SetCurrentView(1);
    container.SetFullUpdate(true);
    asg::ASGArrow early(&container, nullptr, kGrey, 2, 1, false, true);
    auto late = std::make_unique<asg::ASGArrow>(&container, nullptr, kGrey, 2, 1, false, true);
    early.LazyBuild();
    late->LazyBuild();
    osg::ref_ptr<osg::Node> root = late->GetNode();
    for (const Layout& l : layouts)
      for (asg::ASGArrow* arrow : {&early, late.get()}) {
        arrow->SetDirection(l.direction[0], l.direction[1], l.direction[2]);
        arrow->SetLength(l.length);
        arrow->SetThickness(l.thickness);
        arrow->Update(true, false, false);
        if (arrow == &early)
          for (ASGPrimitiveRound* solid : Rounds(early)) solid->GetPoseMatrix();
      }
    const std::vector<ASGPrimitiveRound*> want = Rounds(early);
    std::vector<ASGPrimitiveRound*> got = Rounds(*late);
    ASSERT_EQ(want.size(), 4u);
    ASSERT_EQ(got.size(), 4u);
    std::vector<osg::ref_ptr<osg::MatrixTransform>> held;
    for (ASGPrimitiveRound* solid : got) held.emplace_back(solid->GetTransform());
    switch (reach) {
      case Reach::kPrimitive:
        break;
      case Reach::kCull:
        for (size_t i = 0; i < got.size(); ++i) {
          const osg::Matrixd drawn = osg::computeLocalToWorld(osg::NodePath{held[i].get()});
          EXPECT_TRUE(SameBits(drawn.ptr(), want[i]->GetPoseMatrix().data())) << i;
          const osg::Matrixd back = osg::computeWorldToLocal(osg::NodePath{held[i].get()});
          EXPECT_EQ(back, osg::Matrixd::inverse(osg::Matrixd(want[i]->GetPoseMatrix().data()))) << i;
        }
        break;
      case Reach::kBound:
        root->getBound();
        for (size_t i = 0; i < got.size(); ++i) {
          osg::ref_ptr<osg::MatrixTransform> twin =
              new osg::MatrixTransform(osg::Matrixd(want[i]->GetPoseMatrix().data()));
          for (unsigned c = 0; c < held[i]->getNumChildren(); ++c) twin->addChild(held[i]->getChild(c));
          EXPECT_EQ(held[i]->getBound().center(), twin->getBound().center()) << i;
          EXPECT_EQ(held[i]->getBound().radius(), twin->getBound().radius()) << i;
        }
        break;
      case Reach::kBoundList:
        for (size_t i = 0; i < got.size(); ++i) {
          const std::vector<asg::BoundingSphere>& a = got[i]->GetBoundList();
          const std::vector<asg::BoundingSphere>& b = want[i]->GetBoundList();
          ASSERT_EQ(a.size(), b.size()) << i;
          for (size_t k = 0; k < a.size(); ++k) {
            EXPECT_EQ(std::memcmp(a[k].centre.data(), b[k].centre.data(), sizeof a[k].centre), 0) << i << " " << k;
            EXPECT_EQ(a[k].radius, b[k].radius) << i << " " << k;
          }
        }
        break;
      case Reach::kNodeFile:
        late->FinishDeferredWork();
        for (size_t i = 0; i < got.size(); ++i)
          EXPECT_TRUE(SameBits(held[i]->getMatrix().ptr(), want[i]->GetPoseMatrix().data())) << i;
        break;
      case Reach::kInputChanged:
        for (ASGPrimitiveRound* solid : want) solid->SetPosition(0.25, -0.5, 2.0);
        for (ASGPrimitiveRound* solid : got) solid->SetPosition(0.25, -0.5, 2.0);
        break;
      case Reach::kOutlived: {
        std::vector<osg::Matrixd> last;
        for (ASGPrimitiveRound* solid : want) last.emplace_back(solid->GetPoseMatrix().data());
        late.reset();
        for (size_t i = 0; i < held.size(); ++i) {
          const osg::Matrixd drawn = osg::computeLocalToWorld(osg::NodePath{held[i].get()});
          EXPECT_TRUE(SameBits(drawn.ptr(), last[i].ptr())) << i;
        }
        continue;
      }
    }
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_TRUE(SameBits(got[i]->GetPoseMatrix().data(), want[i]->GetPoseMatrix().data())) << i;
    if (reach == Reach::kInputChanged) {
      // The piece's own update applies the new input, as it does for both.
      for (size_t i = 0; i < got.size(); ++i) {
        got[i]->Update(true, false, false);
        want[i]->Update(true, false, false);
        EXPECT_TRUE(SameBits(got[i]->GetPoseMatrix().data(), want[i]->GetPoseMatrix().data())) << i;
        EXPECT_EQ(got[i]->GetPoseMatrix()[14], want[i]->GetPoseMatrix()[14]);
        EXPECT_EQ(got[i]->GetPoseMatrix()[14], 2.0) << i;
      }
    }
  }
}

class TransformMatrices : public osg::NodeVisitor {
 public:
  TransformMatrices() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
  void apply(osg::MatrixTransform& node) override {
    matrices.push_back(node.getMatrix());
    traverse(node);
  }
  std::vector<osg::Matrixd> matrices;
};

// OpenSceneGraph's own product for a node turned by q (w, x, y, z), then
// moved by p.
osg::Matrixd Placed(const std::array<double, 4>& q, const std::array<double, 3>& p) {
  osg::Matrixd m;
  m.makeRotate(osg::Quat(q[1], q[2], q[3], q[0]));
  m.postMultTranslate(osg::Vec3d(p[0], p[1], p[2]));
  return m;
}

// The arrow's own transform draws with the place the arrow keeps, not with
// a matrix of its own: it must be drawn, and its bound found, where the
// arrow is placed, and held by a graph after the arrow is gone, it goes on
// drawing where the arrow was placed last. The bound is checked against the
// arrow's tip found with Eigen.
TEST(ArrowNode, ItsOwnTransformDrawsAndBoundsWhereItIsPlaced) {
  asg::ASGContainer container;
  container.SetCurrentView(1);
  container.SetFullUpdate(true);
  auto arrow = std::make_unique<asg::ASGArrow>(&container, nullptr, kGrey, 1, 1, false, true);
  arrow->SetDirection(0.0, 0.6, 0.8);
  arrow->SetLength(1.5);
  arrow->SetThickness(0.02);
  arrow->LazyBuild();
  osg::ref_ptr<osg::MatrixTransform> held = arrow->GetTransform();
  struct Place {
    std::array<double, 4> q;
    std::array<double, 3> p;
  };
  const Place places[] = {{{std::cos(0.3), 0.0, std::sin(0.3), 0.0}, {4.0, -2.0, 0.5}},
                          {{1.0, 0.0, 0.0, 0.0}, {-1.0, 3.0, 2.0}},
                          {{std::cos(1.1), std::sin(1.1), 0.0, 0.0}, {-1.0, 3.0, 2.0}}};
  for (const Place& place : places) {
    arrow->SetOrientation(place.q);
    arrow->SetPosition(place.p);
    arrow->Update(true, false, false);
    const osg::Matrixd expected = Placed(place.q, place.p);
    EXPECT_EQ(osg::computeLocalToWorld(osg::NodePath{held.get()}), expected);
    EXPECT_EQ(osg::computeWorldToLocal(osg::NodePath{held.get()}), osg::Matrixd::inverse(expected));
    const Eigen::Quaterniond turn(place.q[0], place.q[1], place.q[2], place.q[3]);
    const Eigen::Vector3d tip =
        Eigen::Vector3d(place.p[0], place.p[1], place.p[2]) + turn * Eigen::Vector3d(0.0, 0.9, 1.2);
    const std::array<double, 6> box = arrow->GetBoundingBox(false, 0.0);
    for (int i = 0; i < 3; ++i) {
      EXPECT_LE(tip[i], box[i] + 1e-9) << i;
      EXPECT_GE(tip[i], box[i + 3] - 1e-9) << i;
    }
  }
  arrow.reset();
  const osg::Matrixd last = Placed(places[2].q, places[2].p);
  EXPECT_EQ(osg::computeLocalToWorld(osg::NodePath{held.get()}), last);
  EXPECT_EQ(osg::computeWorldToLocal(osg::NodePath{held.get()}), osg::Matrixd::inverse(last));
}

// Marks every node below root stale, so that its bound is found afresh.
class AllBoundsStale : public osg::NodeVisitor {
 public:
  AllBoundsStale() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
  void apply(osg::Node& node) override {
    node.dirtyBound();
    traverse(node);
  }
};

// A graph above the arrow finds its bound at every step, as the cull
// traversal does: after each change, moving the arrow, reshaping it or
// both, the bound found from the top is the one found afresh from
// every node, bit for bit.
TEST(ArrowNode, TheBoundFoundAboveFollowsEveryMoveAndNewShape) {
  asg::ASGContainer container;
  container.SetCurrentView(1);
  container.SetFullUpdate(true);
  asg::ASGArrow arrow(&container, nullptr, kGrey, 1, 1, false, true);
  arrow.SetDirection(0.0, 0.6, 0.8);
  arrow.SetLength(1.5);
  arrow.SetLineLength(1.5);
  arrow.SetThickness(0.02);
  arrow.LazyBuild();
  arrow.Update(true, false, false);
  osg::ref_ptr<osg::Group> root = new osg::Group;
  root->addChild(arrow.GetNode());
  const struct {
    const char* name;
    std::array<double, 3> position;
    std::array<double, 3> direction;
    double length, lineLength;
  } kSteps[] = {
      {"moved", {4.0, -2.0, 0.5}, {0.0, 0.6, 0.8}, 1.5, 1.5},
      {"reshaped", {4.0, -2.0, 0.5}, {1.0, 0.0, 0.0}, 2.5, 2.5},
      {"moved and reshaped", {-1.0, 3.0, 2.0}, {0.0, 0.0, 1.0}, 0.5, 0.5},
      {"moved again", {2.0, 2.0, -3.0}, {0.0, 0.0, 1.0}, 0.5, 0.5},
      {"its line alone grown", {2.0, 2.0, -3.0}, {0.0, 0.0, 1.0}, 0.5, 4.0},
      {"moved with its line grown", {-5.0, 0.0, 1.0}, {0.0, 0.0, 1.0}, 0.5, 6.0},
      {"still", {-5.0, 0.0, 1.0}, {0.0, 0.0, 1.0}, 0.5, 6.0},
  };
  for (const auto& step : kSteps) {
    SCOPED_TRACE(step.name);
    root->getBound();
    arrow.SetPosition(step.position);
    arrow.SetDirection(step.direction[0], step.direction[1], step.direction[2]);
    arrow.SetLength(step.length);
    arrow.SetLineLength(step.lineLength);
    arrow.Update(true, false, false);
    const osg::BoundingSphere found = root->getBound();
    AllBoundsStale stale;
    root->accept(stale);
    const osg::BoundingSphere fresh = root->getBound();
    EXPECT_EQ(found.center(), fresh.center());
    EXPECT_EQ(found.radius(), fresh.radius());
  }
}

// A node file holds each transform's own matrix: the pieces and the arrow
// itself, which draw with matrices and places kept elsewhere, must be
// written where they are drawn at the step written, not where they stood
// when they began to draw so. The
// container's node file finishes the deferred work first, as here; the
// binary form keeps every bit (the text form rounds to six digits).
TEST(ArrowNode, ANodeFileHoldsThePiecesWhereTheyAreDrawn) {
  asg::ASGContainer container;
  container.SetCurrentView(1);
  container.SetFullUpdate(true);
  asg::ASGArrow arrow(&container, nullptr, kGrey, 2, 1, false, true);
  arrow.SetDirection(0.0, 0.6, 0.8);
  arrow.SetLength(1.5);
  arrow.LazyBuild();
  arrow.Update(true, false, false);
  arrow.SetLength(2.5);
  arrow.SetDirection(1.0, 0.0, 0.0);
  const std::array<double, 4> turn{std::cos(0.4), 0.0, 0.0, std::sin(0.4)};
  const std::array<double, 3> place{1.0, -2.0, 0.5};
  arrow.SetOrientation(turn);
  arrow.SetPosition(place);
  arrow.Update(true, false, false);
  arrow.FinishDeferredWork();
  const auto folder = std::filesystem::temp_directory_path() / ("arrow_node_file_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "arrow.osgb").string();
  ASSERT_TRUE(osgDB::writeNodeFile(*arrow.GetNode(), file));
  osg::ref_ptr<osg::Node> read = osgDB::readNodeFile(file);
  std::filesystem::remove_all(folder);
  ASSERT_TRUE(read.valid());
  TransformMatrices written;
  read->accept(written);
  std::vector<osg::Matrixd> drawn;
  for (ASGPrimitiveRound* solid : Rounds(arrow)) drawn.emplace_back(solid->GetPoseMatrix().data());
  drawn.push_back(Placed(turn, place));
  ASSERT_EQ(drawn.size(), 5u);
  // Each piece's matrix and the arrow's are among those written (the
  // line's is there too).
  for (size_t i = 0; i < drawn.size(); ++i) {
    const auto near = [&](const osg::Matrixd& m) {
      for (int k = 0; k < 16; ++k)
        if (std::abs(m.ptr()[k] - drawn[i].ptr()[k]) > 1e-12) return false;
      return true;
    };
    EXPECT_TRUE(std::any_of(written.matrices.begin(), written.matrices.end(), near)) << i;
  }
}

// What an arrow's full update leaves in its pieces: every solid's matrix
// and bound, the line's vertices, colours and bound, and the arrow's
// spheres in its parent's frame.
struct ArrowPieces {
  std::vector<double> values;
  bool operator==(const ArrowPieces&) const = default;
};

ArrowPieces PiecesOf(asg::ASGArrow& arrow) {
  ArrowPieces out;
  auto& v = out.values;
  const auto bounds = [&v](const std::vector<asg::BoundingSphere>& list) {
    for (const asg::BoundingSphere& b : list)
      v.insert(v.end(), {b.centre[0], b.centre[1], b.centre[2], b.radius, b.size});
  };
  for (ASGPrimitiveRound* solid : Rounds(arrow)) {
    const osg::Matrixd m(solid->GetPoseMatrix().data());
    v.insert(v.end(), m.ptr(), m.ptr() + 16);
    bounds(solid->GetBoundList());
  }
  const auto* geometry = dynamic_cast<const osg::Geometry*>(arrow.GetLine()->GetDrawable());
  const auto* vertices = geometry ? dynamic_cast<const osg::Vec3Array*>(geometry->getVertexArray()) : nullptr;
  const auto* colours = geometry ? dynamic_cast<const osg::Vec4Array*>(geometry->getColorArray()) : nullptr;
  if (vertices)
    for (const osg::Vec3& p : *vertices) v.insert(v.end(), {p.x(), p.y(), p.z()});
  if (colours)
    for (const osg::Vec4& c : *colours) v.insert(v.end(), {c.r(), c.g(), c.b(), c.a()});
  bounds(arrow.GetLine()->GetBoundList());
  const asg::ASGPLine2D& line = *arrow.GetLine();
  v.insert(v.end(), line.GetWidths().begin(), line.GetWidths().end());
  for (const auto& c : line.GetColours()) v.insert(v.end(), c.begin(), c.end());
  bounds(arrow.GetBoundingSpheres(false, 0.0));
  return out;
}

// A full update that leaves an arrow's pieces alone when nothing they are
// made from changed still gives what walking them gives: each case changes
// one thing between two full updates and compares the pieces with those of
// a twin arrow given the same changes and updated before any skipping (a
// fresh arrow with the changed state laid out once), and with the pieces
// before the change where nothing shown should move.
TEST(ArrowNode, AFullUpdateKeepsAnUnchangedArrowAndRedrawsAChangedOne) {
  struct Case {
    const char* name;
    std::function<void(asg::ASGArrow&)> change;
    bool moves;  // whether the pieces differ from those before the change
  };
  const std::vector<Case> cases = {
      {"nothing", [](asg::ASGArrow&) {}, false},
      {"longer", [](asg::ASGArrow& a) { a.SetLength(2.0); }, true},
      {"turned", [](asg::ASGArrow& a) { a.SetDirection(0.0, 0.6, 0.8); }, true},
      {"thicker", [](asg::ASGArrow& a) { a.SetThickness(0.06); }, true},
      // The solids keep their shape; only the line grows.
      {"line longer", [](asg::ASGArrow& a) { a.SetLineLength(2.0); }, true},
      // A piece changed from outside is put back by the next layout, even
      // one that leaves the solids' shape as it was.
      {"shaft resized from outside, then line longer",
       [](asg::ASGArrow& a) {
         a.GetShaft()->SetHeight(5.0);
         a.SetLineLength(2.0);
       },
       true},
      {"tip moved from outside, then line longer",
       [](asg::ASGArrow& a) {
         a.GetTip()->SetPosition(9.0, 9.0, 9.0);
         a.SetLineLength(2.0);
       },
       true},
      {"moved",
       [](asg::ASGArrow& a) {
         a.SetPosition({1.0, -2.0, 0.5});
       },
       true},
      {"translucent", [](asg::ASGArrow& a) { a.SetTransparency(0.5, 1, 0); }, true},
      {"sphere sizes", [](asg::ASGArrow& a) { a.SetSphereSize(0.25); }, false},
      // The arrow's next layout gives the line its own width and colour
      // again.
      {"line restroked from outside, then longer",
       [](asg::ASGArrow& a) {
         a.GetLine()->SetPoint(1, {0, 0, 0}, 5.0, {0, 1, 0});
         a.SetLength(2.0);
       },
       true},
      {"shaft matrix written from outside",
       [](asg::ASGArrow& a) { a.GetShaft()->GetTransform()->setMatrix(osg::Matrixd::translate(5, 5, 5)); }, false},
  };
  const auto make = [](asg::ASGContainer& container) {
    auto arrow = std::make_unique<asg::ASGArrow>(&container, nullptr, kGrey, 2, 1, false, true);
    arrow->SetDirection(1, 0, 0);
    arrow->SetLength(1.5);
    arrow->SetLineLength(1.2);
    arrow->SetThickness(0.04);
    arrow->LazyBuild();
    return arrow;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    asg::ASGContainer container;
    container.SetCurrentView(1);
    container.SetFullUpdate(true);
    auto arrow = make(container);
    arrow->Update(true, false, false);
    arrow->Update(true, false, false);
    const ArrowPieces before = PiecesOf(*arrow);
    c.change(*arrow);
    arrow->Update(true, false, false);
    const ArrowPieces after = PiecesOf(*arrow);

    auto twin = make(container);
    if (std::string(c.name) != "shaft matrix written from outside") c.change(*twin);
    twin->Update(true, false, false);
    EXPECT_EQ(after, PiecesOf(*twin));
    EXPECT_EQ(after == before, !c.moves);
  }
}

}  // namespace
