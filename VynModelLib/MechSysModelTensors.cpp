// The hard and soft constraint Jacobians as sparse tensors, filled from each
// constraint's segment blocks: the entries of the dense Jacobian that are
// not 0.0, keyed by (subset index, coordinate), without building the dense
// matrix. Keys are written in ascending order, so the tensor appends.
#include <algorithm>

#include "VynModelLib/MechSysModel.h"
#include "VynModelLib/VynKinEq.h"
#include "VynModelLib/VynMechStudyBase.h"
#include "VynModelLib/VynSeg.h"
#include "VynScript/VynValueCallback.h"

namespace AMechStudy {

// a1..a3 unchanged in the position columns; 2·(w1, w2, w3)·L(p) in the
// Euler-parameter columns, p the stored or (by the study's switch) the
// normalised parameters.
void CVynMechStudyModel::SegmentPositionBlock(VynSeg& segment, const double* velocityRows, int dim,
                                              double* block) const {
  double q[7];
  segment.GetPosCoords(q);
  const double* p = study_.IsNormalizedEulerJacobian() ? segment.GetEulerParameters() : q + 3;
  const double L[12] = {-p[1], p[0], p[3], -p[2], -p[2], -p[3], p[0], p[1], -p[3], p[2], -p[1], p[0]};
  for (int k = 0; k < dim; ++k) {
    const double* b = velocityRows + 6 * k;
    double* row = block + 7 * k;
    row[0] = b[0];
    row[1] = b[1];
    row[2] = b[2];
    for (int c = 0; c < 4; ++c) row[3 + c] = 2.0 * (b[3] * L[c] + b[4] * L[4 + c] + b[5] * L[8 + c]);
  }
}

void CVynMechStudyModel::UpdateSegmentRows() {
  if (rowsCurrent_ && rowsCount_ == VynMechObject::EvaluationCounter) return;
  study_.GetConstraintEngine().CallAll();
  rowsCount_ = VynMechObject::EvaluationCounter;
  rowsCurrent_ = true;
}

void CVynMechStudyModel::FillJacobianTensor(int kind, AMech::CTensor2& t) {
  const std::vector<int>& subset = kind == 0 ? hardIndex_ : softIndex_;
  const std::vector<VynKinEq*>& constraints = study_.GetKinConstraints();
  const std::vector<VynSeg*>& segments = study_.GetSegments();
  UpdateSegmentRows();

  int row = 0;
  for (size_t c = 0; c < constraints.size(); ++c) {
    VynKinEq* constraint = constraints[c];
    const int dim = constraint->GetDim();
    const auto rows = kinds_.begin() + row;
    if (std::find(rows, rows + dim, kind) == rows + dim) {
      row += dim;
      continue;
    }
    const int first = involvedStart_[c], count = involvedStart_[c + 1] - first;
    for (int n = 0; n < count; ++n) {
      VynSeg& segment = *segments[static_cast<size_t>(involved_[first + n])];
      double* velocityRows = velRows_.data() + static_cast<size_t>(n * 6 * dim);
      std::fill_n(velocityRows, 6 * dim, 0.0);
      constraint->GetSegmentJacobian(&segment, velocityRows, 6);
      SegmentPositionBlock(segment, velocityRows, dim, posRows_.data() + static_cast<size_t>(n * 7 * dim));
    }
    for (int k = 0; k < dim; ++k, ++row) {
      if (kinds_[row] != kind) continue;
      for (int n = 0; n < count; ++n) {
        const double* block = posRows_.data() + static_cast<size_t>((n * dim + k) * 7);
        const int column = 7 * involved_[first + n];
        for (int col = 0; col < 7; ++col)
          if (block[col] != 0.0) t.SetValue({subset[row], column + col}, block[col]);
      }
    }
  }
  // The segments' conditions: 2p in their own Euler-parameter columns.
  for (size_t i = 0; i < segments.size(); ++i, ++row) {
    if (kinds_[row] != kind) continue;
    double condition[7] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    segments[i]->GetConstraintJacobian(condition);
    for (int col = 3; col < 7; ++col)
      if (condition[col] != 0.0) t.SetValue({subset[row], 7 * static_cast<int>(i) + col}, condition[col]);
  }
}

t_ErrVal CVynMechStudyModel::GetHardConstraintJacobian(AMech::CTensor2& t) {
  FillJacobianTensor(0, t);
  return t_ErrVal();
}

t_ErrVal CVynMechStudyModel::GetSoftConstraintJacobian(AMech::CTensor2& t) {
  FillJacobianTensor(1, t);
  return t_ErrVal();
}

}  // namespace AMechStudy
