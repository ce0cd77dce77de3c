/*
 * Fits a landmark transform that carries Points0 onto Points1 and applies it to single points.
 * Data runs through a chain of dependent members: Points0 is copied and pretransformed, the result
 * is registered against Points1 by VTK, and the matrix is kept in matrix_ and published in
 * TransformationMatrix. TransformPoint reads matrix_, not the published member, so it relies on
 * UpdateTransformationMatrix having run. Unsuitable landmark sets are refused with an error in
 * ValidateValuesOfMoment, while the update functions merely skip them.
 */
#include "VynModelLib/VynFunTransform3DLin2.h"

#include <vtkLandmarkTransform.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkSmartPointer.h>

#include <algorithm>
#include <cmath>

#include "VynModelLib/PointMatrix.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/VynValueClasses.h"

VYN_IMPLEMENT_CLASS(VynFunTransform3DLin2)

namespace {

using M = AMemberAttributes;

constexpr const char* kSizes = "Sizes of Points0 and Points1 have to be the same!";
constexpr const char* kTooFew = "Transform requires more than 3 landmark points to be constructed!";
constexpr const char* kFailed = "Construction of RBF transform has failed. Please check input parameters and surfaces!";

}  // namespace

struct VynFunTransform3DLin2::ARegistration {
  vtkNew<vtkLandmarkTransform> transform;
};

VynFunTransform3DLin2::VynFunTransform3DLin2(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunTransform3D(owner, name, std::move(attributes)), registration_(std::make_unique<ARegistration>()) {
  // Only the starting mode; each registration sets the value of Mode instead.
  registration_->transform->SetModeToRigidBody();
  points0_ = NewPointMatrix(this, "Points0", M::Obligatory);
  points1_ = NewPointMatrix(this, "Points1", M::Obligatory);
  mode_ = NewMember<VynEnumVTKLandmarkTransformType>({this, "Mode", M::Optional, M::Const});
  points0Pretransformed_ = NewPointMatrix(this, "Points0Pretransformed", M::Denied);
  transformationMatrix_ = NewMember<VynMatrix>({this, "TransformationMatrix", M::Denied, M::DesignVar});
  static constexpr int32_t k4x4[] = {4, 4, ADimensions::kTerminator};
  transformationMatrix_->GetData()->SetDimensions(k4x4);
  std::copy(matrix_.begin(), matrix_.end(), transformationMatrix_->GetData()->GetDoubleData());

  for (VynValue* member :
       {static_cast<VynValue*>(points0_), static_cast<VynValue*>(points1_), static_cast<VynValue*>(mode_),
        static_cast<VynValue*>(points0Pretransformed_), static_cast<VynValue*>(transformationMatrix_)})
    AddDefiningMember(member);
  points0Pretransformed_->AddDependency(points0_);
  points0Pretransformed_->SetUpdateFunction(this, &VynFunTransform3DLin2::UpdatePoints0Pretransformed);
  // Points0 is not listed for the matrix because a change of it arrives through
  // Points0Pretransformed.
  transformationMatrix_->AddDependency(points0Pretransformed_);
  transformationMatrix_->AddDependency(points1_);
  transformationMatrix_->AddDependency(mode_);
  transformationMatrix_->SetUpdateFunction(this, &VynFunTransform3DLin2::UpdateTransformationMatrix);
}

// Destroying the registration needs the complete ARegistration, so this definition has to stay
// below the struct.
VynFunTransform3DLin2::~VynFunTransform3DLin2() = default;

void VynFunTransform3DLin2::UpdatePoints0Pretransformed() {
  AData& out = *points0Pretransformed_->GetData();
  // The copy supplies both shape and values, and is already the result when there are no
  // pretransforms; otherwise they work in place on it.
  out.CopyFrom(*points0_->GetData());
  const int32_t n = PointMatrixRows(points0_);
  if (n > 0 && !GetResolvedPreTransforms().empty())
    ApplyPreTransforms(out.GetDoubleData(), out.GetDoubleData(), n, nullptr);
}

void VynFunTransform3DLin2::UpdateTransformationMatrix() {
  const int32_t n = PointMatrixRows(points0_);
  // Landmark sets the checks at the end of the moment refuse are not read:
  // rows past the shorter set do not exist.
  if (n < 1 || PointMatrixRows(points1_) != n || PointMatrixRows(points0Pretransformed_) != n) return;
  vtkLandmarkTransform* transform = registration_->transform;
  transform->SetMode(mode_->GetValue());
  vtkNew<vtkPoints> source;
  vtkNew<vtkPoints> target;
  // VTK's points default to single precision, which alone moves the
  // registration of exact landmarks by some 1e-8.
  source->SetDataTypeToDouble();
  target->SetDataTypeToDouble();
  const double* p0 = points0Pretransformed_->GetData()->GetDoubleData();
  const double* p1 = points1_->GetData()->GetDoubleData();
  // Row i of one set is the partner of row i of the other, so the order of the rows matters. Row 2
  // starts at double 6.
  for (int32_t i = 0; i < n; ++i) {
    source->InsertNextPoint(p0 + 3 * i);
    target->InsertNextPoint(p1 + 3 * i);
  }
  transform->SetSourceLandmarks(source);
  transform->SetTargetLandmarks(target);
  transform->Update();
  vtkMatrix4x4* matrix = transform->GetMatrix();
  // Stored row by row: j = 7 is row 1, column 3, the shift along y.
  for (int j = 0; j < 16; ++j) matrix_[j] = matrix->GetElement(j / 4, j % 4);
  double* published = transformationMatrix_->GetData()->GetDoubleData();
  for (int j = 0; j < 16; ++j) {
    if (std::isnan(matrix_[j])) {
      VynErrorInObject_IncompleteCppCodedError(this, kFailed, 4).Report();
      return;
    }
    published[j] = matrix_[j];
  }
}

// Applies the upper three rows of matrix_, with the fourth column as the shift; the last row is
// not used. The arrays must not overlap, because out[0] is written before in[0] is read for the
// second row.
void VynFunTransform3DLin2::TransformPoint(double* out, const double* in, VynMonoFunTransform3D*) {
  const double* m = matrix_.data();
  for (int i = 0; i < 3; ++i) out[i] = m[4 * i] * in[0] + m[4 * i + 1] * in[1] + m[4 * i + 2] * in[2] + m[4 * i + 3];
}

// The base runs for its effects and its answer is dropped; the same holds for OnEvaluationMoment,
// which answers true for DesignVar alone.
bool VynFunTransform3DLin2::OnEvaluationMomentStart(TEvaluationMoment moment) {
  VynFunTransform3D::OnEvaluationMomentStart(moment);
  return moment == M::DesignVar || moment == M::RuntimeVar;
}

bool VynFunTransform3DLin2::OnEvaluationMoment(TEvaluationMoment moment) {
  VynFunTransform3D::OnEvaluationMoment(moment);
  return moment == M::DesignVar;
}

bool VynFunTransform3DLin2::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool reacted = VynFunTransform3D::ValidateValuesOfMoment(moment);
  if (moment == M::Const) {
    // Ties the pretransformed points to each pretransform's update data, so that a change there
    // renews them and, through them, the matrix.
    for (VynFunTransform3D* pre : GetResolvedPreTransforms())
      points0Pretransformed_->AddDependency(pre->GetUpdFunData());
    return true;
  }
  if (moment != M::DesignVar) return reacted;
  // Comparing the element counts as well catches sets with equal rows but different widths.
  if (PointMatrixRows(points1_) != PointMatrixRows(points0_) ||
      points1_->GetData()->GetNumberOfElements() != points0_->GetData()->GetNumberOfElements())
    RaiseObjectError(this, kSizes);
  // Three rows are refused, four pass. Points1 needs no test of its own, as its row count was just
  // found equal.
  if (PointMatrixRows(points0_) <= 3) RaiseObjectError(points0_, kTooFew);
  return true;
}

void VynFunTransform3DLin2::AddMemberDependencies(std::vector<VynValue*>& chain, bool counting) {
  // Nothing is linked unless counting is on and the chain has a last value to receive the three
  // inputs.
  if (!counting || chain.empty()) return;
  for (VynValue* member :
       {static_cast<VynValue*>(points0_), static_cast<VynValue*>(points1_), static_cast<VynValue*>(mode_)})
    chain.back()->AddDependency(member);
}
