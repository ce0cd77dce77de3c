// What the solvers read and write of a mechanical study, on flat arrays the
// caller sizes from the study's system sizes.
#include <algorithm>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynMechStudyBase.h"
#include "VynModelLib/VynSeg.h"
#include "VynModelLib/VynSegKernels.h"
#include "VynScript/VynValueCallback.h"
#include "VynScript/VynValueClasses.h"
#include "mech/KinematicModel.h"

namespace {

// Row k of L(e): the Euler-parameter rates are ½·L(e)ᵀ·ω′.
void LRows(const double e[4], double L[12]) {
  // L is stored row by row as 3 rows of 4, and each row is orthogonal to e. For e = (1, 0, 0, 0)
  // the rows are (0, 1, 0, 0), (0, 0, 1, 0) and (0, 0, 0, 1).
  const double rows[12] = {-e[1], e[0], e[3], -e[2], -e[2], -e[3], e[0], e[1], -e[3], e[2], -e[1], e[0]};
  std::copy(rows, rows + 12, L);
}

// A constraint row's seven position columns of one segment from its six
// velocity columns b: the rotation part through the Euler parameters' L.
void PositionColumns(const double* b, const double* L, double* row) {
  row[0] = b[0];
  row[1] = b[1];
  row[2] = b[2];
  // The factor 2 undoes the ½ in the rate formula: for a unit e, ω′ = 2·L·ė, so the new row times
  // the coordinate rates gives the same number as b times the velocities. With e = (1, 0, 0, 0)
  // and a rotation part (0, 0, 1), row[3..6] becomes 0, 0, 0, 2.
  for (int m = 0; m < 4; ++m) row[3 + m] = 2.0 * (b[3] * L[m] + b[4] * L[4 + m] + b[5] * L[8 + m]);
}

// Appends `dim` rows, each with `width` columns per segment of `segments`,
// and returns where the first row's values start.
size_t AppendRows(AMech::CSparseRows& out, std::span<const uint32_t> segments, int32_t dim, int width) {
  // An index is returned and not a pointer, because adding entries may move the storage of the
  // vector.
  const size_t first = out.values.size();
  for (int32_t k = 0; k < dim; ++k) {
    // The zeros fix the sparsity pattern, and the caller fills the values in afterwards. Row k
    // holds the listed segments side by side, so the block of the s-th one starts at first +
    // k·width·segments.size() + width·s. With width 7 and segments {2, 5}, each row gets columns
    // 14 to 20 and 35 to 41, and row 1 of the second segment starts at first + 21.
    for (uint32_t i : segments)
      for (int c = 0; c < width; ++c) out.Add(width * static_cast<int>(i) + c, 0.0);
    out.EndRow();
  }
  return first;
}

}  // namespace

// ---- Coordinates ----

void VynMechStudyBase::GetAllPosCoords(double* q) const {
  // Position coordinates take seven places per segment, three for translation and four Euler
  // parameters; velocities and accelerations take six. Segment 2 therefore starts at 14 here and
  // at 12 in the velocity array.
  for (size_t i = 0; i < segments_.size(); ++i) segments_[i]->GetPosCoords(q + 7 * i);
}

void VynMechStudyBase::SetAllPosCoords(const double* q) {
  for (size_t i = 0; i < segments_.size(); ++i) segments_[i]->SetPosCoords(q + 7 * i);
  // Every segment has its new coordinates before the levels run, because a constraint may read
  // several segments. The call also marks earlier velocities as outdated, so velocities are to be
  // set after positions.
  UpdatePositions();
}

void VynMechStudyBase::GetAllVelCoords(double* qd) const {
  for (size_t i = 0; i < segments_.size(); ++i) segments_[i]->GetVelCoords(qd + 6 * i);
}

void VynMechStudyBase::SetAllVelCoords(const double* qd) {
  for (size_t i = 0; i < segments_.size(); ++i) segments_[i]->SetVelCoords(qd + 6 * i);
  UpdateVelocities();
}

void VynMechStudyBase::GetAllAccCoords(double* qdd) const {
  for (size_t i = 0; i < segments_.size(); ++i) segments_[i]->GetAccCoords(qdd + 6 * i);
}

void VynMechStudyBase::SetAllAccCoords(const double* qdd) {
  for (size_t i = 0; i < segments_.size(); ++i) segments_[i]->SetAccCoords(qdd + 6 * i);
  UpdateAccelerations();
}

// Seven rates per segment, matching the layout of the position coordinates and not the six
// velocity coordinates.
void VynMechStudyBase::GetAllPosCoordDerivs(double* qd) const {
  for (size_t i = 0; i < segments_.size(); ++i) segments_[i]->GetPosCoordDerivs(qd + 7 * i);
}

// ---- Constraint values ----

void VynMechStudyBase::GetConstraintPosValues(double* out) const {
  // The order of rows is the constraints' components first, then one row per segment. Constraints
  // of dimension 3 and 1 with two segments fill rows 0 to 2, row 3, and rows 4 and 5. The position
  // Jacobians below use the same order.
  for (VynKinEq* constraint : kinEqs_) {
    constraint->GetPos(out);
    out += constraint->GetDim();
  }
  for (VynSeg* segment : segments_) segment->GetConstraintValues(out++);
}

// Segments carry no own constraints at velocity level: only the
// constraints' rows.
void VynMechStudyBase::GetConstraintVelValues(double* out) const {
  for (VynKinEq* constraint : kinEqs_) {
    constraint->GetVel(out);
    out += constraint->GetDim();
  }
}

void VynMechStudyBase::GetConstraintAccValues(double* out) const {
  for (VynKinEq* constraint : kinEqs_) {
    constraint->GetAcc(out);
    out += constraint->GetDim();
  }
}

// ---- Jacobians ----

void VynMechStudyBase::GetConstraintPosJacobian(double* out) {
  engines_[0]->CallAll();
  const size_t nSeg = segments_.size();
  const size_t columns = 7 * nSeg;
  const size_t objects = kinEqs_.size();
  // The scratch block is not grown here, so it must already hold 6·dim values for the largest
  // constraint.
  double* block = blockScratch_.data();
  double L[12];
  for (size_t c = 0; c < objects; ++c) {
    VynKinEq* constraint = kinEqs_[c];
    const int32_t dim = constraint->GetDim();
    // Only the dependent segments' columns are written below, so the rest of the rows must be
    // cleared first.
    std::fill(out, out + dim * columns, 0.0);
    for (uint32_t i : GetDependentSegments(0, c)) {
      VynSeg* segment = segments_[i];
      constraint->GetSegmentJacobian(segment, block, 6);
      double q[7];
      segment->GetPosCoords(q);
      // L comes either from the segment's own Euler parameters or straight from the four stored
      // coordinates, depending on the flag. The sparse version makes the same choice, so both give
      // the same entries.
      LRows(normalizedEulerJacobian_ ? segment->GetEulerParameters() : q + 3, L);
      // The block is packed six to a row while the output row spans all segments. With 3 segments
      // a row has 21 columns, so row 1 of segment 2 starts at 21 + 14 = 35.
      for (int32_t k = 0; k < dim; ++k) PositionColumns(block + 6 * k, L, out + k * columns + 7 * i);
    }
    out += dim * columns;
  }
  std::fill(out, out + nSeg * columns, 0.0);
  // Segment i's own row touches only its own seven columns, which gives a block diagonal below the
  // constraint rows.
  for (size_t i = 0; i < nSeg; ++i) segments_[i]->GetConstraintJacobian(out + i * columns + 7 * i);
}

void VynMechStudyBase::GetConstraintPosJacobianRows(AMech::CSparseRows& out) {
  engines_[0]->CallAll();
  double* block = blockScratch_.data();
  double L[12];
  for (size_t c = 0; c < kinEqs_.size(); ++c) {
    VynKinEq* constraint = kinEqs_[c];
    const int32_t dim = constraint->GetDim();
    const std::span<const uint32_t> segments = GetDependentSegments(0, c);
    // The rows are appended before the values are filled in. The data pointer used in the loop is
    // fetched after this, as appending may have moved the storage.
    const size_t first = AppendRows(out, segments, dim, 7);
    const size_t rowLength = 7 * segments.size();
    // Here s is the place in the list of dependent segments and sets the position within the
    // compact row; the segment's real number went into the column indices when the rows were
    // appended.
    for (size_t s = 0; s < segments.size(); ++s) {
      VynSeg* segment = segments_[segments[s]];
      constraint->GetSegmentJacobian(segment, block, 6);
      double q[7];
      segment->GetPosCoords(q);
      LRows(normalizedEulerJacobian_ ? segment->GetEulerParameters() : q + 3, L);
      for (int32_t k = 0; k < dim; ++k)
        PositionColumns(block + 6 * k, L, out.values.data() + first + k * rowLength + 7 * s);
    }
  }
  // A segment's own row: its Euler parameters' unit length.
  double row[7];
  for (size_t i = 0; i < segments_.size(); ++i) {
    segments_[i]->GetConstraintJacobian(row);
    // Only columns 7i + 3 to 7i + 6 are stored, as the unit length does not depend on the
    // translation. Segment 2 gets columns 17 to 20.
    for (int m = 3; m < 7; ++m) out.Add(static_cast<int>(7 * i) + m, row[m]);
    out.EndRow();
  }
}

void VynMechStudyBase::GetConstraintVelJacobianRows(AMech::CSparseRows& out) {
  engines_[0]->CallAll();
  for (size_t c = 0; c < kinEqs_.size(); ++c) {
    VynKinEq* constraint = kinEqs_[c];
    const std::span<const uint32_t> segments = GetDependentSegments(0, c);
    const size_t first = AppendRows(out, segments, constraint->GetDim(), 6);
    // The six velocity columns need no conversion, so each constraint writes straight into the
    // stored values. The stride is the length of a compact row: with two dependent segments it is
    // 12, and the second segment's block starts 6 further on.
    const auto stride = static_cast<int32_t>(6 * segments.size());
    for (size_t s = 0; s < segments.size(); ++s)
      constraint->GetSegmentJacobian(segments_[segments[s]], out.values.data() + first + 6 * s, stride);
  }
}

// Stacks the objects' rows into a dense matrix with six columns per segment. The group must be the
// one that belongs to the given list, because object j's dependent segments are looked up by that
// same j. The caller runs the matching engine first.
template <class T>
void VynMechStudyBase::PlaceSegmentBlocks(const std::vector<T*>& objects, int32_t group, double* out) const {
  const size_t nSeg = segments_.size();
  const size_t columns = 6 * nSeg;
  const size_t n = objects.size();
  for (size_t j = 0; j < n; ++j) {
    const int32_t dim = objects[j]->GetDim();
    std::fill(out, out + dim * columns, 0.0);
    for (uint32_t i : GetDependentSegments(group, j))
      objects[j]->GetSegmentJacobian(segments_[i], out + 6 * i, static_cast<int32_t>(columns));
    out += dim * columns;
  }
}

void VynMechStudyBase::GetConstraintVelJacobian(double* out) {
  engines_[0]->CallAll();
  PlaceSegmentBlocks(kinEqs_, 0, out);
}

void VynMechStudyBase::GetAppliedForceJacobian(double* out) {
  engines_[1]->CallAll();
  PlaceSegmentBlocks(appliedForces_, 1, out);
}

void VynMechStudyBase::GetReactionJacobian(double* out) {
  engines_[2]->CallAll();
  PlaceSegmentBlocks(reactions_, 2, out);
}

// ---- Right-hand side ----

void VynMechStudyBase::GetGravityAndInertiaForces(double* out, const double* appliedForceJacobian) const {
  const size_t columns = 6 * segments_.size();
  std::fill(out, out + columns, 0.0);
  // The frame and the gravity are the same for every segment: looking them
  // up per segment cost as much as a segment's own arithmetic.
  const VynSeg::AReferenceMotion reference = VynSeg::AReferenceMotion::Of(GetReferenceFrame(), this);
  segmentPack_->AddInertiaAndGravityWrenches(segments_.data(), segments_.size(), reference, out);
  // Walks the Jacobian one row per force component, in the order of appliedForces_. The matrix
  // must therefore have the layout that GetAppliedForceJacobian writes, and be of the same state.
  const double* row = appliedForceJacobian;
  for (VynAppliedForce* force : appliedForces_) {
    for (double f : force->GetFin()) {
      // Adds the transposed Jacobian times the forces: a component of 10 with an entry of 0.5 adds
      // 5 to that coordinate.
      for (size_t k = 0; k < columns; ++k) out[k] += f * row[k];
      row += columns;
    }
  }
  // The whole sum changes sign at the end, inertia, gravity and applied forces alike, to stand on
  // the right-hand side.
  for (size_t k = 0; k < columns; ++k) out[k] = -out[k];
}

void VynMechStudyBase::GetMassMatrixBlocks(double* M, int ld) const {
  segmentPack_->GetMassMatrixBlocks(segments_.data(), segments_.size(), M, static_cast<size_t>(ld));
}

// ---- Reactions by kind ----

void VynMechStudyBase::GetReactionColumnsOfKind(int32_t kind, double* output, const double* input) const {
  const size_t columns = 6 * segments_.size();
  const auto c = static_cast<size_t>(sizes_.kindCount[kind]);
  // Here k counts the components of the wanted kind and becomes the row in an output stored column
  // by column. With kinds 1, 2, 1 and kind 1 asked for, c is 2, and entry j = 3 of component 2
  // lands at 1 + 2·3 = 7.
  size_t k = 0;
  for (size_t i = 0; i < reactionKind_.size(); ++i) {
    if (reactionKind_[i] != kind) continue;
    for (size_t j = 0; j < columns; ++j) output[k + c * j] = input[j + columns * i];
    ++k;
  }
}

void VynMechStudyBase::GetReactionColumnsByKind(double* const (&outputs)[6], bool zerosKept, uint8_t* const* reached) {
  engines_[2]->CallAll();
  const size_t nSeg = segments_.size();
  const size_t columns = 6 * nSeg;
  const size_t n = reactions_.size();
  // Kinds outside 1 to 5 are folded into 0, which is counted like the others but never written.
  const auto kindOf = [this](size_t component) {
    const int32_t kind = reactionKind_[component];
    return kind >= 1 && kind <= 5 ? kind : 0;
  };
  const auto groupsPerRow = [this](int32_t kind) {
    return ReachedGroupsPerRow(static_cast<size_t>(sizes_.kindCount[kind]));
  };
  uint8_t* marks[6] = {};
  for (int32_t kind = 1; kind <= 5; ++kind) {
    if (outputs[kind] == nullptr) continue;
    if (reached != nullptr) marks[kind] = reached[kind];
    // With zerosKept neither the matrix nor the marks are cleared, so the caller must hand in
    // buffers that are already zero outside the blocks written below.
    if (zerosKept) continue;
    std::fill(outputs[kind], outputs[kind] + static_cast<size_t>(sizes_.kindCount[kind]) * columns, 0.0);
    if (marks[kind] != nullptr) std::fill_n(marks[kind], groupsPerRow(kind) * columns, uint8_t{0});
  }
  // Each reaction's rows are nearly all zero: only the blocks of the
  // segments it acts on are copied, each entry where the full Jacobian would
  // have put it.
  size_t next[6] = {0, 0, 0, 0, 0, 0};
  size_t component = 0;
  for (size_t j = 0; j < n; ++j) {
    const auto dim = static_cast<size_t>(reactions_[j]->GetDim());
    // Grown before the pointer is taken, since a resize may move the storage.
    if (blockScratch_.size() < 6 * dim) blockScratch_.resize(6 * dim);
    double* block = blockScratch_.data();
    for (const uint32_t i : GetDependentSegments(2, j)) {
      // Read where the reaction keeps them; a segment it does not keep has
      // zero rows.
      const double* rows = reactions_[j]->FindSegmentJacobianRows(segments_[i]);
      if (rows == nullptr) {
        std::fill_n(block, 6 * dim, 0.0);
        rows = block;
      }
      // Each segment's block covers the same components, so the row counters start again from next
      // for each segment.
      size_t at[6];
      std::copy(next, next + 6, at);
      for (size_t b = 0; b < dim; ++b) {
        const int32_t kind = kindOf(component + b);
        // The counter moves on even when the kind has no output, so the components that follow
        // keep their row numbers.
        const size_t k = at[kind]++;
        double* out = outputs[kind];
        if (kind == 0 || out == nullptr) continue;
        const auto c = static_cast<size_t>(sizes_.kindCount[kind]);
        // Outputs are stored column by column with c rows. Row 1 of a kind with 4 components,
        // segment 2 and t = 3 goes to 1 + 4·15 = 61.
        for (size_t t = 0; t < 6; ++t) out[k + c * (6 * i + t)] = rows[6 * b + t];
        if (uint8_t* const mark = marks[kind]; mark != nullptr) {
          const size_t width = groupsPerRow(kind);
          // One byte per coordinate column and group of kReachedGroup rows says that the group was
          // written. It is set for a block of zeros too.
          for (size_t t = 0; t < 6; ++t) mark[(6 * i + t) * width + k / kReachedGroup] = 1;
        }
      }
    }
    // The counters advance once per reaction, after all its segments. A reaction with kinds 1, 1,
    // 2 moves next[1] by 2 and next[2] by 1.
    for (size_t b = 0; b < dim; ++b) ++next[kindOf(component + b)];
    component += dim;
  }
}

int32_t VynMechStudyBase::SetReactionForcesOfKind(int32_t kind, const double* values) {
  int32_t written = 0;
  size_t component = 0;
  for (VynReacForce* reaction : reactions_) {
    std::span<double> fout = reaction->GetFout();
    // The component number runs over all reactions, whatever their kind, because reactionKind_ is
    // indexed that way. Values are taken in the same order in which the columns of a kind are laid
    // out.
    for (size_t b = 0; b < fout.size(); ++b, ++component)
      if (reactionKind_[component] == kind) {
        // A null array sets the forces of this kind to zero; the return value still counts them.
        fout[b] = values != nullptr ? values[written] : 0.0;
        ++written;
      }
  }
  return written;
}

void VynMechStudyBase::GetSoftConstraintMask(int32_t* mask) const {
  size_t row = 0;
  for (size_t c = 0; c < kinEqs_.size(); ++c)
    for (int32_t j = 0; j < kinEqs_[c]->GetDim(); ++j, ++row) {
      const int32_t type = kinEqs_[c]->GetCTypeValue(j);
      if (type == 7) mask[row] = 0;
      if (type == 8) mask[row] = 1;
    }
  // The segments' unit-length rows come last and are marked as hard, so the mask lines up with
  // GetConstraintPosValues.
  std::fill(mask + row, mask + row + segments_.size(), 0);
}

// The soft components are those the mask marks 1; read directly, so a
// solver fetching weights every iteration allocates nothing.
void VynMechStudyBase::GetSoftConstraintWeights(double* weights) const {
  for (VynKinEq* constraint : kinEqs_)
    for (int32_t j = 0; j < constraint->GetDim(); ++j)
      if (constraint->GetCTypeValue(j) == 8) *weights++ = constraint->GetWeightPos()[j];
}

// ---- Force-dependent components ----

void VynMechStudyBase::GetForceDependentConstraintValues(double* out) const {
  // One value is written per force-dependent component. An entry without a constraint gives 0, so
  // the places still match those of the offsets and forces below.
  for (const AForceDependent& fd : fdReactions_)
    *out++ = fd.constraint != nullptr ? fd.constraint->GetMeasuredPos(fd.component) : 0.0;
}

void VynMechStudyBase::GetForceDependentOffsets(double* out) const {
  for (const AForceDependent& fd : fdReactions_)
    *out++ = fd.constraint != nullptr ? fd.constraint->GetForceDepOffset(fd.component) : 0.0;
}

void VynMechStudyBase::SetForceDependentOffsets(const double* in) {
  for (const AForceDependent& fd : fdReactions_) {
    if (fd.constraint != nullptr) fd.constraint->SetForceDepOffset(fd.component, *in);
    // The input moves on for entries without a constraint too, or the later offsets would go to
    // the wrong components.
    ++in;
  }
}

void VynMechStudyBase::GetForceDependentReactionForces(double* out) const {
  // The constraint may be null in an entry, but the reaction is used without a test and must be
  // set.
  for (const AForceDependent& fd : fdReactions_) *out++ = fd.reaction->GetFout()[static_cast<size_t>(fd.component)];
}
