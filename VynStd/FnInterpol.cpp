#include "VynStd/FnInterpol.h"

#include <iterator>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/EnumValue.h"
#include "VynScript/FileValue.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "math/InterpolDataFile.h"
#include "math/InterpolSetup.h"

VYN_IMPLEMENT_CLASS(VynInterPolType)
VYN_IMPLEMENT_CLASS(VynFunInterpol)

namespace {

using M = AMemberAttributes;
using fnparam::ExtentsOf;
using fnparam::FloatsOf;

constexpr const char* kInterpolStates[] = {"ConstantValue", "PiecewiseLinear", "Bezier", "Bspline"};
constexpr int32_t kScalar[] = {-2};

}  // namespace

// ---- VynInterPolType ----

VynInterPolType::VynInterPolType(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynEnum(owner, name, std::move(attributes), kScalar) {
  SetStateTable(GetStates());
}

VynInterPolType::~VynInterPolType() = default;

VynEnumState* const* VynInterPolType::GetStates() const {
  static thread_local VynEnumState* states[std::size(kInterpolStates) + 1] = {};
  return fnparam::FindGlobalStates(kInterpolStates, states);
}

// ---- VynFunInterpol ----

VynFunInterpol::VynFunInterpol(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynParamFun(owner, name, std::move(attributes)) {
  type_ = NewMember<VynInterPolType>({this, "Type", M::Obligatory, M::Const});
  bsplineOrder_ = NewMember<VynIntVar>({this, "BsplineOrder", M::Optional, M::Const});
  bsplineOrder_->GetData()->SetInt(4, 0);
  t_ = NewMember<VynVector>({this, "T", M::Optional, M::DesignVar});
  data_ = NewMember<VynMatrix>({this, "Data", M::Optional, M::DesignVar});
  fileName_ = NewMember<VynFileVar>({this, "FileName", M::Optional, M::Const});
  fileErrorContinue_ = NewMember<VynSwitchVar>({this, "FileErrorContinueOnOff", M::Optional, M::Const});
  for (VynValue* member : std::initializer_list<VynValue*>{type_, bsplineOrder_, t_, data_, fileName_})
    AddDefiningMember(member);
}

VynFunInterpol::~VynFunInterpol() = default;

bool VynFunInterpol::ValidateValuesOfMoment(int32_t moment) {
  const bool reacted = VynParamFun::ValidateValuesOfMoment(moment);
  if (moment != M::Const) return reacted;
  if (fileName_->IsDefinedInModel()) ReadDataFile();
  return true;
}

void VynFunInterpol::ReadDataFile() {
  if (auto msg = AMath::CheckInterpolSources(true, t_->IsDefinedInModel(), data_->IsDefinedInModel()))
    fnparam::ReportFunMessage(this, *msg);
  const ACollectedStr path = fileName_->GetData()->GetFileName(0);
  const AMath::InterpolDataFile file = AMath::ReadInterpolDataFile(path.CStr(), fileErrorContinue_->IsOn());
  fnparam::ReportFunMessages(this, file.messages);
  if (!file.IsRead()) return;
  const int32_t n = static_cast<int32_t>(file.T.size());
  fnparam::SetFloats(*t_->GetData(), {n}, file.T);
  fnparam::SetFloats(*data_->GetData(), {file.components, n}, file.data);
}

void VynFunInterpol::Configure() {
  AMath::InterpolSpec spec;
  spec.type = static_cast<AMath::InterpolType>(fnparam::EnumValueOf(type_));
  spec.bsplineOrder = fnparam::IntOf(bsplineOrder_, 4);
  spec.bsplineOrderSet = bsplineOrder_->IsDefinedInModel();
  const std::span<const double> times = FloatsOf(t_);
  const std::span<const double> points = FloatsOf(data_);
  // The interpolation borrows its points: copies of our own stay put while
  // the members' data may be reshaped.
  times_.assign(times.begin(), times.end());
  points_.assign(points.begin(), points.end());
  spec.T = times_;
  spec.data = points_;
  const std::vector<int32_t> extents = ExtentsOf(data_->GetData());
  if (extents.size() >= 2) {
    spec.rows = extents[0];
    spec.columns = extents[1];
  } else {
    spec.rows = points_.empty() ? 0 : 1;
    spec.columns = static_cast<int>(points_.size());
  }
  spec.fileNameSet = fileName_->IsDefinedInModel();
  fnparam::ReportFunMessages(this, AMath::ConfigureInterpol(spec, function_));
  SetOutputShape({spec.rows});
}

void VynFunInterpol::EvaluateAt(double* out, double t, int order, bool setAlways) {
  EnsureConfigured();
  if (!function_) return ReportError("Interpolation failed !");
  if (auto msg = AMath::EvaluateInterpol(*function_, t, order, out, setAlways)) fnparam::ReportFunMessage(this, *msg);
}

void VynFunInterpol::Evaluate(double* out, double t) { EvaluateAt(out, t, 0, true); }

void VynFunInterpol::EvaluateDerivative(double* out, double t, int order) { EvaluateAt(out, t, order, false); }
