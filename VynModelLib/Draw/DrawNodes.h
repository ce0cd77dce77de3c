#pragma once
/// The scene nodes of the model library's frame, segment, sphere and joint
/// drawings. Each is a drawing-object node: visibility, opacity and colour
/// follow the script object every update; on top of that each lays out its
/// primitives (DrawLayouts.h) and moves them with the model's poses.
/// Segment nodes place their balls, links and ellipsoid in global
/// coordinates; their own transform stays the identity.

#include <array>
#include <cstdint>
#include <vector>

#include "VynModelLib/Draw/DrawNode.h"
#include "VynModelLib/Draw/JointDrawing.h"

class VynDrawObjectRigid;
class VynDrawRefFrame;
class VynDrawRefFrameNodes;
class VynDrawSeg;
class VynDrawSegInertia;
class VynDrawSphere;
class VynDrawStdJoint;
class VynRefFrame;
class VynRefNode;
class VynSeg;
class VynStdJoint;

namespace asg {

class ASGPrimitiveBox;
class ASGPrimitiveCone;
class ASGPrimitiveCylinder;
class ASGPrimitiveSphere;
class ASGPrimitiveText;

/// Three axes with cone heads, a ball at the origin and the letters x, y, z.
class ASGDrawRefFrame : public ASGLazyDrawNode {
 public:
  ASGDrawRefFrame(ASGContainer* container, ASGCompositeObject* parent, double F, double T,
                  const std::array<double, 3>& axisScale, const std::array<double, 3>& colour, VynDrawObject* drawing,
                  bool creationFlag, bool groupFlag);
  ~ASGDrawRefFrame() override;
  /// Places the node at the drawing's pose on forced updates (and viewport
  /// updates when it scales with the view). A node whose primitives were
  /// never made is not placed: the build that shows it places it.
  void Update(bool forced, bool flag2, bool flag3) override;
  /// Also places the node when an update skipped it while it had nothing.
  bool LazyBuild() override;
  /// Also for mode 7, which reaches the frame drawings alone.
  bool PropagatesToChildren(uint32_t mode) const override { return mode == 7 || mode < 2; }
  /// Kept here too: the letters' size follows it when the view scales.
  void SetSizeFactor(double factor) override {
    sizeFactor_ = factor;
    ASGDrawObject::SetSizeFactor(factor);
  }
  void CreatePrimitives(bool visible) override;

  const std::array<ASGPrimitiveCylinder*, 3>& GetShafts() const { return shafts_; }
  const std::array<ASGPrimitiveCone*, 3>& GetHeads() const { return heads_; }
  ASGPrimitiveSphere* GetBall() const { return ball_; }
  const std::array<ASGPrimitiveText*, 3>& GetLabels() const { return labels_; }

 private:
  std::array<ASGPrimitiveText*, 3> labels_{};
  std::array<ASGPrimitiveCylinder*, 3> shafts_{};
  std::array<ASGPrimitiveCone*, 3> heads_{};
  ASGPrimitiveSphere* ball_ = nullptr;
  void Place();
  // The drawing as a rigid drawing, found once: the node places itself at
  // its pose on every forced update.
  VynDrawObjectRigid* rigid_ = nullptr;
  // An update skipped the placement of the node without primitives: most
  // frames of a model are never shown, and placing each at every step cost
  // more than the frames that are drawn.
  bool placementOwed_ = false;
  double T_;
  double F_;
  std::array<double, 3> axisScale_;
  std::array<double, 3> colour_;
  double sizeFactor_ = 1.0;
};

/// The ball and link of each node of a frame, as segment and node-set
/// drawings draw them.
struct ANodeMarks {
  std::vector<const VynRefNode*> nodes;
  std::vector<ASGPrimitiveSphere*> balls;
  std::vector<ASGPrimitiveCylinder*> links;

  /// Moves balls and links for the frame at origin.
  void Place(const std::array<double, 3>& origin);
};

/// A segment's mass ellipsoid, its frame drawing and its node marks.
class ASGDrawSeg : public ASGLazyDrawNode {
 public:
  ASGDrawSeg(ASGContainer* container, ASGCompositeObject* parent, VynSeg* segment, VynDrawSeg* drawing,
             const std::array<double, 3>& semiAxes, const std::array<double, 3>& ellipsoidScale,
             const std::array<double, 3>& colour, double opacity, int32_t face, double F, double thicknessRatio,
             const std::array<double, 3>& axisScale, bool creationFlag, bool groupFlag);
  ~ASGDrawSeg() override;
  void Update(bool forced, bool flag2, bool flag3) override;
  /// Also for mode 2, which reaches the segment drawings alone.
  bool PropagatesToChildren(uint32_t mode) const override { return mode == 2 || mode < 2; }
  void CreatePrimitives(bool visible) override;

  ASGPrimitiveSphere* GetEllipsoid() const { return ellipsoid_; }
  ASGDrawRefFrame* GetFrameDrawing() const { return frame_; }
  const ANodeMarks& GetNodeMarks() const { return marks_; }

 protected:
  /// Whether the drawing's Visible holds On, whatever the view shows.
  bool FirstShowVisibility() const override;

 private:
  ANodeMarks marks_;
  ASGPrimitiveSphere* ellipsoid_ = nullptr;
  ASGDrawRefFrame* frame_ = nullptr;
  VynDrawSeg* drawing_;
  VynSeg* segment_;
  std::array<double, 3> semiAxes_;
  std::array<double, 3> ellipsoidScale_;
  std::array<double, 3> colour_;
  double opacity_;
  int32_t face_;
  double F_;
  double thicknessRatio_;
  std::array<double, 3> axisScale_;
};

/// A segment's mass ellipsoid alone.
class ASGDrawSegInertia : public ASGLazyDrawNode {
 public:
  ASGDrawSegInertia(ASGContainer* container, ASGCompositeObject* parent, VynSeg* segment, VynDrawSegInertia* drawing,
                    const std::array<double, 3>& semiAxes, const std::array<double, 3>& ellipsoidScale,
                    const std::array<double, 3>& colour, double opacity, bool creationFlag, bool groupFlag);
  ~ASGDrawSegInertia() override;
  void Update(bool forced, bool flag2, bool flag3) override;
  bool PropagatesToChildren(uint32_t mode) const override { return mode == 2 || mode < 2; }
  void CreatePrimitives(bool visible) override;

  ASGPrimitiveSphere* GetEllipsoid() const { return ellipsoid_; }

 private:
  std::vector<const VynRefNode*> unused_;
  ASGPrimitiveSphere* ellipsoid_ = nullptr;
  VynDrawSegInertia* drawing_;
  VynSeg* segment_;
  std::array<double, 3> semiAxes_;
  std::array<double, 3> ellipsoidScale_;
  std::array<double, 3> colour_;
  double opacity_;
};

/// The balls and links of a frame's nodes.
class ASGDrawRefFrameNodes : public ASGLazyDrawNode {
 public:
  ASGDrawRefFrameNodes(ASGContainer* container, ASGCompositeObject* parent, VynRefFrame* frame,
                       VynDrawRefFrameNodes* drawing, int32_t face, double F, double thicknessRatio,
                       const std::array<double, 3>& axisScale, bool creationFlag, bool groupFlag);
  ~ASGDrawRefFrameNodes() override;
  void Update(bool forced, bool flag2, bool flag3) override;
  bool PropagatesToChildren(uint32_t mode) const override { return mode == 2 || mode < 2; }
  void CreatePrimitives(bool visible) override;

  const ANodeMarks& GetNodeMarks() const { return marks_; }

 private:
  ANodeMarks marks_;
  VynDrawRefFrameNodes* drawing_;
  VynRefFrame* frame_;
  int32_t face_;
  double F_;
  double thicknessRatio_;
  std::array<double, 3> axisScale_;
};

/// An ellipsoid at an offset from its owner frame.
class ASGDrawSphere : public ASGDrawObject {
 public:
  ASGDrawSphere(ASGContainer* container, ASGCompositeObject* parent, VynDrawSphere* drawing, bool creationFlag,
                bool groupFlag);
  ~ASGDrawSphere() override;
  void Update(bool forced, bool flag2, bool flag3) override;
  void SetSphere(ASGPrimitiveSphere* sphere) { sphere_ = sphere; }
  ASGPrimitiveSphere* GetSphere() const { return sphere_; }

 private:
  VynDrawSphere* drawing_;
  ASGPrimitiveSphere* sphere_ = nullptr;
};

/// One illustration of a joint: axle and sides on frame B, the centre
/// solid at frame A.
class ASGGeneralJoint : public ASGCompositeObject {
 public:
  ASGGeneralJoint(const VynStdJoint* joint, const drawlayout::AJointIllustrationPlan& plan,
                  const drawlayout::AJointSizes& sizes, ASGContainer* container, ASGCompositeObject* parent,
                  bool creationFlag, bool groupFlag);
  ~ASGGeneralJoint() override;
  void Update(bool full, bool flag2, bool flag3) override;
  /// The illustration's pose; answers frame A's position in it.
  drawlayout::Vec3 UpdatePose();

  void SetD(double v) { handed_.D = v; }
  void SetL(double v) { handed_.L = v; }
  void SetL1(double v) { handed_.L1 = v; }
  void SetL2(double v) { handed_.L2 = v; }
  void SetG1(double v) { handed_.G1 = v; }
  void SetG2(double v) { handed_.G2 = v; }
  void SetSizes(const drawlayout::AJointSizes& sizes) { handed_ = sizes; }
  /// The sizes drawn at the last full update.
  const drawlayout::AJointSizes& GetDrawnSizes() const { return drawn_; }
  /// The solids in the order axle, first side, centre (two spheres), second
  /// side; null where the kind draws none.
  const std::array<ASGObject*, 5>& GetSolids() const { return solids_; }

 private:
  const VynStdJoint* joint_;
  drawlayout::AJointIllustrationPlan plan_;
  drawlayout::AJointSizes handed_;
  drawlayout::AJointSizes drawn_;
  // The sizes the axle and the sides were last laid out for; none before
  // the first full update.
  drawlayout::AJointSizes sizedFor_;
  bool sized_ = false;
  std::array<ASGObject*, 5> solids_{};
  // How each solid takes its sizes, found once from its class.
  enum class ASolidFit : uint8_t { None, Box, Round, Sphere };
  std::array<ASolidFit, 5> fits_{};
};

/// A standard joint's one to three illustrations.
class ASGDrawStdJoint : public ASGDeferringNode<ASGDrawObject> {
 public:
  ASGDrawStdJoint(ASGContainer* container, ASGCompositeObject* parent, VynDrawStdJoint* drawing, bool creationFlag,
                  bool groupFlag);
  ~ASGDrawStdJoint() override;
  /// On a full update the sizes and poses of the illustrations, then the
  /// children. Joint drawings are hidden by default: a node that shows
  /// nothing in the shown view leaves its full update for later.
  void Update(bool full, bool flag2, bool flag3) override;
  /// Also for mode 4, which reaches the joint drawings alone.
  bool PropagatesToChildren(uint32_t mode) const override { return mode == 4 || mode < 2; }
  virtual bool CreatePrimitives(bool visible);

  const drawlayout::AJointDrawingPlan& GetPlan() const { return plan_; }
  ASGGeneralJoint* GetIllustration(int i) const { return illustrations_[i]; }

 private:
  // What a full update reads on the line after the waiting state: the
  // drawing, the illustrations and the plan's kind and count. The
  // illustrations behind the plan took a line of their own.
  VynDrawStdJoint* drawing_;
  std::array<ASGGeneralJoint*, 3> illustrations_{};
  drawlayout::AJointDrawingPlan plan_;
};

/// Installs the makers through which the model library's drawings create
/// these nodes; the program calls it once at start-up.
void InstallDrawNodeMakers();

}  // namespace asg
