#pragma once
/// Direct solvers for the linear systems of one wrapping string: every mesh
/// point is coupled to its two neighbours on its three position components
/// only, and carries its own small block (3 x 3, or 4 x 4 and 5 x 5 when one
/// or two contact multipliers join it). Block Thomas eliminations without
/// pivoting between blocks, in the direction that keeps long free runs on
/// scalar reciprocals, and a condensation that removes the free points
/// between contacts. Also the small in-place inversions the blocks need.

#include <vector>

namespace wrapsolve {

/// Thomas algorithm; false (d untouched) unless the four lists have one
/// length n > 2. d receives the solution.
bool SolveTridiagonal(const std::vector<double>& a, const std::vector<double>& b, const std::vector<double>& c,
                      std::vector<double>& d);

/// Determinant of the leading n x n part of a matrix of row stride 5.
double BlockDeterminant(const double* m, int n);
/// Inverse of the leading n x n part (row stride 5) by cofactors; false
/// and unchanged when the determinant is exactly 0.
bool BlockInverse(double* m, int n);
/// In-place inversions with row stride 3, 3, 4 and 5; false and unchanged
/// when the determinant is exactly 0.
bool Invert3x3(double* m);
bool InvertSymmetric3x3(double* m);
bool Invert4x4(double* m);
bool Invert5x5(double* m);
/// In-place inversion of a 4 x 4 or 5 x 5 block (row stride a) through the
/// inverse of its leading 3 x 3 part and the Schur complement of that part:
/// the form the solvers use. A leading part that is singular or nearly so
/// takes Invert4x4 / Invert5x5 instead. False and unchanged when the block
/// is singular or a is not 4 or 5.
bool InvertBordered(double* m, int a);

/// Scratch of the solvers, sized on first use and kept, so that repeated
/// solves of one string allocate nothing.
struct StringWork {
  std::vector<double> W, y, d, blocks, rhs, coupling;
  std::vector<int> kept;
  std::vector<char> bits;
  void Reserve(int n);
};

/// The string's fixed data for the condensation: current mesh points (3
/// each) and the two via points.
struct StringGeometry {
  const double* points;
  const double* start;
  const double* end;
};

/// Point i is free when isFree[i] is non-zero. blocks: n entries of 25
/// numbers holding an a x a block with row stride a; rhs: n entries of 5.

/// 3 x 3 blocks, plain couplings; adds 2 to the blocks' diagonals in place.
/// False unless n > 2 and nBlocks == n, or when a block is singular.
bool SolveBlockTridiagonal3(const char* isFree, int n, int nBlocks, double* blocks, double* rhs, StringWork& work);

/// Block size a (3, 4 or 5); coupling c_0 .. c_n when nCoupling > n, else
/// plain -1 couplings. condensed forces forward elimination (needed for
/// couplings other than -1). False when n < 2, a is not 3..5 or a block is
/// singular.
bool SolveBlockTridiagonal(const char* isFree, int n, double* blocks, double* rhs, int a, const double* coupling,
                           int nCoupling, bool condensed, StringWork& work);

/// The version-4 solver: the plain system, or with condense the reduced
/// system of the contact points and the two ends, expanded by straight
/// interpolation over the free runs.
bool SolveStringSystem(const char* isFree, int n, double* blocks, double* rhs, int a, bool condense,
                       const StringGeometry& geometry, StringWork& work);

/// When set, sees every SolveStringSystem call twice: before the solve
/// (`after` false) with its inputs, and after it with the solution in rhs
/// and the result in `solved`. The version-4 benchmark records the systems
/// of a run through it.
extern void (*StringSystemWatch)(const char* isFree, int n, const double* blocks, const double* rhs, int a,
                                 bool condense, const StringGeometry& geometry, bool after, bool solved);

}  // namespace wrapsolve
