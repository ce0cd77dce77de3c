/*
 * Keeps the settings of an image laid over the view and hands them to the scene node that a
 * registered maker builds. The constructor creates the members with their defaults, and the
 * getters turn them into plain values, with checks for a bad anchor code or a missing file name.
 * Position and size are RuntimeVar members, while the switches, the file and the origin are fixed
 * at Const.
 */
#include "VynModelLib/VynDrawOverlayImage.h"

#include "VynModelLib/DrawNodeMakers.h"
#include "VynModelLib/ModelLibEnums.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/FileValue.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnParamSupport.h"

VYN_IMPLEMENT_CLASS(VynDrawOverlayImage)

namespace {

using M = AMemberAttributes;

VynFloat* NewNumber(VynFolder* owner, const char* name, double value) {
  // A list with nothing but the terminator has no dimensions and so describes a scalar. The shape
  // is set before the value, which is then written as its element 0.
  const int32_t scalar[] = {ADimensions::kTerminator};
  auto* member = NewMember<VynFloat>({owner, name, M::Optional, M::RuntimeVar, M::Normal});
  member->GetData()->SetDimensions(scalar);
  member->GetData()->SetDouble(value, 0);
  return member;
}

VynSwitchVar* NewSwitch(VynFolder* owner, const char* name, bool on) {
  auto* member = NewMember<VynSwitchVar>({owner, name, M::Optional, M::Const, M::Normal});
  fnparam::SetEnumValue(member, on ? 1 : 0);
  return member;
}

// Serves as both the constructor's default and the fallback in GetAnchorCode, so an invalid origin
// is treated like one that was not set.
constexpr int kBottomLeft = 2;

}  // namespace

VynDrawOverlayImage::VynDrawOverlayImage(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynDrawObject(owner, name, std::move(attributes)),
      owner_(owner),
      positionX_(NewNumber(this, "PositionX", 0.0)),
      positionY_(NewNumber(this, "PositionY", 0.0)),
      width_(NewNumber(this, "ImageWidth", 1.0)),
      height_(NewNumber(this, "ImageHeight", 1.0)),
      pixelSizing_(NewSwitch(this, "PixelBasedSizing", false)),
      pixelPosition_(NewSwitch(this, "PixelBasedPosition", false)),
      automaticAspect_(NewSwitch(this, "AutomaticAspectRatio", true)),
      file_(NewMember<VynFileVar>({this, "ImageFile", M::Obligatory, M::Const, M::Normal})),
      origin_(NewMember<VynImageOrigin>({this, "ImageOrigin", M::Optional, M::Const, M::Normal})) {
  fnparam::SetEnumValue(origin_, kBottomLeft);
  // An overlay is drawn fully by its picture; the opacity the drawing base
  // starts with does not apply to it.
  GetOpacity()->GetData()->SetDouble(0.0, 0);
}

VynDrawOverlayImage::~VynDrawOverlayImage() = default;

asg::ASGCompositeObject* VynDrawOverlayImage::CreateSceneNode(asg::ASGContainer* container,
                                                              asg::ASGCompositeObject* parent, bool flag) {
  if (const auto make = GetDrawNodeMakers().overlayImage) {
    asg::ASGCompositeObject* node = make(*this, container, parent, flag);
    CreateMemberSceneNodes(container, node);
    return node;
  }
  // Reached when no overlay maker is registered; the base class then decides what node there is.
  return VynDrawObject::CreateSceneNode(container, parent, flag);
}

int VynDrawOverlayImage::GetAnchorCode() const {
  const int32_t value = fnparam::EnumValueOf(origin_);
  // Codes 0 to 4 pass through; 7 or -1 becomes 2, so the result is in range for whoever switches
  // on it.
  return value >= 0 && value <= 4 ? value : kBottomLeft;
}

std::string VynDrawOverlayImage::GetImagePath() const {
  // The data pointer is tested before the element count is read through it. An empty string tells
  // the caller that no file is given; with several names only the first is used.
  if (!file_->GetData() || file_->GetData()->GetNumberOfElements() < 1) return {};
  return std::string(file_->GetData()->GetFileName(0).Str());
}

// The fallbacks of these four getters repeat the constructor's defaults, 0 for the position and 1
// for the size, and must change with them.
double VynDrawOverlayImage::GetPositionX() const { return fnparam::FloatOf(positionX_, 0.0); }
double VynDrawOverlayImage::GetPositionY() const { return fnparam::FloatOf(positionY_, 0.0); }
double VynDrawOverlayImage::GetImageWidth() const { return fnparam::FloatOf(width_, 1.0); }
double VynDrawOverlayImage::GetImageHeight() const { return fnparam::FloatOf(height_, 1.0); }
bool VynDrawOverlayImage::IsPixelBasedSizing() const { return pixelSizing_->IsOn(); }
bool VynDrawOverlayImage::IsPixelBasedPosition() const { return pixelPosition_->IsOn(); }
bool VynDrawOverlayImage::IsAutomaticAspectRatio() const { return automaticAspect_->IsOn(); }
