#pragma once
/// The interface of a pick list, a cached list of the members of one class in
/// an owner folder. A pick registers with its owner folder, which owns it from
/// then on and refreshes every pick when its change counter wraps to 0.

class VynPickI {
 public:
  VynPickI() = default;
  VynPickI(const VynPickI&) = delete;
  VynPickI& operator=(const VynPickI&) = delete;
  virtual ~VynPickI() = default;
  /// Rebuilds the list and takes the owner's current change counter as stamp.
  virtual void Refresh() = 0;
};
