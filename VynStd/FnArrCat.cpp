/*
 * Joins arrays along their first index and flattens one array into a row. The two function classes
 * only create their signatures, one per value class and, for joining, per argument count. A
 * signature's Evaluate sizes the data of its own Return member, copies the arguments into it and
 * returns that member. The result therefore lasts only until the same signature is evaluated
 * again.
 */
#include "VynStd/FnArrCat.h"

#include <string>
#include <utility>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ObjectMessages.h"
#include "base/UsrMsg.h"

VYN_IMPLEMENT_CLASS(VynFunArrayCat)
VYN_IMPLEMENT_CLASS(VynFunArrayFlatten)

namespace {

using namespace arrfn;

// All elements of the argument, in storage order, as one row.
void EvaluateFlat(const VynObject* owner, const AData& argument, AData& out) {
  // The row has one extent, the element count: extents {2, 3} become {6}, and a scalar becomes a
  // row of one.
  const int32_t n = argument.GetNumberOfElements();
  SetExtents(owner, out, {n});
  CopyBlock(out, 0, argument);
}

// The first extent of an argument, a scalar counting as one entry.
int64_t EntriesOf(const AData& argument) {
  return argument.GetDimensions()->GetDimensionCount() >= 1 ? argument.GetDimensions()->GetExtents()[0] : 1;
}

// Checks argument k (from 1) against the first and throws the dimension
// message on the first misfit.
void CheckAgainstFirst(const VynFunction* function, const AExpression3Gen* call, const std::vector<int32_t>& first,
                       const AData& argument, int32_t k) {
  const std::vector<int32_t> extents = ExtentsOf(argument);
  const size_t d1 = first.size();
  const size_t dk = extents.size();
  // Scalars and rows may be mixed freely, but from two dimensions on the counts must be equal.
  // After a first argument {2, 3}, an argument {4, 3} passes, a row {3} fails here, and {4, 2}
  // fails on its second extent below.
  if ((d1 <= 1 && dk > 1) || (d1 >= 2 && dk != d1)) {
    AErrorInFunction_WrongDimensionalityOfArgument(function, call, k, nullptr, kSameDimensionality).Raise();
  }
  if (d1 == 0 || dk == 0) return;
  // Index 0 is left out because that is the extent being joined. Reading first[j] stays in range,
  // since beyond one dimension both lists have the same length by now.
  for (size_t j = 1; j < dk; ++j) {
    if (extents[j] != first[j]) {
      AErrorInFunction_WrongDimensionalityOfArgument(function, call, k, nullptr, kSameExtents).Raise();
    }
  }
}

// Joins the arguments along their first index into out. Nothing changes in
// out before every argument has passed its checks.
void EvaluateJoin(VynFunction* function, AExpression3Gen* call, const ADataList& arguments, AData& out) {
  const std::vector<int32_t> first = ExtentsOf(*arguments[0]);
  // The total is kept in 64 bits so that adding up to ten 32-bit extents cannot overflow before
  // the range check.
  int64_t total = EntriesOf(*arguments[0]);
  for (size_t k = 1; k < arguments.size(); ++k) {
    CheckAgainstFirst(function, call, first, *arguments[k], static_cast<int32_t>(k + 1));
    total += EntriesOf(*arguments[k]);
  }
  // A scalar first argument gives a row of entries, even of one entry.
  std::vector<int64_t> shape(first.begin(), first.end());
  // Only the first extent changes: {2, 3} and {4, 3} give {6, 3}, while a scalar and a row of
  // three give {4}.
  if (shape.empty())
    shape.push_back(total);
  else
    shape[0] = total;
  // This has to come before SetExtents, which narrows the extents to 32 bits without testing them.
  if (!FitsElementRange(shape)) {
    AErrorInFunction_General(function, call, kResultTooLarge, 0, nullptr).Raise();
  }
  SetExtents(function, out, shape);
  int32_t at = 0;
  // Placing whole arguments one behind the other is a join along the first index because that
  // index varies slowest in storage. For {2, 3} and {4, 3} the blocks start at 0 and 6 and fill 18
  // elements.
  for (const AData* argument : arguments) {
    CopyBlock(out, at, *argument);
    at += argument->GetNumberOfElements();
  }
}

/// The one-argument signature over value class T ("Arg"); its Return keeps
/// one open extent between calls.
template <class T>
class VynMonoFunArrayCat1 final : public VynMonoFunction {
 public:
  VynMonoFunArrayCat1(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
      : VynMonoFunction(owner, name, std::move(attributes)) {
    return_ = CreateReturnMember<T>(this, DeniedAttributes(AMemberAttributes::DesignVar));
    const int32_t open[] = {ADimensions::kOpen, ADimensions::kTerminator};
    // The Return starts with one open extent, matching the row that EvaluateFlat gives it at each
    // call.
    return_->GetData()->SetDimensions(open);
    CreateValueMember<T>(GetArgList(), ACollectedStr::Get("Arg"), DeniedAttributes(AMemberAttributes::DesignVar));
  }
  VynValue* GetReturn() const override { return return_; }
  VynValue* Evaluate(VynFunction*, AExpression3Gen*, const ADataList& arguments) override {
    // A memory error names this signature as its owner, whereas EvaluateJoin names the function.
    EvaluateFlat(this, *arguments[0], *return_->GetData());
    return return_;
  }

 private:
  T* return_;
};

/// The N-argument signature over value class T ("Arg1" to "ArgN").
template <class T, int N>
class VynMonoFunArrayCatN final : public VynMonoFunction {
 public:
  VynMonoFunArrayCatN(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
      : VynMonoFunction(owner, name, std::move(attributes)) {
    return_ = CreateReturnMember<T>(this, DeniedAttributes(AMemberAttributes::NotDefined));
    // The arguments are numbered from 1 and created in that order, so entry k of the argument list
    // is the member "Arg" followed by k + 1.
    for (int i = 1; i <= N; ++i) {
      const std::string argument = "Arg" + std::to_string(i);
      CreateValueMember<T>(GetArgList(), ACollectedStr::Get(argument.c_str()),
                           DeniedAttributes(AMemberAttributes::Const));
    }
  }
  VynValue* GetReturn() const override { return return_; }
  VynValue* Evaluate(VynFunction* function, AExpression3Gen* call, const ADataList& arguments) override {
    EvaluateJoin(function, call, arguments, *return_->GetData());
    return return_;
  }

 private:
  T* return_;
};

MemberSpec SignatureSpec(VynFolder* owner, const char* name) {
  return MemberSpec(owner, name, AMemberAttributes::Denied, AMemberAttributes::NotDefined);
}

template <class T, int N>
VynMonoFunction* CreateCat(VynFolder* owner) {
  // The spec borrows the characters of this local string, so name must stay alive until
  // CreateMember has returned.
  const std::string name = std::string(VynValueStem<T>::kStem) + std::to_string(N);
  if constexpr (N == 1)
    return CreateMember<VynMonoFunArrayCat1<T>>(SignatureSpec(owner, name.c_str()));
  else
    return CreateMember<VynMonoFunArrayCatN<T, N>>(SignatureSpec(owner, name.c_str()));
}

// The six value classes of one count, in the order calls try them.
template <int N, size_t Size>
void CreateCount(VynFolder* owner, std::array<VynMonoFunction*, Size>& slots) {
  // Each count owns a block of six slots: N = 3 starts at 12, which puts its Float signature into
  // slot 13. N = 10 ends at slot 59, the last of the 60.
  constexpr size_t base = (N - 1) * 6;
  slots[base + 0] = CreateCat<VynObjectPtr, N>(owner);
  slots[base + 1] = CreateCat<VynFloat, N>(owner);
  slots[base + 2] = CreateCat<VynInt, N>(owner);
  slots[base + 3] = CreateCat<VynString, N>(owner);
  slots[base + 4] = CreateCat<VynFile, N>(owner);
  slots[base + 5] = CreateCat<VynEnum, N>(owner);
}

template <size_t Size, int... Counts>
void CreateCounts(VynFolder* owner, std::array<VynMonoFunction*, Size>& slots, std::integer_sequence<int, Counts...>) {
  (CreateCount<Counts + 1>(owner, slots), ...);
}

template <class T>
VynMonoFunction* CreateFlat(VynFolder* owner) {
  // Flatten has a single count, so its signatures carry the bare stem, such as "FloatFunction",
  // without a number.
  return CreateMember<VynMonoFunArrayCat1<T>>(SignatureSpec(owner, VynValueStem<T>::kStem));
}

}  // namespace

VynFunArrayCat::VynFunArrayCat(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunInit(owner, name, std::move(attributes)) {
  CreateCounts(this, signatures_, std::make_integer_sequence<int, 10>{});
}

VynFunArrayFlatten::VynFunArrayFlatten(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunInit(owner, name, std::move(attributes)) {
  // A braced list is evaluated from left to right, so the members are created in the same order as
  // their slots. Reordering the entries would also reorder the signatures in the folder.
  signatures_ = {CreateFlat<VynObjectPtr>(this), CreateFlat<VynFloat>(this), CreateFlat<VynInt>(this),
                 CreateFlat<VynString>(this),    CreateFlat<VynFile>(this),  CreateFlat<VynEnum>(this)};
}
