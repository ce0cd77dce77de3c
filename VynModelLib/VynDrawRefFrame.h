#pragma once
/// Drawings of frames and segments: VynDrawRefFrame (three axes with their
/// letters, at a scale factor its owner may set), and on it the segment's
/// drawing with its mass ellipsoid and nodes (VynDrawSeg), the ellipsoid
/// alone (VynDrawSegInertia) and the nodes of any frame
/// (VynDrawRefFrameNodes). The segment drawings keep, at every drawing
/// update, what their scene nodes read: the inertia ellipsoid's semi-axes,
/// pointers to the centre of mass and the principal axes, and the nodes'
/// positions.

#include <array>
#include <cstdint>
#include <vector>

#include "VynModelLib/ModelLibClasses.h"
#include "VynStd/DrawObjectRigid.h"

class VynRefFrame;
class VynRefNode;
class VynSeg;
class VynSwitchVar;
class VynVar;

/// A frame drawing's axis thickness per unit of its length.
inline constexpr double kFrameThicknessRatio = 0.015;

/// The solid ellipsoid of a mass with given principal moments about its
/// centre of mass: semi-axes along the principal axes in their ascending
/// order, times a scale; each raised to 5 % of the largest. The frame
/// drawing beside it is 1.25 times the largest semi-axis long. Without a
/// positive mass the semi-axes are 0 and the frame keeps the scale alone.
template <class Real>
struct AInertiaEllipsoid {
  std::array<Real, 3> semiAxes{};
  Real frameScale = 0;

  static AInertiaEllipsoid Of(const Real moments[3], Real mass, Real scale);
};

class VynDrawRefFrame : public VynDrawObjectRigidFormatted {
  VYN_RUNTIME_CLASS(VynDrawRefFrame)

  VynDrawRefFrame(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynDrawRefFrame() override;

  asg::ASGCompositeObject* CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                           bool flag) override;
  /// 1 plus the member folders' counts.
  uint32_t CountSceneNodes() const override;
  /// A ScaleXYZ the model left open takes the owner's default again: the
  /// frames' own drawings are made before their owner's class is known.
  void AfterLoad() override;
  /// Per axis, the frame's position ± F times that axis' scale.
  void GetBoundingBox(double min[3], double max[3]) override;

  /// Reaches only a scene node made afterwards.
  virtual void SetScaleFactor(double factor) { scaleFactor_ = factor; }
  double GetScaleFactor() const { return scaleFactor_; }
  /// The ScaleXYZ and RGB values, three numbers each.
  std::array<double, 3> GetAxisScale() const;
  std::array<double, 3> GetColour() const;
  /// Opacity's first element, 1 when it has none.
  double GetOpacityValue() const;
  /// Face's first element truncated toward zero; throws the conversion
  /// error when it lies outside the 32-bit range.
  int32_t GetFaceNumber() const;

  /// The same ScaleXYZ component for a frame drawing in owner: 1 in a
  /// segment, a fixed frame or anything else; in a node, 1 when the frames
  /// above it end at a fixed frame, else 0.1.
  static double DefaultAxisScale(const VynFolder* owner);

 protected:
  /// For the subclasses, whose ScaleXYZ is fixed at (1, 1, 1).
  void SetScaleDefaultByOwner(bool on) { scaleDefaultByOwner_ = on; }

 private:
  double scaleFactor_ = 1.0;
  bool scaleDefaultByOwner_ = true;
};

/// What the two segment drawings share: the segment's data they bind at
/// each drawing update, in the precision of their ellipsoid.
template <class Real>
struct ASegmentDrawingState {
  VynSeg* segment = nullptr;
  const double* principalAxes = nullptr;
  std::array<Real, 3> semiAxes{};
  /// None when sCoM is (0, 0, 0).
  const double* centreOfMass = nullptr;
  Real inertiaScale = 1;
  /// sRel of each node, in node-list order; kept while the count holds.
  std::vector<const double*> nodePositions;
  const double* principalMoments = nullptr;
  double mass = 0.0;
  std::array<Real, 3> lastValidSemiAxes{};

  /// Binds, refreshes the node list and computes the ellipsoid; answers the
  /// frame-drawing scale.
  Real Update(VynVar* inertiaScaleMember);
};

/// What the two segment drawings share: the segment's ellipsoid, centre of
/// mass, principal axes and node positions, bound at each drawing update,
/// the ellipsoid computed in precision Real.
template <class Real>
class VynDrawSegmentBase : public VynDrawRefFrame {
 public:
  /// The drawn segment's Euler parameters.
  std::array<double, 4> GetDefaultOrientation() const override;
  /// The pose, the segment's data and the ellipsoid.
  void Update() override;
  /// Centred on the segment origin, half-width the frame-drawing scale.
  void GetBoundingBox(double min[3], double max[3]) override;
  /// The ellipsoid from the bound moments and mass, in precision Real.
  void ComputeInertiaEllipsoid();

  VynSeg* GetSegment() const { return state_.segment; }
  VynVar* GetInertiaScale() const { return inertiaScale_; }
  const std::array<Real, 3>& GetSemiAxes() const { return state_.semiAxes; }
  const std::array<Real, 3>& GetLastValidSemiAxes() const { return state_.lastValidSemiAxes; }
  /// None when sCoM is (0, 0, 0).
  const double* GetCentreOfMass() const { return state_.centreOfMass; }
  /// Row by row; its columns are the principal directions.
  const double* GetPrincipalAxes() const { return state_.principalAxes; }
  size_t GetNodeCount() const { return state_.nodePositions.size(); }
  const std::vector<const double*>& GetNodePositions() const { return state_.nodePositions; }

 protected:
  VynDrawSegmentBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynDrawSegmentBase() override;
  /// Creates InertiaScale; each subclass calls it where the member belongs
  /// in its member order.
  void AddInertiaScale();
  /// The scene graph is built before the first drawing update: a drawing
  /// that has not bound its segment yet computes its ellipsoid here, so that
  /// the node it makes gets the segment's semi-axes and not zeros.
  void BindBeforeSceneNode();

 private:
  VynVar* inertiaScale_ = nullptr;
  ASegmentDrawingState<Real> state_;
};

extern template class VynDrawSegmentBase<double>;
extern template class VynDrawSegmentBase<float>;

class VynDrawSeg : public VynDrawSegmentBase<double> {
  VYN_RUNTIME_CLASS(VynDrawSeg)

  VynDrawSeg(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynDrawSeg() override;

  asg::ASGCompositeObject* CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                           bool flag) override;
  VynSwitchVar* GetNodesVisible() const { return nodesVisible_; }

 private:
  VynSwitchVar* nodesVisible_;
};

/// The same ellipsoid in single precision throughout.
class VynDrawSegInertia : public VynDrawSegmentBase<float> {
  VYN_RUNTIME_CLASS(VynDrawSegInertia)

  VynDrawSegInertia(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynDrawSegInertia() override;

  asg::ASGCompositeObject* CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                           bool flag) override;
};

class VynDrawRefFrameNodes : public VynDrawRefFrame {
  VYN_RUNTIME_CLASS(VynDrawRefFrameNodes)

  VynDrawRefFrameNodes(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynDrawRefFrameNodes() override;

  asg::ASGCompositeObject* CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                           bool flag) override;
  std::array<double, 4> GetDefaultOrientation() const override;
  /// Both corners at the drawing's position.
  void GetBoundingBox(double min[3], double max[3]) override;

  /// The frame whose nodes are drawn.
  VynRefFrame* GetDrawnRefFrame() const;
};
