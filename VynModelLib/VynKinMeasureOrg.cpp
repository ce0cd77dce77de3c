// The combination base (sub-measures, their components, the chain rule of
// the forces at frames) and the measure organiser.
#include "VynModelLib/VynKinMeasureOrg.h"

#include <algorithm>
#include <stdexcept>

#include "VynModelLib/ModelLibMessages.h"
#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ConfigFolder.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/VynValueClasses.h"
#include "base/LogSystem.h"

// Lays the components of several sub-measures out one after another and derives new measures from
// them. While loading, the base finds the sub-measures and fills KinMeasureArr with one entry per
// component; the organiser may then replace these by a selection. After loading, the sub-measures
// are configured and their offsets in the input vectors recorded, and at each step the derived
// classes gather values and compute their own. Force records are obtained by disturbing the
// velocities of the sub-measures and calling the virtual UpdateVel, so that function must depend
// on nothing but the current positions and velocities.
VYN_IMPLEMENT_CLASS(VynKinMeasureCombBase)
VYN_IMPLEMENT_CLASS(VynKinMeasureOrg)

namespace {

using M = AMemberAttributes;

// Saves n velocities and puts them back on every exit.
class AVelocityRestorer {
 public:
  AVelocityRestorer(double* velocity, int32_t n) : velocity_(velocity), saved_(velocity, velocity + n) {}
  // Restoring in the destructor also covers an exception thrown while the velocities are
  // disturbed.
  ~AVelocityRestorer() { std::copy(saved_.begin(), saved_.end(), velocity_); }
  AVelocityRestorer(const AVelocityRestorer&) = delete;
  AVelocityRestorer& operator=(const AVelocityRestorer&) = delete;

  double Saved(size_t k) const { return saved_[k]; }
  void Restore() { std::copy(saved_.begin(), saved_.end(), velocity_); }

 private:
  double* velocity_;
  std::vector<double> saved_;
};

}  // namespace

VynKinMeasureCombBase::VynKinMeasureCombBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynKinMeasure(owner, name, std::move(attributes)),
      pick_(new VynPick<VynKinMeasure, VynPick_PickPolicy<VynKinMeasure>>(this)) {
  GetExpectedMembers().Remove(VynRefFrame::RuntimeClass());
  GetExpectedMembers().Add(VynKinMeasure::RuntimeClass(), 0, 0, 0);
  // The dimension is by default the number of entries, so KinMeasureArr has to be evaluated before
  // it.
  GetDimMember()->AddDependency(GetKinMeasureArr());
}

VynKinMeasureCombBase::~VynKinMeasureCombBase() = default;

// Collects the sources only when neither the model nor the owner gives the entries; otherwise
// sources_ stays as it was and no dependencies are added here.
void VynKinMeasureCombBase::DoLoad_LookUpDependencies() {
  VynKinMeasure::DoLoad_LookUpDependencies();
  VynObjectPtrArray* entries = GetKinMeasureArr();
  if (entries->IsDefinedInModel() || AreEntriesSetByOwner()) return;
  pick_->Refresh();
  sources_.clear();
  for (size_t i = 0; i < pick_->Size(); ++i) {
    sources_.push_back(pick_->GetAt(i));
    // CollectKinMeasures adds up the dimensions of the sources, so these must be known before the
    // entries are filled.
    entries->AddDependency(sources_.back()->GetDimValue());
  }
  GetKinMeasureIndexArr()->AddDependency(entries);
  if (GetKinMeasureIndexArr()->IsDefinedInModel())
    VynErrorInObject_IncompleteCppCodedError(
        GetKinMeasureIndexArr(), "'KinMeasureIndexArr' cannot be initialized without 'KinMeasureArr' also being set", 5)
        .Raise();
}

// Writes one entry per source component, in source order. Sources with 3 and 1 components give
// four entries: components 0, 1 and 2 of the first, then component 0 of the second.
void VynKinMeasureCombBase::CollectKinMeasures() {
  if (GetKinMeasureArr()->IsDefinedInModel() || AreEntriesSetByOwner()) {
    if (GetKinMeasureArr()->GetData()->GetNumberOfElements() == 0)
      LogLine(LogChan::SYSTEM.Critical, "KinMeasureArr is unexpectedly empty - contact Osmira Technology support");
    return;
  }
  int32_t total = 0;
  for (const VynKinMeasure* source : sources_) total += source->GetDim();
  // The array gets its full length before the loop below writes into it by index.
  SetKinMeasureCount(total);
  int32_t index = 0;
  for (VynKinMeasure* source : sources_)
    for (int32_t j = 0; j < source->GetDim(); ++j) SetKinMeasure(source, j, index++);
}

void VynKinMeasureCombBase::ComputeDimension() { SetDim(GetKinMeasureArr()->GetData()->GetNumberOfElements()); }

// Rebuilds the list of sub-measures and their offsets from scratch, so a repeated call does not
// accumulate. Sub-measures with 3 and 1 components get offsets 0 and 3 and a total of 4.
void VynKinMeasureCombBase::SetUpSubMeasures() {
  pick_->Refresh();
  subCount_ = pick_->Size();
  total_ = 0;
  offsets_.clear();
  subs_.clear();
  for (size_t i = 0; i < subCount_; ++i) {
    VynKinMeasure* m = pick_->GetAt(i);
    subs_.push_back(m);
    // Configured first, because the dimension read a few lines below determines the offsets of all
    // later sub-measures.
    VynConfigFolder::Configure(m);
    AddConfigDependency(m);
    offsets_.push_back(total_);
    total_ += m->GetDim();
  }
  x_.assign(static_cast<size_t>(total_), 0.0);
  v_.assign(static_cast<size_t>(total_), 0.0);
  a_.assign(static_cast<size_t>(total_), 0.0);
}

// Refreshes the pick itself and so does not rely on SetUpSubMeasures having run before it.
void VynKinMeasureCombBase::SetUpJacobianLayout() {
  pick_->Refresh();
  subCount_ = pick_->Size();
  for (size_t i = 0; i < subCount_; ++i) AddDependentFramesOf(pick_->GetAt(i));
  VynKinMeasureBase::SetUpJacobianLayout();
}

void VynKinMeasureCombBase::SetUpCombination(const double* sentinel) {
  SetUpSubMeasures();
  SetUpBuffers();
  CheckSetUp();
  // Hands out raw pointers to the input vectors, so they must have their final size by now;
  // resizing them later would leave these pointers dangling.
  SetGatherDestinations(x_.data(), v_.data(), a_.data(), sentinel);
  SetUpJacobianLayout();
}

// The sub-measures' buffers directly: what GetPos, GetVel and GetAcc copy.
void VynKinMeasureCombBase::GatherInputs(int level) {
  // Each sub-measure's block starts at its recorded offset: with offsets 0 and 3, the second one
  // writes from inputs[3] on. The vectors and subs_ must come from the same SetUpSubMeasures call.
  double* inputs = level == 0 ? x_.data() : level == 1 ? v_.data() : a_.data();
  for (size_t i = 0; i < subs_.size(); ++i) {
    const VynKinMeasureBase* m = subs_[i];
    const double* values = level == 0 ? m->pos_ : level == 1 ? m->vel_ : m->acc_;
    std::copy(values, values + m->dim_, inputs + offsets_[i]);
  }
}

void VynKinMeasureCombBase::WarnApproxPosNotSet() const {
  AWarningMechSystem_ApproxPositionsNotSet(this, ApproxPosNotSetText()).Report();
}

int32_t VynKinMeasureCombBase::GetSourceCount() const { return static_cast<int32_t>(pick_->Size()); }

VynKinMeasureBase* VynKinMeasureCombBase::GetSource(int32_t index) const {
  return pick_->GetAt(static_cast<size_t>(index));
}

// Each column of a sub-measure's tables is the change of its velocity that
// a unit velocity of the frame causes; fed into the sub-measure's velocity
// it gives this measure's column, as the velocity is linear in its inputs'.
void VynKinMeasureCombBase::CollectForceAtPoint(std::vector<std::unique_ptr<AForceAtPointMeasure>>& out,
                                                const VynRefFrame* base) {
  AMechWalkSwitchOff off;
  // Records already in the caller's list belong to others; merging starts after them.
  const size_t first = out.size();
  const size_t dim = static_cast<size_t>(dim_);
  // The undisturbed velocity, from which every column below is measured; it must be current on
  // entry.
  std::vector<double> reference(vel_, vel_ + dim);
  for (size_t s = 0; s < subCount_; ++s) {
    VynKinMeasure* m = pick_->GetAt(s);
    const int32_t n = m->dim_;
    std::vector<std::unique_ptr<AForceAtPointMeasure>> records;
    m->CollectForceAtPoint(records, base);
    for (const auto& q : records) {
      // The tables are indexed by the sub-measure's own components, so a different count would
      // read the wrong elements or past the end.
      if (q->componentCount != n)
        throw std::logic_error("a force record of a sub-measure does not have the sub-measure's components");
      auto r = std::make_unique<AForceAtPointMeasure>(dim_, this, const_cast<VynRefFrame*>(base), q->frame);
      AVelocityRestorer restorer(m->vel_, n);
      for (int table = 0; table < 2; ++table) {
        const std::vector<double>& column = table == 0 ? q->force : q->moment;
        std::vector<double>& target = table == 0 ? r->force : r->moment;
        for (int c = 0; c < 3; ++c) {
          // Tables are stored by rows, with component k and direction c at 3k + c. If a
          // sub-measure's velocity is 2, its column entry 0.5 and this measure doubles it, the
          // velocity goes from 4 to 5 and the target entry becomes 1.
          for (int32_t k = 0; k < n; ++k) m->vel_[k] = restorer.Saved(k) + column[3 * k + c];
          UpdateVel();
          for (size_t k = 0; k < dim; ++k) target[3 * k + c] = vel_[k] - reference[k];
          // Each direction starts again from the saved velocities, so the columns do not mix.
          restorer.Restore();
        }
      }
      // Several sub-measures can depend on one frame; their effects add up, so that a frame has a
      // single record from this call.
      auto same = std::find_if(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
                               [&](const auto& record) { return record->frame == q->frame; });
      if (same == out.end()) {
        out.push_back(std::move(r));
        continue;
      }
      for (size_t e = 0; e < r->force.size(); ++e) {
        (*same)->force[e] += r->force[e];
        (*same)->moment[e] += r->moment[e];
      }
    }
  }
  // The restorer resets only the sub-measures. This last call brings back this measure's own
  // velocity and the intermediate terms a derived class keeps for UpdateAcc.
  UpdateVel();
}

VynKinMeasureOrg::VynKinMeasureOrg(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynKinMeasureCombBase(owner, name, std::move(attributes)) {
  measureOrganizer_ = NewMember<VynIntArray>({this, "MeasureOrganizer", M::Optional, M::Const});
  // The selection must be readable when the entries are collected.
  GetKinMeasureArr()->AddDependency(measureOrganizer_);
}

VynKinMeasureOrg::~VynKinMeasureOrg() = default;

// Unlike SetUpCombination, this sets no gather destinations and makes no CheckSetUp call; the
// updates below use GatherEntries instead.
void VynKinMeasureOrg::AfterLoad() {
  SetUpSubMeasures();
  SetUpBuffers();
  SetUpJacobianLayout();
}

void VynKinMeasureOrg::UpdatePos() {
  VynKinMeasureCombBase::UpdatePos();
  GatherEntries(0);
}

void VynKinMeasureOrg::UpdateVel() {
  VynKinMeasureCombBase::UpdateVel();
  GatherEntries(1);
}

void VynKinMeasureOrg::UpdateAcc() {
  VynKinMeasureCombBase::UpdateAcc();
  GatherEntries(2);
}

void VynKinMeasureOrg::CollectKinMeasures() {
  // The base first enters every component, which gives the total that the selected values are
  // checked against.
  VynKinMeasureCombBase::CollectKinMeasures();
  if (GetKinMeasureArr()->IsDefinedInModel() || AreEntriesSetByOwner() || !measureOrganizer_->IsDefinedInModel())
    return;
  const std::vector<VynKinMeasure*>& sources = GetSources();
  const int32_t total = GetKinMeasureArr()->GetData()->GetNumberOfElements();
  const auto* organizer = measureOrganizer_->GetData();
  const int32_t count = organizer->GetNumberOfElements();
  // All values are checked before the array is resized, so the search below can rely on each one
  // lying within the sources. Repeated values are accepted and select the same component again.
  for (int32_t i = 0; i < count; ++i) {
    const int32_t e = organizer->At(i);
    if (e < 0 || e >= total)
      VynErrorInObject_IncompleteCppCodedError(this, "Wrong values in 'MeasureOrganizer", 5).Raise();
  }
  SetKinMeasureCount(count);
  for (int32_t i = 0; i < count; ++i) {
    // Turns a running component number into a source and a local index by subtracting the
    // dimensions passed over. With dimensions 3 and 1, the value 3 becomes component 0 of the
    // second source.
    int32_t e = organizer->At(i);
    size_t s = 0;
    while (e >= sources[s]->GetDim()) e -= sources[s++]->GetDim();
    SetKinMeasure(sources[s], e, i);
  }
}

// Asks every source, including those the organiser selects nothing from; with no sources the
// answer is true.
bool VynKinMeasureOrg::HasVel() const {
  for (int32_t i = 0; i < GetSourceCount(); ++i)
    if (!GetSource(i)->HasVel()) return false;
  return true;
}

bool VynKinMeasureOrg::HasAcc() const {
  for (int32_t i = 0; i < GetSourceCount(); ++i)
    if (!GetSource(i)->HasAcc()) return false;
  return true;
}

void VynKinMeasureOrg::SetApproxPos(double value, int32_t index) {
  // The index counts entries of this measure; KinMeasureIndexArr translates it to the component
  // within the entry's own measure. An entry without a measure is ignored.
  VynKinMeasure* m = GetKinMeasure(index);
  if (m != nullptr) m->SetApproxPos(value, GetKinMeasureIndexArr()->GetData()->At(index));
}
