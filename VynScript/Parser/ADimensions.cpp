/*
 * Turns extent lists into shared shape descriptors, so equal lists give the same pointer and
 * shapes compare by address. Assign measures a list up to its terminator, looks it up in a
 * process-wide table and builds a descriptor only on a miss; Scalar and SetExtent take the same
 * path. The undefined shape stands outside the table. Indexing, matching and printing only read a
 * finished descriptor.
 */
#include "VynScript/Parser/ADimensions.h"

#include <algorithm>
#include <map>
#include <memory>
#include <span>

namespace {

/// Orders extent lists lexicographically and lets a lookup use a list that is
/// not a vector, so finding a known shape allocates nothing.
struct ExtentListLess {
  using is_transparent = void;
  static bool Less(std::span<const int32_t> a, std::span<const int32_t> b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
  }
  bool operator()(std::span<const int32_t> a, std::span<const int32_t> b) const { return Less(a, b); }
  bool operator()(const std::vector<int32_t>& a, const std::vector<int32_t>& b) const { return a < b; }
  bool operator()(const std::vector<int32_t>& a, std::span<const int32_t> b) const { return Less(a, b); }
  bool operator()(std::span<const int32_t> a, const std::vector<int32_t>& b) const { return Less(a, b); }
};

using ShapeTable = std::map<std::vector<int32_t>, std::unique_ptr<ADimensions>, ExtentListLess>;

/// Shapes live until the process ends; the table is used on the main thread
/// only and has no lock.
ShapeTable& Shapes() {
  static ShapeTable* table = new ShapeTable;
  return *table;
}

/// The list up to and including its terminator.
std::span<const int32_t> ListOf(const int32_t* list) {
  // The list must hold a kTerminator, since nothing else stops the scan; kOpen counts as an
  // ordinary extent. {4, kOpen, kTerminator} gives a span of three entries in the caller's memory.
  size_t n = 0;
  while (list[n] != ADimensions::kTerminator) ++n;
  return {list, n + 1};
}

}  // namespace

ADimensions::ADimensions(int32_t n, const int32_t* list) {
  std::vector<int32_t> copy(list, list + n + 1);
  if (copy[n] != kTerminator && copy[n] != kOpen) copy[n] = kTerminator;
  Set(n, copy.data());
}

void ADimensions::Set(int32_t n, const int32_t* list) {
  extents_.assign(list, list + n + 1);
  dimensionCount_ = n;
  state_ = kOpenShape;
  strides_.assign(n + 1, 0);
  elementCount_ = 0;
  if (std::find(extents_.begin(), extents_.end(), kOpen) != extents_.end()) return;
  state_ = kDefined;
  int32_t stride = 1;
  // Runs from the last dimension to the first, so each stride is the product of the extents after
  // it: {2, 3, 4} gives strides 12, 4, 1 and 24 elements. With n = 0 the loop is skipped and the
  // count is 1.
  for (int32_t d = n - 1; d >= 0; --d) {
    strides_[d] = stride;
    stride *= extents_[d];
  }
  elementCount_ = stride;
}

const ADimensions* ADimensions::Undefined() {
  static const ADimensions* undefined = new ADimensions;
  return undefined;
}

const ADimensions* ADimensions::Scalar() {
  static const ADimensions* scalar = [] {
    const int32_t list[] = {kTerminator};
    return Assign(list);
  }();
  return scalar;
}

const ADimensions* ADimensions::Assign(const int32_t* list) {
  if (list == nullptr) return Undefined();
  const std::span<const int32_t> key = ListOf(list);
  ShapeTable& shapes = Shapes();
  auto it = shapes.find(key);
  if (it == shapes.end()) {
    const auto n = static_cast<int32_t>(key.size() - 1);
    it = shapes.emplace(std::vector<int32_t>(key.begin(), key.end()), std::make_unique<ADimensions>(n, list)).first;
  }
  return it->second.get();
}

void ADimensions::SetExtent(const ADimensions*& target, int32_t extent, int32_t index) {
  std::vector<int32_t> list = target->extents_;
  // The new entries are terminators, so the list is still ended after the write. On {4, 5}, index
  // 2 with extent 6 yields {4, 5, 6}; index 3 leaves a terminator at position 2, where Assign
  // stops, and {4, 5} comes back.
  if (index >= target->dimensionCount_) list.resize(index + 2, kTerminator);
  list[index] = extent;
  target = Assign(list.data());
}

int32_t ADimensions::LinearIndex(const int32_t* indices) const {
  int32_t linear = 0;
  for (int32_t d = 0; d < dimensionCount_; ++d) linear += indices[d] * strides_[d];
  return linear;
}

bool ADimensions::Matches(const std::vector<int32_t>& list) const {
  if (state_ == kUndefined) return true;
  // Equal lengths let the loop index both lists by the same d. An open extent of this shape
  // accepts any value, but an open entry in list matches only an open extent.
  if (list.size() != extents_.size()) return false;
  for (size_t d = 0; d < list.size(); ++d) {
    if (extents_[d] != list[d] && extents_[d] != kOpen) return false;
  }
  return true;
}

void ADimensions::ToString(std::string& out) const {
  if (state_ == kUndefined) {
    out += "[Undefined]";
    return;
  }
  for (int32_t d = 0; d < dimensionCount_; ++d) {
    if (extents_[d] == kOpen) {
      out += "[ ]";
    } else {
      out += '[';
      out += std::to_string(extents_[d]);
      out += ']';
    }
  }
}
