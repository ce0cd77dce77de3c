// Point sets and normal lines: malformed lists draw nothing, good ones give
// the expected vertices, and a full update rebuilds from lists changed in
// place.

#include <gtest/gtest.h>

#include <osg/Geometry>
#include <osg/Point>
#include <string>
#include <vector>

#include "scene/ASGContainer.h"
#include "scene/ASGPrimitivePoints.h"

namespace {

const double kScale[3] = {1, 1, 1};
const double kColour[3] = {0.2, 0.4, 0.6};

// Null stands for three cases alike: no drawable, a drawable that is not an osg::Geometry, and a
// vertex array that is not a Vec3Array. A dynamic_cast of a null pointer gives null, so the first
// needs no test of its own, but a caller must check the result before reading the array.
const osg::Vec3Array* VerticesOf(const asg::ASGPrimitive& p) {
  auto* geometry = dynamic_cast<const osg::Geometry*>(p.GetDrawable());
  return geometry ? dynamic_cast<const osg::Vec3Array*>(geometry->getVertexArray()) : nullptr;
}

TEST(PointGeometry, MalformedListsGiveNoDrawable) {
  asg::ASGContainer container;
  // Coordinates are flat x, y, z triples: six values are two points, three are one, and seven
  // leave one value over.
  const std::vector<double> six = {0, 0, 0, 1, 1, 1}, seven = {0, 0, 0, 1, 1, 1, 2}, empty, three = {0, 0, 1};
  const std::vector<double> oneLength = {1}, twoLengths = {1, 2};
  struct Case {
    std::string name;
    const std::vector<double>* points;
    const std::vector<double>* normals;
  };
  for (const Case& c : std::vector<Case>{{"7 point values", &seven, nullptr},
                                         {"no points", nullptr, nullptr},
                                         {"empty points", &empty, nullptr},
                                         {"7 normal values", &six, &seven}}) {
    asg::ASGPrimitivePointCloudGeometry cloud(&container, nullptr, c.points, c.normals, kScale, kColour, true);
    EXPECT_EQ(cloud.GetDrawable(), nullptr) << c.name;
    EXPECT_EQ(cloud.GetGeode()->getNumDrawables(), 0u) << c.name;
  }
  struct LineCase {
    std::string name;
    const std::vector<double>* points;
    const std::vector<double>* normals;
    const std::vector<double>* lengths;
  };
  // Six point values make two points, so a drawable needs six normal values and two lengths. In
  // the last row the counts agree, at zero, and still nothing may be drawn.
  for (const LineCase& c : std::vector<LineCase>{{"one length for two points", &six, &six, &oneLength},
                                                 {"one normal for two points", &six, &three, &twoLengths},
                                                 {"no lengths", &six, &six, nullptr},
                                                 {"7 point values", &seven, &six, &twoLengths},
                                                 {"empty", &empty, &empty, &empty}}) {
    asg::ASGPrimitiveNormalGeometry lines(&container, nullptr, c.points, c.normals, c.lengths, kScale, kColour, true);
    EXPECT_EQ(lines.GetDrawable(), nullptr) << c.name;
  }
}

TEST(PointGeometry, PointsThreePixelsWideAndRebuiltInPlace) {
  asg::ASGContainer container;
  std::vector<double> points = {0, 0, 0, 1, 2, 3};
  asg::ASGPrimitivePointCloudGeometry cloud(&container, nullptr, &points, nullptr, kScale, kColour, true);
  ASSERT_NE(VerticesOf(cloud), nullptr);
  EXPECT_EQ(VerticesOf(cloud)->size(), 2u);
  const osg::StateSet* state = cloud.GetDrawable()->getStateSet();
  const auto* point = dynamic_cast<const osg::Point*>(state->getAttribute(osg::StateAttribute::POINT));
  ASSERT_NE(point, nullptr);
  EXPECT_FLOAT_EQ(point->getSize(), 3.0f);
  EXPECT_EQ(state->getMode(GL_LIGHTING), osg::StateAttribute::OFF);

  // Six values become nine, so three vertices are due. The insertion may move the vector's
  // storage, so the rebuild has to read through the vector itself, not through a pointer to its
  // old elements.
  points.insert(points.end(), {4, 5, 6});
  container.SetFullUpdate(true);
  cloud.Update(true, false, false);
  ASSERT_NE(VerticesOf(cloud), nullptr);
  EXPECT_EQ(VerticesOf(cloud)->size(), 3u);
  EXPECT_EQ(cloud.GetDrawable()->getStateSet(), state);  // the look is kept
  // The rebuilt drawable takes the place of the first; two here would mean the old points were
  // still drawn.
  EXPECT_EQ(cloud.GetGeode()->getNumDrawables(), 1u);

  points.push_back(7);  // now malformed: nothing drawn, no crash
  cloud.Update(true, false, false);
  // Ten values are not whole triples, and the three points drawn before must go too.
  EXPECT_EQ(cloud.GetDrawable(), nullptr);
  EXPECT_EQ(cloud.GetGeode()->getNumDrawables(), 0u);
}

TEST(PointGeometry, NormalLinesRunAlongTheNormals) {
  asg::ASGContainer container;
  const std::vector<double> points = {1, 0, 0, 0, 1, 0};
  const std::vector<double> normals = {0, 0, 1, 1, 0, 0};
  const std::vector<double> lengths = {2, 0.5};
  asg::ASGPrimitiveNormalGeometry lines(&container, nullptr, &points, &normals, &lengths, kScale, kColour, true);
  ASSERT_NE(VerticesOf(lines), nullptr);
  // Each point gives its own position, then position plus length times normal, in list order: (0,
  // 1, 0) with normal (1, 0, 0) and length 0.5 ends at (0.5, 1, 0). These values are exact in
  // float, so plain equality holds.
  const std::vector<osg::Vec3> want = {{1, 0, 0}, {1, 0, 2}, {0, 1, 0}, {0.5f, 1, 0}};
  EXPECT_EQ(std::vector<osg::Vec3>(VerticesOf(lines)->begin(), VerticesOf(lines)->end()), want);
  auto* geometry = dynamic_cast<osg::Geometry*>(lines.GetDrawable());
  EXPECT_EQ(geometry->getPrimitiveSet(0)->getMode(), static_cast<GLenum>(GL_LINES));
  EXPECT_EQ(geometry->getPrimitiveSet(0)->getNumIndices(), 4u);
  EXPECT_EQ(lines.GetNode(), lines.GetTransform());
}

}  // namespace
