/*
 * Both traversal directions rebuild the matrix from the pointed-to turn and move on each call, so
 * nothing is cached here.
 */
#include "scene/PlacedTransform.h"

#include "scene/PoseMatrix.h"

namespace asg {

APlacedTransform::APlacedTransform(const std::array<double, 4>* turn, const std::array<double, 3>* move)
    : turn_(turn), move_(move) {}

osg::Matrixd APlacedTransform::GetDrawnMatrix() const {
  double m[16];
  detail::TurnMoveMatrix(*turn_, *move_, m);
  return osg::Matrixd(m);
}

// Must run while the node's arrays still exist; the values are copied before the pointers move to
// the copies.
void APlacedTransform::KeepOwnCopy() {
  ownTurn_ = *turn_;
  ownMove_ = *move_;
  turn_ = &ownTurn_;
  move_ = &ownMove_;
}

bool APlacedTransform::computeLocalToWorldMatrix(osg::Matrixd& matrix, osg::NodeVisitor*) const {
  if (_referenceFrame == RELATIVE_RF)
    matrix.preMult(GetDrawnMatrix());
  else
    matrix = GetDrawnMatrix();
  return true;
}

bool APlacedTransform::computeWorldToLocalMatrix(osg::Matrixd& matrix, osg::NodeVisitor*) const {
  osg::Matrixd inverse;
  inverse.invert(GetDrawnMatrix());
  // The inverse of local times parent is parent inverse times local inverse, hence postMult here
  // against preMult above.
  if (_referenceFrame == RELATIVE_RF)
    matrix.postMult(inverse);
  else
    matrix = inverse;
  return true;
}

}  // namespace asg
