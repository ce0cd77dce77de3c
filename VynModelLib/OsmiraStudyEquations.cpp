// The body study's part of a recruitment step: the recruited muscles with
// their columns, the right-hand side and the reaction columns by kind, all in
// work arrays sized at set-up, and the hand-over of the muscle forces.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "VynModelLib/OsmiraStudy.h"
#include "VynModelLib/PairLanes.h"
#include "VynModelLib/VynMuscle.h"
#include "VynModelLib/VynReacForce.h"
#include "VynModelLib/VynSeg.h"
#include "VynScript/VynValueCallback.h"

namespace {

// Six numbers as three pairs (each lane the scalar product and sum of its
// element, so the results are those of the loops over the six).
using pairlanes::Load;
using pairlanes::Pair;
using pairlanes::Store;

// out += Σc fin[c]·(row c of rows), the components one after the other.
void AddForceRows(double* out, const double* rows, std::span<const double> fin) {
  Pair sums[3] = {Load(out), Load(out + 2), Load(out + 4)};
  for (size_t c = 0; c < fin.size(); ++c, rows += 6) {
    const Pair f = {fin[c], fin[c]};
    for (size_t k = 0; k < 3; ++k) sums[k] += f * Load(rows + 2 * k);
  }
  for (size_t k = 0; k < 3; ++k) Store(out + 2 * k, sums[k]);
}

// out := g·row.
void ScaleRow(double* out, const double* row, double g) {
  const Pair f = {g, g};
  for (size_t k = 0; k < 3; ++k) Store(out + 2 * k, f * Load(row + 2 * k));
}

}  // namespace

void OsmiraStudy::BuildMuscleEquations(double threshold) {
  // The kinematics of the step have just brought the muscle paths to this
  // posture; only the force level is new.
  RefreshForces();
  recruited_.clear();
  for (VynMuscle* muscle : muscles_) {
    if (muscle->GetStrength() > threshold)
      recruited_.push_back(muscle);
    else
      muscle->SetRecruitedForce(0.0);
  }

  // The right-hand side is −(inertia and gravity wrenches + Σ applied-force
  // rows · forces) and a muscle's column is its row times its force gradient,
  // turned by the side the muscle pulls from (its unknown is its activity). An
  // applied force acts on a few segments only, so both are summed block by
  // block from the segments it depends on rather than from the full Jacobian of
  // all applied forces: the same products in the same order, without the rows'
  // zeros.
  GetAppliedForceEngine().CallAll();
  const std::vector<VynSeg*>& segments = GetSegments();
  const std::vector<VynAppliedForce*>& forces = GetAppliedForces();
  const size_t m = equationCount_;
  const size_t nSeg = segments.size();
  const size_t n = forces.size();
  double* rhs = GetRightHandSideWork().data();
  std::fill(rhs, rhs + m, 0.0);
  const VynSeg::AReferenceMotion reference = VynSeg::AReferenceMotion::Of(GetReferenceFrame(), this);
  for (size_t i = 0; i < nSeg; ++i) segments[i]->AddInertiaAndGravityWrench(rhs + 6 * i, reference);
  // The forces' rows are read where their measures keep them; a segment a
  // measure does not keep has zero rows, written here (the work array of
  // the full Jacobian holds every force's rows, so it holds one force's).
  double* block = GetAppliedForceJacobianWork().data();
  size_t next = 0;
  // Each force's rows lie behind two reads that miss the cache, the
  // measure's line of buffers and then the blocks: both are fetched a few
  // forces ahead, the line before the blocks, so the loop does not wait.
  for (size_t j = 0; j < n; ++j) {
    if (j + 4 < n) forces[j + 4]->PrefetchSegmentBuffers();
    if (j + 2 < n) forces[j + 2]->PrefetchSegmentJacobianRows();
    VynAppliedForce* force = forces[j];
    const std::span<double> fin = force->GetFin();
    const std::span<const uint32_t> reached = GetDependentSegments(1, j);
    double* column = nullptr;
    double g = 0.0;
    if (next < recruited_.size() && force == recruited_[next]) {
      const VynMuscle* muscle = recruited_[next];
      g = muscle->GetDirection() < 0 ? -muscle->GetForceGradient() : muscle->GetForceGradient();
      column = muscleColumns_.data() + next * m;
      // A force reaches the same segments every step, so a place that held
      // this force last step has its blocks marked as they must be.
      if (columnHolders_[next] != force) {
        MarkReachedBlocks(reached, column, columnBlocks_.data() + next * nSeg);
        columnHolders_[next] = force;
      }
      ++next;
    }
    for (const uint32_t i : reached) {
      const double* rows = force->FindSegmentJacobianRows(segments[i]);
      if (rows == nullptr) {
        std::fill_n(block, 6 * fin.size(), 0.0);
        rows = block;
      }
      AddForceRows(rhs + 6 * i, rows, fin);
      if (column != nullptr) ScaleRow(column + 6 * i, rows, g);
    }
  }
  // A recruited muscle the force list did not reach keeps a zero column.
  for (size_t s = next; s < recruited_.size(); ++s) {
    MarkReachedBlocks({}, muscleColumns_.data() + s * m, columnBlocks_.data() + s * nSeg);
    columnHolders_[s] = nullptr;
  }
  for (size_t k = 0; k < m; ++k) rhs[k] = -rhs[k];

  ClassifyReactions();
  components_.clear();
  for (VynReacForce* reaction : GetReactions())
    for (int32_t b = 0; b < reaction->GetDim(); ++b) components_.push_back({reaction, b});
  double* columns[6] = {};
  for (int32_t kind = 1; kind <= 5; ++kind)
    if (GetSizes().kindCount[kind] > 0) columns[kind] = reactionColumns_[kind].data();
  // The kinds count as filled only once the fill is complete: one stopped
  // by an error leaves the next to clear the columns.
  const bool kept = FilledKindsAreCurrent();
  reactionColumnsFilled_ = false;
  // The elimination reads the kind-1 block by the groups the fill reached:
  // the rest of it is zeros no step writes, which would come from memory.
  uint8_t* reached[6] = {};
  reached[1] = reachedGroups_.data();
  GetReactionColumnsByKind(columns, kept, reached);
  if (!kept) {
    filledKinds_.resize(components_.size());
    for (size_t i = 0; i < components_.size(); ++i) filledKinds_[i] = GetReactionKind(i);
  }
  reactionColumnsFilled_ = true;
}

bool OsmiraStudy::FilledKindsAreCurrent() const {
  const size_t count = components_.size();
  bool same = reactionColumnsFilled_ && filledKinds_.size() == count;
  for (size_t i = 0; same && i < count; ++i) same = filledKinds_[i] == GetReactionKind(i);
  return same;
}

// A column is mostly zeros: only the blocks another muscle left in this
// place and this one does not reach are cleared, not the whole column.
void OsmiraStudy::MarkReachedBlocks(std::span<const uint32_t> reached, double* column, uint8_t* written) const {
  const uint32_t* nextReached = reached.data();
  const uint32_t* const endReached = nextReached + reached.size();
  const size_t nSeg = GetSegments().size();
  for (size_t i = 0; i < nSeg; ++i) {
    if (nextReached != endReached && *nextReached == i) {
      written[i] = 1;
      ++nextReached;
    } else if (written[i] != 0) {
      std::fill(column + 6 * i, column + 6 * i + 6, 0.0);
      written[i] = 0;
    }
  }
}

const double* OsmiraStudy::GetEquationRhs() { return GetRightHandSideWork().data(); }

void OsmiraStudy::SetMuscleForces(const double* forces) {
  for (size_t i = 0; i < recruited_.size(); ++i) recruited_[i]->SetRecruitedForce(forces[i]);
}
