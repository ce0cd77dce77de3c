#pragma once
/// The scene node of one script drawing object and the thin nodes built on
/// it. asg::ASGDrawObject re-reads its drawing every update (visibility,
/// opacity, colour, the material style the drawing picks) into its view-1
/// state, and keeps what the main view changed on its own so that model-view
/// definitions can capture and restore it. Every drawing node of the model
/// drawings derives from it.
///
/// asg::ASGDrawObjectRigid and asg::ASGDrawObjectRigidFormatted place an
/// optional primitive at the drawing's position; asg::ASGDrawCamera shows a
/// camera symbol at the camera's pose; asg::ASG3DObject is the node of a 3-D
/// object that is not a drawing.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scene/ASGCompositeObject.h"

class AEnumData;
class AFloatData;
class VynDrawCamera;
class VynDrawObjectRigidFormatted;
class VynFolder;
class VynStyleDrawMaterial1;
class VynStyleDrawMaterialCrease;
class VynSwitchVar;

namespace asg {

class ASGPrimitive;
class ASGPrimitiveCamera;

class ASGDrawObject : public ASGCompositeObject, public ASGLink {
 public:
  /// Takes the drawing's Visible and Opacity into the view-1 record, picks
  /// its first material style and sets its colour (the formatted drawing's
  /// RGB, else black) for view 1. drawing may be null: the node then only
  /// passes updates on.
  ASGDrawObject(ASGContainer* container, ASGCompositeObject* parent, VynDrawObject* drawing, bool creationFlag,
                bool groupFlag);
  ~ASGDrawObject() override;

  VynDrawObject* GetDrawObject() override { return drawing_; }

  /// View 2 with a propagating mode records a main-view override first.
  void SetVisible(bool visible, uint32_t view, uint32_t mode) override;
  void SetTransparency(double opacity, uint32_t view, uint32_t mode) override;
  void SetMaterialOverride(bool on, uint32_t view) override;
  /// View 2 with a propagating mode forgets the main-view overrides.
  void ResetViewState(uint32_t view, uint32_t mode) override;
  /// The composite's re-apply, noting the material change count it saw.
  void ReapplyMaterial() override;
  /// Re-reads the drawing and pushes what changed into view 1, then the
  /// children's update and ReapplyMaterial, which is skipped when no
  /// material changed anywhere since the last one. Only the formatted drawing's
  /// colour (without a material-1 style) is pushed on every call.
  void Update(bool full, bool flag2, bool flag3) override;

  DisplayState CaptureDisplayState() override;
  /// True when the visibility and opacity were restored here and every
  /// matching child record was restored.
  bool RestoreDisplayState(const DisplayState& record, const std::vector<VynObject*>& objects) override;
  void RememberDisplayState() override;

  /// The first style of the drawing's material pick at construction; null
  /// when it picks none.
  VynFolder* GetMaterialStyle() const { return materialStyle_; }
  /// The next update pushes the style's material even when unchanged. True.
  virtual bool InvalidateMaterial();

  VynStyleDrawMaterialCrease* GetCreaseStyle() const { return creaseStyle_; }
  VynStyleDrawMaterial1* GetMaterial1Style() const { return material1Style_; }
  /// The drawing as a formatted rigid drawing; null when it is none.
  VynDrawObjectRigidFormatted* GetRigidDrawObject() const { return rigidDrawing_; }
  bool IsMaterialDirty() const { return materialDirty_; }
  /// The drawing's complete name as it was when the node was made.
  const std::string& GetCompleteName() const { return completeName_; }
  /// SetColor for view 1 with a white specular mix, unless the last call
  /// pushed the same colour, the node's view-1 record still holds it and no
  /// child came or went since: drawings give their colour at every step,
  /// and the walk through every primitive below changes nothing then.
  void PushColor(const std::array<double, 3>& rgb);
  const std::optional<bool>& GetMainViewVisibleOverride() const { return mainVisible_; }
  bool GetMainViewMaterialOverride() const { return mainMaterial_; }
  const std::optional<double>& GetMainViewOpacityOverride() const { return mainOpacity_; }

 private:
  /// The material a material-1 style gives, with the drawing's own RGB and
  /// Opacity standing in for what the style leaves undefined.
  MaterialState StyleMaterial() const;
  void RememberViewOne();
  /// Notes view 1's visibility and opacity with the current edit count.
  void NoteFirstRecord();

  // All that an update reads of the node itself on one cache line, the
  // first of the node's own: a model's hundreds of drawing nodes are read
  // at every step. View 1's visibility and opacity as the last update left
  // them, noted at record edit count firstNotedAt_; what the last PushColor
  // pushed, to pushedChildren_ children, and whether view 1 held it at
  // count colourHeldAt_.
  alignas(64) VynDrawObject* drawing_;
  double notedOpacity_ = 1.0;
  uint64_t firstNotedAt_ = 0;
  uint64_t colourHeldAt_ = 0;
  std::array<double, 3> pushedColour_{0, 0, 0};
  uint32_t pushedChildren_ = 0;
  bool colourPushed_ = false;
  bool firstNoted_ = false;
  bool notedVisible_ = false;
  bool colourHeld_ = false;
  // The next line: the kind of drawing, the material re-apply, and the data
  // of the drawing's Visible and Opacity (and of a formatted drawing's RGB),
  // read where the drawing does not keep them in its own block
  // (VynDrawObject::ALook). A value's data object never changes.
  VynDrawObjectRigidFormatted* rigidDrawing_ = nullptr;
  VynStyleDrawMaterialCrease* creaseStyle_ = nullptr;
  VynStyleDrawMaterial1* material1Style_ = nullptr;
  // The material change count at the last re-apply; none yet.
  std::optional<uint64_t> reappliedAt_;
  const AEnumData* visibleData_ = nullptr;
  const AFloatData* opacityData_ = nullptr;
  const AFloatData* rgbData_ = nullptr;
  bool materialDirty_ = true;
  VynFolder* materialStyle_ = nullptr;
  const VynSwitchVar* creaseWireframe_ = nullptr;
  std::string completeName_;
  std::optional<bool> mainVisible_;
  bool mainMaterial_ = false;
  std::optional<double> mainOpacity_;
  bool rememberedVisible1_ = true;
  double rememberedOpacity1_ = 1.0;
  bool rememberedVisible2_ = false;
  double rememberedOpacity2_ = 1.0;
};

/// A drawing placed at its drawing's position; the primitive, when one is
/// attached, follows that position on forced updates.
class ASGDrawObjectRigid : public ASGDrawObject {
 public:
  using ASGDrawObject::ASGDrawObject;
  ~ASGDrawObjectRigid() override;
  void Update(bool full, bool flag2, bool flag3) override;
  /// Not owned: the primitive is one of the node's children.
  void SetPrimitive(ASGPrimitive* primitive) { primitive_ = primitive; }
  ASGPrimitive* GetPrimitive() const { return primitive_; }

 private:
  ASGPrimitive* primitive_ = nullptr;
};

/// The same for formatted drawings (RGB, ScaleXYZ, Face, TextFont).
class ASGDrawObjectRigidFormatted : public ASGDrawObjectRigid {
 public:
  using ASGDrawObjectRigid::ASGDrawObjectRigid;
  ~ASGDrawObjectRigidFormatted() override;
};

/// A camera drawing: the camera symbol scaled by the drawing's ScaleXYZ
/// (0.1 in every direction for a drawing that is no camera drawing), turned
/// and placed as the camera is.
class ASGDrawCamera : public ASGDrawObject {
 public:
  ASGDrawCamera(ASGContainer* container, ASGCompositeObject* parent, VynDrawObject* drawing, bool creationFlag,
                bool groupFlag);
  ~ASGDrawCamera() override;
  /// On forced updates the symbol takes scale, orientation and position
  /// first; then the drawing node's update.
  void Update(bool full, bool flag2, bool flag3) override;
  /// Not owned: the symbol is one of the node's children.
  void SetPrimitive(ASGPrimitiveCamera* primitive) { primitive_ = primitive; }
  ASGPrimitiveCamera* GetPrimitive() const { return primitive_; }
  VynDrawCamera* GetCameraDrawing() const { return cameraDrawing_; }

 private:
  ASGPrimitiveCamera* primitive_ = nullptr;
  VynDrawCamera* cameraDrawing_;
};

/// The node of a 3-D object that is not a drawing.
class ASG3DObject : public ASGComposite {
 public:
  using ASGComposite::ASGComposite;
  ~ASG3DObject() override;
  /// On forced updates an attached primitive takes the object's position;
  /// then the composite's update.
  void Update(bool full, bool flag2, bool flag3) override;
  void SetPrimitive(ASGPrimitive* primitive) { primitive_ = primitive; }
  ASGPrimitive* GetPrimitive() const { return primitive_; }

 private:
  ASGPrimitive* primitive_ = nullptr;
};

/// The drawing node's InvalidateMaterial; false for null or a node that is
/// no drawing node.
bool InvalidateMaterialOf(ASGObject* node);

}  // namespace asg
