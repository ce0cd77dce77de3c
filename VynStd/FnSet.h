#pragma once
/// The set functions "set_union" (one to ten arguments), "set_difference"
/// and "set_intersection" (two to ten): arrays of one value type taken as
/// sets, answered as one-dimensional arrays sorted by the element ordering
/// (FnSetOrder.h), free of duplicates.

#include <vector>

#include "VynStd/StdPlaceholders.h"

class VynMonoFunction;

/// "set_union": every element of every argument, each once.
class VynFunSetUnion : public VynFunInit {
  VYN_RUNTIME_CLASS(VynFunSetUnion)
  /// Creates the 60 signatures: counts 1 to 10, within one count the value
  /// classes ObjectPtr, Float, Int, String, File, Enum.
  VynFunSetUnion(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  /// The signatures in creation order (the folder owns them).
  const std::vector<VynMonoFunction*>& GetSignatureSlots() const { return slots_; }

 private:
  std::vector<VynMonoFunction*> slots_;
};

/// "set_difference": the first argument's elements that no other holds.
class VynFunSetDifference : public VynFunInit {
  VYN_RUNTIME_CLASS(VynFunSetDifference)
  /// Creates the 54 signatures of counts 2 to 10, ordered as the union's.
  VynFunSetDifference(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  const std::vector<VynMonoFunction*>& GetSignatureSlots() const { return slots_; }

 private:
  std::vector<VynMonoFunction*> slots_;
};

/// "set_intersection": the first argument's elements that every other holds.
class VynFunSetIntersection : public VynFunInit {
  VYN_RUNTIME_CLASS(VynFunSetIntersection)
  /// Creates the 54 signatures of counts 2 to 10, ordered as the union's.
  VynFunSetIntersection(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  const std::vector<VynMonoFunction*>& GetSignatureSlots() const { return slots_; }

 private:
  std::vector<VynMonoFunction*> slots_;
};
