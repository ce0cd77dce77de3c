/*
 * Builds the scene nodes for triangle surfaces, sampled parametric surfaces and STL files. A maker
 * creates the node, links it with its drawing and hangs a geometry primitive under it. Later a
 * forced Update reads the pose again and, for the first two kinds, refills or resamples the
 * geometry if the surface has changed. Triangle and STL nodes can add a second primitive, kept in
 * normals_, through CreateGeometry and drop it through ReleaseGeometry. The primitives defined
 * here hold one hand-counted reference to their osg::Geometry and give it back on destruction.
 */
#include "VynModelLib/Draw/SurfaceDrawing.h"

#include <algorithm>
#include <boost/numeric/conversion/cast.hpp>
#include <cmath>
#include <cstring>
#include <fstream>
#include <osg/Geometry>
#include <osg/MatrixTransform>
#include <osg/StateSet>

#include "VynModelLib/DrawNodeMakers.h"
#include "VynModelLib/VynDrawParamSurf.h"
#include "VynModelLib/VynDrawSurf.h"
#include "VynModelLib/VynSurface.h"
#include "VynScript/FileValue.h"
#include "VynScript/Parser/FileData.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValue.h"
#include "VynStd/FnParamSupport.h"
#include "VynStd/StyleFolder.h"
#include "base/FileRead.h"
#include "base/LogSystem.h"
#include "mech/VynSurfFile.h"
#include "scene/ASGContainer.h"
#include "scene/ASGPrimitiveSTLGeometry.h"
#include "scene/GeometryExport.h"

namespace asg {

namespace {

// Both links are needed: ReleaseGeometry later removes a child through the node, while
// CreaseSettings goes from the primitive up to its parent.
template <class Child>
Child* Adopt(ASGCompositeObject& node, Child* child) {
  node.AddChild(child);
  child->SetParent(&node);
  return child;
}

// The drawings' quaternions start with the scalar part and osg::Quat takes it last, so the unit
// rotation {1, 0, 0, 0} becomes (0, 0, 0, 1).
osg::Quat QuatOf(const std::array<double, 4>& q) { return osg::Quat(q[1], q[2], q[3], q[0]); }

// Row-vector order: the rotation first, then the translation.
osg::Matrixd Pose(const std::array<double, 4>& q, const std::array<double, 3>& p) {
  // With a quarter turn about z and a shift of (1, 0, 0), the point (1, 0, 0) goes to (0, 1, 0)
  // and then to (1, 1, 0). With the factors exchanged it would end at (0, 2, 0).
  return osg::Matrixd::rotate(QuatOf(q)) * osg::Matrixd::translate(p[0], p[1], p[2]);
}

// A missing switch counts as Off.
bool IsOn(const VynSwitchVar* value) { return value && value->IsOn(); }

// Copies 3 floats per entry into the array, resizing only when the count
// changed: a rebuild of a surface of the same size allocates nothing.
void CopyInto(osg::Vec3Array& array, const std::vector<float>& flat) {
  const size_t n = flat.size() / 3;
  if (array.size() != n) array.resize(n);
  // An osg::Vec3f is three packed floats, so the block can be copied whole. The test on n avoids
  // taking the address of element 0 in an empty array.
  if (n) std::memcpy(static_cast<void*>(&array[0]), flat.data(), n * 3 * sizeof(float));
  // Marks the array as modified; without it OSG would go on drawing the data it has already
  // uploaded.
  array.dirty();
}

// The folder must not be null. A member that is absent or of another type gives null, which IsOn
// reads as Off.
const VynSwitchVar* SwitchMember(const VynFolder* folder, const char* name) {
  return dynamic_cast<const VynSwitchVar*>(folder->FindMemberByName(ACollectedStr(name)));
}

// The look of the view shown, or of all views before one is shown.
MaterialState ShownMaterialOf(const ASGPrimitive& primitive) {
  const ViewStateMap& views = primitive.GetViewStateMap();
  auto found = views.find(static_cast<int32_t>(primitive.GetCurrentView()));
  // Tries the current view, then entry 1, then the defaults, so the exporters get a material even
  // from an empty map.
  if (found == views.end()) found = views.find(1);
  return found != views.end() ? found->second.material : ViewState::Defaults().material;
}

}  // namespace

// This is only a probe: nothing is read, and the stream closes on return. Each refusal logs a
// warning, so asking twice about a bad file logs twice. MakeSTL and ASGDrawSTL::CreateGeometry ask
// before they create a primitive.
bool CanOpenSTLFile(const std::string& path) {
  // A folder, device or pipe is never opened (a pipe would wait for a
  // writer): to the drawing it is no STL file at all.
  if (NonRegularFileReason(path)) {
    Log(LogChan::VYNSCRIPT.Warning, "WARNING  :  No Stl-file with the name '%s' was found.\n", path.c_str());
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (in) return true;
  // The load found it; a scene built later may not.
  Log(LogChan::VYNSCRIPT.Warning, "WARNING  :  Stl-file '%s' could not be opened; it is not drawn.\n", path.c_str());
  return false;
}

// ---- Triangle geometry of a surface drawing ----

ASGPrimitiveGeometry::ASGPrimitiveGeometry(ASGContainer* container, ASGCompositeObject* parent, VynDrawSurf* drawing,
                                           const double scale[3], const double colour[3], bool normalsMode,
                                           bool groupFlag)
    : ASGPrimitive(container, parent, groupFlag),
      scale_{scale[0], scale[1], scale[2]},
      drawing_(drawing),
      normalsMode_(normalsMode) {
  Build(true);
  // Normal lines are drawn white, whatever colour the surface has.
  const double white[3] = {1, 1, 1};
  SetColor(normalsMode_ ? white : colour, 1.0, 1);
  GetTransform()->setDataVariance(osg::Object::STATIC);
}

// Gives back the reference taken in Build. OSG counts its own references, so the geometry lives on
// while a scene graph still holds it.
ASGPrimitiveGeometry::~ASGPrimitiveGeometry() {
  if (geometry_) geometry_->unref();
}

// Without a crease style the defaults of the struct hold: smoothing on, creasing off. With a
// style, a missing switch reads as Off, so a style with neither switch gives flat face normals.
drawlayout::ACreaseSettings ASGPrimitiveGeometry::CreaseSettings() const {
  drawlayout::ACreaseSettings settings;
  const auto* node = dynamic_cast<const ASGDrawObject*>(GetParent());
  const VynStyleDrawMaterialCrease* style = node ? node->GetCreaseStyle() : nullptr;
  if (!style) return settings;
  settings.smoothing = IsOn(SwitchMember(style, "EnableSmoothing"));
  settings.creasing = IsOn(SwitchMember(style, "EnableCreasing"));
  settings.angle = fnparam::FloatOf(AsVynValue(style->FindMemberByName(ACollectedStr("CreasingAngle"))), 0.524);
  return settings;
}

// The arrays receive unscaled coordinates: the scale only helps to decide the corner order here
// and is applied by the matrix in Update. The static casts rely on the array and primitive set
// types that Build creates when normalsMode_ is false.
void ASGPrimitiveGeometry::FillTriangles(const AMech::CVynSurfFile_Implementation& surface) {
  const std::array<double, 3> s = scale_;
  corners_.Build(surface, CreaseSettings(), drawlayout::SwapsCornerOrder(s.data(), surface.GetOrientation()));
  auto* vertices = static_cast<osg::Vec3Array*>(geometry_->getVertexArray());
  auto* normals = static_cast<osg::Vec3Array*>(geometry_->getNormalArray());
  CopyInto(*vertices, corners_.GetVertices());
  CopyInto(*normals, corners_.GetNormals());
  auto* draw = static_cast<osg::DrawArrays*>(geometry_->getPrimitiveSet(0));
  // The draw call was created with a count of 0 and has to follow the arrays at each refill, or it
  // would draw too few corners or read past their end.
  draw->setCount(static_cast<GLsizei>(corners_.GetCornerCount()));
  draw->dirty();
}

// The first half of the array holds the vertices, the second half the tips of their normals, so
// vertex i is joined to entry m + i. With 3 vertices the lines are 0-3, 1-4 and 2-5.
void ASGPrimitiveGeometry::FillNormals(const AMech::CVynSurfFile_Implementation& surface) {
  const int32_t m = std::max(surface.GetNumVertices(), 0);
  const uint32_t count = boost::numeric_cast<uint32_t>(2 * int64_t(m));
  auto* vertices = static_cast<osg::Vec3Array*>(geometry_->getVertexArray());
  if (vertices->size() != count) vertices->resize(count);
  const double* x = surface.GetVertices();
  const double* n = surface.GetVertexNormals();
  for (int32_t i = 0; i < m; ++i) {
    const double* p = x + 3 * i;
    const double* d = n ? n + 3 * i : nullptr;
    (*vertices)[i].set(float(p[0]), float(p[1]), float(p[2]));
    (*vertices)[m + i].set(float(p[0] + (d ? 0.1 * d[0] : 0.0)), float(p[1] + (d ? 0.1 * d[1] : 0.0)),
                           float(p[2] + (d ? 0.1 * d[2] : 0.0)));
  }
  vertices->dirty();
  auto* lines = static_cast<osg::DrawElementsUInt*>(geometry_->getPrimitiveSet(0));
  lines->resize(count);
  for (int32_t i = 0; i < m; ++i) {
    (*lines)[2 * size_t(i)] = uint32_t(i);
    (*lines)[2 * size_t(i) + 1] = uint32_t(m) + uint32_t(i);
  }
  lines->dirty();
}

// The first call creates the geometry with empty arrays; later calls refill those arrays in place.
// When there is no surface to take, the arrays stay as they were and builds_ does not move.
void ASGPrimitiveGeometry::Build(bool first) {
  const AMech::CVynSurfFile_Implementation* surface = drawing_ ? drawing_->TakeSurface() : nullptr;
  if (first) {
    geometry_ = new osg::Geometry;
    // geometry_ is a bare pointer, so its reference is counted by hand; the destructor holds the
    // matching unref.
    geometry_->ref();
    geometry_->setDataVariance(osg::Object::STATIC);
    geometry_->setVertexArray(new osg::Vec3Array);
    if (normalsMode_) {
      geometry_->addPrimitiveSet(new osg::DrawElementsUInt(GL_LINES));
    } else {
      geometry_->setNormalArray(new osg::Vec3Array, osg::Array::BIND_PER_VERTEX);
      geometry_->addPrimitiveSet(new osg::DrawArrays(GL_TRIANGLES, 0, 0));
    }
  }
  if (surface) {
    if (normalsMode_)
      FillNormals(*surface);
    else
      FillTriangles(*surface);
    ++builds_;
  }
  // Bounds and GL objects that OSG has cached belong to the old contents and must be made again.
  geometry_->dirtyBound();
  geometry_->dirtyGLObjects();
  if (first) {
    // The drawable is attached once, at the first build. The current face mode is then set again,
    // so that the setter runs with the drawable in place.
    SetDrawable(geometry_);
    AddDrawable(geometry_);
    SetFaceMode(GetFaceMode());
  }
}

// Updates before it hands out the transform, so that the first use can already have the right
// matrix. Without a container, or when the container is not in a full update, the matrix stays as
// it was.
osg::Node* ASGPrimitiveGeometry::BuildNode() {
  if (ASGContainer* container = GetContainer())
    Update(container->IsFullUpdate(), container->GetUpdateMode2(), container->GetUpdateMode3());
  SetBuilt(true);
  return GetTransform();
}

osg::Node* ASGPrimitiveGeometry::GetNode() { return IsBuilt() ? GetTransform() : BuildNode(); }

void ASGPrimitiveGeometry::Update(bool forced, bool, bool) {
  if (!forced) return;
  // The drawable, and with it its state set, stays: only its arrays change.
  if (drawing_ && drawing_->IsSurfaceChanged()) Build(false);
  std::array<double, 4> relQ{1, 0, 0, 0};
  std::array<double, 3> relP{0, 0, 0};
  if (drawing_) {
    relQ = drawing_->GetRelOrientation();
    relP = drawing_->GetRelPos();
  }
  // The left factor acts first: points are scaled along their own axes, then moved by the pose
  // relative to the frame, then by the frame's pose, which ASGDrawSurf::Update has stored in this
  // primitive.
  const osg::Matrixd m =
      osg::Matrixd::scale(scale_[0], scale_[1], scale_[2]) * Pose(relQ, relP) * Pose(GetOrientation(), GetPosition());
  GetTransform()->setMatrix(m);
  ComputeBound();
}

MaterialState ASGPrimitiveGeometry::ShownMaterial() const { return ShownMaterialOf(*this); }

// The exporter is given transparency, not opacity: an opacity of 0.3 is passed as 0.7. ExportX3D
// does the same.
void ASGPrimitiveGeometry::ExportVRML(std::ostream& os) {
  if (!geometry_) return;
  const MaterialState m = ShownMaterial();
  asg::ExportVRML(os, geometry_, &m.values[3], 1.0 - m.GetOpacity(), GetTransform(), GetOrientation().data(),
                  scale_.data(), GetPosition().data(), GetLinkedObjectName());
}

void ASGPrimitiveGeometry::ExportX3D(std::ostream& os) {
  if (!geometry_) return;
  const MaterialState m = ShownMaterial();
  asg::ExportX3D(os, geometry_, &m.values[3], 1.0 - m.GetOpacity(), GetTransform(), GetOrientation().data(),
                 scale_.data(), GetPosition().data(), GetLinkedObjectName());
}

// ---- Surface drawing node ----

ASGDrawSurf::ASGDrawSurf(ASGContainer* container, ASGCompositeObject* parent, const double scale[3],
                         const double colour[3], VynDrawSurf* drawing, bool creationFlag, bool groupFlag)
    : ASGDrawObject(container, parent, drawing, creationFlag, groupFlag),
      scale_{scale[0], scale[1], scale[2]},
      colour_{colour[0], colour[1], colour[2]},
      drawing_(drawing) {}

ASGDrawSurf::~ASGDrawSurf() = default;

// Hands the pose to the primitives and leaves the node's own transform alone, unlike the
// parametric and STL nodes, which set their own matrix. The primitives work it into their matrices
// in their own forced Update.
void ASGDrawSurf::Update(bool forced, bool flag2, bool flag3) {
  if (forced && drawing_) {
    // An owner without a pose leaves the origin and the unit rotation.
    const auto q = drawing_->GetDefaultOrientation();
    const auto p = drawing_->GetFramePosition();
    for (ASGPrimitiveGeometry* primitive : {geometry_, normals_}) {
      // normals_ is null unless CreateGeometry has been called, and geometry_ until the maker has
      // set it.
      if (!primitive) continue;
      primitive->SetOrientation(q[0], q[1], q[2], q[3]);
      primitive->SetPosition(p[0], p[1], p[2]);
    }
  }
  ASGDrawObject::Update(forced, flag2, flag3);
}

// Adds the normal lines, not the surface itself: the first true selects normalsMode_. While the
// lines exist a further call does nothing. If the node has an OSG group, GetNode builds the
// primitive's node at this point and the group takes it.
void ASGDrawSurf::CreateGeometry() {
  if (normals_) return;
  normals_ =
      Adopt(*this, new ASGPrimitiveGeometry(GetContainer(), this, drawing_, scale_.data(), colour_.data(), true, true));
  if (GetGroup()) GetGroup()->addChild(normals_->GetNode());
  normalsShown_ = true;
}

// Undoes CreateGeometry: the OSG node leaves the group while normals_ can still be asked for it,
// and only then is the child removed. Clearing the pointer lets CreateGeometry make the lines
// anew.
void ASGDrawSurf::ReleaseGeometry() {
  if (!normals_) return;
  if (GetGroup()) GetGroup()->removeChild(normals_->GetNode());
  RemoveChild(normals_);
  normals_ = nullptr;
  normalsShown_ = false;
}

// ---- Sampled parametric surface ----

ASGPrimitiveParamGeometry::ASGPrimitiveParamGeometry(ASGContainer* container, ASGCompositeObject* parent,
                                                     VynParamSurf* surface, const double scale[3],
                                                     const double colour[3], bool groupFlag)
    : ASGPrimitive(container, parent, groupFlag), scale_{scale[0], scale[1], scale[2]}, surface_(surface) {
  // Has to come first, since it creates the geometry that is attached in the next step.
  Sample();
  AddDrawable(geometry_);
  SetFaceMode(GetFaceMode());
  SetColor(colour, 1.0, 1);
  SetPosition(0, 0, 0);
}

ASGPrimitiveParamGeometry::~ASGPrimitiveParamGeometry() {
  if (geometry_) geometry_->unref();
}

// Evaluates the surface on a grid of n by n points and unrolls the grid into separate triangles.
// The result is left in geometry_, but the caller has to attach it with AddDrawable. Without a
// surface all points lie at the origin.
void ASGPrimitiveParamGeometry::Sample() {
  constexpr int n = kSamples;
  double lower[2] = {-1.0, -1.0}, upper[2] = {1.0, 1.0};
  if (surface_) {
    surface_->GetParamLowerBounds(lower);
    surface_->GetParamUpperBounds(upper);
  }
  std::vector<osg::Vec3f> points(size_t(n) * n), normals(size_t(n) * n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      // The samples include both bounds: index 0 gives the lower one and n - 1 the upper one. Five
      // samples from -1 to 1, for example, would lie 0.5 apart.
      const double uv[2] = {lower[0] + i * (upper[0] - lower[0]) / (n - 1),
                            lower[1] + j * (upper[1] - lower[1]) / (n - 1)};
      double p[3] = {0, 0, 0}, d[3] = {0, 0, 0};
      if (surface_) {
        surface_->GetPoint(p, uv);
        surface_->GetNormal(d, uv);
      }
      points[size_t(i) * n + j].set(float(p[0]), float(p[1]), float(p[2]));
      normals[size_t(i) * n + j].set(float(d[0]), float(d[1]), float(d[2]));
    }
  auto* vertexArray = new osg::Vec3Array;
  auto* normalArray = new osg::Vec3Array;
  vertexArray->reserve(size_t(6) * (n - 1) * (n - 1));
  normalArray->reserve(size_t(6) * (n - 1) * (n - 1));
  const auto at = [n](int i, int j) { return size_t(i) * n + j; };
  // n points a side make n - 1 cells. Each cell is cut along the diagonal from (i, j) to (i + 1, j
  // + 1) into two triangles, six vertices in all, and both run the same way round so that their
  // faces agree.
  for (int i = 0; i + 1 < n; ++i)
    for (int j = 0; j + 1 < n; ++j)
      for (const size_t k : {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i, j + 1)}) {
        vertexArray->push_back(points[k]);
        normalArray->push_back(normals[k]);
      }
  auto* geometry = new osg::Geometry;
  geometry->setDataVariance(osg::Object::STATIC);
  geometry->setVertexArray(vertexArray);
  geometry->setNormalArray(normalArray, osg::Array::BIND_PER_VERTEX);
  geometry->addPrimitiveSet(new osg::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertexArray->size())));
  // The new geometry is referenced before the old one is released. That release may delete the old
  // one, so a caller must detach it first and must not use its pointer afterwards.
  geometry->ref();
  if (geometry_) geometry_->unref();
  geometry_ = geometry;
  SetDrawable(geometry_);
  // The version is noted so that Update can tell whether the surface has changed since this
  // sampling.
  if (surface_) stamp_ = uint64_t(surface_->GetGeometryVersion());
  hasStamp_ = true;
  ++samplings_;
}

osg::Node* ASGPrimitiveParamGeometry::BuildNode() {
  SetBuilt(true);
  return GetTransform();
}

osg::Node* ASGPrimitiveParamGeometry::GetNode() { return IsBuilt() ? GetTransform() : BuildNode(); }

// Samples again only when the surface's geometry version has passed the stored stamp, so a mere
// change of pose costs one matrix. The scale is missing from that matrix because
// ASGDrawParamSurf::Update puts it into the node's.
void ASGPrimitiveParamGeometry::Update(bool forced, bool, bool) {
  if (!forced) return;
  if (!hasStamp_ || (surface_ && uint64_t(surface_->GetGeometryVersion()) > stamp_)) {
    // Sample drops the geometry that holds this state set, so the ref_ptr has to keep it alive. It
    // is put back last, and so replaces whatever SetFaceMode has left on the new geometry.
    osg::ref_ptr<osg::StateSet> kept = geometry_ ? geometry_->getStateSet() : nullptr;
    RemoveDrawable(geometry_);
    Sample();
    AddDrawable(geometry_);
    SetFaceMode(GetFaceMode());
    if (kept) geometry_->setStateSet(kept.get());
  }
  GetTransform()->setMatrix(Pose(GetOrientation(), GetPosition()));
  ComputeBound();
}

ASGDrawParamSurf::ASGDrawParamSurf(ASGContainer* container, ASGCompositeObject* parent, VynParamSurf* surface,
                                   const double scale[3], const double colour[3], VynDrawParamSurf* drawing,
                                   bool creationFlag, bool groupFlag)
    : ASGDrawObject(container, parent, drawing, creationFlag, groupFlag),
      surface_(surface),
      drawing_(drawing),
      scale_{scale[0], scale[1], scale[2]},
      colour_{colour[0], colour[1], colour[2]} {}

ASGDrawParamSurf::~ASGDrawParamSurf() = default;

// The scale is read from the drawing at each forced update, so changing it needs no new sampling.
// It acts before the pose and therefore along the surface's own axes.
void ASGDrawParamSurf::Update(bool forced, bool flag2, bool flag3) {
  if (forced && drawing_ && GetTransform()) {
    const auto s = drawing_->GetScale();
    GetTransform()->setMatrix(osg::Matrixd::scale(s[0], s[1], s[2]) *
                              Pose(drawing_->GetDefaultOrientation(), drawing_->GetDefaultPosition()));
  }
  ASGDrawObject::Update(forced, flag2, flag3);
}

// ---- STL-file drawing ----

ASGDrawSTL::ASGDrawSTL(ASGContainer* container, ASGCompositeObject* parent, VynFile* fileValue, VynDrawSTL* drawing,
                       const double scale[3], const double colour[3], bool creationFlag, bool groupFlag)
    : ASGDrawObject(container, parent, drawing, creationFlag, groupFlag),
      fileValue_(fileValue),
      drawing_(drawing),
      scale_{scale[0], scale[1], scale[2]},
      colour_{colour[0], colour[1], colour[2]} {}

ASGDrawSTL::~ASGDrawSTL() = default;

// The relative pose is stored as the offset and acts first, in the axes of the frame; the frame's
// pose follows. When geometry_ is null, as after a file that could not be opened, no pose is set.
void ASGDrawSTL::Update(bool forced, bool flag2, bool flag3) {
  if (forced && geometry_ && drawing_) {
    SetOrientation(drawing_->GetDefaultOrientation());
    SetPosition(drawing_->GetDefaultPosition());
    SetOrientationOffset(drawing_->GetRelOrientation());
    SetPositionOffset(drawing_->GetRelPos());
    if (GetTransform())
      GetTransform()->setMatrix(Pose(GetOrientationOffset(), GetPositionOffset()) *
                                Pose(GetOrientation(), GetPosition()));
  }
  ASGDrawObject::Update(forced, flag2, flag3);
}

// The order of the tests matters: drawing_ is checked before it is asked for its path, and the
// file, whose failure logs a warning, is tried only if normals_ is still empty.
void ASGDrawSTL::CreateGeometry() {
  if (normals_ || !drawing_ || !CanOpenSTLFile(drawing_->GetFilePath())) return;
  normals_ = Adopt(
      *this, new ASGPrimitiveSTLGeometry(GetContainer(), this, fileValue_, scale_.data(), colour_.data(), true, true));
  if (GetGroup()) GetGroup()->addChild(normals_->GetNode());
  normalsShown_ = true;
}

void ASGDrawSTL::ReleaseGeometry() {
  if (!normals_) return;
  // Must come before RemoveChild, while normals_ can still be asked for its node.
  if (GetGroup()) GetGroup()->removeChild(normals_->GetNode());
  RemoveChild(normals_);
  normals_ = nullptr;
  normalsShown_ = false;
}

// ---- Makers ----

namespace {

// An opacity that cannot be read counts as 1.
double OpacityOf(const VynDrawObject& drawing) { return fnparam::FloatOf(drawing.GetOpacity(), 1.0); }

// Fractions are cut towards zero, so 1.9 gives 1; a missing value gives 2. A number that does not
// fit 32 bits makes the cast throw.
int32_t FaceOf(const VynDrawObjectRigidFormatted& drawing) {
  return boost::numeric_cast<int32_t>(std::trunc(fnparam::FloatOf(drawing.GetFace(), 2.0)));
}

ASGCompositeObject* MakeSurf(VynDrawSurf& drawing, ASGContainer* container, ASGCompositeObject* parent,
                             bool groupFlag) {
  // With a unit scale nothing is mirrored, so the surface's winding flag alone decides the corner
  // order.
  const double one[3] = {1, 1, 1};
  const auto rgb = fnparam::ThreeOf(drawing.GetRGB());
  auto* node = new ASGDrawSurf(container, parent, one, rgb.data(), &drawing, false, groupFlag);
  node->SetTransparency(OpacityOf(drawing), 1, 0);
  node->SetLinkedObject(&drawing);
  drawing.SetSceneNode(node);
  // The node has to exist by now: this constructor already builds the triangles and looks to its
  // parent for the crease style.
  auto* primitive = new ASGPrimitiveGeometry(container, node, &drawing, one, rgb.data(), false, true);
  primitive->SetTransparency(OpacityOf(drawing), 1, 0);
  primitive->SetFaceSide(FaceOf(drawing));
  if (!IsOn(drawing.GetVisible())) primitive->SetVisible(false, 1, 0);
  Adopt(*node, primitive);
  node->SetGeometryPrimitive(primitive);
  return node;
}

ASGCompositeObject* MakeParamSurf(VynDrawParamSurf& drawing, ASGContainer* container, ASGCompositeObject* parent,
                                  bool groupFlag) {
  const double one[3] = {1, 1, 1};
  const auto rgb = fnparam::ThreeOf(drawing.GetRGB());
  auto* node =
      new ASGDrawParamSurf(container, parent, drawing.GetSurface(), one, rgb.data(), &drawing, false, groupFlag);
  node->SetLinkedObject(&drawing);
  drawing.SetSceneNode(node);
  auto* primitive = new ASGPrimitiveParamGeometry(container, node, drawing.GetSurface(), one, rgb.data(), true);
  primitive->SetTransparency(OpacityOf(drawing), 1, 0);
  primitive->SetWireframe(drawing.IsWireFrameOn(), 1);
  Adopt(*node, primitive);
  node->SetGeometryPrimitive(primitive);
  // Here the whole node is hidden, after the primitive has been attached; the other two makers
  // hide the primitive only.
  if (!IsOn(drawing.GetVisible())) node->SetVisible(false, 1, 0);
  return node;
}

ASGCompositeObject* MakeSTL(VynDrawSTL& drawing, ASGContainer* container, ASGCompositeObject* parent, bool groupFlag) {
  const auto scale = fnparam::ThreeOf(drawing.GetScaleXYZ());
  const auto rgb = fnparam::ThreeOf(drawing.GetRGB());
  auto* node =
      new ASGDrawSTL(container, parent, drawing.GetFileName(), &drawing, scale.data(), rgb.data(), false, groupFlag);
  node->SetTransparency(OpacityOf(drawing), 1, 0);
  node->SetLinkedObject(&drawing);
  drawing.SetSceneNode(node);
  // A file that cannot be opened still yields a node linked with its drawing, only without a
  // primitive.
  if (!CanOpenSTLFile(drawing.GetFilePath())) return node;
  auto* primitive =
      new ASGPrimitiveSTLGeometry(container, node, drawing.GetFileName(), scale.data(), rgb.data(), false, true);
  primitive->SetTransparency(OpacityOf(drawing), 1, 0);
  if (!IsOn(drawing.GetVisible())) primitive->SetVisible(false, 1, 0);
  primitive->SetFaceSide(FaceOf(drawing));
  Adopt(*node, primitive);
  node->SetGeometryPrimitive(primitive);
  return node;
}

}  // namespace

// Sets the three surface entries and leaves the rest of the table alone.
void InstallSurfaceDrawNodeMakers(ADrawNodeMakers& makers) {
  makers.surf = &MakeSurf;
  makers.paramSurf = &MakeParamSurf;
  makers.stl = &MakeSTL;
}

}  // namespace asg
