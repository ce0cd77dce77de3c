/*
 * Warps space with a radial basis function map that either is fitted to move the landmarks Points0
 * onto Points1 or is built from given coefficients. Settings are cached at Const, table sizes are
 * checked at later moments, and the map itself is built lazily in TransformPoint when the update
 * counter differs from the one last built. Points0 pass through the pre-transforms into
 * Points0Pretransformed, from which the optional bounding-box points are derived; Rebuild uses
 * both as centres. The dynamic variant moves the landmark work from DesignVar to PosVar.
 */
#include "VynModelLib/VynFunTransform3DRBF.h"

#include <cmath>

#include "VynModelLib/PointMatrix.h"
#include "VynModelLib/VynStyleRBF.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "base/InitRegistration.h"
#include "base/LogStream.h"
#include "math/opt/RadialBasis.h"

VYN_IMPLEMENT_CLASS(VynFunTransform3DRBF)
VYN_IMPLEMENT_CLASS(VynFunTransform3DRBFdyn)

namespace {

using M = AMemberAttributes;
namespace rbf = AMath::LinAlg;

constexpr const char* kNotUsed = "Assigned values are not used, when Points1 is also given.";
constexpr const char* kWrongCount = "Wrong number of coefficients";
constexpr const char* kRBFCoefsMissing =
    "Wrong number of coefficients; RBFCoefs must initialized when Points1 is not used";
constexpr const char* kPolynomCoefsMissing =
    "Wrong number of coefficients; PolynomCoefs must be initialized when Points1 is not used and PolynomDegree>=0";
constexpr const char* kPoints1Count = "Points1 must specify the same number of points as given in Points0";
constexpr const char* kDescriptionCount = "Number of point descriptions should correspond to the number of points";
constexpr const char* kNameCount = "Number of point names should correspond to the number of points";
constexpr const char* kFailed = "Construction of RBF transform has failed. Please check input parameters and surfaces!";

// Data with no dimension at the index reports its element count as rows and zero as columns, so
// the log can describe tables of any shape.
int32_t ExtentOf(const VynValue* value, int index) {
  const ADimensions* shape = value->GetData()->GetDimensions();
  if (shape->GetDimensionCount() <= index) return index == 0 ? value->GetData()->GetNumberOfElements() : 0;
  return shape->GetExtents()[index];
}

// Resizes to rows x 3; the extent list has to end with the terminator.
void SetRows(VynValue* matrix, int32_t rows) {
  const int32_t extents[] = {rows, 3, ADimensions::kTerminator};
  matrix->GetData()->SetDimensions(extents);
}

void LogCoefficientCounts(int32_t required, const VynValue* actual) {
  LogStream log(LogChan::VYNSCRIPT.Error);
  log << "Required number of coefficients :  " << required << ", 3\n"
      << "Actual number of coefficients   :  " << ExtentOf(actual, 0) << ", " << ExtentOf(actual, 1) << "\n";
}

// Row-major point rows into a column-major matrix of as many rows.
void CopyRows(const double* rows, int32_t count, rbf::MatrixFC<double>& target, int32_t offset) {
  // The target must already have offset + count rows. With offset 5 and count 8, rows 5 to 12 are
  // filled.
  for (int32_t i = 0; i < count; ++i)
    for (int c = 0; c < 3; ++c) target(offset + i, c) = rows[3 * i + c];
}

// The landmark-file operations, after the object model's own tables
// (priority 110).
const AInitRegistration kLandmarkOperationsRegistered(RegisterRBFTransformClassOperations, 116);

}  // namespace

int32_t VynFunTransform3DRBF::ExtentOf0(const VynValue* points) { return PointMatrixRows(points); }

VynFunTransform3DRBF::VynFunTransform3DRBF(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunTransform3D(owner, name, std::move(attributes)), landmarkMoment_(M::DesignVar) {
  rbfDef_ = NewMember<VynStyleRBFFun>({this, "RBFDef", M::Optional, M::Const});
  points0_ = NewPointMatrix(this, "Points0", M::Obligatory);
  // Denied to the model, because its update function computes it.
  points0Pretransformed_ = NewPointMatrix(this, "Points0Pretransformed", M::Denied);
  rbfCoefs_ = NewPointMatrix(this, "RBFCoefs", M::Optional);
  polynomDegree_ = NewMember<VynIntVar>({this, "PolynomDegree", M::Optional, M::Const});
  // Degree -1 means no polynomial part; degree 0 would already add a constant row.
  polynomDegree_->GetData()->SetInt(-1, 0);
  polynomCoefs_ = NewPointMatrix(this, "PolynomCoefs", M::Optional);
  pointNames_ = NewMember<VynStringArray>({this, "PointNames", M::Optional, M::DesignVar});
  pointDescriptions_ = NewMember<VynStringArray>({this, "PointDescriptions", M::Optional, M::DesignVar});
  points1_ = NewPointMatrix(this, "Points1", M::Optional);
  boundingBox_ = NewMember<VynStyleBoundingBox>({this, "BoundingBox", M::Optional, M::Const});
  boundingBoxOnOff_ = NewMember<VynSwitchVar>({this, "BoundingBoxOnOff", M::Optional, M::Const});
  boundingBoxPoints_ = NewPointMatrix(this, "BoundingBoxPoints", M::Denied);

  for (VynValue* member : {static_cast<VynValue*>(points0_), static_cast<VynValue*>(points0Pretransformed_),
                           static_cast<VynValue*>(rbfCoefs_), static_cast<VynValue*>(polynomDegree_),
                           static_cast<VynValue*>(polynomCoefs_), static_cast<VynValue*>(points1_),
                           static_cast<VynValue*>(boundingBoxOnOff_), static_cast<VynValue*>(boundingBoxPoints_)})
    AddDefiningMember(member);
  // Builds the update chain Points0, Points0Pretransformed, BoundingBoxPoints. The counters of the
  // pre-transforms join it at Const.
  points0Pretransformed_->AddDependency(points0_);
  points0Pretransformed_->SetUpdateFunction(this, &VynFunTransform3DRBF::UpdatePoints0Pretransformed);
  boundingBoxPoints_->AddDependency(points0Pretransformed_);
  boundingBoxPoints_->AddDependency(boundingBoxOnOff_);
  boundingBoxPoints_->SetUpdateFunction(this, &VynFunTransform3DRBF::UpdateBoundingBoxPoints);
}

VynFunTransform3DRBF::~VynFunTransform3DRBF() = default;

// The derived points, the targets and the update counter move together, so that none is evaluated
// earlier than what it depends on. Points0 keeps its own moment. The landmark checks follow
// through landmarkMoment_.
void VynFunTransform3DRBF::MoveLandmarksToMoment(TEvaluationMoment moment) {
  landmarkMoment_ = moment;
  for (VynValue* member : {static_cast<VynValue*>(points0Pretransformed_), static_cast<VynValue*>(points1_),
                           static_cast<VynValue*>(boundingBoxPoints_), static_cast<VynValue*>(GetUpdFunData())})
    member->GetMemberAttributes().SetEvalMoment(moment);
}

void VynFunTransform3DRBF::UpdatePoints0Pretransformed() {
  AData& out = *points0Pretransformed_->GetData();
  // Copied first and then transformed in place; without pre-transforms the result simply equals
  // Points0.
  out.CopyFrom(*points0_->GetData());
  const int32_t n = PointMatrixRows(points0_);
  if (n > 0 && !GetResolvedPreTransforms().empty())
    ApplyPreTransforms(out.GetDoubleData(), out.GetDoubleData(), n, nullptr);
}

void VynFunTransform3DRBF::UpdateBoundingBoxPoints() {
  // Cleared before the early return, so that Rebuild does not pick up boundary rows from an
  // earlier update.
  hasBoundary_ = false;
  // Boundary points need a fit. Given coefficients have one row per landmark, so extra centres
  // would have no weights.
  if (!boundingBoxOnOff_->IsOn() || !hasTargets_) return;
  const int32_t n = PointMatrixRows(points0Pretransformed_);
  boundaryScratch_.clear();
  boundingBox_->ComputeBoundaryPoints(points0Pretransformed_->GetData()->GetDoubleData(), n, boundaryScratch_);
  // The scratch holds three doubles per point: 24 values give 8 rows.
  const auto k = static_cast<int32_t>(boundaryScratch_.size() / 3);
  SetRows(boundingBoxPoints_, k);
  // Fetched after SetRows, since resizing may replace the buffer.
  double* rows = boundingBoxPoints_->GetData()->GetDoubleData();
  for (size_t i = 0; i < boundaryScratch_.size(); ++i) rows[i] = boundaryScratch_[i];
  hasBoundary_ = true;
}

// Lays out the centres as n landmarks followed by k boundary points, then fits the map or loads
// its coefficients. The targets use the same row order, because row i of one belongs to row i of
// the other.
void VynFunTransform3DRBF::Rebuild() {
  const int32_t n = PointMatrixRows(points0Pretransformed_);
  const int32_t k = hasBoundary_ ? PointMatrixRows(boundingBoxPoints_) : 0;
  rbf::MatrixFC<double>& centres = map_.Centres();
  centres.SetSize(n + k, 3);
  CopyRows(points0Pretransformed_->GetData()->GetDoubleData(), n, centres, 0);
  if (hasTargets_) {
    targets_.SetSize(n + k, 3);
    // Rows past a shorter target set do not exist; the landmark checks
    // refuse such a set before any call.
    if (PointMatrixRows(points1_) >= n) CopyRows(points1_->GetData()->GetDoubleData(), n, targets_, 0);
    if (k > 0) {
      // Each boundary point is both centre and target, which asks the fit to keep it in place and
      // so ties the warp down around the landmarks.
      CopyRows(boundingBoxPoints_->GetData()->GetDoubleData(), k, centres, n);
      CopyRows(boundingBoxPoints_->GetData()->GetDoubleData(), k, targets_, n);
    }
    if (!map_.Fit(targets_, kernel_, param_, degree_))
      VynErrorInObject_IncompleteCppCodedError(this, kFailed, 4).Report();
  } else {
    // The map is set up for the kernel and degree first; the given coefficients are then written
    // straight into its own tables.
    map_.Reset(kernel_, param_, degree_);
    // A table with too few rows is not copied, as CopyRows would read beyond its end.
    if (PointMatrixRows(rbfCoefs_) >= n) CopyRows(rbfCoefs_->GetData()->GetDoubleData(), n, map_.Weights(), 0);
    if (degree_ >= 0 && PointMatrixRows(polynomCoefs_) >= terms_)
      CopyRows(polynomCoefs_->GetData()->GetDoubleData(), terms_, map_.PolyCoefs(), 0);
  }
  // Remembers the counter this map belongs to, so later points reuse it until an input changes.
  lastBuilt_ = GetUpdFunDataValue();
}

void VynFunTransform3DRBF::TransformPoint(double* out, const double* in, VynMonoFunTransform3D*) {
  // The first point after a change pays for the rebuild; the following ones cost just an
  // evaluation.
  if (lastBuilt_ != GetUpdFunDataValue()) Rebuild();
  map_.Evaluate(in, out);
}

bool VynFunTransform3DRBF::OnEvaluationMomentStart(TEvaluationMoment moment) {
  VynFunTransform3D::OnEvaluationMomentStart(moment);
  return moment == M::DesignVar || moment == M::RuntimeVar;
}

bool VynFunTransform3DRBF::OnEvaluationMoment(TEvaluationMoment moment) {
  VynFunTransform3D::OnEvaluationMoment(moment);
  return moment == landmarkMoment_;
}

// Gives coefficient tables the model left undefined the expected size, filled with zeros, and
// leaves assigned ones untouched. It needs terms_, so the Const step must have run.
void VynFunTransform3DRBF::SizeDefaultCoefficients() {
  n_ = PointMatrixRows(points0_);
  if (!rbfCoefs_->IsDefinedInModel()) {
    SetRows(rbfCoefs_, n_);
    AData& data = *rbfCoefs_->GetData();
    for (int i = 0; i < data.GetNumberOfElements(); ++i) data.GetDoubleData()[i] = 0.0;
  }
  if (!polynomCoefs_->IsDefinedInModel()) {
    SetRows(polynomCoefs_, terms_);
    AData& data = *polynomCoefs_->GetData();
    for (int i = 0; i < data.GetNumberOfElements(); ++i) data.GetDoubleData()[i] = 0.0;
  }
}

void VynFunTransform3DRBF::CheckLandmarkCounts() {
  n_ = PointMatrixRows(points0_);
  if (hasTargets_) {
    // With targets the coefficients come from the fit, so assigned ones are merely reported and
    // the count check continues.
    if (rbfCoefs_->IsDefinedInModel()) VynErrorInObject_IncompleteCppCodedError(rbfCoefs_, kNotUsed, 3).Report();
    if (polynomCoefs_->IsDefinedInModel())
      VynErrorInObject_IncompleteCppCodedError(polynomCoefs_, kNotUsed, 3).Report();
    // Landmarks pair up by row, so both sets need the same number of points.
    if (PointMatrixRows(points1_) != n_) {
      {
        // The inner scope ends the log stream before the error is raised.
        LogStream log(LogChan::VYNSCRIPT.Error);
        log << "Number of points in Points0 :  " << n_ << "\n"
            << "Number of points in Points1 :  " << ExtentOf(points1_, 0) << "\n";
      }
      RaiseObjectError(points1_, kPoints1Count);
    }
    return;
  }
  // Without targets the map needs one weight row per landmark, and one polynomial row per term
  // when a degree is set.
  if (PointMatrixRows(rbfCoefs_) != n_) {
    LogCoefficientCounts(n_, rbfCoefs_);
    RaiseObjectError(rbfCoefs_, rbfCoefs_->IsDefinedInModel() ? kWrongCount : kRBFCoefsMissing);
  }
  if (degree_ >= 0 && PointMatrixRows(polynomCoefs_) != terms_) {
    LogCoefficientCounts(terms_, polynomCoefs_);
    RaiseObjectError(polynomCoefs_, polynomCoefs_->IsDefinedInModel() ? kWrongCount : kPolynomCoefsMissing);
  }
}

void VynFunTransform3DRBF::CheckTextCounts() {
  n_ = PointMatrixRows(points0_);
  // Undefined text arrays are sized to one entry per point; assigned ones must already have that
  // length.
  for (VynStringArray* texts : {pointNames_, pointDescriptions_})
    if (!texts->IsDefinedInModel()) texts->GetData()->SetScalarCount(n_);
  if (pointDescriptions_->IsDefinedInModel() && pointDescriptions_->GetData()->GetNumberOfElements() != n_)
    RaiseObjectError(pointDescriptions_, kDescriptionCount);
  if (pointNames_->IsDefinedInModel() && pointNames_->GetData()->GetNumberOfElements() != n_)
    RaiseObjectError(pointNames_, kNameCount);
}

bool VynFunTransform3DRBF::ValidateValuesOfMoment(TEvaluationMoment moment) {
  bool reacted = VynFunTransform3D::ValidateValuesOfMoment(moment);
  if (moment == M::Const) {
    kernel_ = rbfDef_->GetKernelCode();
    param_ = rbfDef_->GetParam();
    degree_ = polynomDegree_->GetData()->GetIntData()[0];
    // Three rows per degree plus one constant: degree 0 gives 1, degree 1 gives 4, degree 2 gives
    // 7, and a negative degree gives none.
    terms_ = degree_ >= 0 ? 3 * degree_ + 1 : 0;
    hasTargets_ = points1_->IsDefinedInModel();
    // Without these dependencies a change in a pre-transform would leave Points0Pretransformed,
    // and the map built from it, out of date.
    for (VynFunTransform3D* pre : GetResolvedPreTransforms())
      points0Pretransformed_->AddDependency(pre->GetUpdFunData());
    return true;
  }
  // Has to precede the landmark check, which in the base class runs at this same moment and
  // compares the sizes set here.
  if (moment == M::DesignVar) {
    SizeDefaultCoefficients();
    reacted = true;
  }
  if (moment == landmarkMoment_) {
    CheckLandmarkCounts();
    reacted = true;
  }
  if (moment == M::RuntimeVar) {
    CheckTextCounts();
    reacted = true;
  }
  return reacted;
}

void VynFunTransform3DRBF::AddMemberDependencies(std::vector<VynValue*>& chain, bool counting) {
  if (!counting || chain.empty()) return;
  VynValue* target = chain.back();
  target->AddDependency(points0_);
  target->AddDependency(polynomDegree_);
  // Depends on whichever input Rebuild really uses: the targets when given, otherwise the two
  // coefficient tables.
  if (points1_->IsDefinedInModel()) {
    target->AddDependency(points1_);
  } else {
    target->AddDependency(rbfCoefs_);
    target->AddDependency(polynomCoefs_);
  }
}

VynFunTransform3DRBFdyn::VynFunTransform3DRBFdyn(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunTransform3DRBF(owner, name, std::move(attributes)) {
  // Runs after the base constructor has created the members it moves. At PosVar the targets may
  // follow the posture, and each change of the counter leads to a new fit.
  MoveLandmarksToMoment(M::PosVar);
}

VynFunTransform3DRBFdyn::~VynFunTransform3DRBFdyn() = default;
