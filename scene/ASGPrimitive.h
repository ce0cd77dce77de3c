#pragma once
/// The leaves of the scene: asg::ASGStateObject holds what every leaf shares
/// (container, parent, bound list, flags); asg::ASGPrimitive adds a transform
/// over a geode holding one drawable, a display record per view and the
/// OpenSceneGraph state of the one view currently shown. asg::ASGGlobalRef is
/// the three axes of the global reference frame.
///
/// Setting a value for view 1 also changes every view that still follows
/// view 1; a change made for another view unlinks that view.

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "scene/ASGObject.h"

namespace osg {
class Drawable;
class Material;
class MatrixTransform;
class StateAttribute;
}  // namespace osg

namespace asg {

class OSGLinkGeode;

/// OpenGL face selectors, kept here so that this header needs no GL header.
inline constexpr uint32_t kFaceFront = 0x0404;
inline constexpr uint32_t kFaceBack = 0x0405;
inline constexpr uint32_t kFaceFrontAndBack = 0x0408;

/// Opacities below this are drawn transparent.
inline constexpr double kOpaqueFrom = 0.999;

/// Counts, process-wide, the changes after which a primitive's
/// ReapplyMaterial would change something: a new drawable or material
/// object, a material whose colours are left for the next apply (an opacity
/// change, emphasis), the shared material switched or its drawable's
/// material replaced. A drawing node that saw the same count at its last
/// re-apply skips the walk through its primitives.
uint64_t MaterialChangeCount();
void CountMaterialChange();

/// Counts, process-wide, the changes that may change what IsVisible answers
/// for some node: a primitive's visible flag in a view record, its records
/// written or replaced, a child added to or taken from a composite. A node
/// that saw the same count (and asked for the same view) may keep its last
/// answer instead of asking each of its leaves again. Never zero.
uint64_t VisibilityChangeCount();
void CountVisibilityChange();

/// Leaves start on a cache line: a refresh that lays out hundreds of arrow
/// and joint pieces reads each one's first line and the pose at its end,
/// and an object starting mid-line costs a line more at either place.
class alignas(64) ASGStateObject : public ASGObject {
 public:
  ASGStateObject(ASGContainer* container, ASGCompositeObject* parent, bool groupFlag);
  ~ASGStateObject() override = default;
  ASGStateObject(const ASGStateObject&) = delete;
  ASGStateObject& operator=(const ASGStateObject&) = delete;

  osg::Node* BuildNode() override { return nullptr; }
  osg::Node* GetNode() override;
  ASGContainer* GetContainer() const override { return container_; }
  void Update(bool, bool, bool) override {}
  void SetDirty(bool dirty) override { dirty_ = dirty; }
  void SetSphereSize(double size) override;
  void SetParent(ASGCompositeObject* parent) override { parent_ = parent; }
  ASGCompositeObject* GetParent() const override { return parent_; }
  ASGObject* GetLinkedNode() override;
  ASGObject* GetIllustrator() override;
  std::string GetLinkedObjectName() override;
  bool IsMaterialOverride() const override { return false; }
  bool Contains(const ASGObject* node) const override { return node == this; }
  void ExportVRML(std::ostream&) override {}
  void ExportX3D(std::ostream&) override {}
  void ResetViewState(uint32_t, uint32_t) override {}
  bool GetGroupFlag() const override { return groupFlag_; }
  void SetGroupFlag(bool flag) override { groupFlag_ = flag; }
  void SetSubtreeMark(bool mark) override { subtreeMark_ = mark; }
  bool PropagatesToChildren(uint32_t mode) const override { return mode < 2; }
  /// Leaves never stand for a frame.
  bool IsFrameNode() const override { return false; }
  virtual void AddBoundEntry(const BoundingSphere& sphere) {
    bounds_.push_back(sphere);
    ++boundEdits_;
  }

  bool IsBuilt() const { return built_; }
  bool IsDirty() const { return dirty_; }
  bool GetSubtreeMark() const { return subtreeMark_; }
  /// Fills a list owed first (OweBounds).
  const std::vector<BoundingSphere>& GetBoundList() const {
    if (boundsOwed_) const_cast<ASGStateObject*>(this)->PayBounds();
    return bounds_;
  }

 protected:
  void SetBuilt(bool on) { built_ = on; }
  void ClearBoundList() {
    bounds_.clear();
    boundsOwed_ = false;
    ++boundEdits_;
  }
  /// The list's entries for writing over in place, for a leaf that fills it
  /// with as many entries as it holds (a line redrawn through as many
  /// points): a change of the list, as ClearBoundList is, without the
  /// entries' removal and one call per entry added again.
  std::span<BoundingSphere> RewriteBoundList() {
    boundsOwed_ = false;
    ++boundEdits_;
    return bounds_;
  }
  /// Grows with every change of the bound list: a leaf that filled the list
  /// itself knows it still holds what it put there while the count stands.
  uint64_t GetBoundEdits() const { return boundEdits_; }
  /// For leaves whose bound list follows from what they kept of their last
  /// pose: SettleBounds fills it when it is first read. Arrows and joints
  /// pose hundreds of solids at every step, and their bounds are asked for
  /// far less often (fitting the view, exports).
  void OweBounds() { boundsOwed_ = true; }
  /// Fills the list a leaf owes; called once per OweBounds, on first read.
  virtual void SettleBounds() {}
  double GetEmphasisSpecularFactor() const { return emphasisSpecular_; }
  /// Whether the inputs of the pose applied last (position, orientation,
  /// sizes) still stand: cleared by every change of one of them, set when
  /// a pose is applied from them.
  bool IsPoseCurrent() const { return poseCurrent_; }
  void SetPoseCurrent(bool on) { poseCurrent_ = on; }
  /// Whether the leaf draws with a matrix it keeps instead of its
  /// transform's own.
  bool DrawsOwnMatrix() const { return drawsOwnMatrix_; }
  void SetDrawsOwnMatrix() { drawsOwnMatrix_ = true; }
  /// The 16 values the leaf is drawn with (see ASGPrimitive::GetPoseMatrix).
  const double* GetDrawnMatrix() const { return drawnMatrix_; }
  void SetDrawnMatrix(const double* matrix) { drawnMatrix_ = matrix; }
  /// For leaves whose drawn matrix follows from the pose inputs as they
  /// stand (see ASGPrimitiveSolid): SettleMatrix works it out before it is
  /// read and before an input changes. An arrow lays out hundreds of
  /// pieces at every step, and a piece's matrix is needed only once it is
  /// drawn, bounded or asked for, which a step that is not drawn never
  /// does before the next layout writes it again.
  bool IsMatrixOwed() const { return matrixOwed_; }
  void SetMatrixOwed(bool on) { matrixOwed_ = on; }
  /// Writes the matrix owed; called only while it is.
  virtual void SettleMatrix() {}
  /// Settles a matrix owed before a pose input changes.
  void PayMatrix() {
    if (matrixOwed_) SettleMatrix();
  }

 private:
  ASGContainer* container_;
  void PayBounds() {
    boundsOwed_ = false;
    SettleBounds();
  }

  std::vector<BoundingSphere> bounds_;
  uint64_t boundEdits_ = 0;
  // The flags and where the drawn matrix is share the first line with the
  // table pointer: every update reads the dirty flag, every pose applied
  // writes the owed bounds, and a solid whose pose stands finds that out
  // here and in the two matrices it compares, without reading the lines
  // its pose is kept on.
  const double* drawnMatrix_ = nullptr;
  bool groupFlag_;
  bool built_ = false;
  bool subtreeMark_ = false;
  bool dirty_ = false;
  bool boundsOwed_ = false;
  bool poseCurrent_ = false;
  bool drawsOwnMatrix_ = false;
  bool matrixOwed_ = false;
  double emphasisSpecular_ = 0.0;
  ASGCompositeObject* parent_;
};

class ASGPrimitive : public ASGStateObject {
 public:
  ASGPrimitive(ASGContainer* container, ASGCompositeObject* parent, bool groupFlag);
  ~ASGPrimitive() override;

  // ---- The node interface ----
  void SetVisible(bool visible, uint32_t view, uint32_t mode) override;
  void SetColor(const double rgb[3], double specularMix, uint32_t view) override;
  void SetWireframe(bool on, uint32_t view) override;
  void SetMaterial(const MaterialState& material, uint32_t view, uint32_t mode) override;
  void SetTransparency(double opacity, uint32_t view, uint32_t mode) override;
  bool IsVisible(uint32_t view) const override;
  void AppendBoundingSpheres(std::vector<BoundingSphere>& list, bool visibleOnly, double minSize) override;
  std::vector<BoundingSphere> GetBoundingSpheres(bool visibleOnly, double minSize) override;
  void InvalidateSpheres() override {}
  bool IsMaterialOverride() const override;
  void SetMaterialOverride(bool on, uint32_t view) override;
  void ReapplyMaterial() override;
  void RefreshViewState(uint32_t) override {}
  bool FollowsAllViews(uint32_t view) const override;
  void CopyViewStates(const ViewStateMap& map, uint32_t view) override;
  void SetCurrentView(uint32_t view) override;
  void ResetViewState(uint32_t view, uint32_t mode) override;

  // ---- What primitives add ----
  virtual osg::Material* GetMaterialAttribute() const { return material_; }
  /// Replaces the held reference only.
  virtual void SetMaterialAttribute(osg::Material* material);
  /// Holds the material and puts it on the drawable's state set.
  virtual void ApplyMaterialAttribute(osg::Material* material);
  /// Lights up the primitive (a handle under the pointer) and back.
  virtual void SetEmphasized(bool on);
  virtual void SetLighting(bool on);
  virtual void ApplyFaceMode(uint32_t mode);
  /// 0 back faces, 1 front faces, anything else both; lighting is two-sided
  /// for -1 to 2.
  virtual void SetFaceSide(int32_t side);
  virtual void SetFaceMode(uint32_t mode);
  virtual uint32_t GetFaceMode() const { return faceMode_; }
  virtual void AddDrawable(osg::Drawable* drawable);
  virtual void RemoveDrawable(osg::Drawable* drawable);
  virtual void ApplyBothFaces(osg::Drawable* drawable);
  virtual void ApplySingleFace(osg::Drawable* drawable, uint32_t mode);
  /// Chooses blending and render bin from the shown opacity, faces and
  /// line flag.
  virtual void ApplyTransparencyBin();
  virtual std::array<double, 3> GetDirection() const { return {0, 0, 1}; }
  virtual void AssignViewStates(const ViewStateMap& map);
  virtual void SetVisibleInAllViews(bool on);
  virtual void CopyVisibility(const ViewStateMap& map);
  virtual bool HasViewState(uint32_t view) const { return viewStates_.count(static_cast<int32_t>(view)) != 0; }
  /// One entry: the geode's sphere under the transform.
  virtual void ComputeBound();
  virtual void ApplyVisible(bool on);
  virtual void ApplyWireframe(bool on);
  virtual void ApplyMaterial(const MaterialState& material);
  virtual void ApplyOpacity(double opacity);
  virtual void SetUseSharedMaterial(bool on);

  /// A change (of any bit, a signed zero or a NaN's included) leaves the
  /// pose applied last no longer current.
  void SetPosition(double x, double y, double z) {
    const std::array<double, 3> p{x, y, z};
    if (std::memcmp(p.data(), position_.data(), sizeof p) == 0) return;
    PayMatrix();
    position_ = p;
    SetPoseCurrent(false);
  }
  /// Euler parameters (w, x, y, z).
  void SetOrientation(double w, double x, double y, double z) {
    const std::array<double, 4> q{w, x, y, z};
    if (std::memcmp(q.data(), orientation_.data(), sizeof q) == 0) return;
    PayMatrix();
    orientation_ = q;
    SetPoseCurrent(false);
  }
  const std::array<double, 3>& GetPosition() const { return position_; }
  const std::array<double, 4>& GetOrientation() const { return orientation_; }
  /// Asks for the flags' line and the pose's line ahead of a pose written.
  void PrefetchPose() const {
    __builtin_prefetch(this, 1);
    __builtin_prefetch(&transform_, 1);
  }
  /// The node above the geode. Its own matrix is not what every primitive
  /// draws with: read the pose through GetPoseMatrix.
  osg::MatrixTransform* GetTransform() const { return transform_; }
  /// The matrix the primitive is drawn with, 16 values as OpenSceneGraph
  /// keeps them (row-major, points as rows times the matrix).
  std::span<const double, 16> GetPoseMatrix() const;
  OSGLinkGeode* GetGeode() const { return geode_; }
  OSGLinkGeode* GetBackGeode() const { return backGeode_; }
  osg::Drawable* GetDrawable() const { return drawable_; }
  /// Takes a reference; the subclass stores its drawable before AddDrawable.
  void SetDrawable(osg::Drawable* drawable);
  const ViewState& GetAppliedState() const { return applied_; }
  uint32_t GetCurrentView() const { return currentView_; }
  uint32_t GetAppliedFaceMode() const { return appliedFaceMode_; }
  bool IsEmphasized() const { return emphasized_; }
  bool GetLineFlag() const { return lineFlag_; }
  const ViewStateMap& GetViewStateMap() const { return viewStates_; }
  const std::optional<MaterialState>& GetStoredMaterial() const { return storedMaterial_; }
  void SetStoredMaterial(const std::optional<MaterialState>& m) { storedMaterial_ = m; }
  /// Sets the tessellation detail of a shape drawable; nothing for other
  /// drawables.
  void SetDetailRatio(double ratio);

 protected:
  void SetLineFlag(bool on) { lineFlag_ = on; }
  /// Writes position and orientation as they are, without the setters'
  /// compare: for bulk writers that leave the pose no longer current once
  /// for all their inputs.
  void WritePlace(const std::array<double, 4>& orientation, const std::array<double, 3>& position) {
    PayMatrix();
    orientation_ = orientation;
    position_ = position;
  }
  /// For leaves that show their look without a material (texts).
  ViewState& MutableAppliedState() { return Shown(); }
  /// Replaces the bound list by the eight corners of the unit cube centred
  /// at the origin, under the transform.
  void ComputeCubeCornerBound();
  /// The record of a view, created when missing as a copy of view 1, for
  /// changing: the view loses its mark of equalling the shown state.
  ViewState& Record(uint32_t view);
  /// Puts the primitive's geodes under another transform, which draws with
  /// the 16 values at poseMatrix (GetPoseMatrix then reads them there).
  /// Before the node is attached anywhere.
  void ReplaceTransform(osg::MatrixTransform* transform, const double* poseMatrix);
  /// Sets the value in a view's record and in every record following it.
  template <class Store, class Apply>
  void ChangeRecords(uint32_t view, bool unlink, Store store, Apply apply);

 private:
  osg::Material* EnsureMaterial();
  void EnsureBackGeode();
  void SetCulling(bool both, uint32_t shown);
  /// Record without dropping the view's stamp, for reading.
  ViewState& FindOrCreate(uint32_t view);
  /// The shown state for changing: its stamp no longer holds.
  ViewState& Shown() {
    appliedStamp_ = 0;
    return applied_;
  }
  void DropStamp(uint32_t view) {
    if (view < kStampedViews) recordStamps_[view] = 0;
  }
  /// Marks a view whose record was just found equal to the shown state.
  void StampShown(uint32_t view);
  bool AppliedDiffers(const ViewState& record) const;
  void ApplyRecord(const ViewState& record);
  uint32_t ContainerView() const;

  // A view whose stamp equals the shown state's has a record that matched
  // what is shown when it was last compared, and neither changed since: a
  // switch to it reads no record, which over thousands of leaves spares a
  // cache miss per leaf. Zero is no stamp.
  static constexpr uint32_t kStampedViews = 8;
  uint32_t currentView_ = 0;
  // Whether the shown state was taken from the record of currentView_ in the
  // map held now. A new primitive stands at view 0 without having shown it,
  // and a replaced map may differ from what is shown: until then, a change
  // for view 1 reaches no record of the shown view and so is never drawn.
  bool viewShown_ = false;
  uint32_t appliedStamp_ = 0;
  uint32_t lastStamp_ = 0;
  std::array<uint32_t, kStampedViews> recordStamps_{};
  // The records of the first views as found last: every refresh reads and
  // writes them for each leaf, and a hash lookup each time cost more than
  // the change itself. Map nodes stay put until the map is replaced.
  std::array<ViewState*, kStampedViews> records_{};
  OSGLinkGeode* geode_ = nullptr;
  OSGLinkGeode* backGeode_ = nullptr;
  std::optional<MaterialState> storedMaterial_;
  osg::Material* material_ = nullptr;
  osg::Drawable* drawable_ = nullptr;
  // What the OpenSceneGraph objects hold, so that a step which sets the same
  // look again touches none of them: the material's values are those of the
  // applied material (nothing else wrote into it since), the material is an
  // attribute of this drawable's state set, and this drawable's polygon mode
  // is the applied wireframe flag. Both drawables are the current one or
  // null.
  bool materialPushed_ = false;
  osg::Drawable* materialOn_ = nullptr;
  osg::Drawable* polygonOn_ = nullptr;
  bool lineFlag_ = false;
  bool emphasized_ = false;
  uint32_t faceMode_ = kFaceFrontAndBack;
  uint32_t appliedFaceMode_ = kFaceFront;
  ViewStateMap viewStates_;
  ViewState applied_ = ViewState::Defaults();
  // Last, next to what solids keep of the pose they applied: a step that
  // poses hundreds of arrow and joint pieces reads and writes these
  // together, and spread over the object they cost a cache line each. On a
  // line of their own, so that a solid's pose fills the fewest lines.
  alignas(64) osg::MatrixTransform* transform_ = nullptr;
  std::array<double, 3> position_{0, 0, 0};
  std::array<double, 4> orientation_{1, 0, 0, 0};
};

/// The three unit axes of the global frame, drawn as lines.
class ASGGlobalRef : public ASGPrimitive {
 public:
  ASGGlobalRef(ASGContainer* container, ASGCompositeObject* parent, bool groupFlag);
  osg::Node* BuildNode() override;
  void Update(bool, bool, bool) override {}
};

/// Euclidean distance of two points.
double Distance(const double a[3], const double b[3]);
double Length(const double v[3]);
/// Divides by the length and returns true; false and unchanged when the
/// length is not positive.
bool Normalize(double v[3]);

}  // namespace asg
