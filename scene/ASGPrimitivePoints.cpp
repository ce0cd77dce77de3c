/*
 * Turns lists of point and normal coordinates into point clouds and normal lines. The shared base
 * keeps pointers to the caller's lists; each derived constructor calls FirstBuild(), and Update()
 * calls Rebuild() when the container reports a full update, so changed lists are read anew. Both
 * go through the derived MakeGeometry(), which returns null for lists it refuses, and the
 * primitive then has no drawable. Placement by scale, orientation and position is a separate step
 * that hangs on Update()'s own first flag.
 */
#include "scene/ASGPrimitivePoints.h"

#include <osg/Geometry>
#include <osg/LineWidth>
#include <osg/MatrixTransform>
#include <osg/Point>

#include "scene/ASGContainer.h"

namespace asg {

namespace {

// Reads values 3i to 3i + 2, so entry 2 comes from values 6, 7 and 8. Nothing is checked here: the
// callers first make sure that the length is a multiple of 3 and keep i below a third of it.
osg::Vec3 Entry(const std::vector<double>& list, size_t i) {
  return osg::Vec3(static_cast<float>(list[3 * i]), static_cast<float>(list[3 * i + 1]),
                   static_cast<float>(list[3 * i + 2]));
}

}  // namespace

// The lists are not copied, so they have to outlive the primitive; scale and colour are copied.
ASGPrimitivePointGeometryBase::ASGPrimitivePointGeometryBase(ASGContainer* container, ASGCompositeObject* parent,
                                                             const std::vector<double>* points,
                                                             const std::vector<double>* normals, const double scale[3],
                                                             const double colour[3], bool groupFlag)
    : ASGPrimitive(container, parent, groupFlag),
      points_(points),
      normals_(normals),
      scale_{scale[0], scale[1], scale[2]},
      colour_{colour[0], colour[1], colour[2]} {}

// Called from the derived constructors, because a virtual call made in the base constructor would
// not reach their MakeGeometry().
void ASGPrimitivePointGeometryBase::FirstBuild() {
  if (osg::Geometry* geometry = MakeGeometry()) {
    geometry->setDataVariance(osg::Object::STATIC);
    SetDrawable(geometry);
    AddDrawable(geometry);
    SetFaceMode(GetFaceMode());
  }
  SetColor(colour_.data(), 1.0, 1);
  SetPosition(0, 0, 0);
}

// The parent attaches what this returns; without it nothing would be drawn.
osg::Node* ASGPrimitivePointGeometryBase::BuildNode() { return GetTransform(); }

void ASGPrimitivePointGeometryBase::Rebuild() {
  // The reference keeps the state set alive while its drawable is removed, so colour and other
  // settings carry over to the new geometry. If there was no geometry before, the constructor's
  // colour is applied instead.
  osg::ref_ptr<osg::StateSet> kept = GetDrawable() ? GetDrawable()->getStateSet() : nullptr;
  const bool hadGeometry = GetDrawable() != nullptr;
  RemoveDrawable(GetDrawable());
  osg::Geometry* geometry = MakeGeometry();
  SetDrawable(geometry);
  if (!geometry) return;
  AddDrawable(geometry);
  SetFaceMode(GetFaceMode());
  if (hadGeometry)
    geometry->setStateSet(kept.get());
  else
    SetColor(colour_.data(), 1.0, 1);
}

void ASGPrimitivePointGeometryBase::Update(bool full, bool, bool) {
  ASGContainer* container = GetContainer();
  if (container && container->IsFullUpdate()) Rebuild();
  if (!full) return;
  const std::array<double, 4>& q = GetOrientation();
  const std::array<double, 3>& p = GetPosition();
  osg::Matrixd m = osg::Matrixd::scale(scale_[0], scale_[1], scale_[2]);
  m.postMultRotate(osg::Quat(q[1], q[2], q[3], q[0]));
  m.postMultTranslate(osg::Vec3d(p[0], p[1], p[2]));
  GetTransform()->setMatrix(m);
  ComputeBound();
}

// ---- Point cloud ----

ASGPrimitivePointCloudGeometry::ASGPrimitivePointCloudGeometry(ASGContainer* container, ASGCompositeObject* parent,
                                                               const std::vector<double>* points,
                                                               const std::vector<double>* normals,
                                                               const double scale[3], const double colour[3],
                                                               bool groupFlag)
    : ASGPrimitivePointGeometryBase(container, parent, points, normals, scale, colour, groupFlag) {
  FirstBuild();
  if (GetDrawable()) GetDrawable()->getOrCreateStateSet()->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
}

osg::Geometry* ASGPrimitivePointCloudGeometry::MakeGeometry() const {
  // Seven values, say, are no whole number of points, so the list is refused as a whole.
  if (!points_ || points_->empty() || points_->size() % 3 != 0) return nullptr;
  if (normals_ && normals_->size() % 3 != 0) return nullptr;
  const size_t n = points_->size() / 3;
  auto* geometry = new osg::Geometry;
  auto* vertices = new osg::Vec3Array;
  auto* indices = new osg::DrawElementsUInt(GL_POINTS);
  for (size_t i = 0; i < n; ++i) {
    vertices->push_back(Entry(*points_, i));
    indices->push_back(static_cast<unsigned>(i));
  }
  geometry->setVertexArray(vertices);
  geometry->addPrimitiveSet(indices);
  // An empty normal list is accepted and just gives points without normals.
  if (normals_ && !normals_->empty()) {
    auto* normals = new osg::Vec3Array;
    for (size_t i = 0; i < normals_->size() / 3; ++i) normals->push_back(Entry(*normals_, i));
    geometry->setNormalArray(normals, osg::Array::BIND_PER_VERTEX);
  }
  osg::StateSet* state = geometry->getOrCreateStateSet();
  state->setMode(GL_NORMALIZE, osg::StateAttribute::ON);
  state->setAttribute(new osg::Point(3.0f));
  return geometry;
}

// ---- Normal lines ----

ASGPrimitiveNormalGeometry::ASGPrimitiveNormalGeometry(ASGContainer* container, ASGCompositeObject* parent,
                                                       const std::vector<double>* points,
                                                       const std::vector<double>* normals,
                                                       const std::vector<double>* lengths, const double scale[3],
                                                       const double colour[3], bool groupFlag)
    : ASGPrimitivePointGeometryBase(container, parent, points, normals, scale, colour, groupFlag), lengths_(lengths) {
  FirstBuild();
}

osg::Geometry* ASGPrimitiveNormalGeometry::MakeGeometry() const {
  if (!points_ || !normals_ || !lengths_) return nullptr;
  if (points_->size() % 3 != 0 || normals_->size() % 3 != 0) return nullptr;
  const size_t n = points_->size() / 3;
  // Each point needs one normal and one length: 10 points take 30, 30 and 10 values.
  if (n == 0 || normals_->size() / 3 != n || lengths_->size() != n) return nullptr;
  auto* geometry = new osg::Geometry;
  auto* vertices = new osg::Vec3Array;
  auto* normals = new osg::Vec3Array;
  auto* lines = new osg::DrawElementsUInt(GL_LINES);
  for (size_t i = 0; i < n; ++i) {
    const osg::Vec3 p = Entry(*points_, i);
    const osg::Vec3 m = Entry(*normals_, i);
    vertices->push_back(p);
    // The normal is not brought to unit length, so the line is as long as the normal times the
    // given length: (0, 0, 2) with 1.5 ends 3 above the point. A negative length points the other
    // way.
    vertices->push_back(p + m * static_cast<float>((*lengths_)[i]));
    lines->push_back(static_cast<unsigned>(2 * i));
    lines->push_back(static_cast<unsigned>(2 * i + 1));
    // Normals are bound per vertex, so both ends of a line need an entry.
    normals->push_back(m);
    normals->push_back(m);
  }
  geometry->setVertexArray(vertices);
  geometry->setNormalArray(normals, osg::Array::BIND_PER_VERTEX);
  geometry->addPrimitiveSet(lines);
  osg::StateSet* state = geometry->getOrCreateStateSet();
  state->setMode(GL_NORMALIZE, osg::StateAttribute::ON);
  state->setAttributeAndModes(new osg::LineWidth(1.0f));
  return geometry;
}

}  // namespace asg
