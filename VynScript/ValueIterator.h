#pragma once
/// A depth-first walk over the values of an object tree. It yields them in
/// the exact reverse of their declaration order: the last member of a folder,
/// and the last values inside it, come first. References and other objects
/// that are neither folders nor values are passed over, not followed.

#include <vector>

class VynObject;
class VynValue;

class ValueIterator {
 public:
  /// The end position: an empty stack.
  ValueIterator() = default;
  /// The first value of the walk from the start object (the start object
  /// itself when it is a value); End when the tree holds none.
  static ValueIterator Begin(VynObject* start);
  static ValueIterator End() { return ValueIterator(); }

  /// The value at this position; not at End.
  VynValue* Current() const;
  /// Moves to the next value, or to End.
  void Next();
  bool IsEnd() const { return stack_.empty(); }

  VynValue* operator*() const { return Current(); }
  ValueIterator& operator++() {
    Next();
    return *this;
  }
  /// Two positions are equal when their stacks hold the same objects.
  friend bool operator==(const ValueIterator& a, const ValueIterator& b) { return a.stack_ == b.stack_; }

 private:
  std::vector<VynObject*> stack_;
};

/// Range form: for (VynValue* v : ValuesOf(root)).
struct ValuesOf {
  VynObject* start;
  ValueIterator begin() const { return ValueIterator::Begin(start); }
  ValueIterator end() const { return ValueIterator::End(); }
};
