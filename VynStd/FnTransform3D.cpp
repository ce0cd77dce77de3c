/*
 * Maps arrays of 3D points, stored as consecutive triples of doubles, through a chain of
 * transforms. A call enters at the signature's Evaluate, which checks the shape and passes the
 * data to TransformPoints of the transform; that applies the pre-transforms in list order and then
 * its own TransformPoint to each point. The list is gathered from the PreTransforms member when
 * the Const moment is validated, so that has to happen before points are mapped. Changes to the
 * defining members and pre-transforms are tracked through the counter UpdFunData, on which the
 * function itself depends.
 */
#include "VynStd/FnTransform3D.h"

#include <algorithm>
#include <cstring>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/Parser/DependencyCache.h"
#include "VynScript/Parser/ObjectData.h"
#include "VynScript/Parser/TypedData.h"
#include "VynScript/VynValueClasses.h"

VYN_IMPLEMENT_CLASS(VynFunTransform3D)
VYN_IMPLEMENT_CLASS(VynFunTransform3DIdentity)
VYN_IMPLEMENT_CLASS(VynFunTransform3DLin)

namespace {

using M = AMemberAttributes;

}  // namespace

// ---- VynMonoFunTransform3D ----

VynMonoFunTransform3D::VynMonoFunTransform3D(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynMonoFunction(owner, name, std::move(attributes)) {
  return_ =
      NewMember<VynFloat>(this, ACollectedStr::Get("Return"), AMemberAttributes(M::Denied, M::DesignVar, M::Normal));
  DocumentReturnMember(return_);
  NewMember<VynFloat>(GetArgList(), ACollectedStr::Get("Arg"), AMemberAttributes(M::Denied, M::Const, M::Normal));
  SetEvaluationMomentField(M::DesignVar);
}

VynMonoFunTransform3D::~VynMonoFunTransform3D() = default;

VynValue* VynMonoFunTransform3D::GetReturn() const { return return_; }

// Prefers the function being called; when that is no transform, falls back on the signature's
// owner, which is the transform whose constructor created it.
VynFunTransform3D* VynMonoFunTransform3D::TransformOf(VynFunction* function) const {
  if (auto* transform = dynamic_cast<VynFunTransform3D*>(function)) return transform;
  return dynamic_cast<VynFunTransform3D*>(GetOwner());
}

VynValue* VynMonoFunTransform3D::Evaluate(VynFunction* function, AExpression3Gen* call, const ADataList& arguments) {
  const AData& in = *arguments[0];
  AData& out = *return_->GetData();
  const ADimensions* shape = in.GetDimensions();
  const int32_t count = shape->GetDimensionCount();
  // The last extent has to be 3, whatever comes before it: {3} is one point, {2, 4, 3} has 24
  // elements and so 8 points, {3, 5} is refused. Testing for zero dimensions first keeps a scalar
  // from reading the extent at index -1.
  if (count == 0 || shape->GetExtents()[count - 1] != 3) {
    const AErrorInFunction_WrongDimensionalityOfArgument message(function, call, 1, nullptr, kTransformArgumentText);
    message.Raise();
  }
  // Shapes are shared descriptors: the shape of the last call costs nothing.
  if (out.GetDimensions() != shape) out.SetDimensions(shape->GetExtents().data());
  const int64_t n = in.GetNumberOfElements() / 3;
  TransformOf(function)->TransformPoints(out.GetDoubleData(), in.GetDoubleData(), n, this);
  return return_;
}

// ---- VynFunTransform3D ----

VynFunTransform3D::VynFunTransform3D(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFun3D(owner, name, std::move(attributes)), pointMap_(this) {
  function_ = new VynMonoFunTransform3D(this, ACollectedStr::Get("Function"),
                                        AMemberAttributes(M::Denied, M::DesignVar, M::Normal));
  function_->SetRuntimeClass(VynMonoFunction::RuntimeClass());
  preTransformsMember_ = NewObjectPtrArrayMember({this, "PreTransforms", M::Optional, M::Const});
  preTransformsMember_->AddAllowedClass(VynFunTransform3D::RuntimeClass());
  updFunData_ = NewMember<VynIntVar>({this, "UpdFunData", M::Denied, M::DesignVar, M::System});
  updFunData_->GetData()->SetAt(0, 0);
  SetEvaluationMomentField(M::DesignVar);
  // Dependencies form a chain: this function depends on UpdFunData, which depends on PreTransforms
  // and on what AddDefiningMember adds. Its update function turns a change in those into a new
  // counter value.
  AddDependency(updFunData_);
  updFunData_->AddDependency(preTransformsMember_);
  updFunData_->SetUpdateFunction(this, &VynFunTransform3D::UpdateFunData);
  cache_ = std::make_unique<AValueDependencyCache>(updFunData_);
}

VynFunTransform3D::~VynFunTransform3D() = default;

// A derived constructor calls this for each member its TransformPoint reads; a member left out
// would not be among the counter's dependencies.
void VynFunTransform3D::AddDefiningMember(VynValue* member) { updFunData_->AddDependency(member); }

int32_t VynFunTransform3D::GetUpdFunDataValue() const { return updFunData_->GetData()->GetIntData()[0]; }

// Unchanged dependencies leave the counter alone. Otherwise the hook runs first and the snapshot
// is taken last, so if the hook throws, neither counter nor snapshot has moved and the change is
// still pending at the next call.
void VynFunTransform3D::UpdateFunData() {
  if (cache_->IsUnchanged()) return;
  OnFunDataChanged();
  if (int32_t* counter = updFunData_->GetData()->GetIntData()) ++counter[0];
  cache_->TakeSnapshot();
}

// The base mapping leaves the point where it is, so a transform without an override still applies
// its pre-transforms.
void VynFunTransform3D::TransformPoint(double* out, const double* in, VynMonoFunTransform3D*) {
  out[0] = in[0];
  out[1] = in[1];
  out[2] = in[2];
}

// Leaves the pre-transformed points in out, which may be the same array as in. Sizes are in
// doubles: n = 2 points give count = 6.
void VynFunTransform3D::ApplyPreTransforms(double* out, const double* in, int64_t n, VynMonoFunTransform3D* signature) {
  const size_t count = static_cast<size_t>(3 * n);
  if (out != in) std::memmove(out, in, count * sizeof(double));
  if (preTransforms_.empty()) return;
  // Each pre-transform reads the result of the one before; its own
  // pre-transforms run inside its call, on its own scratch array.
  if (scratch_.size() < count) scratch_.resize(count);
  for (VynFunTransform3D* pre : preTransforms_) {
    std::copy(out, out + count, scratch_.begin());
    pre->TransformPoints(out, scratch_.data(), n, signature);
  }
}

// With pre-transforms A and B the result is own(B(A(p))). Once they have run, out is both source
// and target, so each point is copied to p before TransformPoint writes over it.
void VynFunTransform3D::TransformPoints(double* out, const double* in, int64_t n, VynMonoFunTransform3D* signature) {
  const double* source = in;
  if (!preTransforms_.empty()) {
    ApplyPreTransforms(out, in, n, signature);
    source = out;
  }
  for (int64_t i = 0; i < n; ++i) {
    const double p[3] = {source[3 * i], source[3 * i + 1], source[3 * i + 2]};
    TransformPoint(out + 3 * i, p, signature);
  }
}

bool VynFunTransform3D::ValidateValuesOfMoment(TEvaluationMoment moment) {
  VynFun3D::ValidateValuesOfMoment(moment);
  if (moment != M::Const) return true;
  // Rebuilt from scratch, so repeated validation does not list a pre-transform twice. Empty
  // entries and objects of other classes are skipped; the order of the rest is the order of
  // application.
  preTransforms_.clear();
  const auto* data = static_cast<const AObjectPtrData*>(preTransformsMember_->GetData());
  for (int i = 0; data && i < data->GetNumberOfElements(); ++i) {
    VynObject* object = data->At(i).object;
    if (!object || !object->IsKindOf(VynFunTransform3D::RuntimeClass())) continue;
    auto* pre = static_cast<VynFunTransform3D*>(object);
    preTransforms_.push_back(pre);
    // Linking to the pre-transform's own counter lets a change inside it, or further down its
    // chain, reach this function too.
    updFunData_->AddDependency(pre->updFunData_);
  }
  return true;
}

void VynFunTransform3D::EvaluateDependencies(TEvaluationMoment moment, bool once, bool relink) {
  VynFun3D::EvaluateDependencies(moment, once, relink);
  for (VynFunTransform3D* pre : preTransforms_) pre->EvaluateDependencies(moment, once, relink);
}

// Reads the member's data instead of preTransforms_, so it does not rely on the Const validation
// having filled that list.
void VynFunTransform3D::AddRegisteredDependencies(VynValue* value) {
  VynFun3D::AddRegisteredDependencies(value);
  const auto* data = static_cast<const AObjectPtrData*>(preTransformsMember_->GetData());
  for (int i = 0; data && i < data->GetNumberOfElements(); ++i)
    if (auto* function = dynamic_cast<VynFunction*>(data->At(i).object)) function->AddRegisteredDependencies(value);
}

// Maps a single point, pre-transforms included. No signature takes part here, so a TransformPoint
// override has to accept a null one.
void VynFunTransform3D::APointMap::TransformPoint(const double* in, double* out) const {
  owner_->TransformPoints(out, in, 1, nullptr);
}

// ---- VynFunTransform3DIdentity ----

VynFunTransform3DIdentity::VynFunTransform3DIdentity(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunTransform3D(owner, name, std::move(attributes)) {}

VynFunTransform3DIdentity::~VynFunTransform3DIdentity() = default;

// ---- VynFunTransform3DLin ----

VynFunTransform3DLin::VynFunTransform3DLin(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunTransform3D(owner, name, std::move(attributes)) {
  scaleMat_ = NewMember<VynMat33>({this, "ScaleMat", M::Obligatory, M::DesignVar});
  offset_ = NewMember<VynVec3>({this, "Offset", M::Obligatory, M::DesignVar});
  AddDefiningMember(scaleMat_);
  AddDefiningMember(offset_);
  // The data objects are looked up once and kept, while their elements are fetched anew for each
  // point, so new values of ScaleMat and Offset take effect without further steps.
  scaleData_ = static_cast<const AFloatData*>(scaleMat_->GetData());
  offsetData_ = static_cast<const AFloatData*>(offset_->GetData());
}

VynFunTransform3DLin::~VynFunTransform3DLin() = default;

// Adds the offset before multiplying by the matrix, whose elements are read row by row. With 2 on
// the diagonal, zeros elsewhere and offset (1, 0, 0), the point (1, 2, 3) becomes (4, 4, 6);
// scaling first would give (3, 4, 6).
void VynFunTransform3DLin::TransformPoint(double* out, const double* in, VynMonoFunTransform3D*) {
  // The members' shapes are fixed, their checks keep the element counts.
  const auto* m = static_cast<const double*>(scaleData_->GetElements());
  const auto* o = static_cast<const double*>(offsetData_->GetElements());
  const double x = in[0] + o[0];
  const double y = in[1] + o[1];
  const double z = in[2] + o[2];
  out[0] = m[0] * x + m[1] * y + m[2] * z;
  out[1] = m[3] * x + m[4] * y + m[5] * z;
  out[2] = m[6] * x + m[7] * y + m[8] * z;
}
