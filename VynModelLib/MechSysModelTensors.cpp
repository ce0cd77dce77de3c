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

void CVynMechStudyModel::FillJacobianTensor(int kind, AMech::CTensor2& t) {
  const std::vector<int>& subset = kind == 0 ? hardIndex_ : softIndex_;
  const std::vector<VynKinEq*>& constraints = study_.GetKinConstraints();
  const std::vector<VynSeg*>& segments = study_.GetSegments();
  const std::vector<int32_t>& mask = study_.GetDependencyMask(0);
  const size_t objects = constraints.size();
  study_.GetConstraintEngine().CallAll();

  int row = 0;
  for (size_t c = 0; c < objects; ++c) {
    VynKinEq* constraint = constraints[c];
    const int dim = constraint->GetDim();
    const bool wanted = std::find(kinds_.begin() + row, kinds_.begin() + row + dim, kind) != kinds_.begin() + row + dim;
    if (!wanted) {
      row += dim;
      continue;
    }
    involved_.clear();
    for (size_t i = 0; i < segments.size(); ++i) {
      if (mask[i * objects + c] == 0) continue;
      const size_t n = involved_.size();
      double* velocityRows = velRows_.data() + n * 6 * static_cast<size_t>(dim);
      std::fill_n(velocityRows, 6 * dim, 0.0);
      constraint->GetSegmentJacobian(segments[i], velocityRows, 6);
      SegmentPositionBlock(*segments[i], velocityRows, dim, posRows_.data() + n * 7 * static_cast<size_t>(dim));
      involved_.push_back(static_cast<int>(i));
    }
    for (int k = 0; k < dim; ++k, ++row) {
      if (kinds_[row] != kind) continue;
      for (size_t n = 0; n < involved_.size(); ++n) {
        const double* block = posRows_.data() + (n * static_cast<size_t>(dim) + static_cast<size_t>(k)) * 7;
        for (int col = 0; col < 7; ++col)
          if (block[col] != 0.0) t.SetValue({subset[row], 7 * involved_[n] + col}, block[col]);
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
