/*
 * Mirrors a script drawing into the scene: an update reads the drawing's visibility, opacity and
 * colour, compares them with what view 1 holds and calls a setter where they differ. Edit and
 * change counters spare the comparisons and the walk through the primitives while nothing moved,
 * so notes must be taken after the setters have run. What the main view (view 2) changes is kept
 * apart as overrides, which the capture and restore of display states use. The derived nodes first
 * place their primitive on a full update and then hand on to the base update.
 */
#include "scene/ASGDrawObject.h"

#include <algorithm>
#include <cstdint>

#include "VynScript/ObjectNames.h"
#include "VynScript/Parser/ObjectData.h"
#include "VynScript/Parser/TypedData.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValue.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/CamRecorder.h"
#include "VynStd/DrawObject.h"
#include "VynStd/DrawObjectRigid.h"
#include "VynStd/FnParamSupport.h"
#include "VynStd/StyleColour.h"
#include "VynStd/StyleFolder.h"
#include "scene/ASGContainer.h"
#include "scene/ASGPrimitive.h"
#include "scene/ASGPrimitiveCamera.h"

namespace asg {

namespace {

// The size of a camera symbol whose drawing carries no scale of its own.
constexpr double kDefaultCameraScale = 0.1;

// A null folder gives null, so StyleMaterial can ask for members without a style and end at its
// fallbacks.
const VynValue* Member(const VynFolder* folder, const char* name) {
  return folder ? AsVynValue(folder->FindMemberByName(ACollectedStr::Get(name))) : nullptr;
}

bool IsOn(const VynSwitchVar* value) { return value && value->IsOn(); }

double NumberOf(const VynValue* value, double fallback) {
  const std::span<const double> numbers = fnparam::FloatsOf(value);
  return numbers.empty() ? fallback : numbers[0];
}

// A missing value counts as undefined, the same as one the model left at its default.
bool Defined(const VynValue* value) { return value && value->IsDefinedInModel(); }

// Whether a switch's element holds the state On; one without a state is off.
bool StateOn(const VynEnumState* state) { return state && state->GetValue() == 1; }

// As VynSwitchVar::IsOn, from the value's data: element 0 holds the state
// On; an element without a state and an empty switch are off.
bool SwitchDataOn(const AEnumData* data) {
  if (!data || data->GetNumberOfElements() < 1) return false;
  return StateOn(data->At(0));
}

// As NumberOf, from the value's data.
double FirstFloatOr(const AFloatData* data, double fallback) {
  return data && data->GetNumberOfElements() >= 1 ? data->At(0) : fallback;
}

// As fnparam::ThreeOf, from the value's data.
std::array<double, 3> FirstThreeFloatsOr(const AFloatData* data, const std::array<double, 3>& fallback) {
  // Elements the data lacks keep the fallback: data {0.2, 0.4} with fallback {0.65, 0.65, 0.65}
  // gives {0.2, 0.4, 0.65}.
  std::array<double, 3> out = fallback;
  const int count = data ? std::min(3, data->GetNumberOfElements()) : 0;
  for (int i = 0; i < count; ++i) out[static_cast<size_t>(i)] = data->At(i);
  return out;
}

// The drawing's position and orientation as its node places them.
const VynFolder* PoseSource(const ASGLink& link, const VynDrawObject* drawing) {
  // The drawing stands in when the link is empty or leads to something that is no folder. The
  // result is still null when there is no drawing either, so callers test it.
  const auto* linked = dynamic_cast<const VynFolder*>(link.GetLinkedObject());
  return linked ? linked : drawing;
}

}  // namespace

// ---- ASGDrawObject ----

ASGDrawObject::ASGDrawObject(ASGContainer* container, ASGCompositeObject* parent, VynDrawObject* drawing,
                             bool creationFlag, bool groupFlag)
    : ASGCompositeObject(container, parent, creationFlag, groupFlag), drawing_(drawing) {
  SetLinkedObject(drawing);
  // The cast of a null drawing is null too, which is why the RGB lookup below can stand outside
  // the check of drawing.
  rigidDrawing_ = dynamic_cast<VynDrawObjectRigidFormatted*>(drawing);
  if (drawing) {
    // Every update reads these values: one block of the drawing holds them.
    drawing->KeepLook();
    // A pointer left null is allowed: Update then reads visibility as off and opacity as 1.0.
    if (const VynSwitchVar* visible = drawing->GetVisible()) visibleData_ = visible->GetData();
    if (const VynVar* opacity = drawing->GetOpacity()) opacityData_ = opacity->GetData();
  }
  if (rigidDrawing_ && rigidDrawing_->GetRGB()) rgbData_ = rigidDrawing_->GetRGB()->GetData();
  if (drawing) {
    // Written straight into the record, not through the setters. RememberViewOne below copies
    // these two values, so they must be in place first.
    ViewState& first = GetViewState(1);
    first.material.Opacity() = NumberOf(drawing->GetOpacity(), 1.0);
    first.visible = IsOn(drawing->GetVisible());
    // The pick follows the drawing's members when they changed since.
    VynDrawObject::MaterialPick& materials = drawing->GetMaterials();
    // Later entries of the pick are ignored. A style that is neither of the two kinds is still
    // kept in materialStyle_, with both typed pointers null.
    if (materials.Size() > 0) {
      VynStyleDrawMaterial* style = materials.GetAt(0);
      materialStyle_ = style;
      creaseStyle_ = dynamic_cast<VynStyleDrawMaterialCrease*>(style);
      material1Style_ = dynamic_cast<VynStyleDrawMaterial1*>(style);
      // A member the style's class declares: found once, read every step.
      creaseWireframe_ = dynamic_cast<const VynSwitchVar*>(Member(creaseStyle_, "EnableWireframe"));
    }
    // The leading :: is needed: inside the class the plain name finds the member GetCompleteName,
    // which takes no argument.
    completeName_ = ::GetCompleteName(drawing);
  }
  const std::array<double, 3> colour =
      rigidDrawing_ ? fnparam::ThreeOf(rigidDrawing_->GetRGB(), {0.0, 0.0, 0.0}) : std::array<double, 3>{0.0, 0.0, 0.0};
  // SetColor instead of PushColor leaves colourPushed_ false, so the first PushColor cannot return
  // early and does a full push.
  SetColor(colour.data(), 1.0, 1);
  RememberViewOne();
  mainMaterial_ = false;
}

ASGDrawObject::~ASGDrawObject() = default;

// A snapshot, taken at construction and when view 2 is reset, not at each update.
// CaptureDisplayState hands out these values and not the current record.
void ASGDrawObject::RememberViewOne() {
  const ViewState& first = GetViewState(1);
  rememberedVisible1_ = first.visible;
  rememberedOpacity1_ = first.material.GetOpacity();
}

void ASGDrawObject::SetVisible(bool visible, uint32_t view, uint32_t mode) {
  // The optional separates "never set" from "set to false"; capture and restore treat the two
  // differently.
  if (view == 2 && PropagatesToChildren(mode)) mainVisible_ = visible;
  ASGCompositeObject::SetVisible(visible, view, mode);
}

void ASGDrawObject::SetTransparency(double opacity, uint32_t view, uint32_t mode) {
  // Stored even when it equals the current opacity, so an explicit 1.0 is captured as an override
  // and not as the default.
  if (view == 2 && PropagatesToChildren(mode)) mainOpacity_ = opacity;
  ASGCompositeObject::SetTransparency(opacity, view, mode);
}

void ASGDrawObject::SetMaterialOverride(bool on, uint32_t view) {
  // There is no mode to test here: each call for view 2 counts, and the flag ends up as the
  // captured record's selected.
  if (view == 2) mainMaterial_ = on;
  ASGCompositeObject::SetMaterialOverride(on, view);
}

void ASGDrawObject::ResetViewState(uint32_t view, uint32_t mode) {
  if (view == 2 && PropagatesToChildren(mode)) {
    mainVisible_.reset();
    mainMaterial_ = false;
    mainOpacity_.reset();
    // Runs before the composite's reset, so the snapshot holds view 1 as it stands at the call.
    RememberViewOne();
  }
  ASGCompositeObject::ResetViewState(view, mode);
}

namespace {

// Whether SetColor(rgb, 1.0, 1) leaves view 1 in a state that compares
// equal to rgb in PushColor's check: not for a NaN, nor for an infinity,
// whose specular part comes out NaN.
bool ColourCompares(const std::array<double, 3>& rgb) {
  for (double c : rgb) {
    // For 0.2 this is 0.2 + 0.8 * 1.0 = 1.0 and passes. For infinity it is infinity minus
    // infinity, a NaN, which the second test catches while the first one lets it through.
    const double specular = c + (1.0 - c) * 1.0;
    if (!(c == c) || !(specular == specular)) return false;
  }
  return true;
}

}  // namespace

void ASGDrawObject::PushColor(const std::array<double, 3>& rgb) {
  // The number of children is part of the test because a child added since the last push has not
  // received the colour yet.
  if (colourPushed_ && rgb == pushedColour_ && GetChildCount() == size_t{pushedChildren_}) {
    // Checked or set last time, and no record changed since.
    if (colourHeldAt_ == GetRecordEdits() && colourHeld_) return;
    // The record was edited somewhere, but perhaps not in its colour. Values 0 to 5 must equal rgb
    // twice over, 6 to 8 the specular mix and 9 to 11 zero. The comparison is exact, so even a
    // rounding difference leads to a new push, which costs time but keeps the picture right.
    const MaterialState& held = GetViewState(1).material;
    bool holds = held.values[12] == 0.7;
    for (int i = 0; i < 3 && holds; ++i)
      holds = held.values[i] == rgb[i] && held.values[3 + i] == rgb[i] &&
              held.values[6 + i] == rgb[i] + (1.0 - rgb[i]) * 1.0 && held.values[9 + i] == 0.0;
    if (holds) {
      // The edit did not touch the colour: noting the new count lets the next call return at the
      // first test again.
      colourHeld_ = true;
      colourHeldAt_ = GetRecordEdits();
      return;
    }
  }
  SetColor(rgb.data(), 1.0, 1);
  // A count beyond the note's range is pushed again every time.
  colourPushed_ = GetChildCount() <= UINT32_MAX;
  pushedColour_ = rgb;
  // Cut off when the count is too large, but colourPushed_ is false then and this number is not
  // read.
  pushedChildren_ = static_cast<uint32_t>(GetChildCount());
  // False for a colour that can never compare equal, so such a colour is pushed at each call
  // instead of being taken as held.
  colourHeld_ = ColourCompares(rgb);
  // Read after SetColor, so that edits made by the push itself do not make this note stale at
  // once.
  colourHeldAt_ = GetRecordEdits();
}

void ASGDrawObject::NoteFirstRecord() {
  // Without a record firstNoted_ becomes false, and Update reads the view state itself instead of
  // the note.
  const ViewState* first = PeekViewState(1);
  firstNoted_ = first != nullptr;
  if (!first) return;
  notedVisible_ = first->visible;
  notedOpacity_ = first->material.GetOpacity();
  firstNotedAt_ = GetRecordEdits();
}

bool ASGDrawObject::InvalidateMaterial() {
  // Update clears the flag, and only for a node with a material-1 style; on other nodes it stays
  // set and does not affect their updates.
  materialDirty_ = true;
  return true;
}

MaterialState ASGDrawObject::StyleMaterial() const {
  // Null for any other kind of style, even though materialStyle_ is set; all members then come out
  // as missing.
  const VynFolder* style = material1Style_ ? static_cast<const VynFolder*>(materialStyle_) : nullptr;
  // Where the style leaves a colour to its default, a colour the model gave
  // the drawing itself wins.
  const VynValue* drawingRGB = rigidDrawing_ ? rigidDrawing_->GetRGB() : nullptr;
  const bool drawingColour = Defined(drawingRGB);
  // Example: the style leaves RGB undefined and the model gave the drawing {1, 0, 0}, so ambient
  // becomes {1, 0, 0}. Had the model defined the style's RGB, that would win. Specular and
  // emission never take the drawing's colour.
  const auto colour = [&](const char* name, const std::array<double, 3>& fallback, bool drawingMayStandIn) {
    const VynValue* own = Member(style, name);
    if (drawingMayStandIn && !Defined(own) && drawingColour) return fnparam::ThreeOf(drawingRGB, fallback);
    return fnparam::ThreeOf(own, fallback);
  };
  MaterialState material;
  // An undefined member is still read for the numbers it holds when the drawing does not stand in;
  // the grey here is the fallback handed along with it.
  const std::array<double, 3> ambient = colour("RGB", {0.6, 0.6, 0.6}, true);
  const std::array<double, 3> diffuse = colour("DiffuseRGB", {0.6, 0.6, 0.6}, true);
  const std::array<double, 3> specular = colour("SpecularRGB", {1.0, 1.0, 1.0}, false);
  const std::array<double, 3> emission = colour("EmissionRGB", {0.0, 0.0, 0.0}, false);
  for (int i = 0; i < 3; ++i) {
    material.Ambient()[i] = ambient[i];
    material.Diffuse()[i] = diffuse[i];
    material.Specular()[i] = specular[i];
    material.Emission()[i] = emission[i];
  }
  material.Shininess() = NumberOf(Member(style, "Shininess"), 0.7);
  const VynValue* styleOpacity = Member(style, "Opacity");
  const VynValue* drawingOpacity = drawing_ ? drawing_->GetOpacity() : nullptr;
  // A defined style opacity wins: 0.5 in the style and 0.3 in the drawing give 0.5. With the
  // style's undefined, the drawing's 0.3 is taken.
  material.Opacity() =
      !Defined(styleOpacity) && Defined(drawingOpacity) ? NumberOf(drawingOpacity, 1.0) : NumberOf(styleOpacity, 1.0);
  return material;
}

void ASGDrawObject::Update(bool full, bool flag2, bool flag3) {
  if (drawing_) {
    const VynDrawObject::ALook& look = drawing_->GetLook();
    const uint8_t kept = look.kept;
    // A bit in kept tells that the drawing's block holds the value. Without the bit the block's
    // field must not be used, and the value's own data is read.
    const bool visible = kept & VynDrawObject::ALook::kVisible ? StateOn(look.visible) : SwitchDataOn(visibleData_);
    const double opacity = kept & VynDrawObject::ALook::kOpacity ? look.opacity : FirstFloatOr(opacityData_, 1.0);
    // While no record changed since the last update, view 1 holds what it
    // held then: the node compares with its note instead of the record.
    const auto noted = [this] { return firstNotedAt_ == GetRecordEdits() && firstNoted_; };
    // noted() is asked anew for each value because a setter may move the edit count. If the note
    // was taken at 7 and SetVisible leads to 8, the opacity below is compared with the record and
    // not with the stale note.
    if (visible != (noted() ? notedVisible_ : GetViewState(1).visible)) SetVisible(visible, 1, 0);
    // Exact: any change, however small, reaches the picture; a NaN never
    // compares equal and is pushed again.
    if (opacity != (noted() ? notedOpacity_ : GetViewState(1).material.GetOpacity())) SetTransparency(opacity, 1, 0);
    // StyleMaterial already brings in the drawing's RGB. Pushing it here as well would make the
    // colour and the style's material overwrite each other.
    if (rigidDrawing_ && !material1Style_) {
      PushColor(kept & VynDrawObject::ALook::kRGB ? std::array<double, 3>{look.rgb[0], look.rgb[1], look.rgb[2]}
                                                  : FirstThreeFloatsOr(rgbData_, {0.65, 0.65, 0.65}));
    }
    if (creaseStyle_) {
      const bool wireframe = IsOn(creaseWireframe_);
      if (wireframe != GetViewState(1).wireframe) SetWireframe(wireframe, 1);
    }
    if (material1Style_) {
      const MaterialState material = StyleMaterial();
      if (materialDirty_ || !(material == GetViewState(1).material)) {
        // Cleared before the push, so an invalidation raised during SetMaterial survives until the
        // next update.
        materialDirty_ = false;
        SetMaterial(material, 1, 0);
      }
    }
    // Taken last, after all setters, so that the note describes the final state of view 1.
    if (!noted()) NoteFirstRecord();
  }
  // Runs without a drawing too. It comes before the test of the change count, so material changes
  // made by the children are re-applied in the same update. On the first update reappliedAt_ is
  // empty, which is unequal to any count.
  ASGCompositeObject::Update(full, flag2, flag3);
  // The walk through every primitive below changes nothing unless a
  // primitive's material or drawable changed since.
  if (reappliedAt_ != MaterialChangeCount()) ReapplyMaterial();
}

void ASGDrawObject::ReapplyMaterial() {
  ASGCompositeObject::ReapplyMaterial();
  // Read after the walk: a count taken before it would make the next update walk again if the walk
  // itself raised the count.
  reappliedAt_ = MaterialChangeCount();
}

void ASGDrawObject::RememberDisplayState() {
  // This view-2 state is the starting point that RestoreDisplayState compares a record with.
  const ViewState& main = GetViewState(2);
  rememberedVisible2_ = main.visible;
  rememberedOpacity2_ = main.material.GetOpacity();
  ASGCompositeObject::RememberDisplayState();
}

DisplayState ASGDrawObject::CaptureDisplayState() {
  DisplayState record = ASGCompositeObject::CaptureDisplayState();
  // The flag must be read before the value: visible2 is false both for a drawing hidden in the
  // main view and for one without an override.
  record.hasVisible2 = mainVisible_.has_value();
  record.visible2 = mainVisible_.value_or(false);
  record.selected = mainMaterial_;
  record.hasOpacity2 = mainOpacity_.has_value();
  record.opacity2 = mainOpacity_.value_or(1.0);
  record.visible1 = rememberedVisible1_;
  record.hasVisible1 = true;
  record.opacity1 = rememberedOpacity1_;
  record.hasOpacity1 = true;
  record.rememberedVisible = rememberedVisible2_;
  record.hasRememberedVisible = true;
  record.rememberedOpacity = rememberedOpacity2_;
  record.hasRememberedOpacity = true;
  record.name = completeName_;
  return record;
}

bool ASGDrawObject::RestoreDisplayState(const DisplayState& record, const std::vector<VynObject*>& objects) {
  // A record taken while the drawing looked otherwise in the main view
  // describes another starting point; its changes are not replayed.
  bool visibilityRestored = false;
  if (record.hasRememberedVisible && record.rememberedVisible == rememberedVisible2_) {
    if (record.hasVisible1) SetVisible(record.visible1, 1, 0);
    // Without a recorded override only the node's own note is dropped here; view 2's visibility is
    // not set.
    if (record.hasVisible2)
      SetVisible(record.visible2, 2, 0);
    else
      mainVisible_.reset();
    visibilityRestored = true;
  }
  bool opacityRestored = false;
  // Tested apart from visibility. A record remembered at 1.0 does not apply to a drawing
  // remembered at 0.5: its opacity is skipped and the result is false, yet its visibility may
  // still be restored.
  if (record.hasRememberedOpacity && record.rememberedOpacity == rememberedOpacity2_) {
    if (record.hasOpacity1) SetTransparency(record.opacity1, 1, 0);
    if (record.hasOpacity2)
      SetTransparency(record.opacity2, 2, 0);
    else
      mainOpacity_.reset();
    opacityRestored = true;
  }
  // Selection is replayed whether or not the two starting points matched; a node without a
  // container skips it.
  if (ASGContainer* container = GetContainer()) {
    if (record.selected)
      container->Select(this, 2, 0);
    else
      container->Deselect(this, 2);
  }
  // Called before the results are combined, so the children are restored even when this node's own
  // values were not.
  const bool childrenRestored = ASGCompositeObject::RestoreDisplayState(record, objects);
  return childrenRestored && visibilityRestored && opacityRestored;
}

// ---- Rigid drawings ----

ASGDrawObjectRigid::~ASGDrawObjectRigid() = default;

void ASGDrawObjectRigid::Update(bool full, bool flag2, bool flag3) {
  // The position goes in before the base update, which passes on to the children, the primitive
  // among them.
  if (full && primitive_) {
    if (const VynFolder* source = PoseSource(*this, GetDrawObject())) {
      const std::array<double, 3> p = source->GetDefaultPosition();
      primitive_->SetPosition(p[0], p[1], p[2]);
    }
  }
  ASGDrawObject::Update(full, flag2, flag3);
}

ASGDrawObjectRigidFormatted::~ASGDrawObjectRigidFormatted() = default;

// ---- Camera drawing ----

ASGDrawCamera::ASGDrawCamera(ASGContainer* container, ASGCompositeObject* parent, VynDrawObject* drawing,
                             bool creationFlag, bool groupFlag)
    : ASGDrawObject(container, parent, drawing, creationFlag, groupFlag),
      cameraDrawing_(dynamic_cast<VynDrawCamera*>(drawing)) {}

ASGDrawCamera::~ASGDrawCamera() = default;

void ASGDrawCamera::Update(bool full, bool flag2, bool flag3) {
  if (full && primitive_) {
    std::array<double, 3> scale{kDefaultCameraScale, kDefaultCameraScale, kDefaultCameraScale};
    // The 0.1 does not apply to a camera drawing: numbers missing from its ScaleXYZ become 1.0, so
    // {2} gives {2, 1, 1}.
    if (cameraDrawing_) scale = fnparam::ThreeOf(cameraDrawing_->GetScaleXYZ(), {1.0, 1.0, 1.0});
    primitive_->SetScale(scale[0], scale[1], scale[2]);
    if (const VynFolder* source = PoseSource(*this, GetDrawObject())) {
      const std::array<double, 4> q = source->GetDefaultOrientation();
      primitive_->SetOrientation(q[0], q[1], q[2], q[3]);
      const std::array<double, 3> p = source->GetDefaultPosition();
      primitive_->SetPosition(p[0], p[1], p[2]);
    }
  }
  ASGDrawObject::Update(full, flag2, flag3);
}

// ---- 3-D objects ----

ASG3DObject::~ASG3DObject() = default;

void ASG3DObject::Update(bool full, bool flag2, bool flag3) {
  if (full && primitive_) {
    // There is no drawing to fall back on here: when the link leads to no folder, the primitive
    // keeps its position.
    if (const auto* source = dynamic_cast<const VynFolder*>(GetLinkedObject())) {
      const std::array<double, 3> p = source->GetDefaultPosition();
      primitive_->SetPosition(p[0], p[1], p[2]);
    }
  }
  ASGComposite::Update(full, flag2, flag3);
}

bool InvalidateMaterialOf(ASGObject* node) {
  auto* drawing = dynamic_cast<ASGDrawObject*>(node);
  return drawing && drawing->InvalidateMaterial();
}

// The asg:: is needed, since the plain name would find this member itself and recurse without end.
bool ASGCompositeObject::InvalidateMaterialOf(ASGObject* node) { return asg::InvalidateMaterialOf(node); }

}  // namespace asg
