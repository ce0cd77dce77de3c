#pragma once
/// The setting folders of the radial-basis-function transforms: the kernel
/// and its parameter (VynStyleRBFFun), and the boundary points placed on a
/// box around a point set (VynStyleBoundingBox), axis-aligned or along the
/// set's principal axes.

#include <cstdint>
#include <vector>

#include "VynModelLib/ModelLibEnums.h"
#include "VynStd/StyleFolder.h"

class VynIntArray;
class VynVar;
class VynVec3;

class VynStyleRBFFun : public VynStyle {
  VYN_RUNTIME_CLASS(VynStyleRBFFun)
  VynStyleRBFFun(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynStyleRBFFun() override;

  /// The kernel code of the radial-basis routines for the Type state: each
  /// state selects the kernel its name describes.
  int32_t GetKernelCode() const;
  double GetParam() const;

  /// At Const: Param must be above 0.
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;

 private:
  VynEnumRBFFunType* type_;
  VynVar* param_;
};

class VynStyleBoundingBox : public VynStyle {
  VYN_RUNTIME_CLASS(VynStyleBoundingBox)
  VynStyleBoundingBox(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynStyleBoundingBox() override;

  /// Appends the boundary points of the n points (3 n doubles) to out, 3
  /// doubles each: the surface points of the box subdivided by
  /// DivisionFactorXYZ, the box scaled about its centre by ScaleXYZ. An
  /// empty set has no box and gives none.
  void ComputeBoundaryPoints(const double* points, int64_t n, std::vector<double>& out) const;

  /// At Const: scales above 0, divisions at least 1, and no more boundary
  /// points than the memory holds the radial basis system of.
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;

 private:
  void RefuseBoundaryCount(const int32_t* division) const;

  VynEnumBoundingBoxType* type_;
  VynVec3* scaleXYZ_;
  VynIntArray* divisionFactorXYZ_;
};
