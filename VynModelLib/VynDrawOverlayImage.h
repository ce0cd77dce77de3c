#pragma once
/// A picture file laid over the view: a rectangle in screen coordinates at
/// an anchor point, sized in pixels or as fractions of the viewport, which
/// keeps its place when the camera moves. Position, size, anchor and file
/// are read once, when the scene node is made.

#include <string>

#include "VynModelLib/ModelLibClasses.h"
#include "VynStd/DrawObject.h"

class VynFileVar;
class VynFloat;
class VynImageOrigin;
class VynSwitchVar;

class VynDrawOverlayImage : public VynDrawObject {
  VYN_RUNTIME_CLASS(VynDrawOverlayImage)

  VynDrawOverlayImage(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynDrawOverlayImage() override;

  asg::ASGCompositeObject* CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                           bool flag) override;

  /// Which point of the picture sits at the anchor: 0 top left, 1 top
  /// right, 2 bottom left, 3 bottom right, 4 centre; any other state 2.
  int GetAnchorCode() const;
  /// Element 0 of ImageFile, the UTF-8 path as it stands.
  std::string GetImagePath() const;
  double GetPositionX() const;
  double GetPositionY() const;
  double GetImageWidth() const;
  double GetImageHeight() const;
  bool IsPixelBasedSizing() const;
  bool IsPixelBasedPosition() const;
  bool IsAutomaticAspectRatio() const;

  VynImageOrigin* GetImageOrigin() const { return origin_; }
  VynFileVar* GetImageFile() const { return file_; }

 private:
  VynFolder* owner_;
  VynFloat* positionX_;
  VynFloat* positionY_;
  VynFloat* width_;
  VynFloat* height_;
  VynSwitchVar* pixelSizing_;
  VynSwitchVar* pixelPosition_;
  VynSwitchVar* automaticAspect_;
  VynFileVar* file_;
  VynImageOrigin* origin_;
};
