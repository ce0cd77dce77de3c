#pragma once
/// The shape most model-drawing nodes share: a drawing-object node, a frame
/// node by default, that creates its primitives the first time it is shown.
/// A new drawing node derives from it, supplies CreatePrimitives and, when
/// it builds with another visibility, FirstShowVisibility.

#include "scene/ASGDrawObject.h"

namespace asg {

class ASGLazyDrawNode : public ASGDrawObject {
 public:
  ASGLazyDrawNode(ASGContainer* container, ASGCompositeObject* parent, VynDrawObject* drawing, bool creationFlag,
                  bool groupFlag, bool frameNode = true);
  ~ASGLazyDrawNode() override;

  /// Creates the primitives with FirstShowVisibility, shows the container's
  /// current view, asks it for a full update and attaches the new children.
  /// False, and nothing is made twice, when the primitives already exist.
  bool LazyBuild() override;
  /// Creates the primitives shown or hidden and marks the node lazily built.
  virtual void CreatePrimitives(bool visible) = 0;

 protected:
  /// The node's own visibility in the container's current view.
  virtual bool FirstShowVisibility() const;
};

}  // namespace asg
