#pragma once
/// Lets an object that derives costly data from one of its values recompute
/// it only when the inputs of that value changed: the cache keeps a copy of
/// every entry of the value's dependency list and tells whether the entries
/// still equal it. The owner asks IsUnchanged, recomputes when it answers
/// false, and then calls TakeSnapshot.

#include <cstdint>
#include <memory>
#include <vector>

class AData;
class VynValue;

/// The snapshot of the dependencies of one watched value.
class AValueDependencyCache {
 public:
  /// Starts empty: the first IsUnchanged answers false for a value with
  /// dependencies and true for a value without any.
  explicit AValueDependencyCache(const VynValue* watched) : watched_(watched) {}
  AValueDependencyCache(const AValueDependencyCache&) = delete;
  AValueDependencyCache& operator=(const AValueDependencyCache&) = delete;
  virtual ~AValueDependencyCache();

  /// True when the dependency list has as many entries as the snapshot and
  /// each entry holds the element count and elements of its snapshot. Float
  /// and Int elements compare bit for bit (-0.0 differs from 0.0, a NaN
  /// equals the same NaN); strings by text, files by their records, states
  /// and objects by identity.
  virtual bool IsUnchanged() const;
  /// Copies the entries' elements into the snapshot; rebuilds it when the
  /// list's length or an entry's presence or element count changed.
  virtual void TakeSnapshot();

 private:
  const VynValue* watched_;
  /// One element count per dependency entry; 0 for an entry without data.
  std::vector<int64_t> counts_;
  /// One copy per dependency entry; null for an entry without data.
  std::vector<std::unique_ptr<AData>> snapshots_;
};
