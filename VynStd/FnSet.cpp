/*
 * Creates the signatures of the three set functions when their objects are constructed: for each
 * supported argument count, one signature per value class. The constructors differ only in the
 * signature template and the list of counts, and slots_ receives the pointers in creation order.
 */
#include "VynStd/FnSet.h"

#include <string>
#include <utility>

#include "VynScript/ClassRecordImpl.h"
#include "VynStd/FnArrBase.h"
#include "VynStd/FnSetSignature.h"

VYN_IMPLEMENT_CLASS(VynFunSetUnion)
VYN_IMPLEMENT_CLASS(VynFunSetDifference)
VYN_IMPLEMENT_CLASS(VynFunSetIntersection)

namespace {

/// The six signatures of count N, in the value-class order of the generated
/// families, each named by its value class's stem and N ("FloatFunction3").
template <template <class, int> class Signature, int N>
void AddSignaturesOfCount(VynFunction* function, std::vector<VynMonoFunction*>& slots) {
  // The argument only carries the type from which Value is deduced; the null pointers passed below
  // are never dereferenced.
  auto create = [&]<class Value>(Value*) {
    const std::string name = VynValueStem<Value>::kStem + std::to_string(N);
    slots.push_back(CreateMember<Signature<Value, N>>(
        MemberSpec(function, name.c_str(), AMemberAttributes::Denied, AMemberAttributes::NotDefined)));
  };
  // The order of these six calls fixes the order of the slots within a count.
  create(static_cast<VynObjectPtr*>(nullptr));
  create(static_cast<VynFloat*>(nullptr));
  create(static_cast<VynInt*>(nullptr));
  create(static_cast<VynString*>(nullptr));
  create(static_cast<VynFile*>(nullptr));
  create(static_cast<VynEnum*>(nullptr));
}

/// Counts ascending in the outer loop, value classes in the inner one.
template <template <class, int> class Signature, int... Counts>
void AddSignatures(VynFunction* function, std::vector<VynMonoFunction*>& slots, std::integer_sequence<int, Counts...>) {
  (AddSignaturesOfCount<Signature, Counts>(function, slots), ...);
}

}  // namespace

VynFunSetUnion::VynFunSetUnion(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunInit(owner, name, std::move(attributes)) {
  // Ten counts of six classes make 60 signatures. The Float signature of count 3 is at index 2 * 6
  // + 1 = 13.
  AddSignatures<VynMonoFunSetUnionN>(this, slots_, std::integer_sequence<int, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10>{});
}

VynFunSetDifference::VynFunSetDifference(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunInit(owner, name, std::move(attributes)) {
  // Counts start at 2, so there are 9 * 6 = 54 signatures and those of count N begin at index 6 *
  // (N - 2).
  AddSignatures<VynMonoFunSetDifferenceN>(this, slots_, std::integer_sequence<int, 2, 3, 4, 5, 6, 7, 8, 9, 10>{});
}

VynFunSetIntersection::VynFunSetIntersection(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunInit(owner, name, std::move(attributes)) {
  // No signature takes a single argument here either, so the indices run as for the difference.
  AddSignatures<VynMonoFunSetIntersectionN>(this, slots_, std::integer_sequence<int, 2, 3, 4, 5, 6, 7, 8, 9, 10>{});
}
