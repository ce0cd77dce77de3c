// The body study's part of a recruitment step: the recruited muscles with
// their columns, the right-hand side and the reaction columns by kind, all in
// work arrays sized at set-up, and the hand-over of the muscle forces.
#include <algorithm>

#include "VynModelLib/OsmiraStudy.h"
#include "VynModelLib/VynMuscle.h"
#include "VynModelLib/VynReacForce.h"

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
  std::vector<double>& applied = GetAppliedForceJacobianWork();
  GetAppliedForceJacobian(applied.data());
  GetGravityAndInertiaForces(GetRightHandSideWork().data(), applied.data());

  // A muscle's unknown is its activity: its column is the force gradient
  // times its line of action, turned by the side the muscle pulls from.
  const size_t m = equationCount_;
  size_t next = 0, offset = 0;
  for (VynAppliedForce* force : GetAppliedForces()) {
    if (next == recruited_.size()) break;
    if (force == recruited_[next]) {
      const VynMuscle* muscle = recruited_[next];
      const double g = muscle->GetDirection() < 0 ? -muscle->GetForceGradient() : muscle->GetForceGradient();
      const double* row = applied.data() + offset * m;
      double* column = muscleColumns_.data() + next * m;
      for (size_t j = 0; j < m; ++j) column[j] = g * row[j];
      ++next;
    }
    offset += force->GetFin().size();
  }

  ClassifyReactions();
  components_.clear();
  for (VynReacForce* reaction : GetReactions())
    for (int32_t b = 0; b < reaction->GetDim(); ++b) components_.push_back({reaction, b});
  GetReactionJacobian(reactionJacobian_.data());
  for (int32_t kind = 1; kind <= 5; ++kind)
    if (GetSizes().kindCount[kind] > 0)
      GetReactionColumnsOfKind(kind, reactionColumns_[kind].data(), reactionJacobian_.data());
}

const double* OsmiraStudy::GetEquationRhs() { return GetRightHandSideWork().data(); }

void OsmiraStudy::SetMuscleForces(const double* forces) {
  for (size_t i = 0; i < recruited_.size(); ++i) recruited_[i]->SetRecruitedForce(forces[i]);
}
