#pragma once
/// Drawings of a frame's nodes: VynDrawNode draws its owner frame as a
/// small ellipsoid that follows it; VynDrawNodes adds a sphere for each
/// frame declared directly in the owner; VynDrawPointCloud draws points
/// given in the owner's coordinates, as one point set or a marker per
/// point, with optional name labels.

#include <array>
#include <vector>

#include "VynModelLib/ModelLibClasses.h"
#include "VynStd/DrawObjectRigid.h"

class VynMatrix;
class VynRefFrame;
class VynStringArray;
class VynStyleDrawPointMarkers;
class VynSwitchVar;

class VynDrawNode : public VynDrawObjectRigidFormatted {
  VYN_RUNTIME_CLASS(VynDrawNode)

  VynDrawNode(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynDrawNode() override;

  asg::ASGCompositeObject* CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                           bool flag) override;
  /// The drawing position widened by ScaleXYZ per axis.
  void GetBoundingBox(double min[3], double max[3]) override;

  std::array<double, 3> GetScale() const;
  std::array<double, 3> GetColour() const;
  double GetOpacityValue() const;
  bool IsVisibleOn() const;
};

class VynDrawNodes : public VynDrawNode {
  VYN_RUNTIME_CLASS(VynDrawNodes)

  VynDrawNodes(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynDrawNodes() override;

  asg::ASGCompositeObject* CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                           bool flag) override;
  void Update() override { GatherFrames(); }
  /// The pose pointers, then the owner (when a frame) and each frame
  /// declared directly in it (references not followed), in order.
  void GatherFrames();
  void GetBoundingBox(double min[3], double max[3]) override;

  const std::vector<VynRefFrame*>& GetFrames() const { return frames_; }

 private:
  std::vector<VynRefFrame*> frames_;
};

class VynDrawPointCloud : public VynDrawObjectRigidFormatted {
  VYN_RUNTIME_CLASS(VynDrawPointCloud)

  VynDrawPointCloud(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynDrawPointCloud() override;

  /// At RuntimeVar the point copy is rebuilt from Points.
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;
  asg::ASGCompositeObject* CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                           bool flag) override;
  void Update() override;
  /// The listed frames' positions (not the points).
  void GetBoundingBox(double min[3], double max[3]) override;
  /// The first listed frame's position, the origin without one.
  std::array<double, 3> GetDefaultPosition() const override;
  std::array<double, 4> GetDefaultOrientation() const override;

  /// x, y, z per point; the storage stays the same object for the
  /// drawing's life, so nodes may keep a pointer to it.
  const std::vector<double>& GetPointCopy() const { return points_; }
  /// Rebuilds the copy from Points as it now is.
  void RefreshPointCopy();
  std::vector<std::string> GetPointNames() const;
  VynMatrix* GetPoints() const { return pointsMember_; }
  VynStyleDrawPointMarkers* GetPointStyle() const { return pointStyle_; }
  bool IsPoints3D() const;
  bool IsShowNames() const;
  std::array<double, 3> GetScale() const;
  std::array<double, 3> GetColour() const;

 private:
  VynMatrix* pointsMember_;
  VynStringArray* pointNames_;
  VynStyleDrawPointMarkers* pointStyle_;
  VynSwitchVar* points3D_;
  VynSwitchVar* showNames_;
  std::vector<VynRefFrame*> frames_;
  std::vector<double> points_;
};
