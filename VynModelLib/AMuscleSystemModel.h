#pragma once
/// The recruitment problem of one step of a body study: the recruited
/// muscles' activities and the reactions that carry a sign restriction or a
/// force constraint are the unknowns; the reactions without either are
/// eliminated from the equilibrium equations first and recovered from the
/// solution afterwards.

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "musc/MuscleSystemModel.h"

class OsmiraStudy;
class VynForceConOnMuscleActivity;
class VynForceConstraint;
class VynMuscle;

namespace AMusc {

namespace detail {
/// A window of eight places of a reduced column that a segment's
/// multipliers reach: where its six rows of multipliers start, and its
/// first place in a column.
struct AChunkReach {
  uint32_t multipliers;
  uint32_t entries;
};
}  // namespace detail

class CMuscleSystemModelForOsmiraStudy : public CMuscleSystemModel {
 public:
  CMuscleSystemModelForOsmiraStudy(OsmiraStudy* study, double primaryLowerLimit, bool includeForceDepKinReactions);
  ~CMuscleSystemModelForOsmiraStudy() override;

  t_ErrVal Update() override;
  void Reserved1() override {}
  void Reserved2() override {}
  void Reserved3() override {}

  /// Muscle forces, reaction forces and the study's largest activity from a
  /// solution of NumUnknowns values; null writes every unknown as 0.
  void StoreSolution(const AMath::LinAlg::MatrixFC<double>* solution);

  OsmiraStudy* Study;
  double PrimaryLowerLimit;
  int32_t NumStudyEquations = 0;
  int32_t NumAllUnknowns = 0;
  int32_t ReactionRank = 0;
  /// The study's right-hand side of the step, all NumStudyEquations rows.
  std::unique_ptr<AMath::LinAlg::MatrixFR<double>> FullRhs;
  std::vector<int32_t> RowPermutation;
  std::vector<int32_t> ColumnPermutation;
  bool IncludeForceDepKinReactions;

 private:
  /// An unknown's column of the study's equations: its first entry and the
  /// distance between its entries. It points into the study's work arrays,
  /// which keep their place from the assembly to the write-back.
  struct AColumn {
    const double* data;
    size_t stride;
    /// A muscle's flags of the segments' six rows it holds, else none.
    const uint8_t* blocks = nullptr;
  };

  /// Answers the eliminated reactions' columns, row by row: the study's
  /// kind-1 block, or reactions_ where force-dependent reactions join them.
  const double* AssembleFullSystem(int32_t c1, int32_t c5);
  /// Factorises the eliminated reactions' columns and forms the equations
  /// from the rank on, which are free of them.
  /// reactions holds their columns row by row (q of them); reached, when
  /// given, marks the groups of each row that may hold other than +0 (the
  /// study's marks of its kind-1 block).
  void EliminateReactions(const double* reactions, int32_t q, const uint8_t* reached = nullptr);
  /// Adds the column's share of the reduced equations to out
  /// (NumEquations entries, one after the other).
  void AddReducedColumn(const AColumn& column, double* out) const;
  /// Lays out each segment's share of the multipliers for
  /// ReduceColumnByBlocks; false where that cannot give the sums of
  /// AddReducedColumn (equations not in segments' blocks of six, a
  /// multiplier that is not finite).
  bool LayOutBlockMultipliers(size_t chunks);
  /// The eliminated reactions that balance the muscles and free reactions x
  /// (NumUnknowns values), into x's entries from NumUnknowns on.
  void RecoverReactions(std::vector<double>& x);
  void ReportRedundantReactions(int32_t q);
  void BuildConstraintRows();
  void AddForceConstraintRows(VynForceConstraint* constraint);
  void AddActivityRows(VynForceConOnMuscleActivity* constraint);
  /// The unknown of a reaction component; -1 when it has none.
  int32_t UnknownOfComponent(size_t component) const;

  std::map<const VynMuscle*, int32_t> muscleNumbers_;
  std::vector<int32_t> componentUnknowns_;
  std::vector<AColumn> columns_;
  /// Kept from step to step so that a step allocates nothing: the
  /// eliminated reactions' columns with the force-dependent ones (row by
  /// row), their factors by columns
  /// (below the rank, L21's columns each turned into its column of X in
  /// place: the multipliers that clear the reactions from the rows beyond
  /// the rank), the residual and reactions of the write-back, and the
  /// solution with and without strengths.
  std::vector<double> reactions_, factor_, residual_, x_, f_;
  /// The place of each study equation in the factor's row order.
  std::vector<int32_t> rowPosition_;
  /// The multipliers' nonzero entries column by column, and each column's
  /// range in these lists.
  /// Each entry's row and its value.
  std::vector<uint32_t> multiplierRows_;
  std::vector<double> multiplierValues_;
  std::vector<std::pair<size_t, size_t>> multiplierColumns_;
  /// What each study equation adds to the reduced equations, as a range of
  /// the entries: a pivot row's multipliers' column, or for a row beyond
  /// the rank one entry of -1 in its own reduced equation.
  std::vector<std::pair<size_t, size_t>> rowTerms_;
  /// The multipliers of each segment's six equations by windows of eight
  /// consecutive places of a reduced column: for segment b and each of its
  /// windows, six rows (one per equation) of the window's entries, zero
  /// where an equation does not reach; the windows of each segment, in
  /// order, and each segment's range of that list.
  std::vector<double> blockMultipliers_;
  std::vector<detail::AChunkReach> blockChunks_;
  std::vector<uint32_t> blockChunkRanges_;
  /// The place of each reduced equation in a reduced column: the equations
  /// a segment reaches lie close together there, so that its windows are
  /// few. Each row of the equilibrium matrix is read from its place.
  std::vector<uint32_t> equationPlaces_;
  /// The reduced equation at each place.
  std::vector<uint32_t> placeRows_;
  /// Scratch of the layout: each equation's first and last reaching
  /// segment and count of reaching segments, and the equations in place
  /// order.
  std::vector<uint32_t> firstReach_, lastReach_, reachCount_, placeOrder_;
  /// While a segment's windows are laid out: 0 for a place it does not
  /// reach, 1 for one not yet in a window, else 2 + the window's number.
  std::vector<uint32_t> placeMarks_;
  /// The layout of the last step, kept while the multipliers keep their
  /// pattern (the equation of each term, segment by segment, and where
  /// each study equation's terms end in that list), which a posture moves
  /// only when the factor pivots differently: each term's place among the
  /// windows' multipliers, whose other entries stay zeros.
  std::vector<uint32_t> keptTermRows_, keptTermEnds_, keptTermPlaces_;
  size_t keptWidth_ = 0;
  bool layoutKept_ = false;
  /// A group of reduced columns, each whole chunks long with its entries at
  /// the equations' places, before they are written into the equilibrium
  /// matrix by rows.
  std::vector<double> reducedGroup_;
  /// Each row's largest magnitude in the matrix, first by the lanes of a
  /// group's columns.
  std::vector<double> rowLargests_;
  /// The reaction component of each eliminated column.
  std::vector<size_t> eliminatedComponents_;
  size_t nextInequality_ = 0, nextEquality_ = 0, nextCone_ = 0;
};

}  // namespace AMusc
