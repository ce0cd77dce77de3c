/*
 * Supplies two settings folders for radial-basis transforms: one turns an enum state and a number
 * into a kernel code and parameter, the other generates extra points on the surface of a box
 * around a point set. The box is built as a corner plus three edge vectors, either along the
 * global axes or along the set's principal axes, and one grid loop then walks both kinds alike.
 * Both validators do their own checks only at the Const moment, and the point generator relies on
 * them: it divides by the division counts without testing them again.
 */
#include "VynModelLib/VynStyleRBF.h"

#include <vtkNew.h>
#include <vtkOBBTree.h>
#include <vtkPoints.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnArrBase.h"
#include "VynStd/FnParamSupport.h"
#include "VynStd/Study.h"
#include "math/opt/RadialBasis.h"

VYN_IMPLEMENT_CLASS(VynStyleRBFFun)
VYN_IMPLEMENT_CLASS(VynStyleBoundingBox)

namespace {

using M = AMemberAttributes;
namespace rbf = AMath::LinAlg;

constexpr const char* kNegativeScale = "Negative scaling factor is not allowed.";
constexpr const char* kDivisions = "Bounding box division factor vector cannot contain non-positive values.";

// The box a generator fills: a corner and three edge vectors.
struct ABox {
  // Row a of edges is the whole edge vector a, so a box point is corner + f0·edges[0] +
  // f1·edges[1] + f2·edges[2] with each f from 0 to 1.
  double corner[3];
  double edges[3][3];
};

// Needs n of at least 1, because the first point seeds both limits; ComputeBoundaryPoints returns
// early on an empty set.
ABox CartesianBox(const double* points, int64_t n, const double* scale) {
  double lo[3], hi[3];
  for (int a = 0; a < 3; ++a) lo[a] = hi[a] = points[a];
  for (int64_t i = 1; i < n; ++i)
    for (int a = 0; a < 3; ++a) {
      lo[a] = std::min(lo[a], points[3 * i + a]);
      hi[a] = std::max(hi[a], points[3 * i + a]);
    }
  ABox box{};
  for (int a = 0; a < 3; ++a) {
    // Scales about the middle of the range. With lo 0, hi 10 and scale 2, low is (3·0 - 1·10)/2 =
    // -5 and high is (3·10 - 1·0)/2 = 15: the length doubles and the centre stays at 5.
    const double low = ((1 + scale[a]) * lo[a] + (1 - scale[a]) * hi[a]) / 2;
    const double high = ((1 + scale[a]) * hi[a] + (1 - scale[a]) * lo[a]) / 2;
    box.corner[a] = low;
    // Only the diagonal is set; the zeros from box{} keep each edge parallel to its axis.
    box.edges[a][a] = high - low;
  }
  return box;
}

// Here scale[0] to scale[2] follow the box's edges from longest to shortest, the order in which
// ComputeOBB returns them, not global x, y and z. The division factors pair with the edges in the
// same way.
ABox PrincipalBox(const double* points, int64_t n, const double* scale) {
  vtkNew<vtkPoints> set;
  set->SetDataTypeToDouble();
  for (int64_t i = 0; i < n; ++i) set->InsertNextPoint(points + 3 * i);
  double corner[3], size[3];
  ABox box{};
  vtkNew<vtkOBBTree> tree;
  tree->ComputeOBB(set, corner, box.edges[0], box.edges[1], box.edges[2], size);
  // The scaled box keeps the centre: its corner moves by (1 - s)/2 of each edge.
  for (int c = 0; c < 3; ++c) {
    // The corner must move while the edges still have their unscaled length. At scale 2 it shifts
    // by -0.5 of each edge, and the doubled edges then reach 0.5 beyond the old far side.
    box.corner[c] = corner[c];
    for (int a = 0; a < 3; ++a) box.corner[c] += 0.5 * (1 - scale[a]) * box.edges[a][c];
  }
  for (int a = 0; a < 3; ++a)
    for (int c = 0; c < 3; ++c) box.edges[a][c] *= scale[a];
  return box;
}

}  // namespace

// ---- VynStyleRBFFun ----

VynStyleRBFFun::VynStyleRBFFun(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynStyle(owner, name, std::move(attributes)) {
  type_ = NewMember<VynEnumRBFFunType>({this, "Type", M::Optional, M::Const});
  fnparam::SetEnumValue(type_, 3);  // RBF_Gaussian
  param_ = NewMember<VynVar>({this, "Param", M::Optional, M::Const});
  param_->GetData()->GetDoubleData()[0] = 1.0;
}

VynStyleRBFFun::~VynStyleRBFFun() = default;

int32_t VynStyleRBFFun::GetKernelCode() const {
  switch (type_->GetValue()) {
    case 0:  // RBF_Biharmonic
      return rbf::RBF_LINEAR;
    case 1:  // RBF_Triharmonic
      return rbf::RBF_CUBIC;
    case 2:  // RBF_ThinPlate
      return rbf::RBF_THIN_PLATE;
    case 4:  // RBF_MultiQuadratic
      return rbf::RBF_MULTIQUADRIC;
    case 5:  // RBF_InverseMultiQuadratic
      return rbf::RBF_INVERSE_MULTIQUADRIC;
    // Takes state 3, the constructor's default, and any value without a case of its own.
    default:  // RBF_Gaussian
      return rbf::RBF_GAUSSIAN;
  }
}

double VynStyleRBFFun::GetParam() const { return param_->GetData()->GetDoubleData()[0]; }

bool VynStyleRBFFun::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool reacted = VynStyle::ValidateValuesOfMoment(moment);
  if (moment != M::Const) return reacted;
  if (GetParam() <= 0.0) AErrorInObject_FloatValueOutOfRange(param_, 0.0, false, false, 0.0, false, true).Raise();
  return true;
}

// ---- VynStyleBoundingBox ----

VynStyleBoundingBox::VynStyleBoundingBox(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynStyle(owner, name, std::move(attributes)) {
  type_ = NewMember<VynEnumBoundingBoxType>({this, "Type", M::Optional, M::Const});
  fnparam::SetEnumValue(type_, 0);  // BB_Cartesian
  scaleXYZ_ = NewMember<VynVec3>({this, "ScaleXYZ", M::Optional, M::Const});
  std::fill_n(scaleXYZ_->GetData()->GetDoubleData(), 3, 2.0);
  divisionFactorXYZ_ = NewMember<VynIntArray>({this, "DivisionFactorXYZ", M::Optional, M::Const});
  static constexpr int32_t kThree[] = {3, ADimensions::kTerminator};
  divisionFactorXYZ_->GetData()->SetDimensions(kThree);
  // One division per edge leaves just the box's 8 corners as boundary points.
  std::fill_n(divisionFactorXYZ_->GetData()->GetIntData(), 3, 1);
}

VynStyleBoundingBox::~VynStyleBoundingBox() = default;

// Appends without clearing out, with the third edge's index running fastest. Fewer than three
// division factors add nothing.
void VynStyleBoundingBox::ComputeBoundaryPoints(const double* points, int64_t n, std::vector<double>& out) const {
  if (n < 1) return;
  const double* scale = scaleXYZ_->GetData()->GetDoubleData();
  const int32_t* division = divisionFactorXYZ_->GetData()->GetIntData();
  if (divisionFactorXYZ_->GetData()->GetNumberOfElements() < 3) return;
  const ABox box = type_->GetValue() == 0 ? CartesianBox(points, n, scale) : PrincipalBox(points, n, scale);
  const int32_t nx = division[0], ny = division[1], nz = division[2];
  for (int32_t i = 0; i <= nx; ++i)
    for (int32_t j = 0; j <= ny; ++j)
      for (int32_t k = 0; k <= nz; ++k) {
        // Skips grid nodes strictly inside the box. Divisions 2, 2, 2 give 27 nodes, of which only
        // the middle one is dropped, leaving 26.
        if (i != 0 && i != nx && j != 0 && j != ny && k != 0 && k != nz) continue;
        const double f[3] = {static_cast<double>(i) / nx, static_cast<double>(j) / ny, static_cast<double>(k) / nz};
        for (int c = 0; c < 3; ++c)
          out.push_back(box.corner[c] + f[0] * box.edges[0][c] + f[1] * box.edges[1][c] + f[2] * box.edges[2][c]);
      }
}

// Every boundary point becomes a centre of the radial basis function, whose
// dense system grows with the square of the centres: divisions whose system
// the memory cannot hold are refused before a point is made.
void VynStyleBoundingBox::RefuseBoundaryCount(const int32_t* division) const {
  // Held as doubles so that the products of large divisions cannot overflow 32-bit integers.
  const double nx = division[0], ny = division[1], nz = division[2];
  // The (nx+1)(ny+1)(nz+1) grid points less the (nx-1)(ny-1)(nz-1) inside.
  const double points = 2.0 * (nx * ny + ny * nz + nz * nx) + 2.0;
  // An amount that is not above zero switches the check off. Otherwise a square matrix of doubles
  // must fit: divisions 100, 100, 100 give 60002 points and need about 28.8 GB.
  const double available = arrfn::AllocatableBytes();
  if (!(available > 0.0) || points * points * sizeof(double) <= available) return;
  char text[300];
  std::snprintf(text, sizeof text,
                "DivisionFactorXYZ gives %.0f boundary points, whose radial basis system needs more than the %.1f GB "
                "of memory this computer has.",
                points, available / 1e9);
  RaiseObjectError(divisionFactorXYZ_, text);
}

bool VynStyleBoundingBox::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool reacted = VynStyle::ValidateValuesOfMoment(moment);
  if (moment != M::Const) return reacted;
  const AData& scale = *scaleXYZ_->GetData();
  for (int i = 0; i < scale.GetNumberOfElements(); ++i)
    if (scale.GetDoubleData()[i] <= 0.0) RaiseObjectError(scaleXYZ_, kNegativeScale);
  const AData& division = *divisionFactorXYZ_->GetData();
  for (int i = 0; i < division.GetNumberOfElements(); ++i)
    if (division.GetIntData()[i] < 1) RaiseObjectError(divisionFactorXYZ_, kDivisions);
  // The count reads three factors, so shorter arrays skip it, matching the generator, which makes
  // no points for them.
  if (division.GetNumberOfElements() >= 3) RefuseBoundaryCount(division.GetIntData());
  return true;
}
