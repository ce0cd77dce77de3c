// The output function (a value's recorded series) and the search function
// (floats found by name patterns).
#include "VynStd/FnOutputSearch.h"

#include <algorithm>
#include <string>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/FunctionMembers.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/ObjectNames.h"
#include "VynStd/OutputFolder.h"
#include "VynStd/Study.h"
#include "base/UsrMsg.h"

VYN_IMPLEMENT_CLASS(VynOutputFun)
VYN_IMPLEMENT_CLASS(VynSearchFun)

namespace {

using M = AMemberAttributes;

constexpr const char* kNoStudy =
    "This function must be declared inside a study; otherwise there is not output data structure to link to.";
constexpr const char* kNothingFound = "No variables have been found in this function at the time of use.";

// It never comes back, so Resolve can use study_ right after its check without a second test for
// null.
[[noreturn]] void RaiseOn(const VynObject* object, const char* text) {
  VynErrorInObject_IncompleteCppCodedError message(object, text, 5);
  message.Raise();
}

AMemberAttributes SignatureMemberAttributes() { return AMemberAttributes(M::Denied, M::NotDefined, M::Normal); }

}  // namespace

// ---- VynOutputFun ----

VynMonoOutputFun::VynMonoOutputFun(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynMonoFunction(owner, name, std::move(attributes)),
      owner_(owner && owner->IsKindOf(VynOutputFun::RuntimeClass()) ? static_cast<VynOutputFun*>(owner) : nullptr) {}

// The answer changes over time: DummyReturn until Resolve has succeeded, then the recorded float.
// It is null when the owner is not a VynOutputFun, a case Evaluate treats the same way.
VynValue* VynMonoOutputFun::GetReturn() const { return owner_ ? owner_->GetCurrentResult() : nullptr; }

VynValue* VynMonoOutputFun::Evaluate(VynFunction*, AExpression3Gen*, const ADataList&) {
  if (!owner_) return nullptr;
  // The lookup is repeated at every call until it succeeds; after that the stored pointer is
  // answered directly.
  if (!owner_->IsResolved()) owner_->Resolve();
  return owner_->GetCurrentResult();
}

VynOutputFun::VynOutputFun(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunction(owner, name, std::move(attributes)) {
  val_ = NewMember<VynFloat>({this, "Val", M::Obligatory, M::OutputVar});
  dummyReturn_ = NewMember<VynFloat>({this, "DummyReturn", M::Denied, M::OutputVar});
  auto* signature = new VynMonoOutputFun(this, ACollectedStr::Get("VoidFun"), SignatureMemberAttributes());
  signature->SetRuntimeClass(VynMonoFunction::RuntimeClass());
  // GetReturn may be asked before the first Evaluate, so the result must point to a float from the
  // start.
  currentResult_ = dummyReturn_;
  AddDependency(val_);
}

VynOutputFun::~VynOutputFun() = default;

void VynOutputFun::Resolve() {
  // The nearest enclosing study wins, as the loop stops at the first one. It is kept, so later
  // attempts skip the walk.
  if (!study_) {
    for (VynFolder* folder = GetOwner(); folder && !study_; folder = folder->GetOwner())
      if (folder->IsKindOf(VynStudy::RuntimeClass())) study_ = static_cast<VynStudy*>(folder);
    if (!study_) RaiseOn(this, kNoStudy);
  }
  VynOutputFolder* output = study_->GetOutput();
  const std::string valName = GetCompleteName(val_);
  const std::string studyName = GetCompleteName(study_);
  VynObject* found = nullptr;
  // The output tree is searched with the name relative to the study. With "Model.Study" (11
  // characters) and "Model.Study.f.Val" (17), substr(12) gives "f.Val"; the extra one skips the
  // separator. The size test guarantees that at least one character is left.
  if (output && valName.size() > studyName.size() + 1) {
    const std::string name = valName.substr(studyName.size() + 1);
    found = output->FindMember(name.c_str(), name.size());
  }
  // A member of another type counts as not found: resolved_ stays false and the next call looks
  // again.
  if (found && found->IsKindOf(VynFloat::RuntimeClass())) {
    currentResult_ = static_cast<VynValue*>(found);
    resolved_ = true;
    return;
  }
  // One step: 1 per abscissa dimension, then Val's own extents.
  std::vector<int32_t> shape;
  // With one abscissa output and a Val of extents {3} the list becomes {1, 3, -2}. SetDimensions
  // gets a bare pointer without a length, and the lists passed to it here end with -2.
  if (output) shape.assign(output->GetAbscissa()->GetAbscissaOutputs().size(), 1);
  if (const AData* data = val_->GetData())
    for (int32_t extent : data->GetDimensions()->GetExtents()) shape.push_back(extent);
  shape.push_back(-2);
  dummyReturn_->GetData()->SetDimensions(shape.data());
  currentResult_ = dummyReturn_;
}

// ---- VynSearchFun ----

VynMonoSearchFun::VynMonoSearchFun(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynMonoFunction(owner, name, std::move(attributes)),
      owner_(owner && owner->IsKindOf(VynSearchFun::RuntimeClass()) ? static_cast<VynSearchFun*>(owner) : nullptr) {
  return_ = NewMember<VynFloat>({this, "Return", M::Denied, M::OutputVar});
}

VynValue* VynMonoSearchFun::GetReturn() const { return return_; }

VynValue* VynMonoSearchFun::Evaluate(VynFunction*, AExpression3Gen*, const ADataList&) {
  const std::vector<VynFloat*> empty;
  // Both arms are const lvalues of one type, so nothing is copied and empty has to live as long as
  // found.
  const std::vector<VynFloat*>& found = owner_ ? owner_->GetFound() : empty;
  // A single hit is returned itself, with its own shape. Two or more are flattened into one
  // vector, and their shapes are lost.
  if (found.size() == 1) return found.front();
  AFloatData* data = return_->GetData();
  if (found.empty()) {
    static constexpr int32_t kScalar[] = {-2};
    data->SetDimensions(kScalar);
    return return_;
  }
  // A vector of 3 and a 2x2 matrix give count 7: the vector fills elements 0 to 2, the matrix 3 to
  // 6.
  int32_t count = 0;
  for (const VynFloat* value : found) count += value->GetData()->GetNumberOfElements();
  const int32_t shape[] = {count, -2};
  data->SetDimensions(shape);
  // Fetched after SetDimensions, because reshaping may move the elements.
  double* out = data->GetDoubleData();
  for (const VynFloat* value : found) {
    const AFloatData* source = value->GetData();
    out = std::copy_n(source->GetDoubleData(), source->GetNumberOfElements(), out);
  }
  return return_;
}

VynSearchFun::VynSearchFun(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunction(owner, name, std::move(attributes)) {
  search_ = NewMember<VynString>({this, "Search", M::Obligatory, M::Const});
  auto* signature = new VynMonoSearchFun(this, ACollectedStr::Get("VoidFun"), SignatureMemberAttributes());
  signature->SetRuntimeClass(VynMonoFunction::RuntimeClass());
  AddDependency(search_);
}

VynSearchFun::~VynSearchFun() = default;

void VynSearchFun::AfterCreate() {
  VynFunction::AfterCreate();
  // Search reads the patterns as soon as dependencies are collected, so their value must be known
  // by then.
  search_->EvaluatePreprocVar();
}

void VynSearchFun::Search() {
  found_.clear();
  const AStringData* patterns = search_->GetData();
  // Without pattern data the loop does not run: the list stays empty and no error is raised.
  const int32_t count = patterns ? patterns->GetNumberOfElements() : 0;
  for (int32_t i = 0; i < count; ++i) {
    const char* pattern = patterns->GetElement(i).CStr();
    if (pattern && pattern[0] != '\0') {
      collected_.clear();
      CollectObjects(collected_, pattern);
      for (VynObject* object : collected_) {
        auto* value = dynamic_cast<VynFloat*>(object);
        if (!value) continue;
        found_.push_back(value);
        AddDependency(value);
      }
    }
    // The test looks at the whole list, not at the hits of this pattern. If the first pattern
    // finds a float, a later one may find none; if the first finds none, the error comes at once.
    // A float matched by two patterns is listed twice.
    if (found_.empty()) RaiseOn(this, kNothingFound);
  }
}

void VynSearchFun::AddMemberDependencies(std::vector<VynValue*>& chain, bool counting) {
  VynFunction::AddMemberDependencies(chain, counting);
  Search();
  if (counting && !chain.empty())
    for (VynFloat* value : found_) chain.back()->AddDependency(value);
}

void VynSearchFun::AddRegisteredDependencies(VynValue* value) {
  // Goes first, so that the dependencies Search adds are in place when the base method runs.
  Search();
  VynFunction::AddRegisteredDependencies(value);
}
