/*
 * Evaluates functions whose outputs switch between levels at transition times, which the model
 * either lists or has found by comparing data with a threshold. The plain wave copies the times,
 * builds its waves in Configure and evaluates them at t. The threshold variant works in front of
 * that: it derives Ts and Values from its own inputs, stores them in the inherited members and
 * then runs the same Configure. Its detection keeps a flag and a snapshot apart from the base's
 * configuration flag and stamp, and it must be done before the base reads Ts and Values.
 */
#include "VynStd/FnParamSquareWave.h"

#include <iterator>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/EnumValue.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/VynValueClasses.h"

VYN_IMPLEMENT_CLASS(VynFunTransitionType)
VYN_IMPLEMENT_CLASS(VynFunSquareWave)
VYN_IMPLEMENT_CLASS(VynFunSquareWaveThreshold)

namespace {

using M = AMemberAttributes;
using fnparam::ExtentsOf;
using fnparam::FloatsOf;

constexpr const char* kTransitionStates[] = {"TransitionStart", "TransitionEnd"};
constexpr int32_t kScalar[] = {-2};
constexpr int32_t kPair[] = {2, -2};

/// Rows and columns of a matrix value (a vector is one row).
void MatrixSize(const VynValue* value, int& rows, int& columns) {
  const std::vector<int32_t> extents = ExtentsOf(value->GetData());
  const int count = static_cast<int>(FloatsOf(value).size());
  // Extents {2, 3} with 6 elements give 2 rows and 3 columns; zero rows give zero columns instead
  // of a division by zero. A vector of 3 becomes 1 by 3, and an empty one 0 by 0.
  if (extents.size() >= 2) {
    rows = extents[0];
    columns = rows > 0 ? count / rows : 0;
  } else {
    rows = count > 0 ? 1 : 0;
    columns = count;
  }
}

}  // namespace

// ---- VynFunTransitionType ----

VynFunTransitionType::VynFunTransitionType(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunTransitionType(owner, name, std::move(attributes), kScalar) {}

VynFunTransitionType::VynFunTransitionType(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes,
                                           const int32_t* dimensions)
    : VynEnum(owner, name, std::move(attributes), dimensions) {
  SetStateTable(GetStates());
}

VynFunTransitionType::~VynFunTransitionType() = default;

VynEnumState* const* VynFunTransitionType::GetStates() const {
  // The array outlives the call, as its address is returned, and each thread has its own. It has
  // one slot more than there are names, initially null.
  static thread_local VynEnumState* states[std::size(kTransitionStates) + 1] = {};
  return fnparam::FindGlobalStates(kTransitionStates, states);
}

// ---- VynFunSquareWave ----

VynFunSquareWave::VynFunSquareWave(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynParamFun(owner, name, std::move(attributes)) {
  initialValues_ = NewMember<VynVector>({this, "InitialValues", M::Obligatory, M::DesignVar});
  ts_ = NewMember<VynVector>({this, "Ts", M::Obligatory, M::DesignVar});
  values_ = NewMember<VynMatrix>({this, "Values", M::Obligatory, M::DesignVar});
  dT_ = NewMember<VynVector>({this, "dT", M::Obligatory, M::DesignVar});
  for (VynValue* member : std::initializer_list<VynValue*>{initialValues_, ts_, values_, dT_})
    AddDefiningMember(member);
}

VynFunSquareWave::~VynFunSquareWave() = default;

void VynFunSquareWave::Configure() {
  // The waves borrow the transition times: a copy of our own stays put
  // while the member's data may be reshaped.
  const std::span<const double> ts = FloatsOf(ts_);
  // Refilling may move the times the present waves borrow, so waves_ must not be evaluated until
  // ConfigureSquareWave has rebuilt them.
  times_.assign(ts.begin(), ts.end());
  AMath::SquareWaveSpec spec;
  spec.initialValues = FloatsOf(initialValues_);
  spec.Ts = times_;
  spec.values = FloatsOf(values_);
  MatrixSize(values_, spec.rows, spec.columns);
  spec.dT = FloatsOf(dT_);
  if (auto msg = AMath::ConfigureSquareWave(spec, waves_)) {
    // Emptied before the report, so no partly built waves remain if reporting leaves by an
    // exception.
    waves_.clear();
    fnparam::ReportFunMessage(this, *msg);
  }
  // There is one output per row of Values: a 2x3 matrix gives the shape {2}, a plain vector {1}.
  SetOutputShape({spec.rows});
}

void VynFunSquareWave::EvaluateDerivative(double* out, double t, int order) {
  EnsureConfigured();
  AMath::EvaluateSquareWaves(waves_, t, order, out);
}

// ---- VynFunSquareWaveThreshold ----

VynFunSquareWaveThreshold::VynFunSquareWaveThreshold(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunSquareWave(owner, name, std::move(attributes)) {
  tType_ = NewMember<VynFunTransitionType>(this, ACollectedStr("TType"),
                                           MakeMemberAttributes({this, "TType", M::Obligatory, M::Const}), kPair);
  // Element 0 is the choice for rising transitions and element 1 the one for falling, as
  // DetectTransitions reads them.
  fnparam::SetEnumValue(tType_, static_cast<int32_t>(AMath::TransitionType::TransitionEnd), 0);
  fnparam::SetEnumValue(tType_, static_cast<int32_t>(AMath::TransitionType::TransitionStart), 1);
  threshold_ = NewMember<VynVar>({this, "Threshold", M::Obligatory, M::DesignVar});
  t_ = NewMember<VynVector>({this, "T", M::Obligatory, M::DesignVar});
  data_ = NewMember<VynVector>({this, "Data", M::Obligatory, M::DesignVar});
  outputValues_ = NewMember<VynMatrix>({this, "OutputValues", M::Obligatory, M::DesignVar});
  // The base constructor made these three obligatory. Here detection computes Ts and Values, so a
  // model may not set them, and it can supply InitialValues when the model does not.
  initialValues_->GetMemberAttributes().SetInitialisation(M::Optional);
  ts_->GetMemberAttributes().SetInitialisation(M::Denied);
  values_->GetMemberAttributes().SetInitialisation(M::Denied);
  // Everything detection reads must be listed, or a change to it would go unnoticed. Ts and Values
  // are left out because they are results.
  sources_ = {tType_, threshold_, t_, data_, outputValues_, initialValues_, dT_};
  ts_->SetUpdateFunction(this, &VynFunSquareWaveThreshold::UpdateTransitions);
  for (VynValue* source : sources_) ts_->AddDependency(source);
  // One update fills both members, so Values relies on the update of Ts instead of having a
  // function of its own.
  values_->AddDependencyAndUpdateSource(ts_);
}

VynFunSquareWaveThreshold::~VynFunSquareWaveThreshold() = default;

void VynFunSquareWaveThreshold::BeginEvaluationMoment(TEvaluationMoment moment) {
  VynFunSquareWave::BeginEvaluationMoment(moment);
  // The sources are not the base's defining members, so their latest moment can differ from
  // configMoment_ and is worked out separately.
  if (moment == LatestMoment(sources_)) detected_ = false;
}

void VynFunSquareWaveThreshold::BeforeDesignVar() {
  VynFunSquareWave::BeforeDesignVar();
  if (LatestMoment(sources_) >= M::DesignVar) detected_ = false;
}

bool VynFunSquareWaveThreshold::SnapshotMatches() const {
  if (snapshot_.size() != sources_.size()) return false;
  for (size_t i = 0; i < sources_.size(); ++i) {
    const AData* now = sources_[i]->GetData();
    // A missing copy or missing data never matches, so detection then runs again.
    if (!snapshot_[i] || !now || !snapshot_[i]->IsEqual(*now)) return false;
  }
  return true;
}

void VynFunSquareWaveThreshold::UpdateTransitions() {
  if (detected_) return;
  if (!SnapshotMatches()) {
    DetectTransitions();
    snapshot_.clear();
    // Copied after detection, which may itself write InitialValues, one of the sources; an earlier
    // copy would differ at the next comparison.
    for (const VynValue* source : sources_) snapshot_.push_back(source->CloneData());
  }
  detected_ = true;
}

void VynFunSquareWaveThreshold::DetectTransitions() {
  AMath::ThresholdSpec spec;
  spec.rising = static_cast<AMath::TransitionType>(fnparam::EnumValueOf(tType_, 0));
  spec.falling = static_cast<AMath::TransitionType>(fnparam::EnumValueOf(tType_, 1));
  spec.threshold = fnparam::FloatOf(threshold_, 0.0);
  spec.T = FloatsOf(t_);
  spec.data = FloatsOf(data_);
  spec.outputValues = FloatsOf(outputValues_);
  spec.dT = FloatsOf(dT_);
  spec.initialValuesSet = initialValues_->IsDefinedInModel();
  AMath::ThresholdTransitions found = AMath::DetectTransitions(spec);
  fnparam::ReportFunMessages(this, found.messages);
  const int32_t kept = static_cast<int32_t>(found.Ts.size());
  // OutputValues holds two levels per output. Six elements make 3 rows, and with 4 transitions
  // kept Values gets the shape {3, 4}.
  const int32_t rows = static_cast<int32_t>(spec.outputValues.size() / 2);
  fnparam::SetFloats(*ts_->GetData(), {kept}, found.Ts);
  fnparam::SetFloats(*values_->GetData(), {rows, kept}, found.values);
  // Initial values given by the model are left as they are.
  if (!spec.initialValuesSet)
    fnparam::SetFloats(*initialValues_->GetData(), {static_cast<int32_t>(found.initialValues.size())},
                       found.initialValues);
}

void VynFunSquareWaveThreshold::Configure() {
  // A call may get here before Ts was updated in this moment. If detection is already done, the
  // flag makes this return at once.
  UpdateTransitions();
  VynFunSquareWave::Configure();
}
