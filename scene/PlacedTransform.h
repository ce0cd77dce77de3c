#pragma once
/// asg::APlacedTransform, a matrix transform that draws with the turn and
/// move its node keeps rather than with a matrix of its own: a node placed
/// anew at every step (each of a force drawing's hundreds of arrows) then
/// writes its place alone, not a matrix into the transform's lines as
/// well. It draws, bounds and picks as a matrix transform holding the
/// place's matrix would. Include it only where that is needed: it brings
/// in OpenSceneGraph.

#include <array>
#include <osg/MatrixTransform>

namespace asg {

class APlacedTransform : public osg::MatrixTransform {
 public:
  /// turn: Euler parameters (w, x, y, z). Both are kept by the node and
  /// read whenever the transform is drawn, until KeepOwnCopy.
  APlacedTransform(const std::array<double, 4>* turn, const std::array<double, 3>* move);
  /// The rotation by the turn, then the translation by the move, as
  /// osg::Matrixd's own products give them.
  osg::Matrixd GetDrawnMatrix() const;
  /// For a transform that outlives its node (a graph held elsewhere): it
  /// goes on drawing where the node placed it last.
  void KeepOwnCopy();
  /// Writes the drawn matrix into the transform's own, which is what a node
  /// file holds.
  void WriteOwnMatrix() { setMatrix(GetDrawnMatrix()); }
  bool computeLocalToWorldMatrix(osg::Matrixd& matrix, osg::NodeVisitor* visitor) const override;
  bool computeWorldToLocalMatrix(osg::Matrixd& matrix, osg::NodeVisitor* visitor) const override;

 private:
  const std::array<double, 4>* turn_;
  const std::array<double, 3>* move_;
  std::array<double, 4> ownTurn_{1, 0, 0, 0};
  std::array<double, 3> ownMove_{0, 0, 0};
};

}  // namespace asg
