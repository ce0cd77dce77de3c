// The lazily built base of the model-drawing nodes.
#include "VynModelLib/Draw/DrawNode.h"

#include "scene/ASGWidgetHandles.h"

namespace asg {

ASGLazyDrawNode::ASGLazyDrawNode(ASGContainer* container, ASGCompositeObject* parent, VynDrawObject* drawing,
                                 bool creationFlag, bool groupFlag, bool frameNode)
    : ASGDrawObject(container, parent, drawing, creationFlag, groupFlag) {
  SetFrameNode(frameNode);
}

ASGLazyDrawNode::~ASGLazyDrawNode() = default;

bool ASGLazyDrawNode::LazyBuild() {
  // A node built at creation (or shown before) keeps its primitives: a
  // second build would draw everything twice.
  if (IsLazilyBuilt()) return false;
  CreatePrimitives(FirstShowVisibility());
  detail::FinishLazyBuild(*this);
  return true;
}

bool ASGLazyDrawNode::FirstShowVisibility() const { return IsVisible(detail::ShownView(GetContainer())); }

}  // namespace asg
