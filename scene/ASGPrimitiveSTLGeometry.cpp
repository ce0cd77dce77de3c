/*
 * Turns one STL file into a drawable during construction and later serves that same geometry to
 * the scene and to the exports. The constructor takes the file name, runs one of two read methods,
 * then hands the result to the base class as drawable. The file scale goes to the reader, while
 * orientation and position reach only the transform, through Update. A failed read leaves a null
 * geometry, which the destructor and both exports check for. The exports combine the kept geometry
 * with the pose and material current at the time of the call.
 */
#include "scene/ASGPrimitiveSTLGeometry.h"

#include <cstring>
#include <exception>
#include <osg/Geometry>
#include <osg/MatrixTransform>
#include <string>
#include <vector>

#include "VynScript/FileValue.h"
#include "base/LogSystem.h"
#include "mech/STLFile.h"
#include "scene/ASGContainer.h"
#include "scene/GeometryExport.h"
#include "scene/STLGeometryReader.h"

namespace asg {

namespace {

void WarnNotFound(const std::string& name) {
  Log(LogChan::VYNSCRIPT.Warning, "WARNING  :  No Stl-file with the name '%s' was found.\n", name.c_str());
}

// Packs flat x y z floats into vectors: 9 floats give 3 vectors. The length must be a multiple of
// 3, because the array is sized by the quotient but all the floats are copied.
osg::Vec3Array* Vectors(const std::vector<float>& flat) {
  auto* array = new osg::Vec3Array(static_cast<unsigned>(flat.size() / 3));
  // An empty list has no element 0 whose address could be taken.
  if (!flat.empty()) std::memcpy(&(*array)[0], flat.data(), flat.size() * sizeof(float));
  return array;
}

}  // namespace

ASGPrimitiveSTLGeometry::ASGPrimitiveSTLGeometry(ASGContainer* container, ASGCompositeObject* parent,
                                                 VynFile* fileValue, const double scale[3], const double colour[3],
                                                 bool normalsMode, bool groupFlag)
    : ASGPrimitive(container, parent, groupFlag),
      scale_{scale[0], scale[1], scale[2]},
      normalsMode_(normalsMode),
      fileValue_(fileValue) {
  AFileData* data = fileValue_ ? fileValue_->GetData() : nullptr;
  // Set before either read method runs, since both take the name from this member. It stays empty
  // when the file value has no data or no elements.
  if (data && data->GetNElements() > 0) fileName_ = data->GetFileName(0).Str();
  // A file that no reader can take (a folder, a device) costs this drawing
  // alone: the rest of the scene is built without it.
  try {
    geometry_ = normalsMode_ ? ReadNormals() : ReadSurface();
  } catch (const std::exception&) {
    WarnNotFound(fileName_);
    geometry_ = nullptr;
  }
  if (geometry_) {
    // This reference belongs to the primitive, so the exports can use the geometry whatever the
    // scene graph releases; the destructor gives it back.
    geometry_->ref();
    geometry_->setDataVariance(osg::Object::STATIC);
    SetDrawable(geometry_);
    AddDrawable(geometry_);
    SetFaceMode(GetFaceMode());
  }
  const double white[3] = {1, 1, 1};
  SetColor(normalsMode_ ? white : colour, 1.0, 1);
  SetPosition(0, 0, 0);
}

ASGPrimitiveSTLGeometry::~ASGPrimitiveSTLGeometry() {
  if (geometry_) geometry_->unref();
}

osg::Node* ASGPrimitiveSTLGeometry::BuildNode() {
  if (ASGContainer* container = GetContainer())
    Update(container->IsFullUpdate(), container->GetUpdateMode2(), container->GetUpdateMode3());
  SetBuilt(true);
  return GetTransform();
}

void ASGPrimitiveSTLGeometry::Update(bool full, bool, bool) {
  if (!full) return;
  const std::array<double, 4>& q = GetOrientation();
  const std::array<double, 3>& p = GetPosition();
  // The stored quaternion has its scalar part first, whereas osg::Quat takes it last: {1, 0, 0, 0}
  // becomes Quat(0, 0, 0, 1), no rotation. Translating afterwards keeps the position itself from
  // being rotated.
  osg::Matrixd m = osg::Matrixd::rotate(osg::Quat(q[1], q[2], q[3], q[0]));
  m.postMultTranslate(osg::Vec3d(p[0], p[1], p[2]));
  GetTransform()->setMatrix(m);
  ComputeBound();
}

std::string ASGPrimitiveSTLGeometry::OwnerName() {
  std::string name = GetLinkedObjectName();
  return name.empty() ? fileName_ : name;
}

// The look of the view shown, or of all views before one is shown.
MaterialState ASGPrimitiveSTLGeometry::ShownMaterial() const {
  const ViewStateMap& views = GetViewStateMap();
  // Tries the current view, then entry 1, then the defaults, so a material comes back even from an
  // empty map.
  auto found = views.find(static_cast<int32_t>(GetCurrentView()));
  if (found == views.end()) found = views.find(1);
  return found != views.end() ? found->second.material : ViewState::Defaults().material;
}

void ASGPrimitiveSTLGeometry::ExportVRML(std::ostream& os) {
  if (!geometry_) return;
  const MaterialState m = ShownMaterial();
  // Unit scale, because the reader was already given the scale; passing it here would apply it
  // twice.
  const double one[3] = {1, 1, 1};
  // VRML's transparency runs the other way from the opacity: 1 is invisible.
  asg::ExportVRML(os, geometry_, &m.values[3], 1.0 - m.GetOpacity(), nullptr, GetOrientation().data(), one,
                  GetPosition().data(), OwnerName());
}

void ASGPrimitiveSTLGeometry::ExportX3D(std::ostream& os) {
  if (!geometry_) return;
  const MaterialState m = ShownMaterial();
  const double one[3] = {1, 1, 1};
  asg::ExportX3D(os, geometry_, &m.values[3], 1.0 - m.GetOpacity(), nullptr, GetOrientation().data(), one,
                 GetPosition().data(), OwnerName());
}

osg::Geometry* ASGPrimitiveSTLGeometry::ReadSurface() {
  AFileData* data = fileValue_ ? fileValue_->GetData() : nullptr;
  // Type -1, also used when there is no file element, skips the reader and lets a default result
  // go through the checks below.
  const int type = data && data->GetNElements() > 0 ? AMech::GetSTLFileType(data->GetFileNameW(0)) : -1;
  const std::string& name = fileName_;
  const float scale[3] = {static_cast<float>(scale_[0]), static_cast<float>(scale_[1]), static_cast<float>(scale_[2])};
  const detail::STLReadResult r = type == -1 ? detail::STLReadResult() : detail::ReadSTLSurface(name, type == 1, scale);
  if (r.status == detail::STLReadResult::Status::kUnreadable) {
    WarnNotFound(name);
    return nullptr;
  }
  if (r.status == detail::STLReadResult::Status::kNoHeader) {
    Log(LogChan::VYNSCRIPT.Warning, "WARNING  :  Stl-file '%s' is too short for an STL header; it is not drawn.\n",
        name.c_str());
    return nullptr;
  }
  // A short file is refused whole: with 100 triangles declared and 60 held, none are drawn.
  if (r.status == detail::STLReadResult::Status::kShortBinary) {
    Log(LogChan::VYNSCRIPT.Warning,
        "WARNING  :  Stl-file '%s' declares %llu triangles but holds only %llu; it is not drawn.\n", name.c_str(),
        static_cast<unsigned long long>(r.declared), static_cast<unsigned long long>(r.held));
    return nullptr;
  }
  auto* geometry = new osg::Geometry;
  geometry->setVertexArray(Vectors(r.vertices));
  geometry->setNormalArray(Vectors(r.normals), osg::Array::BIND_PER_VERTEX);
  // Three floats make a vertex, so 18 floats draw 6 vertices, or 2 triangles.
  geometry->addPrimitiveSet(new osg::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(r.vertices.size() / 3)));
  geometry->getOrCreateStateSet()->setMode(GL_NORMALIZE, osg::StateAttribute::ON);
  return geometry;
}

// Callers ask for this mode only for a file they could open; one that
// cannot be opened all the same is reported as in the surface mode.
osg::Geometry* ASGPrimitiveSTLGeometry::ReadNormals() {
  const std::string& name = fileName_;
  const float scale[3] = {static_cast<float>(scale_[0]), static_cast<float>(scale_[1]), static_cast<float>(scale_[2])};
  const detail::STLReadResult r = name.empty() ? detail::STLReadResult() : detail::ReadSTLNormalLines(name, scale);
  // Every failure gets the same warning here, unlike in the surface mode.
  if (r.status != detail::STLReadResult::Status::kRead) {
    WarnNotFound(name);
    return nullptr;
  }
  auto* geometry = new osg::Geometry;
  geometry->setVertexArray(Vectors(r.vertices));
  for (GLuint i = 0; i < r.vertices.size() / 6; ++i) {
    auto* line = new osg::DrawElementsUInt(GL_LINES);
    line->push_back(2 * i);
    line->push_back(2 * i + 1);
    geometry->addPrimitiveSet(line);
  }
  return geometry;
}

}  // namespace asg
