#pragma once
/// The surface-based morph: landmarks sampled evenly over the source
/// surfaces' vertices (files and measured surfaces), matched on the target
/// surfaces by closest points (per surface pair or over all targets) or by
/// vertex index, optionally with boundary points that stay in place, and
/// interpolated by radial basis functions. Landmarks are sampled again only
/// when a source or target geometry moved by more than 1e-5; the system is
/// solved at the first call after UpdFunData moved.

#include <cstdint>
#include <memory>
#include <vector>

#include "VynModelLib/ModelLibClasses.h"
#include "VynStd/FnTransform3D.h"
#include "math/MatrixFC.h"
#include "math/opt/RadialBasis.h"

namespace AMech {
class CVynSurfFile_Implementation;
}
class VynIntVar;
class VynMatrix;
class VynObjectPtrArray;
class VynStyleBoundingBox;
class VynStyleRBFFun;
class VynSurfFile;
class VynSwitchVar;
class VynVec3;

class VynFunTransform3DSTL : public VynFunTransform3D {
  VYN_RUNTIME_CLASS(VynFunTransform3DSTL)
  VynFunTransform3DSTL(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynFunTransform3DSTL() override;

  using Mesh = AMech::CVynSurfFile_Implementation;
  using MeshList = std::vector<const Mesh*>;

  /// The update callback of _UpdSurfaces: resamples the landmarks when a
  /// source or target geometry changed and counts one.
  virtual void UpdateSurfaces();

  void TransformPoint(double* out, const double* in, VynMonoFunTransform3D* signature) override;

  /// DesignVar: the definition checks; sized default coefficients.
  bool OnEvaluationMomentStart(TEvaluationMoment moment) override;
  bool OnEvaluationMoment(TEvaluationMoment moment) override;
  /// Const: the files loaded and scaled, the surface objects' counters
  /// wired. DesignVar: the vertex-count and surface-count checks.
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;
  void AddMemberDependencies(std::vector<VynValue*>& chain, bool counting) override;

  /// True when both lists hold as many meshes with as many vertices, every
  /// vertex within tolerance of its partner.
  static bool SameMeshes(const MeshList& a, const MeshList& b, double tolerance);

  /// The sampled landmarks (L x 3, row-major) and how many of them each
  /// cached source mesh gave.
  const std::vector<double>& GetLandmarks() const { return landmarks_; }
  const std::vector<int32_t>& GetSurfaceLandmarkCounts() const { return perSurface_; }
  /// Landmark i's partner on the targets, or NaN when it has none.
  const std::vector<double>& GetLandmarkTargets() const { return landmarkTargets_; }
  int32_t GetUpdSurfacesValue() const;

 private:
  MeshList CurrentMeshes(bool target) const;
  static void CloneInto(std::vector<std::unique_ptr<Mesh>>& into, const MeshList& from);
  /// Surface objects (VynSurfSTL) listed in SurfaceObjects0/1.
  std::vector<VynObject*> SurfaceObjects(bool target) const;
  void Rebuild();
  void MatchTargets();

  VynStyleRBFFun* rbfDef_;
  VynSurfFile* fileName0_;
  VynVec3* scaleXYZ0_;
  VynObjectPtrArray* surfaceObjects0_;
  VynIntVar* updSurfaces_;
  VynSurfFile* fileName1_;
  VynVec3* scaleXYZ1_;
  VynObjectPtrArray* surfaceObjects1_;
  VynIntVar* numPoints_;
  VynSwitchVar* useClosestPoint_;
  VynSwitchVar* useCorrespondence_;
  VynIntVar* polynomDegree_;
  VynMatrix* polynomCoefs_;
  VynStyleBoundingBox* boundingBox_;
  VynMatrix* boundingBoxPoints_;
  VynSwitchVar* boundingBoxOnOff_;

  std::vector<std::unique_ptr<Mesh>> scaled0_, scaled1_;
  std::vector<std::unique_ptr<Mesh>> working_;
  std::vector<std::unique_ptr<Mesh>> cached0_, cached1_;

  int32_t kernel_ = 3;
  double param_ = 1.0;
  int32_t degree_ = -1;
  int32_t terms_ = 0;
  int64_t sourceVertices_ = 0;
  int32_t boundaryCount_ = 0;
  int32_t stride_ = 1;
  std::vector<int32_t> perSurface_;
  std::vector<double> landmarks_;
  std::vector<double> landmarkTargets_;
  std::vector<double> boundaryScratch_;

  AMath::LinAlg::MatrixFC<double> targets_;
  AMath::LinAlg::RadialBasisMap3 map_;
};
