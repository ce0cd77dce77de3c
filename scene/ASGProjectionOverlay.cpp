// What stands in front of the scene: the container's overlay text and
// pictures at a screen anchor.
#include <osg/Geometry>
#include <osg/MatrixTransform>
#include <osg/Projection>
#include <osg/Texture2D>
#include <osgDB/ReadFile>
#include <osgDB/Registry>
#include <osgText/Font>
#include <osgText/Text>

#include "scene/ASGContainer.h"
#include "scene/ASGPrimitiveText.h"
#include "scene/OSGLinkGeode.h"

namespace asg {

namespace {

// SetText lays this out once in the overlay text's constructor, so that the font has a glyph for
// each of these characters before real text arrives.
constexpr const char* kOverlayPrintable =
    " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";

// In front of everything, unlit, never hidden by depth.
void SetOverlayState(osg::Geode* geode) {
  auto* state = new osg::StateSet;
  state->setMode(GL_BLEND, osg::StateAttribute::ON);
  state->setMode(GL_DEPTH_TEST, osg::StateAttribute::OFF);
  state->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
  // The order matters: the transparent hint assigns a render bin of its own, and the next call
  // replaces it with bin 101. Swapped, the hint's lower bin would win and bins between the two
  // could draw over the overlay.
  state->setRenderingHint(osg::StateSet::TRANSPARENT_BIN);
  state->setRenderBinDetails(101, "DepthSortedBin", osg::StateSet::USE_RENDERBIN_DETAILS);
  geode->setStateSet(state);
}

}  // namespace

// ---- Overlay text ----

ASGProjectionOverlayText::ASGProjectionOverlayText(ASGContainer* container, ASGCompositeObject* parent, bool groupFlag)
    : ASGPrimitive(container, parent, groupFlag), text_(new osgText::Text), projection_(new osg::Projection) {
  // The members are raw pointers and a new OSG object starts with a count of zero, so the
  // references taken here keep both objects alive until the destructor drops them.
  text_->ref();
  projection_->ref();
  // If the font file cannot be read, the text keeps osgText's default font.
  if (osg::ref_ptr<osgText::Font> font = osgText::readRefFontFile(ResolveFontFile("fonts/arial.ttf", false, false)))
    text_->setFont(font);
  // The overlay is 776 by 480 units whatever the viewport's size, and nothing in this class
  // changes that later; x 388 below is its horizontal middle.
  projection_->setMatrix(osg::Matrix::ortho2D(0, 776, 0, 480));
  GetTransform()->setMatrix(osg::Matrix::identity());
  // An absolute frame ignores the camera's view matrix, so the text stays put while the scene is
  // turned or zoomed.
  GetTransform()->setReferenceFrame(osg::Transform::ABSOLUTE_RF);
  SetOverlayState(GetGeode());
  text_->setCharacterSize(11);
  text_->setPosition(osg::Vec3(388, 270, -1.5f));
  text_->setFontResolution(128, 128);
  text_->setAlignment(osgText::Text::CENTER_CENTER);
  text_->setAxisAlignment(osgText::Text::SCREEN);
  text_->setColor(osg::Vec4(0, 0, 0, 1));
  // Must follow the font and the resolution, since glyphs are made per font and size. The empty
  // string then leaves nothing to draw.
  text_->setText(kOverlayPrintable);
  text_->setText("");
  SetDrawable(text_);
  AddDrawable(text_);
  projection_->addChild(GetTransform());
}

ASGProjectionOverlayText::~ASGProjectionOverlayText() {
  projection_->unref();
  text_->unref();
}

osg::Node* ASGProjectionOverlayText::BuildNode() {
  if (ASGContainer* c = GetContainer()) Update(c->IsFullUpdate(), c->GetUpdateMode2(), c->GetUpdateMode3());
  SetBuilt(true);
  return projection_;
}

// The first call builds; later ones return the same projection node, which is the root of this
// overlay's subgraph.
osg::Node* ASGProjectionOverlayText::GetNode() { return IsBuilt() ? projection_ : BuildNode(); }

// ---- Overlay picture ----

ASGProjectionOverlayImage::ASGProjectionOverlayImage(ASGContainer* container, ASGCompositeObject* parent,
                                                     bool groupFlag, double x, double y, int anchor, double width,
                                                     double height, const std::string& fileName, bool sizeInPixels,
                                                     bool positionInPixels, bool keepAspect)
    : ASGPrimitive(container, parent, groupFlag),
      projection_(new osg::Projection),
      texture_(new osg::Texture2D),
      x_(x),
      y_(y),
      anchor_(anchor),
      width_(width),
      height_(height),
      fileName_(fileName),
      sizeInPixels_(sizeInPixels),
      positionInPixels_(positionInPixels),
      keepAspect_(keepAspect) {
  projection_->ref();
  texture_->ref();
  // Until the first viewport update the size is the member default, 677 by 629, so the picture
  // already has a valid rectangle and projection.
  projection_->setMatrix(osg::Matrix::ortho2D(0, viewportWidth_, 0, viewportHeight_));
  GetTransform()->setMatrix(osg::Matrix::identity());
  GetTransform()->setReferenceFrame(osg::Transform::ABSOLUTE_RF);
  // A picture that cannot be read leaves the overlay without one; the
  // drawing reports it.
  osg::ref_ptr<osg::Image> image = osgDB::readRefImageFile(fileName, osgDB::Registry::instance()->getOptions());
  // The size test also keeps the division for the aspect away from a zero height. On failure
  // image_ stays null and the aspect stays 1.
  if (image && image->s() > 0 && image->t() > 0) {
    imageWidth_ = image->s();
    imageHeight_ = image->t();
    imageAspect_ = static_cast<double>(imageWidth_) / imageHeight_;
    image_ = image.get();
    // The local ref_ptr lets go at the end of the constructor, so the raw member needs its own
    // reference, matched by the one dropped in the destructor.
    image_->ref();
  }
  texture_->setDataVariance(osg::Object::STATIC);
  texture_->setTextureSize(2048, 1024);
  texture_->setMaxAnisotropy(8.0f);
  if (image_) texture_->setImage(image_);
  // The quad is made even without a picture, so that the rectangle can still be read and follows
  // the viewport.
  BuildQuad();
  // Without its picture the quad would be a white patch over the scene:
  // such an overlay draws nothing.
  if (image_) {
    SetDrawable(quad_);
    AddDrawable(quad_);
  }
  osg::StateSet* state = GetGeode()->getOrCreateStateSet();
  state->setTextureAttributeAndModes(0, texture_, osg::StateAttribute::ON);
  state->setMode(GL_BLEND, osg::StateAttribute::ON);
  state->setMode(GL_DEPTH_TEST, osg::StateAttribute::OFF);
  state->setRenderingHint(osg::StateSet::TRANSPARENT_BIN);
  state->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
  // Has to come after the rendering hint, which would otherwise put its own bin number in place of
  // 101.
  state->setRenderBinDetails(101, "DepthSortedBin", osg::StateSet::USE_RENDERBIN_DETAILS);
  projection_->addChild(GetTransform());
}

ASGProjectionOverlayImage::~ASGProjectionOverlayImage() {
  // Only this object's own references are dropped; image_ is null when no picture was read.
  if (quad_) quad_->unref();
  if (image_) image_->unref();
  texture_->unref();
  projection_->unref();
}

void ASGProjectionOverlayImage::BuildQuad() {
  quad_ = new osg::Geometry;
  // Taken before UpdateGeometry runs at the end of this method, which needs quad_ to be set.
  quad_->ref();
  auto* corners = new osg::DrawElementsUInt(GL_POLYGON);
  for (unsigned i = 0; i < 4; ++i) corners->push_back(i);
  quad_->addPrimitiveSet(corners);
  auto* colours = new osg::Vec4Array;
  // White leaves the picture's own colours unchanged when the texture is multiplied in.
  colours->push_back(osg::Vec4(1, 1, 1, 1));
  quad_->setColorArray(colours, osg::Array::BIND_OVERALL);
  auto* texture = new osg::Vec2Array;
  // Bottom left, bottom right, top right, top left: the same order in which UpdateGeometry writes
  // the vertices. Changing one without the other turns or mirrors the picture.
  texture->push_back(osg::Vec2(0, 0));
  texture->push_back(osg::Vec2(1, 0));
  texture->push_back(osg::Vec2(1, 1));
  texture->push_back(osg::Vec2(0, 1));
  quad_->setTexCoordArray(0, texture);
  auto* normals = new osg::Vec3Array;
  normals->push_back(osg::Vec3(0, 0, 1));
  quad_->setNormalArray(normals, osg::Array::BIND_OVERALL);
  if (ASGContainer* container = GetContainer()) container->SetViewportDependent(true);
  UpdateGeometry();
}

bool ASGProjectionOverlayImage::UpdateGeometry() {
  if (!quad_) return false;
  double w = 0, h = 0;
  // With the aspect kept, height_ is ignored and the height follows from the width. A 400 by 200
  // picture has aspect 2; at width_ 0.25 in an 800 pixel wide viewport, w is 200 and h is 100.
  if (keepAspect_) {
    w = sizeInPixels_ ? width_ : viewportWidth_ * width_;
    h = w / imageAspect_;
  } else if (sizeInPixels_) {
    w = width_;
    h = height_;
  } else {
    w = viewportWidth_ * width_;
    h = viewportHeight_ * height_;
  }
  // Without positionInPixels_, x_ and y_ are fractions of the viewport, and y counts upwards from
  // the bottom edge: y_ = 1 is the top.
  const double x = positionInPixels_ ? x_ : viewportWidth_ * x_;
  const double y = positionInPixels_ ? y_ : viewportHeight_ * y_;
  // The anchor names the rectangle's point that lies on (x, y). With (800, 600), w 200 and h 100,
  // anchor 1 gives left 600, right 800, top 600 and bottom 500.
  switch (anchor_) {
    case 0:
      left_ = x, right_ = x + w, top_ = y, bottom_ = y - h;
      break;
    case 1:
      left_ = x - w, right_ = x, top_ = y, bottom_ = y - h;
      break;
    case 2:
      left_ = x, right_ = x + w, top_ = y + h, bottom_ = y;
      break;
    case 3:
      left_ = x - w, right_ = x, top_ = y + h, bottom_ = y;
      break;
    case 4:
      left_ = x - w / 2, right_ = x + w / 2, top_ = y + h / 2, bottom_ = y - h / 2;
      break;
    // Any other anchor leaves the rectangle as it was, at first 0 to 1920 by 0 to 1080.
    default:
      break;
  }
  // A fresh array each time, so the quad sees a new vertex array and needs no dirty call on the
  // old one, which its reference count frees.
  auto* vertices = new osg::Vec3Array;
  const auto f = [](double v) { return static_cast<float>(v); };
  vertices->push_back(osg::Vec3(f(left_), f(bottom_), -1));
  vertices->push_back(osg::Vec3(f(right_), f(bottom_), -1));
  vertices->push_back(osg::Vec3(f(right_), f(top_), -1));
  vertices->push_back(osg::Vec3(f(left_), f(top_), -1));
  quad_->setVertexArray(vertices);
  // The cached bound belongs to the old vertices; left standing, culling would work with the
  // previous rectangle.
  quad_->dirtyBound();
  return true;
}

osg::Node* ASGProjectionOverlayImage::BuildNode() {
  if (ASGContainer* c = GetContainer()) Update(c->IsFullUpdate(), c->GetUpdateMode2(), c->GetUpdateMode3());
  SetBuilt(true);
  return projection_;
}

osg::Node* ASGProjectionOverlayImage::GetNode() { return IsBuilt() ? projection_ : BuildNode(); }

void ASGProjectionOverlayImage::Update(bool, bool, bool) {
  ASGContainer* container = GetContainer();
  // Other updates return early, since the rectangle depends on nothing else that changes after
  // construction.
  if (!container || !container->IsViewportUpdate()) return;
  const ViewParameters& view = container->GetViewParameters();
  viewportWidth_ = view.viewportWidth;
  viewportHeight_ = view.viewportHeight;
  UpdateGeometry();
  // The projection and the rectangle must use the same viewport size, or one overlay unit would no
  // longer be one pixel.
  projection_->setMatrix(osg::Matrix::ortho2D(0, viewportWidth_, 0, viewportHeight_));
}

}  // namespace asg
