// The deprecated product measure: sizes, the interpolation object built at
// DesignVar, and the updates.
#include "VynModelLib/VynKinMeasureProd.h"

#include <cstdio>
#include <string>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/SystemMessages.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnInterpol.h"
#include "VynStd/FnParamSupport.h"
#include "math/InternParamInterpol.h"
#include "math/InterpolFunction.h"

// Multiplies a sub-measure value by a function of time interpolated through the points in T and
// Data. The dimension comes from OutDim, and the matrices are checked against it before use. At
// DesignVar the interpolation object is built from the checked data, and it must exist before the
// first update. UpdatePos sets the time on that object and keeps the function value; velocity and
// acceleration then apply the product rule to the stored values, so the three updates must run in
// that order.
VYN_IMPLEMENT_CLASS(VynKinMeasureProd)

namespace {

using M = AMemberAttributes;

// Never the Jacobians data: the frame Jacobians come from the chain rule.
const double kProdSentinel[6] = {};

// These numbers are compared with the value read from Type, so they must agree with that
// enumeration.
enum : int32_t { kConstantValue = 0, kPiecewiseLinear = 1, kBezier = 2, kBspline = 3 };

[[noreturn]] void Fail(const VynObject* object, const std::string& text) {
  VynErrorInObject_IncompleteCppCodedError(object, text.c_str(), 5).Raise();
}

// Gives 0 for a dimension the value does not have, so a missing or one-dimensional matrix fails
// the size comparisons instead of being read beyond its shape.
int32_t Extent(const VynValue* value, int index) {
  const auto* data = value->GetData();
  return data->GetNumberOfDimensions() > index ? data->GetDimension(index) : 0;
}

}  // namespace

VynKinMeasureProd::VynKinMeasureProd(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynKinMeasureCombBase(owner, name, std::move(attributes)) {
  outDim_ = NewMember<VynIntVar>({this, "OutDim", M::Optional, M::Const});
  coef_ = NewMember<VynMatrix>({this, "Coef", M::Obligatory, M::DesignVar});
  const_ = NewMember<VynVector>({this, "Const", M::Optional, M::DesignVar});
  type_ = NewMember<VynInterPolType>({this, "Type", M::Obligatory, M::Const});
  bsplineOrder_ = NewMember<VynIntVar>({this, "BsplineOrder", M::Optional, M::Const});
  T_ = NewMember<VynVector>({this, "T", M::Optional, M::DesignVar});
  data_ = NewMember<VynMatrix>({this, "Data", M::Optional, M::DesignVar});
  outDim_->GetData()->SetAt(1, 0);
  // ComputeDimension reads OutDim, so it must be evaluated before the dimension.
  GetDimMember()->AddDependency(outDim_);
}

VynKinMeasureProd::~VynKinMeasureProd() = default;

void VynKinMeasureProd::DoLoad_LookUpDependencies() {
  VynKinMeasureCombBase::DoLoad_LookUpDependencies();
  // The message is reported rather than raised, so models that use the class go on loading.
  ASystemMessages::AError_DeprecatedClass(this,
                                          "Please use VynKinMeasureLinComb, which now offers the same functionality. "
                                          "VynKinMeasureProd was an experimental class introduced in Osmira v7.2 Beta.",
                                          3)
      .Report();
}

bool VynKinMeasureProd::OnEvaluationMomentStart(TEvaluationMoment moment) {
  const bool inherited = VynKinMeasureCombBase::OnEvaluationMomentStart(moment);
  if (moment == M::Const) {
    // The default of 4 is also the lowest order that BuildInterpolation accepts.
    if (!bsplineOrder_->IsDefinedInModel()) bsplineOrder_->GetData()->SetAt(4, 0);
    return true;
  }
  if (moment == M::DesignVar) {
    if (!const_->IsDefinedInModel()) {
      // The length comes from dim_, so the dimension must have been computed before this moment.
      const int32_t shape[] = {dim_, -2};
      const_->GetData()->SetDimensions(shape);
      const_->SetAllElements(0.0);
    }
    return true;
  }
  return inherited;
}

// Only an explicit OutDim below 1 stops the load. Without one, a message is reported and the
// dimension is 1, whatever the number of sub-measure components.
void VynKinMeasureProd::ComputeDimension() {
  if (!outDim_->IsDefinedInModel()) {
    ASystemMessages::AError_ChangedUsage(
        outDim_,
        "initialization of OutDim was previously (v.5.x) not needed in all cases, but its value is now required.\n"
        "Currently, it has an implicit value of '1' if not set, but it is strongly recommended to specify it anyway. "
        "Obligatory initialization requirement will come in future versions.",
        3)
        .Report();
  } else if (outDim_->GetData()->At(0) < 1) {
    AErrorInObject_IntegerValueOutOfRange(outDim_, 1, true, false, 0, false, true).Raise();
  }
  SetDim(outDim_->IsDefinedInModel() ? outDim_->GetData()->At(0) : 1);
}

bool VynKinMeasureProd::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool inherited = VynKinMeasureCombBase::ValidateValuesOfMoment(moment);
  if (moment != M::DesignVar) return inherited;
  char text[400];
  if (coef_->IsDefinedInModel()) CheckCoef();
  if (const_->IsDefinedInModel() && const_->GetData()->GetNumberOfElements() != dim_) {
    std::snprintf(text, sizeof text,
                  "The number of elements in the constant vector, 'Const', must match the number of components in the "
                  "new measure, i.e., the number of rows in 'Coef' (there are %d components in the output measure)",
                  dim_);
    Fail(const_, text);
  }
  // T is declared optional, yet at least one element is needed here, as every kind of
  // interpolation starts from its points.
  const int32_t c = T_->GetData()->GetNumberOfElements();
  if (c < 1) Fail(T_, "An empty parameter array, T, is not allowed for an interpolation");
  // Data holds one column per point in time and one row per output component: OutDim 2 with five
  // times needs a 2 × 5 matrix.
  if (Extent(data_, 1) != c)
    Fail(data_,
         "The matrix must contain the same number of columns as T has elements, i.e., data points and time must "
         "match");
  if (Extent(data_, 0) != dim_)
    Fail(data_, "The matrix must contain the same number of rows as there are coordinates to be driven");
  // Comes after the size checks because the interpolation objects receive plain pointers and
  // counts and cannot compare the shapes themselves.
  BuildInterpolation(c);
  // The order of the times is checked by the interpolation object, so this has to wait until it is
  // built.
  if (!interpolation_->CheckParameter()) Fail(this, "Parameter values are not monotonically increasing.");
  return true;
}

// Requires one column per entry of KinMeasureArr and one row per output component: three inputs
// and OutDim 2 need a 2 × 3 matrix. AfterLoad calls it early when the values are known, and the
// DesignVar validation calls it for any Coef the model sets.
void VynKinMeasureProd::CheckCoef() const {
  char text[400];
  const int32_t n = GetKinMeasureArr()->GetData()->GetNumberOfElements();
  if (Extent(coef_, 1) != n) {
    std::snprintf(text, sizeof text,
                  "The number of columns in the coefficient matrix, 'Coef', must match the number of components in "
                  "the sub-measures (there are %d components in %zu sub-measures)",
                  n, GetSources().size());
    Fail(coef_, text);
  }
  if (Extent(coef_, 0) != dim_) {
    std::snprintf(text, sizeof text,
                  "The number of rows in the coefficient matrix, 'Coef', must match the number of components in the "
                  "new measure (there are %d components in the output measure)",
                  dim_);
    Fail(coef_, text);
  }
}

// Chooses the interpolation class for the c points; the caller has already made sure that c is at
// least 1 and that Data has the matching shape.
void VynKinMeasureProd::BuildInterpolation(int32_t c) {
  interpolation_.reset();
  const double* T = T_->GetData()->GetDoubleData();
  const double* data = data_->GetData()->GetDoubleData();
  const int32_t type = fnparam::EnumValueOf(type_);
  // A single point cannot define a slope, so the function is constant whatever Type says. The
  // message appears only if another type was asked for, and BsplineOrder is not looked at in this
  // branch.
  if (c < 2) {
    if (type != kConstantValue)
      VynErrorInObject_IncompleteCppCodedError(this,
                                               "The time array T must have at least two elements for a proper "
                                               "interpolation. A constant function will be used instead",
                                               3)
          .Report();
    interpolation_ = std::make_unique<AConstInterpolFunction>(c, T, data, dim_);
  } else {
    // An order given for another type is refused rather than silently ignored.
    if (type != kBspline && bsplineOrder_->IsDefinedInModel())
      Fail(this, "'BsplineOrder' can only be set for Type=Bspline.");
    if (type == kPiecewiseLinear) {
      interpolation_ = std::make_unique<APiecewiseLinearInterpol>(c, T, data, dim_);
    } else if (type == kBezier) {
      interpolation_ = std::make_unique<ABezierInterpol>(c, T, data, dim_);
    } else if (type == kBspline) {
      const int32_t k = bsplineOrder_->GetData()->At(0);
      if (k < 4)
        Fail(this,
             "The order of the B-spline interpolation must be at least 4 for a kinematic driver (BsplineOrder>=4).");
      // A spline of order k needs at least k points: order 4 works with four times but not with
      // three.
      if (c < k) Fail(this, "The order of the B-spline interpolation cannot exceed the number of data points.");
      interpolation_ = std::make_unique<ABsplineInterpol>(c, T, data, k, dim_);
    } else {
      // Reached for the constant type and for any value not handled above.
      interpolation_ = std::make_unique<AConstInterpolFunction>(c, T, data, dim_);
    }
  }
  // GetOutput writes into these buffers during the updates, so they are sized together with the
  // interpolation object.
  for (std::vector<double>* v : {&f_, &f1_, &f2_}) v->assign(static_cast<size_t>(dim_), 0.0);
}

// A Coef written as a load-time value is known by now: rows that cannot
// match OutDim stop the load before the buffers are sized by OutDim.
void VynKinMeasureProd::AfterLoad() {
  // A Coef that is not evaluated yet is left to the validation at DesignVar.
  if (coef_->IsDefinedInModel() && coef_->IsEvaluated()) CheckCoef();
  SetUpCombination(kProdSentinel);
}

void VynKinMeasureProd::SetApproxPos(double, int32_t) { WarnApproxPosNotSet(); }

void VynKinMeasureProd::UpdatePos() {
  VynKinMeasureCombBase::UpdatePos();
  GatherInputs(0);
  const double t = GetTimeVariable()->GetData()->GetDoubleData()[0];
  // Sets the time for all three updates: UpdateVel and UpdateAcc ask for derivatives without
  // setting it again. A time the interpolation rejects raises an error.
  if (!interpolation_->SetParameter(t)) Fail(this, "Time, 't', has an invalid value for this interpolation");
  interpolation_->GetOutput(f_.data(), 0);
  // Without any input components the factor is taken as 0, which avoids reading an empty vector.
  const double x = x_.empty() ? 0.0 : x_[0];
  for (int32_t j = 0; j < dim_; ++j) pos_[j] = x * f_[0];
}

// Product rule: the input's velocity times the function plus the input times the function's first
// derivative. It reuses x_ and f_ from UpdatePos. With input 3, velocity 1, function 2 and
// derivative 0.5, the result is 2 + 1.5 = 3.5.
void VynKinMeasureProd::UpdateVel() {
  VynKinMeasureCombBase::UpdateVel();
  GatherInputs(1);
  interpolation_->GetOutput(f1_.data(), 1);
  const double x = x_.empty() ? 0.0 : x_[0];
  const double v = v_.empty() ? 0.0 : v_[0];
  for (int32_t j = 0; j < dim_; ++j) vel_[j] = v * f_[0] + x * f1_[0];
}

// Second derivative of the product, where the mixed term counts twice. It needs f_ from UpdatePos
// and f1_ from UpdateVel. With the same numbers, an input acceleration of 4 and a second
// derivative of 1, the result is 8 + 3 + 2 · 1 · 0.5 = 12.
void VynKinMeasureProd::UpdateAcc() {
  VynKinMeasureCombBase::UpdateAcc();
  GatherInputs(2);
  interpolation_->GetOutput(f2_.data(), 2);
  const double x = x_.empty() ? 0.0 : x_[0];
  const double v = v_.empty() ? 0.0 : v_[0];
  const double a = a_.empty() ? 0.0 : a_[0];
  for (int32_t j = 0; j < dim_; ++j) acc_[j] = a * f_[0] + x * f2_[0] + 2.0 * v * f1_[0];
}
