#pragma once
/// The shape most model-drawing nodes share: a drawing-object node, a frame
/// node by default, that creates its primitives the first time it is shown.
/// A new drawing node derives from it, supplies CreatePrimitives and, when
/// it builds with another visibility, FirstShowVisibility.

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "scene/ASGDrawObject.h"
#include "scene/ASGIllustrations.h"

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

/// A drawing node whose full update may wait while the node shows nothing
/// in the shown view: most measures' own nodes and joint drawings are
/// hidden, and laying them out at every step cost more than the drawings
/// that are shown. The waiting update is done once the node shows there,
/// is asked for its bounds or is exported, and before a write of the whole
/// graph. Base is ASGLazyDrawNode, ASGDrawObject or ASGArrow.
template <class Base>
class ASGDeferringNode : public Base {
 public:
  using Base::Base;

  void SetVisible(bool visible, uint32_t view, uint32_t mode) override;
  void ResetViewState(uint32_t view, uint32_t mode) override;
  void CopyViewStates(const ViewStateMap& map, uint32_t view) override;
  void SetCurrentView(uint32_t view) override;
  void AppendBoundingSpheres(std::vector<BoundingSphere>& list, bool visibleOnly, double minSize) override;
  std::vector<BoundingSphere> GetBoundingSpheres(bool visibleOnly, double minSize) override;
  void ExportVRML(std::ostream& os) override;
  void ExportX3D(std::ostream& os) override;
  void FinishDeferredWork() override;
  /// True while a full update waits for the node to be shown.
  bool IsUpdatePending() const { return pending_; }

 protected:
  /// True, with the update marked pending, when a full update finds the
  /// node built and nothing of it shown in the shown view; the derived
  /// update then returns at once. The children wait too: they change only
  /// through the node's full update.
  bool DefersUpdate(bool full, bool flag2, bool flag3);
  /// Runs the update that waited, with its flags.
  void FinishPendingUpdate();
  /// The same from a bounds request.
  virtual void FinishPendingUpdateForBounds() { FinishPendingUpdate(); }
  bool ShownInCurrentView() const;

 private:
  void FinishPendingUpdateIfShown() {
    if (pending_ && ShownInCurrentView()) FinishPendingUpdate();
  }

  // The answer of ShownInCurrentView, the view and the visibility change
  // count it was found at; zero is no answer.
  mutable uint64_t shownAt_ = 0;
  mutable uint32_t shownView_ = 0;
  mutable bool shown_ = false;
  bool pending_ = false;
  bool finishing_ = false;
  // The two flags share a byte: as separate bools the last of these fields
  // fell on a line of its own past the base's, and a hidden node's update
  // read two lines for what fits in one.
  bool pendingFlag2_ : 1 = false;
  bool pendingFlag3_ : 1 = false;
};

extern template class ASGDeferringNode<ASGLazyDrawNode>;
extern template class ASGDeferringNode<ASGDrawObject>;
extern template class ASGDeferringNode<ASGArrow>;

}  // namespace asg
