#pragma once
/// Shapes of value data. A shape is an immutable descriptor shared by every
/// data object with the same extent list: data objects point at it and never
/// own it, so making or copying data allocates no shape, and two shapes are
/// the same exactly when their pointers are.

#include <cstdint>
#include <string>
#include <vector>

/// The extents of the dimensions of one data shape, with its row-major strides
/// and element count. Extent lists end with kTerminator; an extent of kOpen is
/// an open extent whose size is not known yet.
class ADimensions {
 public:
  static constexpr int32_t kTerminator = -2;
  static constexpr int32_t kOpen = -1;

  enum State : int32_t { kUndefined = 0, kOpenShape = 1, kDefined = 2 };

  /// A descriptor of the first n extents of list. The entry at position n
  /// becomes the terminator unless it already is one or is an open extent
  /// (which then stays and makes the shape open). Code shares descriptors
  /// through Assign; this constructor exists for the shared table.
  ADimensions(int32_t n, const int32_t* list);

  /// The shared descriptor of an extent list ended by kTerminator, made on
  /// first use and kept until the process ends; null gives the undefined
  /// shape.
  static const ADimensions* Assign(const int32_t* list);
  static void Assign(const ADimensions*& target, const int32_t* list) { target = Assign(list); }
  /// The one undefined shape: no dimensions, no elements, empty lists.
  static const ADimensions* Undefined();
  /// The shared scalar shape: no dimensions, one element.
  static const ADimensions* Scalar();

  /// Points target at the shape whose extent at dimension index is extent. An
  /// index equal to the dimension count adds a dimension; a larger index
  /// leaves the shape as it was, because the gap ends the list first.
  static void SetExtent(const ADimensions*& target, int32_t extent, int32_t index);

  State GetState() const { return state_; }
  bool IsDefined() const { return state_ == kDefined; }
  int32_t GetDimensionCount() const { return dimensionCount_; }
  /// Product of the extents of a defined shape (1 for a scalar); 0 otherwise.
  int32_t GetElementCount() const { return elementCount_; }
  /// The extent list with its terminator; empty for the undefined shape.
  const std::vector<int32_t>& GetExtents() const { return extents_; }
  /// Row-major strides, one per dimension plus a final 0; all 0 unless the
  /// shape is defined.
  const std::vector<int32_t>& GetStrides() const { return strides_; }

  /// Sum of index times stride over the dimensions.
  int32_t LinearIndex(const int32_t* indices) const;
  /// True when this shape is undefined, or when the list has the same length
  /// and every extent equals this shape's or this shape's is open.
  bool Matches(const std::vector<int32_t>& list) const;
  /// True when the list is this shape's list, terminator included.
  bool Equals(const std::vector<int32_t>& list) const { return extents_ == list; }
  /// Appends "[Undefined]", or one "[extent]" per dimension ("[ ]" when open);
  /// a scalar appends nothing.
  void ToString(std::string& out) const;

 private:
  ADimensions() = default;  // the undefined shape
  void Set(int32_t n, const int32_t* list);

  std::vector<int32_t> extents_;
  State state_ = kUndefined;
  std::vector<int32_t> strides_;
  int32_t dimensionCount_ = 0;
  int32_t elementCount_ = 0;
};
