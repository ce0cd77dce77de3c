#pragma once
/// Text in the scene and in front of it: asg::ASGPrimitiveText stands in the
/// 3-D scene, sized in world or screen units; asg::ASGProjectionOverlayText
/// is the container's one line of overlay text; asg::ASGProjectionOverlayImage
/// draws a picture file at a screen anchor, its rectangle following the
/// viewport. Font names are resolved to font files on this machine by
/// asg::ResolveFontFile.

#include <array>
#include <string>

#include "scene/ASGPrimitive.h"

namespace osg {
class Geometry;
class Image;
class Projection;
class Texture2D;
}  // namespace osg

namespace osgText {
class Text;
}

namespace asg {

/// The file of a font family in a style: the family names of the model's
/// font table and their Windows file names (also when passed directly, with
/// or without a folder) become the Liberation font of the same kind and
/// style, DejaVu standing in where that is not installed. Any other name is
/// returned as given.
std::string ResolveFontFile(const std::string& name, bool bold, bool italic);

class ASGPrimitiveText : public ASGPrimitive {
 public:
  ASGPrimitiveText(ASGContainer* container, ASGCompositeObject* parent, const std::string& fontName,
                   const double colour[3], double specularMix, int fontResolution, double characterSize,
                   const double position[3], int alignment, bool worldUnits, bool screenAligned,
                   const std::string& text, bool groupFlag, double aspectRatio, bool bold, bool italic,
                   double rotationDegrees, bool onTop);
  ~ASGPrimitiveText() override;

  osg::Node* BuildNode() override;
  osg::Node* GetNode() override;
  /// Places the text when forced or on flag 2; the bound follows when it
  /// is first read, as it stood at this update.
  void Update(bool forced, bool flag2, bool flag3) override;
  /// Four corners of the text's box, in the primitive's frame, now.
  void ComputeBound() override;
  void ApplyMaterial(const MaterialState& material) override;
  void ApplyOpacity(double opacity) override;
  void SetUseSharedMaterial(bool on) override;
  void ReapplyMaterial() override;

  void SetFont(const std::string& fontName, bool bold, bool italic);
  void SetText(const std::string& text);
  void SetCharacterSize(double size, double aspectRatio);
  /// 0 to 14 are osgText's alignments, 15 is left base line; other values
  /// are only stored.
  void SetAlignment(int value);
  void SetBoxDrawn(bool on);
  void SetRotationAngle(double degrees);
  void SetOnTop(bool on);
  /// Width and height in world units.
  std::array<double, 2> GetTextSize() const;

  osgText::Text* GetTextObject() const { return text_; }
  const std::string& GetFontFile() const { return fontFile_; }
  const std::string& GetText() const { return string_; }
  int GetAlignment() const { return alignment_; }
  bool IsOnTop() const { return onTop_; }

 private:
  /// World units per pixel of the container's current view.
  double WorldPerPixel() const;
  std::array<std::array<double, 3>, 4> LocalCorners() const;
  void SetTextColour(const double rgb[3], double alpha);
  /// The applied diffuse colour, or pink while the shared material is on,
  /// with the applied opacity.
  void ShowColour();
  void OwnStateSet();

  // What the corners take from outside the text, as it stood at the last
  // update: every full update notes it for each label, and the corners
  // are worked out from it only when the bound list is read (fitting the
  // view, exports), far less often than frames are drawn. On a line of its
  // own, so that a label's update reads no line of its text.
  struct ABoundView {
    std::array<double, 4> view{};
    double perPixel = 0.0;
    std::array<double, 3> position{};
    bool operator==(const ABoundView& other) const = default;
  };
  ABoundView ReadBoundView() const;
  /// The corners for the view noted, unless they stand.
  void SettleBounds() override;
  /// What a change of the text itself calls first: the bound owed is
  /// that of the text as it was at the update.
  void PayOwedBounds() const { GetBoundList(); }
  alignas(64) ABoundView boundView_;
  osgText::Text* text_;
  bool screenAligned_;
  bool worldUnits_;
  /// The text shows the colour ShowColour gives for the applied state and
  /// nothing has written over it since.
  bool colourShown_ = false;
  bool boundMade_ = false;
  // The bound list's edit count right after the corners were put in: while
  // it stands the list holds them.
  uint64_t cornersAt_ = 0;
  // What the corners were computed from last: every full update asks for
  // the bound of every label, and a label that neither moved nor changed
  // has the same four corners again.
  struct ABoundInputs {
    std::array<float, 6> box{};
    std::array<double, 16> matrix{};
    std::array<double, 4> rotation{};
    std::array<double, 4> view{};
    double perPixel = 0.0;
    std::array<double, 3> position{};
    bool operator==(const ABoundInputs& other) const = default;
  };
  ABoundInputs ReadBoundInputs(const ABoundView& at) const;
  /// Whether ReadBoundInputs would give what boundInputs_ holds.
  bool BoundInputsStand(const ABoundView& at) const;
  ABoundInputs boundInputs_;
  double characterSize_;
  double aspectRatio_;
  std::string string_;
  std::string fontFile_;
  int fontResolution_;
  int alignment_ = 0;
  int backdropType_ = 9;
  bool bold_;
  double screenSizeFactor_ = 0.7;
  double rotation_;
  bool onTop_ = false;
};

class ASGProjectionOverlayText : public ASGPrimitive {
 public:
  ASGProjectionOverlayText(ASGContainer* container, ASGCompositeObject* parent, bool groupFlag);
  ~ASGProjectionOverlayText() override;
  osg::Node* BuildNode() override;
  osg::Node* GetNode() override;
  void Update(bool, bool, bool) override {}

  osgText::Text* GetTextObject() const { return text_; }
  osg::Projection* GetProjection() const { return projection_; }

 private:
  osgText::Text* text_;
  osg::Projection* projection_;
};

class ASGProjectionOverlayImage : public ASGPrimitive {
 public:
  /// anchor: which point of the rectangle is at (x, y): 0 top left, 1 top
  /// right, 2 bottom left, 3 bottom right, 4 centre.
  ASGProjectionOverlayImage(ASGContainer* container, ASGCompositeObject* parent, bool groupFlag, double x, double y,
                            int anchor, double width, double height, const std::string& fileName, bool sizeInPixels,
                            bool positionInPixels, bool keepAspect);
  ~ASGProjectionOverlayImage() override;
  osg::Node* BuildNode() override;
  osg::Node* GetNode() override;
  /// Follows the viewport on a viewport update.
  void Update(bool forced, bool flag2, bool flag3) override;
  /// Recomputes the rectangle; false without a quad.
  bool UpdateGeometry();

  /// Left, right, top, bottom in overlay pixels.
  std::array<double, 4> GetRectangle() const { return {left_, right_, top_, bottom_}; }
  osg::Image* GetImage() const { return image_; }
  osg::Texture2D* GetTexture() const { return texture_; }
  osg::Projection* GetProjection() const { return projection_; }
  osg::Geometry* GetQuad() const { return quad_; }

 private:
  void BuildQuad();

  osg::Projection* projection_;
  osg::Texture2D* texture_;
  osg::Image* image_ = nullptr;
  osg::Geometry* quad_ = nullptr;
  double left_ = 0, right_ = 1920, top_ = 1080, bottom_ = 0;
  int viewportWidth_ = 677, viewportHeight_ = 629;
  double imageAspect_ = 1.0;
  int imageWidth_ = 1, imageHeight_ = 1;
  double x_, y_;
  int anchor_;
  double width_, height_;
  std::string fileName_;
  bool sizeInPixels_, positionInPixels_, keepAspect_;
};

}  // namespace asg
