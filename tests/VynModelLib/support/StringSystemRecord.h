#pragma once
// String systems as a watcher of SolveStringSystem is shown them, with the
// solutions their solves gave, and the watcher that records them: the test
// that the watcher sees what was solved and the version-4 benchmark's floor
// row, which solves a run's systems again, share them.

#include <algorithm>
#include <vector>

#include "VynModelLib/StringSolvers.h"

namespace wraptest {

/// One system with the result and solution of its solve.
struct RecordedSystem {
  std::vector<char> isFree;
  int n = 0, a = 0;
  bool condense = false, solved = false;
  std::vector<double> blocks, rhs, points, solution;
  double start[3] = {}, end[3] = {};

  wrapsolve::StringGeometry Geometry() const { return {points.data(), start, end}; }
};

/// Where RecordSystem appends while it is the watcher.
inline std::vector<RecordedSystem>* gRecordedSystems = nullptr;

/// The watcher: copies each system's inputs before its solve (the geometry
/// only when condensing reads it) and its solution after.
inline void RecordSystem(const char* isFree, int n, const double* blocks, const double* rhs, int a, bool condense,
                         const wrapsolve::StringGeometry& geometry, bool after, bool solved) {
  if (after) {
    gRecordedSystems->back().solution.assign(rhs, rhs + 5 * n);
    gRecordedSystems->back().solved = solved;
    return;
  }
  RecordedSystem& r = gRecordedSystems->emplace_back();
  r.isFree.assign(isFree, isFree + n);
  r.n = n;
  r.a = a;
  r.condense = condense;
  r.blocks.assign(blocks, blocks + 25 * n);
  r.rhs.assign(rhs, rhs + 5 * n);
  if (!condense) return;
  r.points.assign(geometry.points, geometry.points + 3 * n);
  std::copy(geometry.start, geometry.start + 3, r.start);
  std::copy(geometry.end, geometry.end + 3, r.end);
}

}  // namespace wraptest
