#pragma once
/// The interface every scene node implements: display state per view with a
/// propagation mode, building its OpenSceneGraph subgraph, the per-step
/// refresh, bounding spheres, the link back to the model and geometry export.
///
/// Propagation modes of the per-view setters: 0 sets the node and passes 0 to
/// every child; 1 sets the node and passes 1 only to children whose group
/// flag is set (a drawing's own primitives); 2 and above leave the node alone
/// and pass the mode on.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "scene/SceneTypes.h"

namespace osg {
class Node;
}

namespace asg {

class ASGCompositeObject;
class ASGContainer;

class ASGObject {
 public:
  virtual ~ASGObject() = default;

  virtual void SetVisible(bool visible, uint32_t view, uint32_t mode) = 0;
  /// Ambient and diffuse become rgb; each specular component c becomes
  /// c + (1 - c) * specularMix.
  virtual void SetColor(const double rgb[3], double specularMix, uint32_t view) = 0;
  virtual void SetWireframe(bool on, uint32_t view) = 0;
  virtual void SetMaterial(const MaterialState& material, uint32_t view, uint32_t mode) = 0;
  virtual void SetTransparency(double opacity, uint32_t view, uint32_t mode) = 0;
  virtual bool IsVisible(uint32_t view) const = 0;
  /// Creates the node's OpenSceneGraph subgraph and returns its top node.
  virtual osg::Node* BuildNode() = 0;
  /// The top node, built first when it is not.
  virtual osg::Node* GetNode() = 0;
  virtual ASGContainer* GetContainer() const = 0;
  /// The per-step refresh with the container's three update flags.
  virtual void Update(bool full, bool flag2, bool flag3) = 0;
  virtual void SetDirty(bool dirty) = 0;
  /// Appends the spheres in the node's own frame.
  virtual void AppendBoundingSpheres(std::vector<BoundingSphere>& list, bool visibleOnly, double minSize) = 0;
  /// The spheres in the parent's frame.
  virtual std::vector<BoundingSphere> GetBoundingSpheres(bool visibleOnly, double minSize) = 0;
  virtual void SetSphereSize(double size) = 0;
  virtual void InvalidateSpheres() = 0;
  virtual void SetParent(ASGCompositeObject* parent) = 0;
  virtual ASGCompositeObject* GetParent() const = 0;
  /// The nearest node, itself or an ancestor, with a link part; null when none.
  virtual ASGObject* GetLinkedNode() = 0;
  /// The nearest enclosing illustrator; null when none.
  virtual ASGObject* GetIllustrator() = 0;
  /// The complete dotted name of the object of GetLinkedNode; "" when none.
  virtual std::string GetLinkedObjectName() = 0;
  /// The shared-material flag of view 2.
  virtual bool IsMaterialOverride() const = 0;
  virtual void SetMaterialOverride(bool on, uint32_t view) = 0;
  virtual void ReapplyMaterial() = 0;
  /// Recomputes the derived flags of a view after a change.
  virtual void RefreshViewState(uint32_t view) = 0;
  /// False when the node has no record for the view.
  virtual bool FollowsAllViews(uint32_t view) const = 0;
  /// Takes a copy of a whole view-state map and shows a view.
  virtual void CopyViewStates(const ViewStateMap& map, uint32_t view) = 0;
  /// The node is this one or lies below it.
  virtual bool Contains(const ASGObject* node) const = 0;
  virtual void ExportVRML(std::ostream& os) = 0;
  virtual void ExportX3D(std::ostream& os) = 0;
  /// Shows the state of a view.
  virtual void SetCurrentView(uint32_t view) = 0;
  /// Makes a view a copy of view 1 again.
  virtual void ResetViewState(uint32_t view, uint32_t mode) = 0;
  /// The node is part of its parent's drawing and takes its mode-1 changes.
  virtual bool GetGroupFlag() const = 0;
  virtual void SetGroupFlag(bool flag) = 0;
  /// Stores a mark in the node and, in composites, in every descendant.
  virtual void SetSubtreeMark(bool mark) = 0;
  /// True for modes 0 and 1.
  virtual bool PropagatesToChildren(uint32_t mode) const = 0;
  /// True for nodes that stand for or are drawn at a reference frame.
  virtual bool IsFrameNode() const = 0;
  /// Does what a node hidden in the shown view left for later (a tube's
  /// mesh, a drawing's refresh), in this node and below; before a write of
  /// the whole graph, which holds hidden nodes too.
  virtual void FinishDeferredWork() {}
};

}  // namespace asg
