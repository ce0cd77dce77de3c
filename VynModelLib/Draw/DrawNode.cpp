// The lazily built base of the model-drawing nodes.
#include "VynModelLib/Draw/DrawNode.h"

#include "scene/ASGContainer.h"
#include "scene/ASGPrimitive.h"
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

// ---- Deferred full updates ----

template <class Base>
bool ASGDeferringNode<Base>::ShownInCurrentView() const {
  const ASGContainer* container = this->GetContainer();
  const uint32_t view = container ? container->GetCurrentView() : this->GetNodeView();
  // Asking every leaf at every step read a record per leaf; the answer
  // stands until some node's visibility or some children list changes.
  const uint64_t count = VisibilityChangeCount();
  if (shownAt_ != count || shownView_ != view) {
    shown_ = this->IsVisible(view);
    shownAt_ = count;
    shownView_ = view;
  }
  return shown_;
}

template <class Base>
bool ASGDeferringNode<Base>::DefersUpdate(bool full, bool flag2, bool flag3) {
  if (!full) return false;
  if (finishing_ || !this->IsLazilyBuilt() || ShownInCurrentView()) {
    // This update is the one that waited. Most nodes never waited: a write
    // would dirty their line at every step.
    if (pending_) pending_ = false;
    return false;
  }
  // A node that stays hidden waits at every step with the same flags:
  // writing them again would dirty its line each time.
  const bool flag2Now = (pending_ && pendingFlag2_) || flag2;
  const bool flag3Now = (pending_ && pendingFlag3_) || flag3;
  if (pendingFlag2_ != flag2Now) pendingFlag2_ = flag2Now;
  if (pendingFlag3_ != flag3Now) pendingFlag3_ = flag3Now;
  if (!pending_) pending_ = true;
  return true;
}

template <class Base>
void ASGDeferringNode<Base>::FinishPendingUpdate() {
  if (!pending_) return;
  pending_ = false;
  finishing_ = true;
  this->Update(true, pendingFlag2_, pendingFlag3_);
  finishing_ = false;
  // Outside a full update the boxes cached above still hold the old ones.
  this->InvalidateSphereCachesUpward();
}

template <class Base>
void ASGDeferringNode<Base>::SetVisible(bool visible, uint32_t view, uint32_t mode) {
  Base::SetVisible(visible, view, mode);
  FinishPendingUpdateIfShown();
}

template <class Base>
void ASGDeferringNode<Base>::ResetViewState(uint32_t view, uint32_t mode) {
  Base::ResetViewState(view, mode);
  FinishPendingUpdateIfShown();
}

template <class Base>
void ASGDeferringNode<Base>::CopyViewStates(const ViewStateMap& map, uint32_t view) {
  Base::CopyViewStates(map, view);
  FinishPendingUpdateIfShown();
}

template <class Base>
void ASGDeferringNode<Base>::SetCurrentView(uint32_t view) {
  Base::SetCurrentView(view);
  FinishPendingUpdateIfShown();
}

template <class Base>
void ASGDeferringNode<Base>::AppendBoundingSpheres(std::vector<BoundingSphere>& list, bool visibleOnly,
                                                   double minSize) {
  if (pending_) FinishPendingUpdateForBounds();
  Base::AppendBoundingSpheres(list, visibleOnly, minSize);
}

template <class Base>
std::vector<BoundingSphere> ASGDeferringNode<Base>::GetBoundingSpheres(bool visibleOnly, double minSize) {
  if (pending_) FinishPendingUpdateForBounds();
  return Base::GetBoundingSpheres(visibleOnly, minSize);
}

template <class Base>
void ASGDeferringNode<Base>::ExportVRML(std::ostream& os) {
  FinishPendingUpdate();
  Base::ExportVRML(os);
}

template <class Base>
void ASGDeferringNode<Base>::ExportX3D(std::ostream& os) {
  FinishPendingUpdate();
  Base::ExportX3D(os);
}

template <class Base>
void ASGDeferringNode<Base>::FinishDeferredWork() {
  FinishPendingUpdate();
  Base::FinishDeferredWork();
}

template class ASGDeferringNode<ASGLazyDrawNode>;
template class ASGDeferringNode<ASGDrawObject>;
template class ASGDeferringNode<ASGArrow>;

}  // namespace asg
