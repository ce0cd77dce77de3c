// Markers, triangle surfaces and corner boxes: their vertex lists, bounds
// and placement.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <osg/Geometry>
#include <osg/Material>
#include <osg/MatrixTransform>
#include <osg/ShapeDrawable>
#include <osg/TriangleIndexFunctor>
#include <set>
#include <vector>

#include "scene/ASGContainer.h"
#include "scene/ASGPrimitiveMarks.h"
#include "scene/OSGLinkGeode.h"
#include "tests/scene/SceneTestClasses.h"

namespace {

// Returns a copy, so the list outlives a rebuild of the drawable. A null drawable, one that is not
// an osg::Geometry and one without a Vec3Array all give an empty list.
std::vector<osg::Vec3> Vertices(osg::Drawable* drawable) {
  auto* geometry = dynamic_cast<osg::Geometry*>(drawable);
  if (!geometry) return {};
  auto* array = dynamic_cast<osg::Vec3Array*>(geometry->getVertexArray());
  return array ? std::vector<osg::Vec3>(array->begin(), array->end()) : std::vector<osg::Vec3>{};
}

// Both markers of a kind are alive together, so equal vertices on different drawables show that
// the shape is repeated while the object that carries the look is not.
TEST(Marker, MarkersOfOneKindShareTheirShapeButNotTheirLook) {
  asg::ASGContainer container;
  for (int kind = 1; kind <= 5; ++kind) {
    asg::ASGPrimitiveMarker a(&container, nullptr, kind, true);
    asg::ASGPrimitiveMarker b(&container, nullptr, kind, true);
    ASSERT_NE(a.GetDrawable(), nullptr) << kind;
    EXPECT_NE(a.GetDrawable(), b.GetDrawable()) << kind;
    EXPECT_EQ(Vertices(a.GetDrawable()), Vertices(b.GetDrawable())) << kind;
    EXPECT_FALSE(Vertices(a.GetDrawable()).empty()) << kind;
    // Colours go to each drawable's own state set.
    const double red[3] = {1, 0, 0};
    const double blue[3] = {0, 0, 1};
    a.SetColor(red, 0.2, 1);
    b.SetColor(blue, 0.2, 1);
    EXPECT_NE(a.GetDrawable()->getStateSet(), b.GetDrawable()->getStateSet()) << kind;
    // The materials are read only after view 1 has been made current on both markers.
    a.SetCurrentView(1);
    b.SetCurrentView(1);
    const auto* ma =
        dynamic_cast<const osg::Material*>(a.GetDrawable()->getStateSet()->getAttribute(osg::StateAttribute::MATERIAL));
    const auto* mb =
        dynamic_cast<const osg::Material*>(b.GetDrawable()->getStateSet()->getAttribute(osg::StateAttribute::MATERIAL));
    ASSERT_TRUE(ma && mb) << kind;
    // Red is the component in which the two colours differ here, 1 against 0; a shared material
    // would give both markers the same value.
    EXPECT_EQ(ma->getDiffuse(osg::Material::FRONT).x(), 1.0f) << kind;
    EXPECT_EQ(mb->getDiffuse(osg::Material::FRONT).x(), 0.0f) << kind;
  }
}

// The faces (or segments) a geometry draws, each as its corners with their
// normals, placed by a matrix, rounded, started at its smallest corner
// (which keeps the winding) and sorted: two geometries draw the same when
// these lists are equal, however their strips and indices are laid out.
using Corner = std::array<long, 6>;
using Face = std::vector<Corner>;

// osg::TriangleIndexFunctor calls this once for each triangle, with strips, fans and quads already
// split up. The index list belongs to the caller and has to be set before the geometry accepts the
// functor.
struct FaceCollector {
  std::vector<unsigned>* indices = nullptr;
  void operator()(unsigned a, unsigned b, unsigned c) const { indices->insert(indices->end(), {a, b, c}); }
};

// With triangles set, the faces come from the functor in threes; otherwise the indices are taken
// in pairs. The placement moves the positions only: normals are compared as stored, which suits
// the unrotated, evenly scaled markers compared here. Anything but an osg::Geometry gives an empty
// list.
std::vector<Face> DrawnFaces(osg::Drawable* drawable, const osg::Matrixd& placement, bool triangles) {
  auto* geometry = dynamic_cast<osg::Geometry*>(drawable);
  if (!geometry) return {};
  const auto* vertices = dynamic_cast<const osg::Vec3Array*>(geometry->getVertexArray());
  const auto* normals = dynamic_cast<const osg::Vec3Array*>(geometry->getNormalArray());
  std::vector<unsigned> indices;
  if (triangles) {
    osg::TriangleIndexFunctor<FaceCollector> collect;
    collect.indices = &indices;
    geometry->accept(collect);
  } else {
    for (unsigned p = 0; p < geometry->getNumPrimitiveSets(); ++p) {
      const osg::PrimitiveSet* set = geometry->getPrimitiveSet(p);
      // Pairing the indices is right for GL_LINES alone, as a line strip shares its inner
      // vertices. This has to be an EXPECT, since gtest's ASSERT macros work only in functions
      // that return void.
      EXPECT_EQ(set->getMode(), static_cast<GLenum>(GL_LINES));
      for (unsigned i = 0; i < set->getNumIndices(); ++i) indices.push_back(set->index(i));
    }
  }
  // Whole steps of 0.00001, so 0.25 becomes 25000. This absorbs the float differences between
  // scaling by a matrix and scaling in the vertices, and gives corners that compare and sort
  // exactly.
  auto round = [](double x) { return std::lround(x * 1e5); };
  const size_t n = triangles ? 3 : 2;
  std::vector<Face> faces;
  for (size_t f = 0; f + n <= indices.size(); f += n) {
    Face face;
    for (size_t k = 0; k < n; ++k) {
      const unsigned i = indices[f + k];
      // OSG multiplies row vectors, so the point stands to the left of the matrix.
      const osg::Vec3d v = osg::Vec3d((*vertices)[i]) * placement;
      osg::Vec3 normal;
      // Without a normal for this index the vector stays at zero, its default, so shapes without
      // normals still compare equal.
      if (normals && i < normals->size()) normal = (*normals)[i];
      face.push_back(
          {round(v.x()), round(v.y()), round(v.z()), round(normal.x()), round(normal.y()), round(normal.z())});
    }
    // Corners (c, a, b) become (a, b, c), but the reversed (c, b, a) becomes (a, c, b), so a
    // flipped triangle still differs. With two corners the rotation is a swap, so the direction of
    // a segment is ignored.
    std::rotate(face.begin(), std::min_element(face.begin(), face.end()), face.end());
    faces.push_back(face);
  }
  // Repeated faces are kept, so drawing something twice is not the same as drawing it once.
  std::sort(faces.begin(), faces.end());
  return faces;
}

TEST(MarkerSet, DrawsWhatOneMarkerPerPointDraws) {
  asg::ASGContainer container;
  // The first and last points are equal on purpose: the set has to draw both copies and keep a
  // bound for each.
  const std::vector<asg::ASGPrimitiveMarkerSet::Point> points = {{0.5, 0.25, 1.0}, {-2, 3, 0.125}, {0.5, 0.25, 1.0}};
  const double size = 0.3;
  for (int kind = 1; kind <= 5; ++kind) {
    SCOPED_TRACE(kind);
    // Kinds 1 and 2 are made of triangles, 3 to 5 of line segments.
    const bool solid = kind <= 2;
    std::vector<Face> expected;
    for (const auto& p : points) {
      asg::ASGPrimitiveMarker marker(&container, nullptr, kind, true);
      marker.SetScale(size, size, size);
      marker.SetPosition(p[0], p[1], p[2]);
      marker.Update(true, false, false);
      const std::vector<Face> faces =
          DrawnFaces(marker.GetDrawable(), osg::Matrixd(marker.GetPoseMatrix().data()), solid);
      expected.insert(expected.end(), faces.begin(), faces.end());
    }
    // Each marker's faces arrive sorted among themselves only, so the joined list needs a sort of
    // its own before it can match the set's.
    std::sort(expected.begin(), expected.end());
    // Two empty lists would compare equal and the test would pass without checking anything.
    ASSERT_FALSE(expected.empty());

    asg::ASGPrimitiveMarkerSet set(&container, nullptr, kind, size, true);
    for (const auto& p : points) set.AddPoint(p);
    set.Update(true, false, false);
    // The set's own transform stays the identity: the points are in its
    // vertices.
    EXPECT_TRUE(osg::Matrixd(set.GetPoseMatrix().data()).isIdentity());
    // As the set's matrix is the identity, size and position must already be in its vertices,
    // whereas the markers get theirs from their matrices.
    EXPECT_EQ(DrawnFaces(set.GetDrawable(), osg::Matrixd(set.GetPoseMatrix().data()), solid), expected);
    // One bound per marker, as each marker's own.
    ASSERT_EQ(set.GetBoundList().size(), points.size());
    // Bounds follow the order in which the points were added. The radius is half the size, 0.15
    // for 0.3.
    for (size_t i = 0; i < points.size(); ++i) {
      EXPECT_EQ(set.GetBoundList()[i].centre, points[i]);
      EXPECT_DOUBLE_EQ(set.GetBoundList()[i].radius, 0.5 * size);
    }
  }
}

// Lighting, colour and view are all set while the set has no points; they must still be found on
// the drawable that exists after the update.
TEST(MarkerSet, LooksAreSetBeforeThePointsArrive) {
  // The chart colours and lights the set before it walks the data.
  asg::ASGContainer container;
  asg::ASGPrimitiveMarkerSet set(&container, nullptr, 1, 0.1, true);
  const double red[3] = {1, 0, 0};
  set.SetLighting(false);
  set.SetColor(red, 0.2, 1);
  set.SetCurrentView(1);
  set.AddPoint({1, 2, 3});
  set.Update(true, false, false);
  osg::StateSet* state = set.GetDrawable()->getStateSet();
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->getMode(GL_LIGHTING), static_cast<osg::StateAttribute::GLModeValue>(osg::StateAttribute::OFF));
  const auto* material = dynamic_cast<const osg::Material*>(state->getAttribute(osg::StateAttribute::MATERIAL));
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->getDiffuse(osg::Material::FRONT).x(), 1.0f);
  // Points added later are drawn at the next update; nothing is drawn for
  // a set without points or of kind 0.
  const size_t before = Vertices(set.GetDrawable()).size();
  set.AddPoint({4, 5, 6});
  // The second flag alone is enough to take in the new point. Each point adds the same number of
  // vertices, so two points give twice the count of one.
  set.Update(false, true, false);
  EXPECT_EQ(Vertices(set.GetDrawable()).size(), 2 * before);
  asg::ASGPrimitiveMarkerSet empty(&container, nullptr, 2, 0.1, true);
  empty.Update(true, true, true);
  // Vertices gives an empty list for a missing drawable as well, so this holds whether the set has
  // no drawable or one without vertices. Kind 0, below, must have no drawable even with a point
  // added.
  EXPECT_TRUE(Vertices(empty.GetDrawable()).empty());
  asg::ASGPrimitiveMarkerSet none(&container, nullptr, 0, 0.1, true);
  none.AddPoint({0, 0, 0});
  none.Update(true, true, true);
  EXPECT_EQ(none.GetDrawable(), nullptr);
}

TEST(Marker, LineKindsDrawTheirSegments) {
  asg::ASGContainer container;
  // Half of the square root of 2, about 0.707, so the axis segments are about 1.414 long, while
  // the diagonals run between corners of the unit cube.
  const float h = std::sqrt(2.0f) / 2;
  const std::vector<osg::Vec3> axis = {{-h, 0, 0}, {h, 0, 0}, {0, -h, 0}, {0, h, 0}, {0, 0, -h}, {0, 0, h}};
  const std::vector<osg::Vec3> diagonal = {{-.5f, -.5f, -.5f}, {.5f, .5f, .5f},  {-.5f, -.5f, .5f}, {.5f, .5f, -.5f},
                                           {-.5f, .5f, -.5f},  {.5f, -.5f, .5f}, {.5f, -.5f, -.5f}, {-.5f, .5f, .5f}};
  // The axis segments come first and the diagonals after them; the lists are compared element by
  // element, so this order is part of what is expected.
  std::vector<osg::Vec3> asterisk = axis;
  asterisk.insert(asterisk.end(), diagonal.begin(), diagonal.end());
  const struct {
    int kind;
    std::vector<osg::Vec3> vertices;
  } cases[] = {{3, asterisk}, {4, axis}, {5, diagonal}};
  for (const auto& c : cases) {
    asg::ASGPrimitiveMarker marker(&container, nullptr, c.kind, true);
    EXPECT_EQ(Vertices(marker.GetDrawable()), c.vertices) << c.kind;
    auto* geometry = dynamic_cast<osg::Geometry*>(marker.GetDrawable());
    ASSERT_EQ(geometry->getNumPrimitiveSets(), 1u);
    EXPECT_EQ(geometry->getPrimitiveSet(0)->getMode(), static_cast<GLenum>(GL_LINES));
    EXPECT_EQ(geometry->getPrimitiveSet(0)->getNumIndices(), c.vertices.size());
  }
  // The four diagonals are distinct and pass through the origin.
  std::set<std::vector<float>> directions;
  for (size_t i = 0; i < diagonal.size(); i += 2) {
    const osg::Vec3 mid = (diagonal[i] + diagonal[i + 1]) * 0.5f;
    EXPECT_FLOAT_EQ(mid.length(), 0.0f);
    const osg::Vec3 d = diagonal[i + 1];
    // Flips the direction where x is negative, so opposite directions count as one: (-0.5, 0.5,
    // 0.5) is entered as (0.5, -0.5, -0.5). No x is zero here, so the sign is always decided.
    directions.insert({std::abs(d.x()), d.y() * (d.x() < 0 ? -1 : 1), d.z() * (d.x() < 0 ? -1 : 1)});
  }
  EXPECT_EQ(directions.size(), 4u);
}

TEST(Marker, SolidKindsAndNone) {
  asg::ASGContainer container;
  asg::ASGPrimitiveMarker none(&container, nullptr, 0, true);
  // Kind 0 is a valid marker that draws nothing: it still has its geode, with no drawable in it.
  EXPECT_EQ(none.GetDrawable(), nullptr);
  EXPECT_EQ(none.GetGeode()->getNumDrawables(), 0u);
  asg::ASGPrimitiveMarker box(&container, nullptr, 1, true);
  auto* boxShape = dynamic_cast<osg::Box*>(dynamic_cast<osg::ShapeDrawable*>(box.GetDrawable())->getShape());
  ASSERT_NE(boxShape, nullptr);
  // Half lengths and a radius of 0.5 make both solids one unit across, so a marker's scale is its
  // size.
  EXPECT_EQ(boxShape->getHalfLengths(), osg::Vec3(0.5f, 0.5f, 0.5f));
  asg::ASGPrimitiveMarker sphere(&container, nullptr, 2, true);
  auto* drawable = dynamic_cast<osg::ShapeDrawable*>(sphere.GetDrawable());
  EXPECT_FLOAT_EQ(dynamic_cast<osg::Sphere*>(drawable->getShape())->getRadius(), 0.5f);
  EXPECT_FLOAT_EQ(drawable->getTessellationHints()->getDetailRatio(), 0.5f);
}

// The position and scale wait until an update applies them. Here the third flag alone does so,
// unlike the camera symbol, which stays put on the second and third flags.
TEST(Marker, ScaledBoundAndPlacement) {
  asg::ASGContainer container;
  asg::ASGPrimitiveMarker marker(&container, nullptr, 1, true);
  marker.SetScale(2, 1, 1);
  marker.SetPosition(1, 0, 0);
  marker.Update(false, false, false);
  EXPECT_TRUE(osg::Matrixd(marker.GetPoseMatrix().data()).isIdentity());
  marker.Update(false, false, true);
  const auto bound = marker.GetBoundingSpheres(false, 0);
  ASSERT_EQ(bound.size(), 1u);
  EXPECT_DOUBLE_EQ(bound[0].centre[0], 1.0);
  EXPECT_DOUBLE_EQ(bound[0].centre[1], 0.0);
  // The radius is half the largest scale factor, 2 / 2 = 1, so the sphere reaches the ends of the
  // stretched axis.
  EXPECT_DOUBLE_EQ(bound[0].radius, 1.0);
  EXPECT_EQ(marker.GetNode(), marker.GetTransform());
}

TEST(Surface, TrianglesWithFaceNormalsDrawnAsOneList) {
  asg::ASGContainer container;
  asg::ASGPrimitiveSurface surface(&container, nullptr, true);
  const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {0, 1, 0};
  // Three points on one line, so the cross product is zero. The normal has to stay zero; dividing
  // by its length would give NaN, which fails the comparison below.
  const double l1[3] = {0, 0, 0}, l2[3] = {1, 1, 1}, l3[3] = {3, 3, 3};
  surface.AddTriangle(a, b, c);
  surface.AddTriangle(l1, l2, l3);
  EXPECT_EQ(surface.GetNode(), surface.GetTransform());
  auto* geometry = dynamic_cast<osg::Geometry*>(surface.GetDrawable());
  ASSERT_NE(geometry, nullptr);
  const auto* normals = dynamic_cast<const osg::Vec3Array*>(geometry->getNormalArray());
  ASSERT_EQ(normals->size(), 6u);
  // (a - b) x (b - c) = (-1, 0, 0) x (1, -1, 0).
  for (int i = 0; i < 3; ++i) EXPECT_EQ((*normals)[i], osg::Vec3(0, 0, 1));
  for (int i = 3; i < 6; ++i) EXPECT_EQ((*normals)[i], osg::Vec3(0, 0, 0));
  EXPECT_EQ(geometry->getNormalBinding(), osg::Geometry::BIND_PER_VERTEX);
  ASSERT_EQ(geometry->getNumPrimitiveSets(), 1u);
  EXPECT_EQ(geometry->getPrimitiveSet(0)->getMode(), static_cast<GLenum>(GL_TRIANGLES));
  // Two triangles of three indices share a single primitive set, although they were added by
  // separate calls.
  EXPECT_EQ(geometry->getPrimitiveSet(0)->getNumIndices(), 6u);

  // A rebuild replaces the drawable and draws the triangles added since.
  surface.AddTriangle(c, b, a);
  // The second flag asks for the rebuild. The checks through geometry and normals come before it
  // because the surface replaces that drawable here; afterwards only the old address is compared.
  surface.Update(false, true, false);
  auto* rebuilt = dynamic_cast<osg::Geometry*>(surface.GetDrawable());
  ASSERT_NE(rebuilt, geometry);
  EXPECT_EQ(surface.GetGeode()->getNumDrawables(), 1u);
  ASSERT_EQ(rebuilt->getNumPrimitiveSets(), 1u);
  // Three triangles with three indices each: the two from before the rebuild are kept and the new
  // one is added.
  EXPECT_EQ(rebuilt->getPrimitiveSet(0)->getNumIndices(), 9u);
}

TEST(BoundingBox, CornerMarksOnTheSourceBox) {
  asg::ASGContainer container;
  asg::ASGCompositeObject source(&container, nullptr, false, false);
  // Two leaves at opposite corners span a box from (-1, -2, -3) to (1, 2, 3). It is centred on the
  // origin, so each corner coordinate is half an edge in absolute value, which the loop below
  // relies on.
  source.AddChild(new scenetest::TestLeaf(&container, &source, false, {{-1, -2, -3}, 0, 0}));
  source.AddChild(new scenetest::TestLeaf(&container, &source, false, {{1, 2, 3}, 0, 0}));
  const double colour[3] = {1, 0.8, 0.1};
  asg::ASGPrimitiveBoundingBox box(&container, nullptr, colour, &source, true);
  const std::vector<osg::Vec3> local = Vertices(box.GetDrawable());
  // 8 corners with 3 marks each and 2 ends to a mark make 48.
  ASSERT_EQ(local.size(), 48u);
  // The update measures the source and fits the pose to it. The vertices copied above are in the
  // box's own coordinates, so the loop places them with the new matrix.
  box.Update(true, false, false);
  EXPECT_EQ(box.GetSize(), (std::array<double, 3>{2, 4, 6}));
  const osg::Matrixd m(box.GetPoseMatrix().data());
  const double edges[3] = {2, 4, 6};
  // In each pair the inner end comes first and the corner second.
  for (size_t i = 0; i < local.size(); i += 2) {
    const osg::Vec3d from = osg::Vec3d(local[i]) * m;
    const osg::Vec3d corner = osg::Vec3d(local[i + 1]) * m;
    // Every mark ends on a corner of the source box and runs a quarter of
    // its edge along one axis.
    for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(std::abs(corner[k]), edges[k] / 2) << i;
    const osg::Vec3d d = corner - from;
    // Picks the axis on which the mark has an extent. A mark of no length leaves this at 0 and
    // then fails the length check, which wants 2 / 4 = 0.5 along x, 1 along y and 1.5 along z.
    int along = 0;
    for (int k = 0; k < 3; ++k)
      if (d[k] != 0) along = k;
    EXPECT_DOUBLE_EQ(d.length(), edges[along] / 4) << i;
  }
  const auto corners = box.GetBoundingSpheres(false, 0);
  ASSERT_EQ(corners.size(), 8u);
  // The order of the corners is checked at both ends of the list: the all-positive corner first,
  // the all-negative one last.
  EXPECT_EQ(corners.front().centre, (std::array<double, 3>{1, 2, 3}));
  EXPECT_EQ(corners.back().centre, (std::array<double, 3>{-1, -2, -3}));
}

}  // namespace
