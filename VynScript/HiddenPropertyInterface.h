#pragma once
/// The virtual base of every script object that answers whether the object is
/// explicitly hidden from listings. Folders that mix in HiddenProperty answer
/// from their member "Hidden"; every other object is explicitly not hidden.

/// hidden is the answer; set tells whether the object has an explicit answer.
struct HiddenState {
  bool hidden;
  bool set;
};

class HiddenPropertyInterface {
 public:
  virtual ~HiddenPropertyInterface() = default;
  /// Explicitly not hidden: {false, true}.
  virtual HiddenState GetHiddenState() const { return {false, true}; }
};
