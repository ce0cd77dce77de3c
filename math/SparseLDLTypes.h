#pragma once
/// The fronts and numeric blocks of the multifrontal factorisation; shared
/// by its analysis and its numeric part only.

#include <cstddef>
#include <vector>

#include "math/SparseLDL.h"

namespace AMath::SparseLDL {

/// One supernode: its pivot columns and update rows (ascending, permuted
/// numbering) and where its update rows lie in the parent.
struct Front {
  int pivots = 0;
  int updates = 0;
  int onPivot = 0;  ///< update rows that fall on the parent's pivots (the first ones)
  std::vector<int> pivotCols;
  std::vector<int> updateRows;
  std::vector<int> map;  ///< per update row: position in the parent's pivot or update list
  Front* parent = nullptr;
  std::vector<Front*> children;
  int index = 0;  ///< position in the processing order
};

struct FrontTree {
  int n = 0;
  std::vector<Front> fronts;
  std::vector<Front*> roots;
  std::vector<Front*> order;  ///< pre-order: every descendant after its ancestors
};

/// Dense column-major blocks of one front.
struct FrontBlocks {
  std::vector<double> diag;  ///< pivots x pivots: L11 below the unit diagonal, D on it
  std::vector<double> off;   ///< updates x pivots: A21 * A11^-1
};

struct NumericFactor {
  std::vector<FrontBlocks> blocks;  ///< by processing index
  /// Where each front's pivot and update parts start in the solve's
  /// workspace, per right-hand side; count + 1 entries.
  std::vector<size_t> pivOffset, updOffset;
  std::vector<double> pivWork, updWork;  ///< the solve's workspace, reused
};

}  // namespace AMath::SparseLDL
