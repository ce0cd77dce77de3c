/*
 * Writes one cone half-plane as a linear row, and creates and destroys the model where its
 * forward-declared members are complete types.
 */
#include "musc/MuscleSystemModel.h"

#include <cmath>

#include "math/opt/CvxSolver.h"
#include "musc/MuscleRecruitment.h"

namespace AMusc {

void CConeConstraint::HalfPlane(double angle, double coefficients[3], double& rhs) const {
  const double c = std::cos(angle), s = std::sin(angle);
  // At angle 0 the row reads y1 - y0 <= 0.
  for (int j = 0; j < 3; ++j) coefficients[j] = c * Transform(1, j) + s * Transform(2, j) - Transform(0, j);
  rhs = Offset[0] - c * Offset[1] - s * Offset[2];
}

CMuscleSystemModel::CMuscleSystemModel() : RecruitmentStart(std::make_unique<AMath::Opt::CCvxWarmStart>()) {}

CMuscleSystemModel::~CMuscleSystemModel() = default;

}  // namespace AMusc
