#pragma once
/// The scene nodes of node, node-set and point-cloud drawings. A node is
/// one ellipsoid on its frame; a node set adds a sphere per member frame;
/// a point cloud is one point set or one marker per point (every s + 1-th
/// point), with name labels, placed at its frame.

#include <array>
#include <map>
#include <string>
#include <vector>

#include "VynModelLib/Draw/DrawNode.h"

class VynDrawNode;
class VynDrawNodes;
class VynDrawPointCloud;
class VynRefFrame;
struct ADrawNodeMakers;

namespace asg {

class ASGPrimitiveMarker;
class ASGPrimitivePointCloudGeometry;
class ASGPrimitiveSphere;
class ASGPrimitiveText;

class ASGDrawNode : public ASGLazyDrawNode {
 public:
  ASGDrawNode(ASGContainer* container, ASGCompositeObject* parent, VynDrawNode* drawing,
              const std::array<double, 3>& scale, const std::array<double, 3>& colour, bool creationFlag,
              bool groupFlag);
  ~ASGDrawNode() override;
  void Update(bool full, bool flag2, bool flag3) override;
  void CreatePrimitives(bool visible) override;
  ASGPrimitiveSphere* GetSphere() const { return sphere_; }

 private:
  VynDrawNode* drawing_;
  ASGPrimitiveSphere* sphere_ = nullptr;
  std::array<double, 3> scale_;
  std::array<double, 3> colour_;
};

class ASGDrawNodes : public ASGDrawObject {
 public:
  ASGDrawNodes(ASGContainer* container, ASGCompositeObject* parent, VynDrawNodes* drawing, bool creationFlag,
               bool groupFlag);
  ~ASGDrawNodes() override;
  void Update(bool full, bool flag2, bool flag3) override;

  /// All spheres are made with the node: it counts as built.
  void SetOwnerSphere(ASGPrimitiveSphere* sphere) {
    ownerSphere_ = sphere;
    SetLazilyBuilt(true);
  }
  void AddMember(const VynRefFrame* frame, ASGPrimitiveSphere* sphere);
  ASGPrimitiveSphere* GetOwnerSphere() const { return ownerSphere_; }
  const std::vector<const VynRefFrame*>& GetMemberFrames() const { return frames_; }
  const std::vector<ASGPrimitiveSphere*>& GetMemberSpheres() const { return spheres_; }

 private:
  VynDrawNodes* drawing_;
  ASGPrimitiveSphere* ownerSphere_ = nullptr;
  std::vector<const VynRefFrame*> frames_;
  std::vector<ASGPrimitiveSphere*> spheres_;
};

class ASGDrawPointCloud : public ASGLazyDrawNode {
 public:
  ASGDrawPointCloud(ASGContainer* container, ASGCompositeObject* parent, VynDrawPointCloud* drawing, bool creationFlag,
                    bool groupFlag);
  ~ASGDrawPointCloud() override;
  void Update(bool full, bool flag2, bool flag3) override;
  /// The children that are not labels: colours reach the points alone.
  std::vector<ASGObject*> GetChildren() const override;
  /// With ShowNames Off a picked marker adds its point's name.
  std::string GetLinkedObjectName(ASGObject* picked) const;
  void CreatePrimitives(bool visible) override;
  /// Each marker at its point of the current copy; markers past its end
  /// are hidden until the copy reaches them again.
  void UpdateMarkerPositions();

  const std::map<size_t, ASGPrimitiveMarker*>& GetMarkers() const { return markers_; }
  const std::map<size_t, ASGPrimitiveText*>& GetLabels() const { return labels_; }
  ASGPrimitivePointCloudGeometry* GetPointSet() const { return pointSet_; }

 private:
  VynDrawPointCloud* drawing_;
  const std::vector<double>* points_;
  ASGPrimitivePointCloudGeometry* pointSet_ = nullptr;
  std::array<double, 3> scale_;
  std::array<double, 3> colour_;
  std::map<size_t, ASGPrimitiveText*> labels_;
  std::map<size_t, ASGPrimitiveMarker*> markers_;
};

/// Sets the node, node-set and point-cloud makers.
void FillPointNodeMakers(ADrawNodeMakers& makers);

}  // namespace asg
