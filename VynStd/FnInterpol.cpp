/*
 * Connects the interpolation members of a model to a numerical interpolation object. Points come
 * from T and Data, which ReadDataFile fills at the Const moment when a file is named. Configure
 * checks them and sets the output shape but keeps no object; Evaluator builds it at the first
 * evaluation. Because that object reads T and Data in place, the code remembers which storage it
 * was configured on and drops the object when that storage changes.
 */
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
  // The address of this table is handed out, so it must outlive the call. Each thread has its own,
  // with 4 + 1 = 5 slots that are null at first.
  static thread_local VynEnumState* states[std::size(kInterpolStates) + 1] = {};
  return fnparam::FindGlobalStates(kInterpolStates, states);
}

// ---- VynFunInterpol ----

VynFunInterpol::VynFunInterpol(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynParamFun(owner, name, std::move(attributes)) {
  type_ = NewMember<VynInterPolType>({this, "Type", M::Obligatory, M::Const});
  bsplineOrder_ = NewMember<VynIntVar>({this, "BsplineOrder", M::Optional, M::Const});
  // The default order; SpecOfMembers passes the same 4 to IntOf. It also records whether the model
  // set the order, so a default can be told from a chosen 4.
  bsplineOrder_->GetData()->SetInt(4, 0);
  t_ = NewMember<VynVector>({this, "T", M::Optional, M::DesignVar});
  data_ = NewMember<VynMatrix>({this, "Data", M::Optional, M::DesignVar});
  fileName_ = NewMember<VynFileVar>({this, "FileName", M::Optional, M::Const});
  fileErrorContinue_ = NewMember<VynSwitchVar>({this, "FileErrorContinueOnOff", M::Optional, M::Const});
  // FileErrorContinueOnOff is left out because it matters only while the file is read, not for the
  // function built from the points.
  for (VynValue* member : std::initializer_list<VynValue*>{type_, bsplineOrder_, t_, data_, fileName_})
    AddDefiningMember(member);
}

VynFunInterpol::~VynFunInterpol() = default;

bool VynFunInterpol::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool reacted = VynParamFun::ValidateValuesOfMoment(moment);
  if (moment != M::Const) return reacted;
  if (fileName_->IsDefinedInModel()) ReadDataFile();
  return true;
}

void VynFunInterpol::ReadDataFile() {
  // The leading true stands for the file name, which the caller has found to be set. The check
  // looks for T or Data set beside it, and has to come before both are overwritten below.
  if (auto msg = AMath::CheckInterpolSources(true, t_->IsDefinedInModel(), data_->IsDefinedInModel()))
    fnparam::ReportFunMessage(this, *msg);
  const ACollectedStr path = fileName_->GetData()->GetFileName(0);
  const AMath::InterpolDataFile file = AMath::ReadInterpolDataFile(path.CStr(), fileErrorContinue_->IsOn());
  fnparam::ReportFunMessages(this, file.messages);
  // When the file could not be read, T and Data keep what they had.
  if (!file.IsRead()) return;
  const int32_t n = static_cast<int32_t>(file.T.size());
  fnparam::SetFloats(*t_->GetData(), {n}, file.T);
  // Each point is a column: 10 points with 3 components give T the shape {10} and Data the shape
  // {3, 10}.
  fnparam::SetFloats(*data_->GetData(), {file.components, n}, file.data);
}

AMath::InterpolSpec VynFunInterpol::SpecOfMembers() const {
  AMath::InterpolSpec spec;
  spec.type = static_cast<AMath::InterpolType>(fnparam::EnumValueOf(type_));
  spec.bsplineOrder = fnparam::IntOf(bsplineOrder_, 4);
  spec.bsplineOrderSet = bsplineOrder_->IsDefinedInModel();
  spec.T = FloatsOf(t_);
  spec.data = FloatsOf(data_);
  const std::vector<int32_t> extents = ExtentsOf(data_->GetData());
  if (extents.size() >= 2) {
    spec.rows = extents[0];
    spec.columns = extents[1];
  } else {
    // Data with fewer than two extents counts as a single row: 5 numbers become 1 row of 5
    // columns, and no numbers become 0 rows and 0 columns.
    spec.rows = spec.data.empty() ? 0 : 1;
    spec.columns = static_cast<int>(spec.data.size());
  }
  spec.fileNameSet = fileName_->IsDefinedInModel();
  return spec;
}

void VynFunInterpol::Configure() {
  const AMath::InterpolSpec spec = SpecOfMembers();
  // Dropped first, since the old object may read storage that the new points have replaced.
  function_.reset();
  // The checks ask the object itself (whether T increases); it is dropped
  // again, to be built when the function is first evaluated.
  std::unique_ptr<AInterpolFunction> checked;
  const AMath::FunMsgList messages = AMath::ConfigureInterpol(spec, checked);
  checked.reset();
  fnparam::ReportFunMessages(this, messages);
  SetOutputShape({spec.rows});
  // Evaluator compares against this record, so it must be taken from the same T and Data that were
  // just checked.
  configuredOn_ = AInterpolStorage::Of(t_->GetData(), data_->GetData());
}

AInterpolFunction* VynFunInterpol::Evaluator() {
  const AInterpolStorage now = AInterpolStorage::Of(t_->GetData(), data_->GetData());
  if (now != configuredOn_) {
    // T or Data was set anew behind the configuration ("Set Value" before
    // an update): the storage the object read may be gone.
    function_.reset();
    // New storage with unchanged data needs only a new object; the full configuration runs again
    // only when the data differ.
    if (!DefiningDataUnchanged()) Reconfigure();
    configuredOn_ = now;
  }
  if (!function_) {
    // Configure reported what these points give; only an error can be new
    // (the points were changed in place since), and it stops here too.
    for (const AMath::FunMsg& message : AMath::ConfigureInterpol(SpecOfMembers(), function_))
      if (message.EndsWork()) {
        // Dropped before the report, so that a later call checks the points again instead of
        // finding an object left by a failed build.
        function_.reset();
        fnparam::ReportFunMessage(this, message);
      }
  }
  return function_.get();
}

AFunction* VynFunInterpol::GetNumericalFunction() { return WasEverConfigured() ? Evaluator() : nullptr; }

void VynFunInterpol::EvaluateAt(double* out, double t, int order, bool setAlways) {
  // Must come before Evaluator, which relies on the storage record and output shape left by a
  // configuration.
  EnsureConfigured();
  AInterpolFunction* function = Evaluator();
  if (!function) return ReportError("Interpolation failed !");
  if (auto msg = AMath::EvaluateInterpol(*function, t, order, out, setAlways)) fnparam::ReportFunMessage(this, *msg);
}

// The value is handled as the derivative of order 0.
void VynFunInterpol::Evaluate(double* out, double t) { EvaluateAt(out, t, 0, true); }

void VynFunInterpol::EvaluateDerivative(double* out, double t, int order) { EvaluateAt(out, t, order, false); }
