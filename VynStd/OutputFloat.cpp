// The output floats: links, recorded outputs and post-processed placeholders.
#include "VynStd/OutputFloat.h"

#include <algorithm>
#include <limits>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/ObjectNames.h"
#include "VynStd/OutputFolder.h"

// Each output keeps its values in one flat array, shaped as the abscissa step counts followed by
// the extents of one step. Sizing goes through AllocateSteps into AllocateFor, and StoreStep then
// writes one block at the step's linear index. A link stores nothing and passes its questions on
// to its target, while a post-processed output keeps its own extents and fills its blocks with a
// placeholder. The source must be bound and the step counts set before sizing, and sizing must
// come before storing, because a block that doesn't fit the array is skipped silently.
VYN_IMPLEMENT_CLASS(VynOutputFloatLink)
VYN_IMPLEMENT_CLASS(VynOutputFloat)
VYN_IMPLEMENT_CLASS(VynOutputFloatPostProc)

namespace {

// Sizing builds its extent list here: one list reused by every output, so a
// run's sizing allocates only when a longer list is needed. Main thread only.
std::vector<int32_t>& ScratchExtents() {
  // The list lives until the program ends and is shared by all callers, so its contents hold only
  // until the next sizing. A user must clear it first.
  static std::vector<int32_t> scratch;
  return scratch;
}

constexpr const char* kDimsError = "Dimensionality for this output is either undefined or larger than supported.";
// The limit counts the closing -2 too, which leaves room for 999 extents.
constexpr int32_t kMaxExtentEntries = 1000;

}  // namespace

// ---- VynOutputFloatLink ----

VynOutputFloatLink::VynOutputFloatLink(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFloat(owner, name, std::move(attributes)) {}

// The call on the target is virtual, so a chain of links resolves to the data of its last output.
// The chain must not lead back to itself.
AFloatData* VynOutputFloatLink::GetData() { return target_ ? target_->GetData() : VynFloat::GetData(); }
const AFloatData* VynOutputFloatLink::GetData() const {
  // In a const method target_ still points to a non-const object; the cast makes the call pick the
  // const overload.
  return target_ ? static_cast<const VynOutputFloatLink*>(target_)->GetData() : VynFloat::GetData();
}

VynOutputFolder* VynOutputFloatLink::GetOutputFolder() { return target_ ? target_->GetOutputFolder() : nullptr; }
std::vector<int32_t> VynOutputFloatLink::GetSourceDims() const {
  return target_ ? target_->GetSourceDims() : std::vector<int32_t>{-2};
}
int32_t VynOutputFloatLink::GetSourceDimCount() const { return target_ ? target_->GetSourceDimCount() : 0; }
int32_t VynOutputFloatLink::GetSourceSize() const { return target_ ? target_->GetSourceSize() : 0; }
VynFloat* VynOutputFloatLink::GetSource() const { return target_ ? target_->GetSource() : nullptr; }

std::string VynOutputFloatLink::GetDescription() const {
  // A text that was set wins over the generated sentence.
  if (!description_.empty()) return description_;
  const VynFloat* source = GetSource();
  return source ? "This data object stores values of " + GetCompleteName(source) + "." : std::string();
}

std::string& VynOutputFloatLink::GetDescriptionText(std::string& out, const VynObject* stopObject,
                                                    const std::string& suffix) const {
  // stopObject and suffix matter only on this path, where there is no source to describe.
  if (!HasDescription()) return VynFloat::GetDescriptionText(out, stopObject, suffix);
  out += GetDescription();
  return out;
}

bool VynOutputFloatLink::IsOutputLink(const VynObject* object) {
  // The record and the dynamic type answer alike; the dynamic type also
  // answers for an object not stamped yet.
  return dynamic_cast<const VynOutputFloatLink*>(object) != nullptr;
}

// ---- VynOutputFloat ----

VynOutputFloat::VynOutputFloat(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynOutputFloatLink(owner, name, std::move(attributes)) {
  // The output is a scalar until AllocateSteps gives it the shape of a run.
  static constexpr int32_t kScalar[] = {-2};
  VynFloat::GetData()->SetDimensions(kScalar);
}

VynOutputFolder* VynOutputFloat::GetOutputFolder() {
  // The nearest output folder up the owner chain is kept and not searched for again. A failed
  // search keeps nothing, so the next call tries once more.
  if (!outputFolder_) {
    for (VynFolder* folder = GetOwner(); folder; folder = folder->GetOwner()) {
      if (auto* found = dynamic_cast<VynOutputFolder*>(folder)) {
        outputFolder_ = found;
        break;
      }
    }
  }
  return outputFolder_;
}

std::vector<int32_t> VynOutputFloat::GetSourceDims() const {
  // No source and a source without an extent list both count as a scalar.
  if (!source_ || source_->GetData()->GetDimensions()->GetExtents().empty()) return {-2};
  return source_->GetData()->GetDimensions()->GetExtents();
}

int32_t VynOutputFloat::GetSourceDimCount() const {
  return source_ ? source_->GetData()->GetDimensions()->GetDimensionCount() : 0;
}

int32_t VynOutputFloat::GetSourceSize() const { return source_ ? source_->GetData()->GetNumberOfElements() : 0; }

// With step counts {10} and perStep {3, -2} the shape becomes {10, 3, -2}, which is 30 elements; a
// scalar source gives {10, -2}. Without an output folder there are no step counts to read, and the
// shape stays as it was.
void VynOutputFloat::AllocateFor(const std::vector<int32_t>& perStep) {
  VynOutputFolder* folder = GetOutputFolder();
  if (!folder) return;
  std::vector<int32_t>& list = ScratchExtents();
  list.clear();
  const std::vector<int32_t>& counts = folder->GetAbscissa()->GetStepCounts();
  list.insert(list.end(), counts.begin(), counts.end());
  for (int32_t extent : perStep) {
    // The closing -2 of perStep is not copied, so the finished list gets exactly one, after the
    // last extent.
    if (extent == -2) break;
    list.push_back(extent);
  }
  list.push_back(-2);
  VynFloat::GetData()->SetDimensions(list.data());
}

void VynOutputFloat::AllocateSteps() { AllocateFor(GetSourceDims()); }

void VynOutputFloat::StoreStep(int32_t i) {
  if (!source_) return;
  const AFloatData* from = source_->GetData();
  AFloatData* to = VynFloat::GetData();
  const int32_t n = from->GetNumberOfElements();
  // The product is taken in 64 bits so that a large i cannot wrap around and pass the range check
  // below. With n = 3, step 2 starts at element 6 and needs at least 9 elements.
  const int64_t first = static_cast<int64_t>(i) * n;
  if (n <= 0 || i < 0 || first + n > to->GetNumberOfElements()) return;
  to->CopyElements(from->GetElements(), static_cast<int>(first), 0, n);
}

// ---- VynOutputFloatPostProc ----

VynOutputFloatPostProc::VynOutputFloatPostProc(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynOutputFloat(owner, name, std::move(attributes)) {}

void VynOutputFloatPostProc::SetSource(VynFloat* value) {
  // A null value leaves the output unbound, so a later call with a source still takes effect.
  if (source_) return;
  source_ = value;
  // The qualified call reads the extents from the source; this class's own override would return
  // extents_, which this call is about to fill. The temporary list lives until SetDims returns.
  if (value) SetDims(VynOutputFloat::GetSourceDims().data());
}

void VynOutputFloatPostProc::SetDims(const int32_t* list) {
  extentCount_ = 0;
  stepSize_ = 1;
  for (int32_t i = 0; i < kMaxExtentEntries; ++i) {
    const int32_t entry = list[i];
    if (entry == -1) break;
    if (entry == -2) {
      // The copy includes the closing -2, as AllocateFor expects. The list {3, 3, -2} gives two
      // extents and a step size of 9, and {-2} alone gives none and a step size of 1.
      extents_.assign(list, list + i + 1);
      return;
    }
    ++extentCount_;
    stepSize_ *= entry;
  }
  VynErrorInObject_IncompleteCppCodedError(this, kDimsError, 5).Raise();
}

// Before any SetDims the list is empty, and one step is then a scalar.
void VynOutputFloatPostProc::AllocateSteps() { AllocateFor(extents_.empty() ? std::vector<int32_t>{-2} : extents_); }

void VynOutputFloatPostProc::StoreStep(int32_t i) {
  AFloatData* data = VynFloat::GetData();
  const int64_t first = static_cast<int64_t>(i) * stepSize_;
  if (i < 0 || stepSize_ <= 0 || first + stepSize_ > data->GetNumberOfElements()) return;
  double* elements = data->GetDoubleData();
  // With a step size of 9, step 2 fills elements 18 to 26. The other steps keep what a
  // post-processing has written.
  std::fill(elements + first, elements + first + stepSize_, std::numeric_limits<double>::max());
}

// ---- Creation and lookups ----

VynOutputFloat* NewOutputFloat(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes) {
  return NewMember<VynOutputFloat>(owner, name, std::move(attributes));
}

double* GetFloatDataPtr(VynObject* object) {
  VynValue* value = AsVynValue(object);
  AData* data = value ? value->GetData() : nullptr;
  return data ? data->GetDoubleData() : nullptr;
}

// An output is compared but not searched for members of its own. A null value matches the first
// output that has no source.
VynOutputFloatLink* FindInTree(VynFolder* folder, const VynValue* value) {
  for (VynObject* member : folder->GetMembers()) {
    if (auto* output = dynamic_cast<VynOutputFloatLink*>(member)) {
      if (output->GetSource() == value) return output;
    } else if (auto* sub = dynamic_cast<VynFolder*>(member)) {
      if (VynOutputFloatLink* found = FindInTree(sub, value)) return found;
    }
  }
  return nullptr;
}

std::vector<VynOutputFloat*> GetOutputFloats(const VynFolder* folder) {
  std::vector<VynOutputFloat*> outputs;
  for (VynObject* member : folder->GetMembers()) {
    // An output reached through a reference is listed like a direct member. Links that are not a
    // VynOutputFloat are left out, post-processed outputs are included.
    VynObject* object = member->IsRefObject() ? member->GetReferenceTarget() : member;
    if (auto* output = dynamic_cast<VynOutputFloat*>(object)) outputs.push_back(output);
  }
  return outputs;
}

VynOutputFloat* GetOutputFloatAt(const VynFolder* folder, int32_t i) {
  // The list is built anew on each call, so a loop over indices is cheaper on one GetOutputFloats
  // result.
  const std::vector<VynOutputFloat*> outputs = GetOutputFloats(folder);
  return i >= 0 && static_cast<size_t>(i) < outputs.size() ? outputs[static_cast<size_t>(i)] : nullptr;
}

int32_t IndexOfOutputFloat(const VynFolder* folder, const VynObject* object) {
  const std::vector<VynOutputFloat*> outputs = GetOutputFloats(folder);
  const auto found = std::find(outputs.begin(), outputs.end(), object);
  return found == outputs.end() ? -1 : static_cast<int32_t>(found - outputs.begin());
}
