/*
 * Builds markers, triangle surfaces and box corner marks as OpenSceneGraph drawables. Marker
 * shapes are made once per kind and kept: a single marker clones that first drawable, while a
 * marker set reads it back as plain lists and copies these for each point into one geometry. Sets
 * and surfaces collect their input first and turn it into a drawable's arrays in Build(), which
 * BuildNode() or Update() calls. Single markers and box marks keep their vertices, and their
 * Update() changes the matrix and the bounds.
 */
#include "scene/ASGPrimitiveMarks.h"

#include <algorithm>
#include <cmath>
#include <osg/Geometry>
#include <osg/MatrixTransform>
#include <osg/ShapeDrawable>
#include <osg/TriangleIndexFunctor>

#include "scene/ASGCompositeObject.h"
#include "scene/ASGContainer.h"
#include "scene/OSGLinkGeode.h"

namespace asg {

namespace {

// Takes the points in pairs, each pair one separate line, so callers repeat a point wherever lines
// meet.
osg::Geometry* LineGeometry(const std::vector<osg::Vec3>& points) {
  auto* geometry = new osg::Geometry;
  geometry->setDataVariance(osg::Object::STATIC);
  geometry->setVertexArray(new osg::Vec3Array(points.begin(), points.end()));
  auto* lines = new osg::DrawElementsUInt(GL_LINES);
  for (unsigned i = 0; i < points.size(); ++i) lines->push_back(i);
  geometry->addPrimitiveSet(lines);
  return geometry;
}

// Each axis line runs from -0.707 to 0.707, so it is 1.414 long, the face diagonal of a unit cube.
void AppendAxisCross(std::vector<osg::Vec3>& points) {
  const float h = std::sqrt(2.0f) / 2.0f;
  for (int axis = 0; axis < 3; ++axis) {
    osg::Vec3 end;
    end[axis] = h;
    points.push_back(-end);
    points.push_back(end);
  }
}

void AppendDiagonalCross(std::vector<osg::Vec3>& points) {
  const float s = 0.5f;
  points.insert(points.end(),
                {{-s, -s, -s}, {s, s, s}, {-s, -s, s}, {s, s, -s}, {-s, s, -s}, {s, -s, s}, {s, -s, -s}, {-s, s, s}});
}

osg::Drawable* BuildMarkerDrawable(int32_t kind) {
  switch (kind) {
    case 1: {
      auto* box = new osg::Box(osg::Vec3(), 1.0f);
      box->setDataVariance(osg::Object::STATIC);
      return new osg::ShapeDrawable(box);
    }
    case 2: {
      auto* hints = new osg::TessellationHints;
      hints->setDetailRatio(0.5f);
      return new osg::ShapeDrawable(new osg::Sphere(osg::Vec3(), 0.5f), hints);
    }
    case 3:
    case 4:
    case 5: {
      std::vector<osg::Vec3> points;
      // Kind 3 passes both tests and gets seven lines; kind 4 gets the three axis lines and kind 5
      // the four diagonals.
      if (kind != 5) AppendAxisCross(points);
      if (kind != 4) AppendDiagonalCross(points);
      return LineGeometry(points);
    }
    default:
      return nullptr;
  }
}

/// The kind's first drawable, kept for the process's life: released at
/// exit, it would be destroyed after OpenSceneGraph's own singletons.
osg::Drawable* MarkerPrototype(int32_t kind) {
  // Checked before indexing; slot 0 of the table stays unused so that a kind is its own index.
  if (kind < 1 || kind > 5) return nullptr;
  static osg::Drawable* prototypes[6] = {};
  osg::Drawable*& prototype = prototypes[kind];
  if (!prototype) {
    prototype = BuildMarkerDrawable(kind);
    if (!prototype) return nullptr;
    prototype->setDataVariance(osg::Object::STATIC);
    prototype->ref();
  }
  return prototype;
}

/// A marker's drawable: a copy of the kind's first drawable that shares its
/// vertex arrays and primitive sets (never changed after building) but has
/// a state set of its own. Charts place a marker on every recorded point,
/// and building the shape anew for each made most of their cost.
osg::Drawable* MarkerDrawable(int32_t kind) {
  osg::Drawable* prototype = MarkerPrototype(kind);
  return prototype ? static_cast<osg::Drawable*>(prototype->clone(osg::CopyOp::DEEP_COPY_STATESETS)) : nullptr;
}

/// A kind's shape as plain lists, copied once per marker of a set: the
/// triangles (or line pairs) of its first drawable, whatever strips or fans
/// the shape was tessellated into.
struct MarkerShape {
  std::vector<osg::Vec3> vertices;
  std::vector<osg::Vec3> normals;  // empty for the line kinds
  std::vector<unsigned> indices;
  GLenum mode = GL_TRIANGLES;
  bool hasColour = false;
  osg::Vec4 colour;
};

// Receives three vertex indices per triangle from osg::TriangleIndexFunctor, which splits strips,
// fans and quads before calling it. The target list has to be set before accept() runs, since the
// call writes through the pointer.
struct TriangleCollector {
  std::vector<unsigned>* indices = nullptr;
  void operator()(unsigned a, unsigned b, unsigned c) const { indices->insert(indices->end(), {a, b, c}); }
};

MarkerShape ReadMarkerShape(int32_t kind) {
  MarkerShape shape;
  auto* geometry = dynamic_cast<osg::Geometry*>(MarkerPrototype(kind));
  // No prototype, or one that is not an osg::Geometry, gives a shape without vertices, and a set
  // of that kind draws nothing.
  if (!geometry) return shape;
  if (const auto* vertices = dynamic_cast<const osg::Vec3Array*>(geometry->getVertexArray()))
    shape.vertices.assign(vertices->begin(), vertices->end());
  if (const auto* colours = dynamic_cast<const osg::Vec4Array*>(geometry->getColorArray());
      colours && !colours->empty() && colours->getBinding() == osg::Array::BIND_OVERALL) {
    shape.hasColour = true;
    shape.colour = colours->front();
  }
  if (kind == 1 || kind == 2) {
    // Normals are taken only when there is one per vertex, because ASGPrimitiveMarkerSet::Build()
    // copies both lists side by side and binds the normals per vertex.
    if (const auto* normals = dynamic_cast<const osg::Vec3Array*>(geometry->getNormalArray());
        normals && normals->size() == shape.vertices.size())
      shape.normals.assign(normals->begin(), normals->end());
    osg::TriangleIndexFunctor<TriangleCollector> collect;
    collect.indices = &shape.indices;
    geometry->accept(collect);
  } else {
    shape.mode = GL_LINES;
    for (unsigned p = 0; p < geometry->getNumPrimitiveSets(); ++p) {
      const osg::PrimitiveSet* set = geometry->getPrimitiveSet(p);
      for (unsigned i = 0; i < set->getNumIndices(); ++i) shape.indices.push_back(set->index(i));
    }
  }
  return shape;
}

// Reads a kind at most once and returns a reference into a static table, so callers may hold it
// without copying. The separate read flag also remembers a kind whose shape came out empty, which
// is then not tried again.
const MarkerShape& MarkerShapeOf(int32_t kind) {
  static const MarkerShape none;
  if (kind < 1 || kind > 5) return none;
  static MarkerShape shapes[6];
  static bool read[6] = {};
  if (!read[kind]) {
    shapes[kind] = ReadMarkerShape(kind);
    read[kind] = true;
  }
  return shapes[kind];
}

}  // namespace

// ---- Marker ----

ASGPrimitiveMarker::ASGPrimitiveMarker(ASGContainer* container, ASGCompositeObject* parent, int32_t kind,
                                       bool groupFlag)
    : ASGPrimitive(container, parent, groupFlag), kind_(kind) {
  if (osg::Drawable* drawable = MarkerDrawable(kind)) {
    drawable->setDataVariance(osg::Object::STATIC);
    // The transform's scale changes the length of the normals too; this restores unit length for
    // lighting.
    drawable->getOrCreateStateSet()->setMode(GL_NORMALIZE, osg::StateAttribute::ON);
    SetDrawable(drawable);
    AddDrawable(drawable);
    SetFaceMode(GetFaceMode());
  }
  const double grey[3] = {0.8, 0.8, 0.8};
  SetColor(grey, 1.0, 1);
  GetTransform()->setDataVariance(osg::Object::STATIC);
}

// The parent attaches what this returns; without it the marker would never
// be drawn.
osg::Node* ASGPrimitiveMarker::BuildNode() { return GetTransform(); }

void ASGPrimitiveMarker::Update(bool full, bool flag2, bool flag3) {
  if (!full && !flag2 && !flag3) return;
  const std::array<double, 3>& p = GetPosition();
  // Scale comes first, so the position itself is not scaled: with scale 2 and position x = 5, a
  // box corner at x = 0.5 lands at 6.
  GetTransform()->setMatrix(osg::Matrixd::scale(scale_[0], scale_[1], scale_[2]) *
                            osg::Matrixd::translate(p[0], p[1], p[2]));
  ComputeBound();
}

void ASGPrimitiveMarker::ComputeBound() {
  ClearBoundList();
  const osg::Vec3d c = osg::Matrixd(GetPoseMatrix().data()).getTrans();
  // The largest axis decides, taken without its sign because a mirroring scale is negative. A
  // scale of (1, -4, 2) gives a radius of 2.
  const double largest = std::max({std::abs(scale_[0]), std::abs(scale_[1]), std::abs(scale_[2])});
  AddBoundEntry(BoundingSphere{{c.x(), c.y(), c.z()}, 0.5 * largest, 0.0});
}

// ---- Marker set ----

ASGPrimitiveMarkerSet::ASGPrimitiveMarkerSet(ASGContainer* container, ASGCompositeObject* parent, int32_t kind,
                                             double size, bool groupFlag)
    : ASGPrimitive(container, parent, groupFlag), kind_(kind), size_(size) {
  // The geometry exists from the start, so that lighting, colour and face
  // mode set before the points arrive reach its state set.
  if (kind >= 1 && kind <= 5) {
    auto* geometry = new osg::Geometry;
    // Made anew with the chart's data at every recorded step.
    geometry->setUseDisplayList(false);
    geometry->setUseVertexBufferObjects(true);
    geometry->getOrCreateStateSet()->setMode(GL_NORMALIZE, osg::StateAttribute::ON);
    SetDrawable(geometry);
    AddDrawable(geometry);
    SetFaceMode(GetFaceMode());
  }
  const double grey[3] = {0.8, 0.8, 0.8};
  SetColor(grey, 1.0, 1);
  GetTransform()->setDataVariance(osg::Object::STATIC);
}

ASGPrimitiveMarkerSet::~ASGPrimitiveMarkerSet() = default;

osg::Node* ASGPrimitiveMarkerSet::BuildNode() {
  if (pending_) Build();
  return GetTransform();
}

void ASGPrimitiveMarkerSet::Update(bool full, bool flag2, bool flag3) {
  if (!full && !flag2 && !flag3) return;
  if (pending_) Build();
  ComputeBound();
}

// Only stores the point and marks the set; the geometry stays as it was until BuildNode() or
// Update() runs, so many added points cost one rebuild.
void ASGPrimitiveMarkerSet::AddPoint(const Point& point) {
  points_.push_back(point);
  pending_ = true;
}

// Makes the arrays anew from all points, not just the added ones. Positions go into the vertices
// themselves, so the transform holds no marker's placement.
void ASGPrimitiveMarkerSet::Build() {
  pending_ = false;
  auto* geometry = dynamic_cast<osg::Geometry*>(GetDrawable());
  if (!geometry) return;
  const MarkerShape& shape = MarkerShapeOf(kind_);
  const size_t n = points_.size();
  const size_t count = shape.vertices.size();
  auto* vertices = new osg::Vec3Array;
  vertices->reserve(n * count);
  osg::Vec3Array* normals = nullptr;
  if (!shape.normals.empty()) {
    normals = new osg::Vec3Array;
    normals->reserve(n * count);
  }
  auto* indices = new osg::DrawElementsUInt(shape.mode);
  indices->reserve(n * shape.indices.size());
  const double s = size_;
  for (size_t k = 0; k < n; ++k) {
    const Point& p = points_[k];
    // Every marker has its own run of vertices, so its indices are shifted by the vertices before
    // it. An axis cross has 6 vertices, so the pair 0, 1 becomes 12, 13 for the third marker.
    const auto base = static_cast<unsigned>(k * count);
    // A marker's scale then its translation, as the single marker's
    // transform applies them; the shape's normals keep their direction
    // under a uniform scale.
    for (const osg::Vec3& v : shape.vertices)
      vertices->push_back(osg::Vec3(static_cast<float>(p[0] + s * v.x()), static_cast<float>(p[1] + s * v.y()),
                                    static_cast<float>(p[2] + s * v.z())));
    if (normals) normals->insert(normals->end(), shape.normals.begin(), shape.normals.end());
    for (unsigned i : shape.indices) indices->push_back(base + i);
  }
  geometry->setVertexArray(vertices);
  geometry->setNormalArray(normals, osg::Array::BIND_PER_VERTEX);
  if (shape.hasColour) geometry->setColorArray(new osg::Vec4Array(1, &shape.colour), osg::Array::BIND_OVERALL);
  // The geometry object is reused, so the index list of the previous build has to go first or it
  // would be drawn as well.
  geometry->removePrimitiveSet(0, geometry->getNumPrimitiveSets());
  geometry->addPrimitiveSet(indices);
  geometry->dirtyBound();
}

// Works from points_ directly, so it does not depend on Build(). The radius equals that of a
// single marker scaled by size_ on all axes: size 3 gives 1.5.
void ASGPrimitiveMarkerSet::ComputeBound() {
  ClearBoundList();
  const double radius = 0.5 * std::abs(size_);
  for (const Point& p : points_) AddBoundEntry(BoundingSphere{{p[0], p[1], p[2]}, radius, 0.0});
}

// ---- Surface ----

struct ASGPrimitiveSurface::Arrays {
  osg::ref_ptr<osg::Vec3Array> vertices = new osg::Vec3Array;
  osg::ref_ptr<osg::Vec3Array> normals = new osg::Vec3Array;
};

ASGPrimitiveSurface::ASGPrimitiveSurface(ASGContainer* container, ASGCompositeObject* parent, bool groupFlag)
    : ASGPrimitive(container, parent, groupFlag), arrays_(new Arrays) {
  SetPosition(0, 0, 0);
}

// Has to stand after the definition of Arrays, which the header only declares. Deleting it drops
// two references; a geometry that still holds the arrays keeps them alive.
ASGPrimitiveSurface::~ASGPrimitiveSurface() { delete arrays_; }

size_t ASGPrimitiveSurface::GetVertexCount() const { return arrays_->vertices->size(); }

void ASGPrimitiveSurface::AddTriangle(const double p1[3], const double p2[3], const double p3[3]) {
  const osg::Vec3d a(p1[0], p1[1], p1[2]), b(p2[0], p2[1], p2[2]), c(p3[0], p3[1], p3[2]);
  // The cross product points to the side from which the corners run anticlockwise: (0, 0, 0), (1,
  // 0, 0), (0, 1, 0) gives (0, 0, 1). Reversing the corner order flips the normal.
  osg::Vec3d n = (a - b) ^ (b - c);
  const double length = n.length();
  // The test avoids a division by zero when corners coincide or lie on one line.
  n = length > 0.0 ? n / length : osg::Vec3d();
  for (const osg::Vec3d& p : {a, b, c}) {
    arrays_->vertices->push_back(osg::Vec3(p));
    arrays_->normals->push_back(osg::Vec3(n));
  }
}

// Puts a fresh geometry in place of the old one and hands it the arrays without copying them. The
// vertex count is fixed here, so triangles added later show only after another Build().
void ASGPrimitiveSurface::Build() {
  RemoveDrawable(GetDrawable());
  auto* geometry = new osg::Geometry;
  geometry->setVertexArray(arrays_->vertices.get());
  geometry->setNormalArray(arrays_->normals.get(), osg::Array::BIND_PER_VERTEX);
  geometry->addPrimitiveSet(new osg::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(arrays_->vertices->size())));
  SetDrawable(geometry);
  // The new geometry starts without a state set, so the material has to be applied again.
  if (GetMaterialAttribute()) ApplyMaterialAttribute(GetMaterialAttribute());
  AddDrawable(geometry);
}

osg::Node* ASGPrimitiveSurface::BuildNode() {
  Build();
  SetBuilt(true);
  return GetTransform();
}

// Ignores its own arguments: the rebuild depends on the container's flag alone, and without a
// container nothing happens.
void ASGPrimitiveSurface::Update(bool, bool, bool) {
  ASGContainer* container = GetContainer();
  if (container && container->GetUpdateMode2()) Build();
}

// ---- Bounding box ----

ASGPrimitiveBoundingBox::ASGPrimitiveBoundingBox(ASGContainer* container, ASGCompositeObject* parent,
                                                 const double colour[3], ASGCompositeObject* source, bool groupFlag)
    : ASGPrimitive(container, parent, groupFlag), source_(source) {
  std::vector<osg::Vec3> points;
  // Three short lines per corner, 24 in all. At (0.5, 0.5, 0.5) the first runs from x = 0.25 to x
  // = 0.5, a quarter of the unit edge.
  for (float sx : {0.5f, -0.5f}) {
    for (float sy : {0.5f, -0.5f}) {
      for (float sz : {0.5f, -0.5f}) {
        const osg::Vec3 corner(sx, sy, sz);
        points.insert(points.end(), {{sx / 2, sy, sz}, corner, {sx, sy / 2, sz}, corner, {sx, sy, sz / 2}, corner});
      }
    }
  }
  osg::Geometry* geometry = LineGeometry(points);
  geometry->getOrCreateStateSet()->setMode(GL_NORMALIZE, osg::StateAttribute::ON);
  SetDrawable(geometry);
  AddDrawable(geometry);
  for (osg::Geode* geode : {static_cast<osg::Geode*>(GetGeode()), static_cast<osg::Geode*>(GetBackGeode())}) {
    if (!geode) continue;
    osg::StateSet* state = geode->getOrCreateStateSet();
    state->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    state->setMode(GL_LINE_SMOOTH, osg::StateAttribute::ON);
    state->setMode(GL_BLEND, osg::StateAttribute::ON);
  }
  SetColor(colour, 1.0, 1);
  GetTransform()->setDataVariance(osg::Object::STATIC);
  GetGeode()->getOrCreateStateSet()->setMode(GL_NORMALIZE, osg::StateAttribute::ON);
}

osg::Node* ASGPrimitiveBoundingBox::BuildNode() { return GetTransform(); }

void ASGPrimitiveBoundingBox::Update(bool full, bool, bool) {
  // Without a source the size stays at 1, 1, 1 and the matrix is left alone. The source is not
  // owned here and has to be alive during each full update.
  if (!full || !source_) return;
  const std::array<double, 6> box = source_->GetBoundingBox(false, 0.0);
  // Entries 0 to 2 are taken as the upper corner and 3 to 5 as the lower, so {4, 2, 1, 1, 0, -1}
  // gives the size 3, 2, 2.
  for (int i = 0; i < 3; ++i) size_[i] = box[i] - box[i + 3];
  const std::array<double, 4>& q = GetOrientation();
  const std::array<double, 3>& p = GetPosition();
  osg::Matrixd m = osg::Matrixd::scale(size_[0], size_[1], size_[2]);
  m.postMultRotate(osg::Quat(q[1], q[2], q[3], q[0]));
  m.postMultTranslate(osg::Vec3d(p[0], p[1], p[2]));
  GetTransform()->setMatrix(m);
  ComputeBound();
}

}  // namespace asg
