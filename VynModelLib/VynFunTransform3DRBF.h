#pragma once
/// The radial-basis-function morph: space interpolated so that the source
/// landmarks Points0 (after the pre-transforms) land on the target landmarks
/// Points1, or a map given directly by its weights RBFCoefs and polynomial
/// coefficients PolynomCoefs. Optional boundary points around the sources map
/// onto themselves and keep the far field in place. The system is solved at
/// the first call after UpdFunData moves and reused until it moves again.
/// VynFunTransform3DRBFdyn follows the posture: its targets are PosVar.

#include <cstdint>
#include <string>
#include <vector>

#include "VynModelLib/ModelLibClasses.h"
#include "VynStd/FnTransform3D.h"
#include "math/MatrixFC.h"
#include "math/opt/RadialBasis.h"

namespace IOsmira {
class ArgumentList;
}
class VynIntVar;
class VynMatrix;
class VynStringArray;
class VynStyleBoundingBox;
class VynStyleRBFFun;
class VynSwitchVar;

class VynFunTransform3DRBF : public VynFunTransform3D {
  VYN_RUNTIME_CLASS(VynFunTransform3DRBF)
  VynFunTransform3DRBF(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynFunTransform3DRBF() override;

  /// The update callback of Points0Pretransformed: Points0 through the
  /// pre-transforms.
  virtual void UpdatePoints0Pretransformed();
  /// The update callback of BoundingBoxPoints: the boundary points of the
  /// pre-transformed sources, only with targets and the box switched on.
  virtual void UpdateBoundingBoxPoints();

  /// Sum of the weighted kernels of the centres plus the polynomial part.
  void TransformPoint(double* out, const double* in, VynMonoFunTransform3D* signature) override;

  bool OnEvaluationMomentStart(TEvaluationMoment moment) override;
  bool OnEvaluationMoment(TEvaluationMoment moment) override;
  /// Const: kernel, degree and the target flag fixed. The landmark moment:
  /// the coefficient and landmark counts. RuntimeVar: names and
  /// descriptions.
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;
  void AddMemberDependencies(std::vector<VynValue*>& chain, bool counting) override;

  /// Landmark files (VynFunTransform3DRBFLandmarks.cpp). 1 when written, 0
  /// when there was nothing to write or the file could not be saved.
  int ExportLandmarks(const std::string& path);
  /// True when the file was taken over into Points1 and PointDescriptions.
  bool ImportTargetLandmarks(const std::string& path);
  /// The class-operation handlers: the path from the argument or the file
  /// dialog, resolved through a temporary file value.
  void ExportLandmarksOperation(const ACollectedStr& name, const IOsmira::ArgumentList* arguments, const char* context);
  void ImportTargetLandmarksOperation(const ACollectedStr& name, const IOsmira::ArgumentList* arguments,
                                      const char* context);

  int32_t GetKernelCode() const { return kernel_; }
  bool HasTargets() const { return hasTargets_; }

 protected:
  /// The moment at which the landmarks are checked: DesignVar here,
  /// PosVar for the posture-following transform.
  int32_t landmarkMoment_;

  /// Gives the targets, the computed members and UpdFunData the moment.
  void MoveLandmarksToMoment(TEvaluationMoment moment);

 private:
  void Rebuild();
  /// The Coordinate and Description children of a landmark file's Point
  /// element (an xmlNode) into row of Points1 and PointDescriptions.
  void ReadPointInto(const void* point, int32_t row);
  static int32_t ExtentOf0(const VynValue* points);
  void CheckLandmarkCounts();
  void CheckTextCounts();
  void SizeDefaultCoefficients();

  VynStyleRBFFun* rbfDef_;
  VynMatrix* points0_;
  VynMatrix* points0Pretransformed_;
  VynMatrix* rbfCoefs_;
  VynIntVar* polynomDegree_;
  VynMatrix* polynomCoefs_;
  VynStringArray* pointNames_;
  VynStringArray* pointDescriptions_;
  VynMatrix* points1_;
  VynStyleBoundingBox* boundingBox_;
  VynSwitchVar* boundingBoxOnOff_;
  VynMatrix* boundingBoxPoints_;

  int32_t kernel_ = 3;
  double param_ = 1.0;
  int32_t n_ = 0;
  int32_t degree_ = -1;
  int32_t terms_ = 0;
  bool hasTargets_ = false;
  bool hasBoundary_ = false;

  AMath::LinAlg::MatrixFC<double> targets_;
  AMath::LinAlg::RadialBasisMap3 map_;
  std::vector<double> boundaryScratch_;
};

/// Enters the two landmark-file operations into the class's table; once.
void RegisterRBFTransformClassOperations();

class VynFunTransform3DRBFdyn : public VynFunTransform3DRBF {
  VYN_RUNTIME_CLASS(VynFunTransform3DRBFdyn)
  VynFunTransform3DRBFdyn(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynFunTransform3DRBFdyn() override;
};
