// The interpolation driver: its data file, the checks of its points, the
// choice of the interpolation and its evaluation at the object's time.
#include "VynModelLib/VynKinEqInterPolDriver.h"

#include <stdexcept>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/FileMessages.h"
#include "VynScript/FileValue.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnInterpol.h"
#include "VynStd/FnParamSupport.h"
#include "math/InterpolDataFile.h"
#include "math/InterpolFunction.h"
#include "math/InterpolSetup.h"

VYN_IMPLEMENT_CLASS(VynKinEqInterPolDriver)

namespace {

using M = AMemberAttributes;
using AMath::FunMsgId;

constexpr const char* kDataColumns =
    "The matrix must contain the same number of columns as T has elements, i.e., data points and time must match";
constexpr const char* kDataRows =
    "The matrix must contain the same number of rows as there are coordinates to be driven";
constexpr const char* kOrderBelow4 =
    "The order of the B-spline interpolation must be at least 4 for a kinematic driver (BsplineOrder>=4).";
constexpr const char* kOrderAboveN = "The order of the B-spline interpolation cannot exceed the number of data points.";
constexpr const char* kBadTime = "Time, 't', has an invalid value for this interpolation";
constexpr const char* kFailed = "Interpolation failed !";
constexpr const char* kLineEndsAgain = "Unexpected end of multiples line in data file.";
constexpr const char* kFileColumns =
    "Number of values (columns) in file does not match the number of elements of the kinematic measure to be "
    "driven. One column for 'T' and one for each measure.";

// The driver's own wording where the shared interpolation texts differ.
const char* DriverText(const AMath::FunMsg& message) {
  switch (message.id) {
    case FunMsgId::FileLineEndsAgain:
      return kLineEndsAgain;
    case FunMsgId::DataColumns:
      return kDataColumns;
    case FunMsgId::Extrapolation:
      return kBadTime;
    default:
      return message.text.c_str();
  }
}

int32_t Extent(const VynValue* value, size_t index) {
  const std::vector<int32_t> extents = fnparam::ExtentsOf(value->GetData());
  return index < extents.size() ? extents[index] : 0;
}

}  // namespace

VynKinEqInterPolDriver::VynKinEqInterPolDriver(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynKinEqDriver(owner, name, std::move(attributes)) {
  type_ = NewMember<VynInterPolType>({this, "Type", M::Obligatory, M::Const});
  bsplineOrder_ = NewMember<VynIntVar>({this, "BsplineOrder", M::Optional, M::Const});
  bsplineOrder_->GetData()->SetInt(4, 0);
  t_ = NewMember<VynVector>({this, "T", M::Optional, M::DesignVar});
  data_ = NewMember<VynMatrix>({this, "Data", M::Optional, M::DesignVar});
  fileName_ = NewMember<VynFileVar>({this, "FileName", M::Optional, M::Const});
  fileErrorContinue_ = NewMember<VynSwitchVar>({this, "FileErrorContinueOnOff", M::Optional, M::Const});
}

VynKinEqInterPolDriver::~VynKinEqInterPolDriver() = default;

void VynKinEqInterPolDriver::Fail(const VynObject* owner, const char* text) const {
  VynErrorInObject_IncompleteCppCodedError(owner, text, 5).Raise();
}

void VynKinEqInterPolDriver::Report(const AMath::FunMsg& message) {
  const VynObject* target = this;
  if (*message.GetMember() != '\0')
    if (VynObject* member = FindMemberByName(ACollectedStr(message.GetMember()))) target = member;
  if (message.GetKind() == AMath::FunMsgKind::InFile)
    AErrorInFile(target, DriverText(message), static_cast<uint64_t>(message.line), message.type).Report();
  else
    VynErrorInObject_IncompleteCppCodedError(target, DriverText(message), message.type).Report();
  if (message.EndsWork()) throw std::logic_error("an error message of type 5 did not stop the load");
}

bool VynKinEqInterPolDriver::OnEvaluationMomentStart(TEvaluationMoment moment) {
  const bool handled = VynKinEqDriver::OnEvaluationMomentStart(moment);
  if (moment != M::DesignVar || !fileName_->IsDefinedInModel() || data_->IsDefinedInModel()) return handled;
  ReadDataFile();
  return true;
}

void VynKinEqInterPolDriver::ReadDataFile() {
  const ACollectedStr path = fileName_->GetData()->GetFileName(0);
  const AMath::InterpolFileLayout layout{dim_ + 1, true};
  const AMath::InterpolDataFile file = AMath::ReadInterpolDataFile(path.CStr(), fileErrorContinue_->IsOn(), layout);
  for (const AMath::FunMsg& message : file.messages) Report(message);
  const int32_t n = static_cast<int32_t>(file.T.size());
  // Every line gives all its values or none, so this holds unless the
  // reading itself is wrong.
  if (file.data.size() != file.T.size() * static_cast<size_t>(dim_)) {
    AErrorInFile(fileName_, kFileColumns, 0, 5).Raise();
  }
  fnparam::SetFloats(*t_->GetData(), {n}, file.T);
  fnparam::SetFloats(*data_->GetData(), {dim_, n}, file.data);
}

bool VynKinEqInterPolDriver::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool handled = VynKinEqDriver::ValidateValuesOfMoment(moment);
  if (moment == M::Const) {
    if (auto message = AMath::CheckInterpolSources(fileName_->IsDefinedInModel(), t_->IsDefinedInModel(),
                                                   data_->IsDefinedInModel()))
      Report(*message);
  } else if (moment == M::DesignVar) {
    Configure();
    // It reacted: a study's later updates of the design values must call it
    // again, so that points changed since are configured again.
    return true;
  }
  return handled;
}

AMath::InterpolSpec VynKinEqInterPolDriver::SpecOfMembers() const {
  AMath::InterpolSpec spec;
  spec.type = static_cast<AMath::InterpolType>(fnparam::EnumValueOf(type_));
  spec.bsplineOrder = fnparam::IntOf(bsplineOrder_, 4);
  spec.bsplineOrderSet = bsplineOrder_->IsDefinedInModel();
  spec.T = fnparam::FloatsOf(t_);
  spec.data = fnparam::FloatsOf(data_);
  spec.rows = dim_;
  spec.columns = n_;
  spec.fileNameSet = fileName_->IsDefinedInModel();
  return spec;
}

void VynKinEqInterPolDriver::Configure() {
  const int32_t count = t_->GetData()->GetNumberOfElements();
  if ((count == 0 || data_->GetData()->GetNumberOfElements() == 0) && !fileName_->IsDefinedInModel())
    Report(AMath::MakeFunMsg(FunMsgId::PointsMissing));
  if (count < 1) Report(AMath::MakeFunMsg(FunMsgId::EmptyT));
  if (Extent(data_, 1) != count) Fail(data_, kDataColumns);
  if (Extent(data_, 0) != dim_) Fail(data_, kDataRows);
  n_ = count;
  function_.reset();
  const AMath::InterpolSpec spec = SpecOfMembers();
  // A driver needs continuous accelerations: no lower order, and no quiet
  // lowering to the number of points.
  if (n_ >= 2 && spec.type == AMath::InterpolType::Bspline) {
    if (spec.bsplineOrder < 4) Fail(this, kOrderBelow4);
    if (n_ < spec.bsplineOrder) Fail(this, kOrderAboveN);
  }
  // The checks ask the object itself (whether T increases); it is dropped
  // again until the first evaluation.
  std::unique_ptr<AInterpolFunction> checked;
  const AMath::FunMsgList messages = AMath::ConfigureInterpol(spec, checked);
  checked.reset();
  for (const AMath::FunMsg& message : messages) Report(message);
  configuredOn_ = AInterpolStorage::Of(t_->GetData(), data_->GetData());
}

AInterpolFunction* VynKinEqInterPolDriver::Evaluator() {
  if (configuredOn_ == AInterpolStorage{}) return nullptr;  // DesignVar has not configured it yet
  const AInterpolStorage now = AInterpolStorage::Of(t_->GetData(), data_->GetData());
  if (now != configuredOn_) {
    // T or Data was set anew behind the configuration ("Set Value" before
    // the next update): the storage the interpolation read may be gone.
    Configure();
  }
  if (!function_) {
    // Configure reported what these points give; only an error can be new
    // (the points were changed in place since), and it stops here too.
    for (const AMath::FunMsg& message : AMath::ConfigureInterpol(SpecOfMembers(), function_))
      if (message.EndsWork()) {
        function_.reset();
        Report(message);
      }
  }
  return function_.get();
}

void VynKinEqInterPolDriver::Evaluate(int order, double* out) const {
  if (!function_ || !function_->GetOutput(out, order)) Fail(this, kFailed);
}

void VynKinEqInterPolDriver::EvaluateDriverPos() {
  AInterpolFunction* function = Evaluator();
  if (!function) Fail(this, kFailed);
  if (!function->SetParameter(GetTime())) Fail(this, kBadTime);
  Evaluate(0, d_.data());
}

void VynKinEqInterPolDriver::EvaluateDriverVel() { Evaluate(1, dVel_.data()); }
void VynKinEqInterPolDriver::EvaluateDriverAcc() { Evaluate(2, dAcc_.data()); }
