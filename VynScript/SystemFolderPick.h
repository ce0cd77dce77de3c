#pragma once
/// Pick lists: the members of one class in an owner folder, cached until the
/// owner's member list changes. A pick registers with its owner folder, which
/// owns it from then on; the holder keeps a plain pointer.

#include <cstdint>
#include <cstring>
#include <vector>

#include "VynScript/ClassTable.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynPickI.h"

/// The stamp every pick keeps: the owner's change counter at its last refresh.
class VynPickBase : public VynPickI {
 public:
  int32_t GetStamp() const { return stamp_; }

 protected:
  int32_t stamp_ = 0;
};

/// The element pointers, not owned.
template <class T>
using VynTreeArray = std::vector<T*>;

/// Lists every occurrence, also an object reached twice through references.
template <class T>
class VynPick_PickPolicy : public VynPickBase {
 protected:
  static constexpr bool kPickOnce = false;
  VynTreeArray<T> elements_;
};

/// Lists each object once, at its first occurrence.
template <class T>
class VynPickOnce_PickPolicy : public VynPickBase {
 protected:
  static constexpr bool kPickOnce = true;
  VynTreeArray<T> elements_;
};

/// The members of class T (or derived) of one owner folder, references
/// replaced by their targets, in member order.
template <class T, class Policy>
class VynPick : public Policy {
 public:
  /// Empty, stamp 0; the owner owns the pick from here on.
  explicit VynPick(VynFolder* owner) : owner_(owner) { owner_->AddPick(this); }

  VynFolder* GetOwner() const { return owner_; }

  void Refresh() override {
    this->elements_.clear();
    // Each pass marks with a number of its own, so that an object seen in
    // an earlier pass is never taken for one already listed in this pass.
    const int32_t pass = ++passCount_;
    if (owner_->IsFolder()) {
      const VynRuntimeClass* wanted = RuntimeClassOf(VynTypeTag<T>{});
      for (VynObject* member : owner_->GetMembers()) {
        VynObject* object = member->IsRefObject() ? member->GetReferenceTarget() : member;
        if (object == nullptr || !object->IsKindOf(wanted)) continue;
        if constexpr (Policy::kPickOnce) {
          if (object->MarkPicked(pass, this) == 1) continue;
        }
        this->elements_.push_back(static_cast<T*>(object));
      }
    }
    this->stamp_ = owner_->GetChangeCounter();
  }

  /// Refreshes when the owner changed since the last refresh.
  void RefreshIfStale() {
    if (this->stamp_ != owner_->GetChangeCounter()) Refresh();
  }
  /// std::out_of_range for an index not below the element count.
  T* GetAt(size_t index) {
    RefreshIfStale();
    return this->elements_.at(index);
  }
  size_t Size() {
    RefreshIfStale();
    return this->elements_.size();
  }
  /// Position of the first element named exactly name; -1 when none.
  int32_t IndexOf(const char* name) {
    RefreshIfStale();
    const size_t length = std::strlen(name);
    for (size_t i = 0; i < this->elements_.size(); ++i) {
      const ACollectedStr& own = this->elements_[i]->GetName();
      if (own.Length() == length && std::memcmp(own.CStr(), name, length) == 0) return static_cast<int32_t>(i);
    }
    return -1;
  }

 private:
  VynFolder* owner_;
  int32_t passCount_ = 0;
};
