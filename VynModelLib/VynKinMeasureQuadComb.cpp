// The quadratic combination: the coefficient tensor and the organised
// quadratic terms, added to the linear coefficients at each level.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynKinMeasureLinComb.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnArrBase.h"

// The coefficients of a linear combination are made to depend on the input measures themselves,
// which turns the combination quadratic. SetDefaults gives absent tensor, index and scale members
// neutral values of full size, so that the evaluation needs no case for a missing member. Shapes
// are compared at load as far as they are known and in full at DesignVar. At each level the
// inherited step fills a coefficient buffer first, then AddQuadratic adds terms in the inputs'
// positions, velocities or accelerations onto it.
VYN_IMPLEMENT_CLASS(VynKinMeasureQuadComb)

namespace {

using M = AMemberAttributes;

// Built on the first call and kept for the rest of the run, so the returned reference stays valid
// for both members that use it.
const std::string& DeprecatedMemberText() {
  static const std::string text =
      "This member was only available during beta testing and though still functional, its it is recommended to use "
      "'CoefQuadTensor'";
  return text;
}

// The text is cut at 511 characters, and the arguments must match the format exactly, for instance
// a size_t for %zu.
template <class... Args>
std::string Format(const char* format, Args... args) {
  char text[512];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

// Callers count on this not returning: the checks after a failed one read dimensions that the
// failed one was there to establish.
[[noreturn]] void Fail(const VynObject* member, const std::string& text) {
  VynErrorInObject_IncompleteCppCodedError(member, text.c_str(), 5).Raise();
}

}  // namespace

VynKinMeasureQuadComb::VynKinMeasureQuadComb(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynKinMeasureLinComb(owner, name, std::move(attributes)) {
  // The -2 closes the list of dimensions, as it does in the shape lists further down.
  const int32_t open3[] = {-1, -1, -1, -2};
  quadTensor_ = NewMember<VynFloat>(this, ACollectedStr("CoefQuadTensor"),
                                    MakeMemberAttributes({this, "CoefQuadTensor", M::Optional, M::DesignVar}), open3);
  measureOrg_ = NewMember<VynIntArray2>({this, "CoefMeasureOrg", M::Optional, M::DesignVar, M::Deprecated});
  scaleFactors_ = NewMember<VynMatrix>({this, "CoefMeasureScaleFactors", M::Optional, M::DesignVar, M::Deprecated});
  // The linear matrix may be left out, since a model can consist of quadratic terms alone.
  coef_->GetMemberAttributes().SetInitialisation(M::Optional);
  measureOrg_->GetMemberAttributes().SetAppearance(M::Deprecated, DeprecatedMemberText());
  scaleFactors_->GetMemberAttributes().SetAppearance(M::Deprecated, DeprecatedMemberText());
  quadTensor_->GetData()->SetDimensions(open3);
}

VynKinMeasureQuadComb::~VynKinMeasureQuadComb() = default;

// The defaults are m by n by n: an OutDim whose tensor no value can hold is
// refused before any of them is sized.
void VynKinMeasureQuadComb::SetDefaults() {
  const int32_t m = dim_, n = GetInputCount();
  // Taken in 64 bits so that n * n cannot overflow, and at least 1 so that the division below also
  // works without inputs.
  const int64_t square = std::max<int64_t>(int64_t{n} * n, 1);
  // Dividing the limit avoids forming m * n * n, which might overflow. With n = 3, square is 9 and
  // m may be at most a ninth of kMaxElements, rounded down.
  if (!quadTensor_->IsDefinedInModel() && m > arrfn::kMaxElements / square)
    AErrorInObject_IntegerValueOutOfRange(GetOutDimMember(), 1, true, true,
                                          static_cast<int32_t>(arrfn::kMaxElements / square), false, false)
        .Raise();
  VynKinMeasureLinComb::SetDefaults();
  if (!quadTensor_->IsDefinedInModel()) {
    const int32_t shape[] = {m, n, n, -2};
    quadTensor_->GetData()->SetDimensions(shape);
    quadTensor_->SetAllElements(0.0);
  }
  const int32_t shape[] = {m, n, -2};
  if (!measureOrg_->IsDefinedInModel()) {
    measureOrg_->GetData()->SetDimensions(shape);
    int32_t* org = measureOrg_->GetData()->GetIntData();
    // A negative index means no term for that coefficient; AddQuadratic skips it.
    std::fill(org, org + static_cast<size_t>(m) * n, -1);
  }
  if (!scaleFactors_->IsDefinedInModel()) {
    scaleFactors_->GetData()->SetDimensions(shape);
    // With a factor of 1, a model that gives only CoefMeasureOrg gets its terms unscaled.
    scaleFactors_->SetAllElements(1.0);
  }
}

void VynKinMeasureQuadComb::CheckShapesKnownAtLoad() {
  VynKinMeasureLinComb::CheckShapesKnownAtLoad();
  // With a linear matrix that is given but not yet evaluated, the tensor check is left to
  // ValidateValuesOfMoment, which makes the same comparison at DesignVar.
  if (coef_->IsDefinedInModel() && !coef_->IsEvaluated()) return;
  const auto* q = quadTensor_->GetData();
  if (quadTensor_->IsDefinedInModel() && quadTensor_->IsEvaluated() && q->GetNumberOfDimensions() == 3 &&
      q->GetDimension(0) != dim_)
    Fail(quadTensor_, Format("The number of matrices inside the coefficient tensor must match the number of "
                             "components in the new measure (there are %d components in the output measure)",
                             dim_));
}

// The inherited checks run first at every moment. At DesignVar their result is not passed on: a
// failed check here raises, so reaching the end means true.
bool VynKinMeasureQuadComb::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool inherited = VynKinMeasureLinComb::ValidateValuesOfMoment(moment);
  if (moment != M::DesignVar) return inherited;
  const int32_t n = GetInputCount();
  const size_t subs = GetSources().size();
  const auto* q = quadTensor_->GetData();
  // The rank is tested before dimensions 1 and 2 are read, as a tensor of lower rank does not have
  // them.
  if (q->GetNumberOfDimensions() == 3) {
    if (q->GetDimension(0) != dim_)
      Fail(quadTensor_, Format("The number of matrices inside the coefficient tensor must match the number of "
                               "components in the new measure (there are %d components in the output measure)",
                               dim_));
    if (q->GetDimension(1) != n || q->GetDimension(2) != n)
      Fail(quadTensor_, Format("The matrices inside the coefficient tensor must be square and the dimension must "
                               "match the number of components in the sub-measures (there are %d components in %zu "
                               "sub-measures)",
                               n, subs));
  } else {
    Fail(quadTensor_, Format("The coefficient tensor must be a 3-dimensional tensor (in this case, the dimension must "
                             "be %d by %d by %d )",
                             dim_, n, n));
  }
  for (VynValue* member : std::initializer_list<VynValue*>{measureOrg_, scaleFactors_})
    CheckCoefDimensions(member, member->GetData()->GetDimension(0), member->GetData()->GetDimension(1));
  const int32_t elements = coef_->GetData()->GetNumberOfElements();
  if (measureOrg_->IsDefinedInModel() && elements > 0) {
    const int32_t* org = measureOrg_->GetData()->GetIntData();
    for (int32_t j = 0; j < elements; ++j) {
      // Only the upper end is tested, because negative entries are the mark for no term. With n =
      // 3, the entries 0 to 2 name an input, -1 names none and 3 raises.
      if (org[j] >= n) {
        AErrorInObject_IntegerValueOutOfRange(measureOrg_, 0, false, true, n - 1, true, false).Raise();
      }
    }
  }
  return true;
}

// C holds m rows of n coefficients and y one value per input. Coefficient e owns the n tensor
// values from e * n on, so the tensor's last index is summed against y. With n = 2, y = (2, 3) and
// tensor values (1, 4), the coefficient grows by 1*2 + 4*3 = 14; an index of 1 with scale 0.5 then
// adds 3 * 0.5 = 1.5. The tensor must hold C.size() * n values, the other two members C.size().
void VynKinMeasureQuadComb::AddQuadratic(std::vector<double>& C, const std::vector<double>& y) const {
  const size_t n = y.size();
  const size_t elements = C.size();
  const double* Q = quadTensor_->GetData()->GetDoubleData();
  for (size_t e = 0; e < elements; ++e) {
    const double* row = Q + e * n;
    double w = 0.0;
    for (size_t j = 0; j < n; ++j) w += row[j] * y[j];
    C[e] += w;
  }
  const int32_t* org = measureOrg_->GetData()->GetIntData();
  const double* scale = scaleFactors_->GetData()->GetDoubleData();
  for (size_t e = 0; e < elements; ++e)
    if (org[e] >= 0) C[e] += y[static_cast<size_t>(org[e])] * scale[e];
}

void VynKinMeasureQuadComb::EvaluateCoef() {
  // The inherited call has to come first, because AddQuadratic adds to what is in C_ instead of
  // setting it.
  VynKinMeasureLinComb::EvaluateCoef();
  AddQuadratic(C_, x_);
}

void VynKinMeasureQuadComb::EvaluateCoefRate() {
  VynKinMeasureLinComb::EvaluateCoefRate();
  // The tensor and scale factors are fixed from DesignVar on, so the time derivative of the added
  // terms is the same sum taken over velocities.
  AddQuadratic(C1_, v_);
  // Set after the inherited call, so it ends up true whatever that call leaves: these coefficients
  // move with the inputs.
  coefRate_ = true;
}

void VynKinMeasureQuadComb::EvaluateCoefAcc() {
  VynKinMeasureLinComb::EvaluateCoefAcc();
  AddQuadratic(C2_, a_);
  coefAcc_ = true;
}
