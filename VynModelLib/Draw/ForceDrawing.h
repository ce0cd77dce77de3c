#pragma once
/// The scene nodes of force drawings, contact lines and overlay pictures.
/// A force node holds one node per frame of its force; each frame node
/// holds one component node for the total force and moment and one per
/// force component, and each component node a force arrow and a moment
/// arrow, scaled by the force and, when the drawing scales to the view,
/// clamped to a range tied to the view scale. Frame and component nodes
/// and the arrows are made the first time they are shown.

#include <array>
#include <cstdint>
#include <vector>

#include "VynModelLib/Draw/DrawNode.h"
#include "scene/ASGDrawObject.h"
#include "scene/ASGIllustrations.h"

class VynDrawForce;
class VynDrawForceSurface;
class VynDrawOverlayImage;
class VynForceBase;
class VynForceSurfaceContact;
class VynRefFrame;
struct ADrawNodeMakers;

namespace asg {

class ASGDrawRefFrameForce;
class ASGPrimitiveNormalGeometry;
class ASGPrimitivePointCloudGeometry;
class ASGProjectionOverlayImage;
struct ViewParameters;

class ASGDrawForceBase : public ASGLazyDrawNode {
 public:
  ASGDrawForceBase(ASGContainer* container, ASGCompositeObject* parent, VynForceBase* force, VynDrawForce* drawing,
                   bool creationFlag, bool groupFlag);
  ~ASGDrawForceBase() override;
  /// Also for mode 5, which reaches the force drawings alone.
  bool PropagatesToChildren(uint32_t mode) const override { return mode == 5 || mode < 2; }
  /// On a full update the force's frame forces and moments are brought up
  /// to its output first, so that the arrows show the step just solved;
  /// before the arrows are made, nothing is.
  void Update(bool full, bool flag2, bool flag3) override;
  /// Brings the frame forces up first as well.
  void CreatePrimitives(bool visible) override;
  virtual void Refresh() {}

  /// The settings one refresh of the arrows uses: the view's force defaults,
  /// each replaced by the drawing's member where the model assigns it.
  struct ASettings {
    bool showTotal, showComponents;
    double forceScale, componentScale, maximum, minimum;
    std::array<double, 3> reactionColour, appliedColour;
  };
  /// The settings as they stand now.
  static ASettings ReadSettings(const ViewParameters& view, const VynDrawForce* drawing);
  /// While this node's refresh runs, the settings it read once for all its
  /// arrows; else null, and a component refreshed on its own reads them.
  const ASettings* GetHeldSettings() const { return settingsHeld_ ? &settings_ : nullptr; }
  /// Whether the arrows scale to the view, as held with the settings.
  bool GetHeldScaleToView() const { return scaleToView_; }

  VynForceBase* GetForce() const { return force_; }
  VynDrawForce* GetForceDrawing() const { return drawing_; }
  const std::vector<VynRefFrame*>& GetFrames() const { return frames_; }
  const std::vector<ASGDrawRefFrameForce*>& GetFrameNodes() const { return frameNodes_; }

 private:
  void BringUpFrameForces();

  VynForceBase* force_;
  VynDrawForce* drawing_;
  std::vector<VynRefFrame*> frames_;
  std::vector<ASGDrawRefFrameForce*> frameNodes_;
  ASettings settings_{};
  bool scaleToView_ = true;
  bool settingsHeld_ = false;
};

class ASGDrawForceComponent;

/// A force or moment arrow whose full update waits while it shows nothing
/// in the shown view: most of a force's arrows are hidden at any step (the
/// moment arrows of forces without moments, components below the size
/// shown), and checking each of their pieces for a change at every step
/// cost as much as laying out the arrows that are shown.
class ASGForceArrow : public ASGDeferringNode<ASGArrow> {
 public:
  using ASGDeferringNode<ASGArrow>::ASGDeferringNode;
  void Update(bool full, bool flag2, bool flag3) override;
  void CreatePrimitives(bool visible) override;

 private:
  bool updated_ = false;
};

class ASGDrawRefFrameForce : public ASGCompositeObject {
 public:
  ASGDrawRefFrameForce(ASGContainer* container, ASGCompositeObject* parent, VynForceBase* force, ASGDrawForceBase* base,
                       VynRefFrame* frame, int32_t index, bool creationFlag, bool groupFlag);
  ~ASGDrawRefFrameForce() override;
  void SetVisible(bool visible, uint32_t view, uint32_t mode) override;
  bool LazyBuild() override;
  virtual void CreatePrimitives(bool visible);

  VynRefFrame* GetFrame() const { return frame_; }
  int32_t GetFrameIndex() const { return index_; }
  ASGDrawForceBase* GetBase() const { return base_; }
  bool GetVisibleFlag() const { return visible_; }
  /// The total first, then one per force component.
  const std::vector<ASGDrawForceComponent*>& GetComponents() const { return components_; }

 private:
  VynForceBase* force_;
  ASGDrawForceBase* base_;
  VynRefFrame* frame_;
  int32_t index_;
  bool visible_ = false;
  std::vector<ASGDrawForceComponent*> components_;
};

class ASGDrawForceComponent : public ASGCompositeObject {
 public:
  ASGDrawForceComponent(ASGContainer* container, ASGCompositeObject* parent, VynForceBase* force,
                        ASGDrawRefFrameForce* frameNode, int32_t index, bool isComponent, bool creationFlag,
                        bool groupFlag);
  ~ASGDrawForceComponent() override;
  /// Scales, clamps, shows and hides the two arrows; then the children.
  void Update(bool full, bool flag2, bool flag3) override;
  bool LazyBuild() override;
  virtual void CreatePrimitives(bool visible);

  ASGArrow* GetForceArrow() const { return forceArrow_; }
  ASGArrow* GetMomentArrow() const { return momentArrow_; }
  const std::array<double, 3>& GetArrowColor() const { return arrowColour_; }
  const std::array<double, 3>& GetTipColor() const { return tipColour_; }
  int32_t GetIndex() const { return index_; }
  bool IsComponent() const { return isComponent_; }
  bool GetVisibleFlag() const { return visible_; }

  /// Red, green, blue, yellow, cyan, magenta, grey: component k takes entry
  /// k modulo 7.
  static std::array<double, 3> PaletteColor(int32_t k);

 private:
  /// One arrow for vector v scaled by scale; hideBelow is compared with
  /// the unscaled length when unscaledTest is set, else with the scaled one.
  struct AArrowState {
    bool hidden = false;
    bool remembered = false;
  };
  void RefreshArrow(ASGArrow* arrow, AArrowState& state, size_t which, const double* v, double scale, bool unscaledTest,
                    bool toView, double lmin, double lmax, uint32_t view);
  /// Whether the node shows in the view by its own record, else by its
  /// arrows.
  bool ShownIn(uint32_t view);

  // What every refresh reads, on one line: a force drawing refreshes
  // hundreds of these at every step.
  alignas(64) ASGArrow* forceArrow_ = nullptr;
  ASGArrow* momentArrow_ = nullptr;
  ASGDrawRefFrameForce* frameNode_;
  const double* componentForce_ = nullptr;
  const double* totalForce_ = nullptr;
  const double* componentMoment_ = nullptr;
  const double* totalMoment_ = nullptr;
  bool isComponent_;
  bool visible_ = true;
  bool isReaction_ = false;
  bool isApplied_ = false;
  AArrowState forceState_;
  AArrowState momentState_;
  // The visible flag of the shown view's record as read last, while the
  // records' change count stands at shownEdits_: asking the record again
  // at every refresh read two lines more of each component.
  uint64_t shownEdits_ = 0;
  // Each arrow's records' change count and the view when its record of that
  // view last said hidden (zero: not known): a hidden arrow's record was
  // otherwise read again at every refresh.
  std::array<uint64_t, 2> hiddenEdits_{0, 0};
  std::array<uint32_t, 2> hiddenView_{0, 0};
  uint32_t shownView_ = 0;
  bool shownHeld_ = false;
  bool shownVisible_ = false;
  std::array<double, 3> tipColour_{0, 0, 0};
  VynForceBase* force_;
  std::array<double, 3> arrowColour_;
  int32_t index_;
};

/// The contact lines and points of both surfaces of a contact, and the
/// connector lines between them, redrawn from the contact's lists on every
/// full update.
class ASGDrawForceSurface : public ASGDrawObject {
 public:
  ASGDrawForceSurface(ASGContainer* container, ASGCompositeObject* parent, VynForceSurfaceContact* contact,
                      VynDrawForceSurface* drawing, bool creationFlag, bool groupFlag);
  ~ASGDrawForceSurface() override;
  void Update(bool full, bool flag2, bool flag3) override;
  virtual void CreatePrimitives(bool visible);

  ASGPrimitiveNormalGeometry* GetMasterLines() const { return masterLines_; }
  ASGPrimitiveNormalGeometry* GetSlaveLines() const { return slaveLines_; }
  ASGPrimitiveNormalGeometry* GetMasterSlaveConnectors() const { return masterSlave_; }
  ASGPrimitiveNormalGeometry* GetSlaveMasterConnectors() const { return slaveMaster_; }
  ASGPrimitivePointCloudGeometry* GetMasterPoints() const { return masterPoints_; }
  ASGPrimitivePointCloudGeometry* GetSlavePoints() const { return slavePoints_; }

 private:
  VynDrawForceSurface* drawing_;
  VynForceSurfaceContact* contact_;
  ASGPrimitiveNormalGeometry* masterLines_ = nullptr;
  ASGPrimitiveNormalGeometry* slaveLines_ = nullptr;
  ASGPrimitiveNormalGeometry* masterSlave_ = nullptr;
  ASGPrimitiveNormalGeometry* slaveMaster_ = nullptr;
  ASGPrimitivePointCloudGeometry* masterPoints_ = nullptr;
  ASGPrimitivePointCloudGeometry* slavePoints_ = nullptr;
};

/// A picture in front of the scene; its visibility and opacity follow the
/// drawing.
class ASGDrawOverlayImage : public ASGDrawObject {
 public:
  ASGDrawOverlayImage(ASGContainer* container, ASGCompositeObject* parent, VynDrawOverlayImage* drawing,
                      bool creationFlag, bool groupFlag);
  ~ASGDrawOverlayImage() override;
  void Update(bool full, bool flag2, bool flag3) override;
  void SetImage(ASGProjectionOverlayImage* image) { image_ = image; }
  ASGProjectionOverlayImage* GetImage() const { return image_; }

 private:
  VynDrawOverlayImage* drawing_;
  ASGProjectionOverlayImage* image_ = nullptr;
};

/// Sets the makers of the force, contact-line and overlay-picture drawings.
void InstallForceDrawNodeMakers(ADrawNodeMakers& makers);

}  // namespace asg
