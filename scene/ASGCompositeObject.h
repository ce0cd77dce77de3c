#pragma once
/// Inner scene nodes: asg::ASGCompositeObject owns child nodes, holds an
/// osg::Group under an osg::MatrixTransform and passes display changes down;
/// asg::ASGLink points back to the model object a node stands for, and
/// asg::ASGComposite is the linked composite of a plain folder.

#include <array>
#include <memory>
#include <vector>

#include "scene/ASGObject.h"

namespace osg {
class Geode;
class Group;
class MatrixTransform;
}  // namespace osg

class VynDrawObject;
class VynObject;

namespace asg {

class ASGWidget;

/// Starts on a cache line, with what every refresh reads first (see the
/// fields).
class alignas(64) ASGCompositeObject : public ASGObject {
 public:
  /// parent may be null; every creator passes creationFlag false.
  ASGCompositeObject(ASGContainer* container, ASGCompositeObject* parent, bool creationFlag, bool groupFlag);
  ~ASGCompositeObject() override;
  ASGCompositeObject(const ASGCompositeObject&) = delete;
  ASGCompositeObject& operator=(const ASGCompositeObject&) = delete;

  // ---- The node interface ----
  void SetVisible(bool visible, uint32_t view, uint32_t mode) override;
  void SetColor(const double rgb[3], double specularMix, uint32_t view) override;
  void SetWireframe(bool on, uint32_t view) override;
  void SetMaterial(const MaterialState& material, uint32_t view, uint32_t mode) override;
  void SetTransparency(double opacity, uint32_t view, uint32_t mode) override;
  /// True when at least one child is visible in the view.
  bool IsVisible(uint32_t view) const override;
  osg::Node* BuildNode() override;
  osg::Node* GetNode() override;
  ASGContainer* GetContainer() const override { return container_; }
  void Update(bool full, bool flag2, bool flag3) override;
  void SetDirty(bool dirty) override { dirty_ = dirty; }
  void AppendBoundingSpheres(std::vector<BoundingSphere>& list, bool visibleOnly, double minSize) override;
  std::vector<BoundingSphere> GetBoundingSpheres(bool visibleOnly, double minSize) override;
  void SetSphereSize(double size) override;
  void InvalidateSpheres() override;
  void SetParent(ASGCompositeObject* parent) override { parent_ = parent; }
  ASGCompositeObject* GetParent() const override { return parent_; }
  ASGObject* GetLinkedNode() override;
  ASGObject* GetIllustrator() override;
  std::string GetLinkedObjectName() override;
  bool IsMaterialOverride() const override;
  void SetMaterialOverride(bool on, uint32_t view) override;
  void ReapplyMaterial() override;
  void RefreshViewState(uint32_t view) override;
  bool FollowsAllViews(uint32_t view) const override;
  void CopyViewStates(const ViewStateMap& map, uint32_t view) override;
  bool Contains(const ASGObject* node) const override;
  void ExportVRML(std::ostream& os) override;
  void ExportX3D(std::ostream& os) override;
  void SetCurrentView(uint32_t view) override;
  void ResetViewState(uint32_t view, uint32_t mode) override;
  bool GetGroupFlag() const override { return groupFlag_; }
  void SetGroupFlag(bool flag) override { groupFlag_ = flag; }
  void SetSubtreeMark(bool mark) override;
  bool PropagatesToChildren(uint32_t mode) const override { return mode < 2; }
  bool IsFrameNode() const override { return frameNode_; }
  void FinishDeferredWork() override;

  // ---- What composites add ----
  /// Drawing nodes create their primitives here when first shown; true.
  virtual bool LazyBuild() { return true; }
  virtual void SetPosition(const std::array<double, 3>& p) { position_ = p; }
  virtual std::array<double, 3> GetPosition() const { return position_; }
  /// Euler parameters (w, x, y, z).
  virtual void SetOrientation(const std::array<double, 4>& q) { orientation_ = q; }
  virtual std::array<double, 4> GetOrientation() const { return orientation_; }
  virtual void SetScale(const std::array<double, 3>& s) { scale_ = s; }
  virtual std::array<double, 3> GetScale() const { return scale_; }
  /// The box of the bounding spheres: maximum x, y, z, then minimum x, y, z;
  /// (0.5, 0.5, 0.5, -0.5, -0.5, -0.5) when the spheres span no volume.
  virtual std::array<double, 6> GetBoundingBox(bool visibleOnly, double minSize);
  /// Makes a drawing node push its material at the next refresh; false for
  /// null or any other node.
  virtual bool InvalidateMaterialOf(ASGObject* node);
  /// Calls CreateGeometry here when mode propagates, then on every
  /// composite child (with mode 0 when this node propagates).
  virtual void CreateGeometryRecursive(uint32_t mode);
  virtual void ReleaseGeometryRecursive(uint32_t mode);
  virtual void CreateGeometry() {}
  virtual void ReleaseGeometry() {}
  virtual bool GetCreationFlag() const { return creationFlag_; }
  virtual osg::MatrixTransform* GetTransform() const { return transform_; }
  virtual osg::Group* GetGroup() const { return group_; }
  virtual std::array<double, 3> GetPositionOffset() const { return positionOffset_; }
  virtual std::array<double, 4> GetOrientationOffset() const { return orientationOffset_; }
  /// Drops the cached spheres of this node and its ancestors: for a node
  /// whose primitives moved outside the container's full update.
  void InvalidateSphereCachesUpward();
  virtual void SetPositionOffset(const std::array<double, 3>& p) { positionOffset_ = p; }
  virtual void SetOrientationOffset(const std::array<double, 4>& q) { orientationOffset_ = q; }
  /// The transform's node mask: every bit when on, none when off.
  virtual void SetNodeMaskVisible(bool on);
  virtual void SetScaleWithView(bool on) { scaleWithView_ = on; }
  bool GetScaleWithView() const { return scaleWithView_; }
  virtual void SetSizeFactor(double factor) { sizeFactor_ = factor; }
  virtual void SetAuxMode(int32_t mode) { auxMode_ = mode; }
  /// The records of the composite children without group flag that have a
  /// name; the name itself is filled by linked nodes.
  virtual DisplayState CaptureDisplayState();
  /// For each child record, the scene node of every listed object with that
  /// complete name restores it; true when every such call did.
  virtual bool RestoreDisplayState(const DisplayState& record, const std::vector<VynObject*>& objects);
  virtual void RememberDisplayState();
  virtual const ViewStateMap& GetViewStateMap() const { return viewStates_; }
  virtual bool HasViewState(uint32_t view) const { return FindRecord(view) != nullptr; }
  /// Replaces the spheres shown before by one translucent blue sphere per
  /// bounding sphere of the children, drawn where that sphere lies.
  virtual void ShowBoundingSpheres();
  virtual std::vector<ASGObject*> GetChildren() const;
  /// The widget one of whose parts owns the picked geode (an OSGLinkGeode);
  /// else the single widget when this node holds the geode's owner.
  virtual ASGWidget* FindWidget(osg::Geode* geode) const;
  /// Takes ownership.
  virtual void AddWidget(ASGWidget* widget);
  /// Takes ownership; a widget set before is deleted.
  virtual void SetWidget(ASGWidget* widget);
  const std::vector<std::unique_ptr<ASGWidget>>& GetWidgets() const { return widgets_; }
  ASGWidget* GetSingleWidget() const { return singleWidget_.get(); }

  // ---- Children ----
  /// Appends the child and queues it for attachment; false when it is
  /// already a child. The child's parent stays as constructed.
  bool AddChild(ASGObject* child);
  /// Adds the nodes of the queued children to the group.
  void AttachPendingChildren();
  /// Deselects the child in view 2, detaches and deletes it; false when it
  /// was not a child.
  bool RemoveChild(ASGObject* child);
  /// Forgets the child without deleting it or touching the group.
  bool RemoveChildFromLists(ASGObject* child);
  void DeleteChildren();
  size_t GetChildCount() const { return children_.size(); }
  ASGObject* GetChild(size_t i) const { return children_[i].get(); }

  /// The record of a view, created when missing: view 1 from the defaults,
  /// every other view as a copy of view 1. Counts as a change of the
  /// records (GetRecordEdits), since the caller may write through it.
  ViewState& GetViewState(uint32_t view);
  /// Grows with every change the records may have seen: a reader that
  /// noted what a record held knows it still holds that while the count
  /// stands.
  uint64_t GetRecordEdits() const { return recordEdits_; }
  /// The record of the container's current view as the node shows it.
  const ViewState& GetShownState() const { return shown_; }
  uint32_t GetNodeView() const { return nodeView_; }
  bool IsBuilt() const { return built_; }
  bool IsLazilyBuilt() const { return lazilyBuilt_; }
  bool GetSubtreeMark() const { return subtreeMark_; }
  bool IsDirty() const { return dirty_; }

 protected:
  /// The view's record for reading, without counting a change; null when
  /// the view has none.
  const ViewState* PeekViewState(uint32_t view) const { return FindRecord(view); }
  void SetFrameNode(bool on) { frameNode_ = on; }
  /// What a full update of the container does to this node's cached
  /// spheres; for nodes whose update leaves the children alone.
  void ForgetSpheresInFullUpdate();
  /// For nodes that create their children on their own schedule.
  void SetLazilyBuilt(bool on) { lazilyBuilt_ = on; }
  /// Puts the group under another transform, which takes the mask, data
  /// variance and matrix of the one it replaces. Before the node is built
  /// or attached anywhere.
  void ReplaceTransform(osg::MatrixTransform* transform);

 private:
  template <class Change>
  void ChangeRecords(uint32_t view, Change change);
  template <class Pass>
  void PassByMode(uint32_t mode, Pass pass);
  uint32_t CurrentView() const;
  /// The view's record when it exists; null otherwise.
  ViewState* FindRecord(uint32_t view) const;

  // First what a refresh of every node reads or writes, next to the
  // object's table pointer: the children, the container, the transform and
  // the flags, then the cached records of the first views, then the pose. A
  // step walks hundreds of composites (force drawings over a thousand
  // arrows and their owners); spread over the object these cost a cache
  // line each.
  std::vector<std::unique_ptr<ASGObject>> children_;
  ASGContainer* container_;
  osg::MatrixTransform* transform_;
  bool cacheValid_[2] = {false, false};
  bool built_ = false;
  bool lazilyBuilt_ = false;
  bool subtreeMark_ = false;
  bool frameNode_ = false;
  bool dirty_ = false;
  bool scaleWithView_ = false;
  uint64_t recordEdits_ = 0;
  // The records of the first views as found last, read at every refresh;
  // map nodes stay put until the map is replaced.
  static constexpr uint32_t kCachedViews = 8;
  mutable std::array<ViewState*, kCachedViews> records_{};
  std::array<double, 3> position_{0, 0, 0};
  std::array<double, 4> orientation_{1, 0, 0, 0};
  ASGCompositeObject* parent_;
  bool creationFlag_;
  bool groupFlag_;
  std::vector<ASGObject*> pending_;
  std::vector<std::unique_ptr<ASGWidget>> widgets_;
  std::unique_ptr<ASGWidget> singleWidget_;
  std::array<double, 3> positionOffset_{0, 0, 0};
  std::array<double, 4> orientationOffset_{1, 0, 0, 0};
  osg::Group* group_;
  std::array<double, 3> scale_{1, 1, 1};
  std::vector<BoundingSphere> sphereCache_[2];
  // Children made by ShowBoundingSpheres, owned through the children list.
  std::vector<ASGObject*> sphereDisplay_;
  double sizeFactor_ = 1.0;
  int32_t auxMode_ = 0;
  ViewStateMap viewStates_;
  uint32_t nodeView_ = 0;
  ViewState shown_ = ViewState::Defaults();
};

/// The part of a node that stands for a model object.
class ASGLink {
 public:
  virtual ~ASGLink() = default;
  /// The script drawing object of drawing nodes; null here.
  virtual VynDrawObject* GetDrawObject() { return nullptr; }
  void SetLinkedObject(VynObject* object) { linked_ = object; }
  VynObject* GetLinkedObject() const { return linked_; }

 private:
  VynObject* linked_ = nullptr;
};

/// The node of a plain folder that holds something drawable.
class ASGComposite : public ASGCompositeObject, public ASGLink {
 public:
  using ASGCompositeObject::ASGCompositeObject;
  /// The composite's record named after the linked object.
  DisplayState CaptureDisplayState() override;
};

}  // namespace asg
