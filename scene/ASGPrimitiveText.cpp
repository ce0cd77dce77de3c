// Texts standing in the scene, and the font files their names lead to.
#include "scene/ASGPrimitiveText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <osg/CopyOp>
#include <osg/MatrixTransform>
#include <osgText/Font>
#include <osgText/Text>

#include "scene/ASGContainer.h"
#include "scene/OSGLinkGeode.h"

namespace asg {

// ---- Fonts ----

namespace fonts {

enum class Kind { Sans, Serif, Mono };

struct FamilyFiles {
  const char* family;
  const char* files[4];  // regular, italic, bold, bold italic
};

constexpr FamilyFiles kFamilies[] = {
    {"Times New Roman", {"times.ttf", "timesi.ttf", "timesbd.ttf", "timesbi.ttf"}},
    {"Microsoft Sans Serif", {"micross.ttf", "micross.ttf", "micross.ttf", "micross.ttf"}},
    {"Arial", {"arial.ttf", "ariali.ttf", "arialbd.ttf", "arialbi.ttf"}},
    {"Verdana", {"verdana.ttf", "verdanai.ttf", "verdanab.ttf", "verdanaz.ttf"}},
    {"Courier New", {"cour.ttf", "couri.ttf", "courbd.ttf", "courbi.ttf"}},
    {"Calibri", {"calibri.ttf", "calibrii.ttf", "calibrib.ttf", "calibriz.ttf"}},
    {"Tahoma", {"tahoma.ttf", "tahoma.ttf", "tahomabd.ttf", "tahomabd.ttf"}},
    {"Trebuchet MS", {"trebuc.ttf", "trebucit.ttf", "trebucbd.ttf", "trebucbi.ttf"}},
};

struct FileStyle {
  const char* file;
  Kind kind;
  int style;  // 0 regular, 1 italic, 2 bold, 3 bold italic
};

// Every file of the family table, with what it looks like.
constexpr FileStyle kFiles[] = {
    {"times.ttf", Kind::Serif, 0},   {"timesi.ttf", Kind::Serif, 1},  {"timesbd.ttf", Kind::Serif, 2},
    {"timesbi.ttf", Kind::Serif, 3}, {"micross.ttf", Kind::Sans, 0},  {"arial.ttf", Kind::Sans, 0},
    {"ariali.ttf", Kind::Sans, 1},   {"arialbd.ttf", Kind::Sans, 2},  {"arialbi.ttf", Kind::Sans, 3},
    {"verdana.ttf", Kind::Sans, 0},  {"verdanai.ttf", Kind::Sans, 1}, {"verdanab.ttf", Kind::Sans, 2},
    {"verdanaz.ttf", Kind::Sans, 3}, {"cour.ttf", Kind::Mono, 0},     {"couri.ttf", Kind::Mono, 1},
    {"courbd.ttf", Kind::Mono, 2},   {"courbi.ttf", Kind::Mono, 3},   {"calibri.ttf", Kind::Sans, 0},
    {"calibrii.ttf", Kind::Sans, 1}, {"calibrib.ttf", Kind::Sans, 2}, {"calibriz.ttf", Kind::Sans, 3},
    {"tahoma.ttf", Kind::Sans, 0},   {"tahomabd.ttf", Kind::Sans, 2}, {"trebuc.ttf", Kind::Sans, 0},
    {"trebucit.ttf", Kind::Sans, 1}, {"trebucbd.ttf", Kind::Sans, 2}, {"trebucbi.ttf", Kind::Sans, 3},
};

constexpr const char* kStyleSuffix[4] = {"Regular", "Italic", "Bold", "BoldItalic"};

std::string Liberation(const char* folder, Kind kind, int style) {
  const char* name = kind == Kind::Serif ? "LiberationSerif" : kind == Kind::Mono ? "LiberationMono" : "LiberationSans";
  return std::string("/usr/share/fonts/truetype/") + folder + "/" + name + "-" + kStyleSuffix[style] + ".ttf";
}

std::string DejaVu(Kind kind, int style) {
  const char* name = kind == Kind::Serif ? "DejaVuSerif" : kind == Kind::Mono ? "DejaVuSansMono" : "DejaVuSans";
  static constexpr const char* kSans[4] = {"", "-Oblique", "-Bold", "-BoldOblique"};
  static constexpr const char* kSerif[4] = {"", "-Italic", "-Bold", "-BoldItalic"};
  return std::string("/usr/share/fonts/truetype/dejavu/") + name + (kind == Kind::Serif ? kSerif : kSans)[style] +
         ".ttf";
}

// The first installed of: Liberation in the style, DejaVu in the style,
// their regular faces; the Windows name when none is installed, so that
// OpenSceneGraph's own search still has a go.
std::string InstalledFile(const FileStyle& file) {
  std::error_code error;
  for (int style : {file.style, 0}) {
    for (const std::string& candidate : {Liberation("liberation2", file.kind, style),
                                         Liberation("liberation", file.kind, style), DejaVu(file.kind, style)}) {
      if (std::filesystem::is_regular_file(candidate, error)) return candidate;
    }
  }
  return file.file;
}

const FileStyle* FindFile(const std::string& name) {
  const size_t slash = name.find_last_of("/\\");
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  // Windows file names are compared without regard to case.
  std::transform(base.begin(), base.end(), base.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const FileStyle& file : kFiles)
    if (base == file.file) return &file;
  return nullptr;
}

}  // namespace fonts

std::string ResolveFontFile(const std::string& name, bool bold, bool italic) {
  std::string file = name;
  for (const fonts::FamilyFiles& family : fonts::kFamilies) {
    if (name == family.family) file = family.files[(bold ? 2 : 0) + (italic ? 1 : 0)];
  }
  const fonts::FileStyle* known = fonts::FindFile(file);
  return known ? fonts::InstalledFile(*known) : file;
}

// ---- Text in the scene ----

namespace {

constexpr const char* kPrintable =
    " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";

osg::Quat ZRotation(double degrees) { return osg::Quat(degrees * M_PI / 180.0, osg::Vec3d(0, 0, 1)); }

}  // namespace

ASGPrimitiveText::ASGPrimitiveText(ASGContainer* container, ASGCompositeObject* parent, const std::string& fontName,
                                   const double colour[3], double specularMix, int fontResolution, double characterSize,
                                   const double position[3], int alignment, bool worldUnits, bool screenAligned,
                                   const std::string& text, bool groupFlag, double aspectRatio, bool bold, bool italic,
                                   double rotationDegrees, bool onTop)
    : ASGPrimitive(container, parent, groupFlag),
      text_(new osgText::Text),
      screenAligned_(screenAligned),
      worldUnits_(worldUnits),
      characterSize_(characterSize),
      aspectRatio_(aspectRatio),
      string_(text),
      fontResolution_(fontResolution),
      alignment_(alignment),
      bold_(bold),
      rotation_(rotationDegrees) {
  text_->ref();
  SetFont(fontName, bold, italic);
  const uint32_t shown = container ? container->GetCurrentView() : 0;
  if (shown == 1 || (shown != 0 && FollowsAllViews(shown))) SetTextColour(colour, Record(1).material.GetOpacity());
  ASGPrimitive::SetColor(colour, specularMix, 1);
  text_->setFontResolution(static_cast<unsigned>(fontResolution), static_cast<unsigned>(fontResolution));
  SetCharacterSize(characterSize, aspectRatio);
  text_->setPosition(osg::Vec3(0, 0, 0));
  SetAlignment(alignment);
  text_->setCharacterSizeMode(worldUnits ? osgText::Text::OBJECT_COORDS : osgText::Text::SCREEN_COORDS);
  SetCharacterSize(characterSize, aspectRatio);
  text_->setAxisAlignment(screenAligned ? osgText::Text::SCREEN : osgText::Text::XY_PLANE);
  text_->setBackdropType(osgText::Text::NONE);
  if (screenAligned) text_->setRotation(ZRotation(rotationDegrees));
  // Every printable glyph is made now, so later texts build no textures.
  text_->setText(kPrintable);
  text_->setText(text);
  SetPosition(position[0], position[1], position[2]);
  text_->setDataVariance(osg::Object::STATIC);
  SetDrawable(text_);
  onTop_ = onTop;
  OwnStateSet();
  AddDrawable(text_);
  if (container) SetCurrentView(container->GetCurrentView());
}

ASGPrimitiveText::~ASGPrimitiveText() { text_->unref(); }

osg::Node* ASGPrimitiveText::BuildNode() {
  SetBuilt(true);
  return GetTransform();
}

osg::Node* ASGPrimitiveText::GetNode() { return IsBuilt() ? GetTransform() : BuildNode(); }

void ASGPrimitiveText::Update(bool forced, bool flag2, bool) {
  if (forced || flag2) {
    const std::array<double, 3>& p = GetPosition();
    const osg::Matrixd placed = osg::Matrixd::translate(p[0], p[1], p[2]);
    // A label keeps its place in its frame from step to step: setting the
    // same matrix again would only dirty the bounds up the tree. The bits
    // are compared, so a matrix written from outside is still put right.
    osg::MatrixTransform* transform = GetTransform();
    if (std::memcmp(transform->getMatrix().ptr(), placed.ptr(), sizeof(double) * 16) != 0) transform->setMatrix(placed);
  }
  const ABoundView now = ReadBoundView();
  if (!(now == boundView_)) boundView_ = now;
  OweBounds();
}

void ASGPrimitiveText::SetTextColour(const double rgb[3], double alpha) {
  colourShown_ = false;
  CountMaterialChange();
  text_->setColor(osg::Vec4(static_cast<float>(rgb[0]), static_cast<float>(rgb[1]), static_cast<float>(rgb[2]),
                            static_cast<float>(alpha)));
}

void ASGPrimitiveText::ShowColour() {
  const ViewState& applied = GetAppliedState();
  // A selected label stays pink through every colour and opacity its
  // drawing pushes; its own colour returns when the selection ends.
  const double pink[3] = {1.0, 0.6, 0.6};
  SetTextColour(applied.sharedMaterial ? pink : applied.material.values.data() + 3, applied.material.GetOpacity());
  if (GetDrawable()) ApplyTransparencyBin();
  colourShown_ = true;
}

void ASGPrimitiveText::ApplyMaterial(const MaterialState& material) {
  // Frame labels get their colour again at every step.
  if (colourShown_ && material == GetAppliedState().material) return;
  MutableAppliedState().material = material;
  ShowColour();
}

void ASGPrimitiveText::ApplyOpacity(double opacity) {
  MutableAppliedState().material.Opacity() = opacity;
  ShowColour();
}

void ASGPrimitiveText::SetUseSharedMaterial(bool on) {
  // The flag is what a later re-apply or view switch reads: without it the
  // next update would give a selected label its own colour back.
  MutableAppliedState().sharedMaterial = on;
  ShowColour();
}

// The container's shared material means nothing to a text, which is drawn
// unlit in its own colour; the selection shows as the pink colour instead.
void ASGPrimitiveText::ReapplyMaterial() {
  if (!colourShown_) ShowColour();
}

void ASGPrimitiveText::SetFont(const std::string& fontName, bool bold, bool italic) {
  PayOwedBounds();
  fontFile_ = ResolveFontFile(fontName, bold, italic);
  // A font that cannot be read leaves the default font in place.
  if (osg::ref_ptr<osgText::Font> font = osgText::readRefFontFile(fontFile_)) text_->setFont(font);
  if (GetDrawable()) OwnStateSet();
}

// osgText hands every text of a font the font's one state set; the bins and
// depth test of this text go on a copy of it, or an on-top text would put
// every text of its font on top.
void ASGPrimitiveText::OwnStateSet() {
  const osg::StateSet* shared = text_->getStateSet();
  auto* own = shared ? new osg::StateSet(*shared, osg::CopyOp::SHALLOW_COPY) : new osg::StateSet;
  own->setMode(GL_BLEND, osg::StateAttribute::ON);
  own->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
  text_->setStateSet(own);
  SetOnTop(onTop_);
}

void ASGPrimitiveText::SetText(const std::string& text) {
  PayOwedBounds();
  string_ = text;
  text_->setText(text);
}

void ASGPrimitiveText::SetCharacterSize(double size, double aspectRatio) {
  PayOwedBounds();
  characterSize_ = size;
  aspectRatio_ = aspectRatio;
  const double height = worldUnits_ ? size : screenSizeFactor_ * size;
  text_->setCharacterSize(static_cast<float>(height), static_cast<float>(aspectRatio));
}

void ASGPrimitiveText::SetAlignment(int value) {
  PayOwedBounds();
  alignment_ = value;
  if (value >= 0 && value <= 14)
    text_->setAlignment(static_cast<osgText::Text::AlignmentType>(value));
  else if (value == 15)
    text_->setAlignment(osgText::Text::LEFT_BASE_LINE);
}

void ASGPrimitiveText::SetBoxDrawn(bool on) {
  PayOwedBounds();
  text_->setDrawMode(on ? osgText::Text::TEXT | osgText::Text::BOUNDINGBOX : osgText::Text::TEXT);
}

void ASGPrimitiveText::SetRotationAngle(double degrees) {
  PayOwedBounds();
  rotation_ = degrees;
  if (screenAligned_) text_->setRotation(ZRotation(degrees));
}

void ASGPrimitiveText::SetOnTop(bool on) {
  onTop_ = on;
  osg::StateSet* state = text_->getOrCreateStateSet();
  if (on) {
    state->setRenderingHint(osg::StateSet::TRANSPARENT_BIN);
    state->setRenderBinDetails(101, "DepthSortedBin", osg::StateSet::USE_RENDERBIN_DETAILS);
    state->setMode(GL_DEPTH_TEST, osg::StateAttribute::OFF);
  } else {
    state->setRenderBinDetails(9, "DepthSortedBin", osg::StateSet::USE_RENDERBIN_DETAILS);
  }
}

double ASGPrimitiveText::WorldPerPixel() const {
  const ASGContainer* container = GetContainer();
  if (!container) return 1.0;
  const ViewParameters& view = container->GetViewParameters();
  return view.viewportHeight > 0 ? view.factor / view.viewportHeight : 1.0;
}

// The box corners in the text's own frame, before its placement matrix and
// rotation.
std::array<std::array<double, 3>, 4> ASGPrimitiveText::LocalCorners() const {
  const osg::BoundingBox& box = text_->getBoundingBox();
  const osg::Vec3d corners[4] = {{box.xMin(), box.yMin(), box.zMin()},
                                 {box.xMax(), box.yMax(), box.zMax()},
                                 {box.xMin(), box.yMax(), box.zMin()},
                                 {box.xMax(), box.yMin(), box.zMin()}};
  const osg::Matrixd back = osg::Matrixd::inverse(text_->getMatrix());
  std::array<std::array<double, 3>, 4> local{};
  for (int i = 0; i < 4; ++i) {
    osg::Vec3d p = text_->getRotation().inverse() * (corners[i] * back);
    local[i] = {p.x(), p.y(), p.z()};
  }
  return local;
}

std::array<double, 2> ASGPrimitiveText::GetTextSize() const {
  if (worldUnits_) {
    const osg::BoundingBox& box = text_->getBoundingBox();
    return {box.xMax() - box.xMin(), box.yMax() - box.yMin()};
  }
  const auto c = LocalCorners();
  const double scale = WorldPerPixel();
  return {std::abs((c[1][0] - c[0][0]) * scale), std::abs((c[1][1] - c[0][1]) * scale)};
}

ASGPrimitiveText::ABoundView ASGPrimitiveText::ReadBoundView() const {
  ABoundView at;
  const ASGContainer* container = GetContainer();
  if (screenAligned_ && container) at.view = container->GetViewParameters().orientation;
  if (!worldUnits_) at.perPixel = WorldPerPixel();
  at.position = GetPosition();
  return at;
}

ASGPrimitiveText::ABoundInputs ASGPrimitiveText::ReadBoundInputs(const ABoundView& at) const {
  ABoundInputs in;
  const osg::BoundingBox& box = text_->getBoundingBox();
  in.box = {box.xMin(), box.yMin(), box.zMin(), box.xMax(), box.yMax(), box.zMax()};
  const osg::Matrix& matrix = text_->getMatrix();
  for (int i = 0; i < 16; ++i) in.matrix[static_cast<size_t>(i)] = matrix.ptr()[i];
  const osg::Quat& rotation = text_->getRotation();
  in.rotation = {rotation.x(), rotation.y(), rotation.z(), rotation.w()};
  in.view = at.view;
  in.perPixel = at.perPixel;
  in.position = at.position;
  return in;
}

// Compares in place, in the order of the fields, what ReadBoundInputs would
// read: the same answer as reading them all and comparing the records, but
// a label that stands (most of them, at every step) copies nothing.
bool ASGPrimitiveText::BoundInputsStand(const ABoundView& at) const {
  const ABoundInputs& was = boundInputs_;
  const osg::BoundingBox& box = text_->getBoundingBox();
  const std::array<float, 6> now = {box.xMin(), box.yMin(), box.zMin(), box.xMax(), box.yMax(), box.zMax()};
  if (!(now == was.box)) return false;
  const double* matrix = text_->getMatrix().ptr();
  for (size_t i = 0; i < 16; ++i)
    if (!(matrix[i] == was.matrix[i])) return false;
  const osg::Quat& rotation = text_->getRotation();
  if (!(rotation.x() == was.rotation[0] && rotation.y() == was.rotation[1] && rotation.z() == was.rotation[2] &&
        rotation.w() == was.rotation[3]))
    return false;
  if (!(at.view == was.view)) return false;
  if (!(at.perPixel == was.perPixel)) return false;
  return at.position == was.position;
}

void ASGPrimitiveText::ComputeBound() {
  boundView_ = ReadBoundView();
  SettleBounds();
}

void ASGPrimitiveText::SettleBounds() {
  const ABoundView& at = boundView_;
  // A NaN among the inputs never compares equal, so such a label is
  // computed every time.
  if (boundMade_ && GetBoundEdits() == cornersAt_ && BoundInputsStand(at)) return;
  const ABoundInputs inputs = ReadBoundInputs(at);
  ClearBoundList();
  for (const auto& corner : LocalCorners()) {
    osg::Vec3d p(corner[0], corner[1], corner[2]);
    if (screenAligned_) {
      const std::array<double, 4>& q = at.view;
      if (GetContainer()) p = osg::Quat(q[1], q[2], q[3], q[0]) * p;
    }
    if (!worldUnits_) p *= at.perPixel;
    AddBoundEntry(BoundingSphere{{p.x() + at.position[0], p.y() + at.position[1], p.z() + at.position[2]}, 0.0, 0.0});
  }
  boundMade_ = true;
  cornersAt_ = GetBoundEdits();
  boundInputs_ = inputs;
}

}  // namespace asg
