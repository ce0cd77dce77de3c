// Force base, applied forces and the generalised force VynForce.
#include "VynModelLib/VynForce.h"

#include <algorithm>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/VynValueCallback.h"
#include "VynScript/VynValueClasses.h"
#include "base/LogStream.h"

// Turns the force components of a kinematic measure into frame forces, frame moments, power and
// force-at-point records. Values enter through Fin at the force level, where VynForce copies its
// F, and VynAppliedForce passes Fin on to Fout in the output step. Power, the frame tables and the
// point records read Fout, so they mean something only after that step. AfterLoad sizes the arrays
// and takes raw pointers to Fin and Fout, which the methods use from then on.
VYN_IMPLEMENT_CLASS(VynForceBase)
VYN_IMPLEMENT_CLASS(VynAppliedForce)
VYN_IMPLEMENT_CLASS(VynForce)

namespace {

using M = AMemberAttributes;

constexpr const char* kSizeOfF = "Size of F does not match the number of force components in this VynForce objects";

VynFloat* NewFrameTable(VynFolder* folder, const char* name) {
  const int32_t open2[] = {-1, -1, -2};
  return NewMember<VynFloat>(folder, ACollectedStr(name),
                             MakeMemberAttributes({folder, name, M::Denied, M::OutputVar, M::Normal}), open2);
}

// Zeroes the array after the change of size, so no element starts out unset. A data pointer has to
// be fetched after this call to match the new size.
void Resize(VynFloat* value, const int32_t* shape) {
  value->GetData()->SetDimensions(shape);
  value->SetAllElements(0.0);
}

}  // namespace

VynForceBase::VynForceBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynKinMeasureUsr(owner, name, std::move(attributes)) {
  viewForce_ = NewMember<VynDrawForce>({this, "viewForce", M::Optional, M::Const});
  VynRefFrame::HideDrawing(viewForce_);
  MarkDefaultDrawing(viewForce_);
  finMember_ = NewVectorMember({this, "Fin", M::Denied, M::ForceVar, M::Detailed});
  foutMember_ = NewVectorMember({this, "Fout", M::Denied, M::OutputVar, M::Detailed});
  finMember_->AddDependency(GetTimeVariable());
  foutMember_->AddDependency(GetTimeVariable());
  // Looked up by name, so the base constructor must already have made the RefFrameOutput folder.
  auto* output = static_cast<VynFolder*>(FindMemberByName(ACollectedStr("RefFrameOutput")));
  frameF_ = NewFrameTable(output, "F");
  frameM_ = NewFrameTable(output, "M");
  frameF_->AddDependency(foutMember_);
  // One calculation fills both tables. F runs it and M takes F as its update source, so reading M
  // alone also brings F up to date.
  frameF_->SetUpdateFunction(this, &VynForceBase::RunComputeForceAndMoment);
  frameM_->AddDependencyAndUpdateSource(frameF_);
}

VynForceBase::~VynForceBase() = default;

bool VynForceBase::OnEvaluationMomentStart(TEvaluationMoment moment) {
  const bool handled = VynKinMeasureUsr::OnEvaluationMomentStart(moment);
  if (moment == M::ForceVar) {
    // A Fin defined in the model keeps its values; zeroing it here would wipe them at the start of
    // the force level.
    if (!finMember_->IsDefinedInModel()) finMember_->SetAllElements(0.0);
    return true;
  }
  if (moment == M::OutputVar) {
    foutMember_->SetAllElements(0.0);
    return true;
  }
  return handled;
}

void VynForceBase::CollectDependencies(std::unordered_set<VynObject*>& objects) const {
  VynKinMeasureUsr::CollectDependencies(objects);
  objects.insert(viewForce_);
}

void VynForceBase::AfterLoad() {
  VynKinMeasureUsr::AfterLoad();
  VynRefFrame::ShowDefaultDrawingOf(this, viewForce_, "VynForceOnOff");
  // dim_ and the frame count are read only after the base AfterLoad has run. With two coordinates
  // and one frame, Fin and Fout get 2 elements and each frame table is 1 by 3.
  const int32_t vector[] = {dim_, -2};
  Resize(finMember_, vector);
  Resize(foutMember_, vector);
  // Taken after Resize, because GetFin, GetFout and the loops below work on these pointers
  // directly. Code that resizes Fin or Fout later must fetch them again.
  fin_ = finMember_->GetData()->GetDoubleData();
  fout_ = foutMember_->GetData()->GetDoubleData();
  const int32_t table[] = {GetFrameCount(), 3, -2};
  Resize(frameF_, table);
  Resize(frameM_, table);
}

double VynForceBase::GetPmech() const {
  double power = 0.0;
  // Fout (2, -1) with velocities (3, 4) gives 6 - 4 = 2.
  for (int32_t i = 0; i < dim_; ++i) power += fout_[i] * vel_[i];
  return power;
}

void VynForceBase::ComputeForceAndMoment() {
  const size_t n = static_cast<size_t>(dim_);
  const size_t m = static_cast<size_t>(GetFrameCount());
  double* force = frameF_->GetData()->GetDoubleData();
  double* moment = frameM_->GetData()->GetDoubleData();
  const double* J = GetFrameJacobians();
  for (size_t j = 0; j < m; ++j) {
    // The sums below add to what is there, so each frame's three entries are cleared first, or the
    // previous result would be counted again.
    std::fill(force + 3 * j, force + 3 * j + 3, 0.0);
    std::fill(moment + 3 * j, moment + 3 * j + 3, 0.0);
    for (size_t i = 0; i < n; ++i) {
      const double f = fout_[i];
      // Jacobians are stored frame by frame, then coordinate by coordinate, six numbers each:
      // three for the force, three for the moment. With n = 2, frame 1 and coordinate 0 start at
      // (1 * 2 + 0) * 6 = 12.
      const double* row = J + (j * n + i) * 6;
      for (int c = 0; c < 3; ++c) {
        force[3 * j + c] += f * row[c];
        moment[3 * j + c] += f * row[3 + c];
      }
    }
  }
}

void VynForceBase::CollectForceAtPoint(std::vector<std::unique_ptr<AForceAtPointMeasure>>& out,
                                       const VynRefFrame* base) {
  const std::vector<VynSeg*>& segments = GetSegments();
  // A base that is not one of this force's segments adds no records.
  if (std::find(segments.begin(), segments.end(), base) == segments.end()) return;
  const size_t first = out.size();
  int32_t c = 0;
  for (int32_t s = 0; s < GetSourceCount(); ++s) {
    VynKinMeasureBase* source = GetSource(s);
    // Marks where this source's records begin, so its factors don't touch records of earlier
    // sources or those the caller already had in the list.
    const size_t mark = out.size();
    source->CollectForceAtPoint(out, base);
    // k counts within one source, c across all of them. Sources of dimension 2 and 1 use Fout[0]
    // and Fout[1], then Fout[2] with k back at 0. Components past dim_ are scaled by zero.
    for (int32_t k = 0; k < source->GetDim(); ++k, ++c) {
      const double f = c < dim_ ? fout_[c] : 0.0;
      for (size_t r = mark; r < out.size(); ++r)
        for (int a = 0; a < 3; ++a) {
          out[r]->force[3 * k + a] *= f;
          out[r]->moment[3 * k + a] *= f;
        }
    }
  }
  // Set last, so that it replaces any owner the sources entered.
  for (size_t r = first; r < out.size(); ++r) out[r]->measure = this;
}

VynAppliedForce::VynAppliedForce(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynForceBase(owner, name, std::move(attributes)) {
  // Makes the output step the update source of Fout, since UpdateOutput is what fills it from Fin.
  GetFoutMember()->AddDependencyAndUpdateSource(GetUpdOutput());
}

VynAppliedForce::~VynAppliedForce() = default;

void VynAppliedForce::UpdateOutput() {
  VynForceBase::UpdateOutput();
  std::span<double> fin = GetFin();
  std::span<double> fout = GetFout();
  std::copy(fin.begin(), fin.begin() + static_cast<std::ptrdiff_t>(std::min(fin.size(), fout.size())), fout.begin());
}

VynForce::VynForce(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynAppliedForce(owner, name, std::move(attributes)) {
  f_ = NewVectorMember({this, "F", M::Obligatory, M::VelVar, M::Normal});
}

VynForce::~VynForce() = default;

bool VynForce::OnEvaluationMomentStart(TEvaluationMoment moment) {
  const bool handled = VynForceBase::OnEvaluationMomentStart(moment);
  if (moment == M::VelVar && !f_->IsDefinedInModel()) {
    const int32_t vector[] = {dim_, -2};
    // The length is known only from dim_, so an F the model leaves out gets its size here, before
    // UpdateForce copies from it.
    Resize(f_, vector);
  }
  return handled;
}

bool VynForce::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool handled = VynAppliedForce::ValidateValuesOfMoment(moment);
  if (moment != M::VelVar || !f_->IsDefinedInModel()) return handled;
  // An empty F counts as length 0, so it is refused unless dim_ is 0 as well.
  const int32_t extent = f_->GetData()->GetNumberOfElements() > 0 ? f_->GetData()->GetDimension(0) : 0;
  if (extent != dim_) {
    {
      // The inner block ends the stream before the error is raised, and the log then holds both
      // lengths.
      LogStream log(LogChan::VYNSCRIPT.Info);
      log << extent << "   " << dim_ << '\n';
    }
    VynErrorInObject_IncompleteCppCodedError(f_, kSizeOfF, 5).Raise();
  }
  return handled;
}

void VynForce::UpdateForce() {
  VynAppliedForce::UpdateForce();
  const double* f = f_->GetData()->GetDoubleData();
  // The smaller of the two lengths keeps the copy inside both F and Fin.
  const int32_t count = std::min(f_->GetData()->GetNumberOfElements(), dim_);
  std::copy(f, f + count, GetFin().data());
}
