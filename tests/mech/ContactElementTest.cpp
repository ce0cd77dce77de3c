// Contact elements over one master triangle pressed into a flat slave mesh:
// refinement counts and neighbours, the depth window, the integrated load
// against closed forms.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "mech/ContactElement.h"
#include "tests/mech/TriSurfTestUtil.h"

namespace {

using AMech::Element;
using AMech::ElementCorners;
using AMech::ElementResults;

const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
const double kZero[3] = {0, 0, 0};

struct Square : AMech::ContactPressureFunction {
  double Evaluate(double depth) const override { return depth * depth; }
};

// The master triangle (0,0,z0), (0,1,z1), (1,0,z2) facing down onto the
// slave plane z = 0; the depths are -z where it lies below the plane.
ElementCorners Corners(double z0, double z1, double z2) {
  ElementCorners c{};
  const double p[9] = {0, 0, z0, 0, 1, z1, 1, 0, z2};
  std::copy(p, p + 9, c.positions);
  for (int i = 0; i < 3; ++i) {
    c.normals[3 * i + 2] = -2.0;  // normalised by the element
    c.depths[i] = -p[3 * i + 2];
    c.vertices[i] = 10 + i;
  }
  return c;
}

class ContactElementTest : public ::testing::Test {
 protected:
  mechtest::MeshCopy plate = mechtest::FlatGrid(8, 0.5);
  std::unique_ptr<AMech::STLSurfacebarycentric> slave = plate.Barycentric();
};

TEST_F(ContactElementTest, LevelZeroLoadAndNoRefinementWhenTheForceDoesNotChange) {
  Element e(*slave, kZero, kIdentity, Corners(-0.1, -0.1, -0.1), 0.5, nullptr, 0.0, 1.0);
  ElementResults r;
  e.GetResults(r, 1e-16, 0, false);
  EXPECT_EQ(e.GetFinerLevel(), nullptr);
  EXPECT_NEAR(r.force[2], 0.1 * 0.5, 1e-15);
  EXPECT_NEAR(r.force[0], 0.0, 1e-17);
  EXPECT_NEAR(r.area, 0.5, 1e-15);
  EXPECT_NEAR(r.centre[0], 1.0 / 3, 1e-15);
  EXPECT_NEAR(r.largestPressure, 0.1, 1e-15);
  // Moment about the master origin of the load at the centre of pressure.
  EXPECT_NEAR(r.moment[0], r.centre[1] * r.force[2] - r.centre[2] * r.force[1], 1e-15);
  // A uniform depth gives the same force on level 1: level 2 is never built.
  e.GetResults(r, 1e-16, 2, false);
  ASSERT_NE(e.GetFinerLevel(), nullptr);
  EXPECT_EQ(e.GetFinerLevel()->GetFinerLevel(), nullptr);
  EXPECT_NEAR(r.force[2], 0.05, 1e-15);
  // Reversed: the opposite load on the slave, in the slave frame, also from
  // an element that was integrated for the master before.
  for (int level : {0, 2}) {
    ElementResults rs;
    e.GetResults(rs, 1e-16, level, true);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(rs.force[k], -r.force[k], 1e-15);
  }
}

TEST_F(ContactElementTest, RefinementCountsAndMutualNeighbours) {
  Element e(*slave, kZero, kIdentity, Corners(-0.1, -0.2, 0.05), 0.5, nullptr, 0.0, 1.0);
  e.Refine();
  Element* one = e.GetFinerLevel();
  one->Refine();
  Element* two = one->GetFinerLevel();
  EXPECT_EQ(one->GetNumNodes(), 6);
  EXPECT_EQ(one->GetNumTriangles(), 4);
  EXPECT_EQ(two->GetNumNodes(), 15);
  EXPECT_EQ(two->GetNumTriangles(), 16);
  EXPECT_EQ(two->GetLevel(), 2);
  const int* nb = two->GetSubTriangleNeighbours();
  int inner = 0;
  for (int T = 0; T < 16; ++T)
    for (int k = 0; k < 3; ++k) {
      const int U = nb[3 * T + k];
      if (U < 0) continue;
      ++inner;
      EXPECT_TRUE(nb[3 * U] == T || nb[3 * U + 1] == T || nb[3 * U + 2] == T) << T << " " << U;
    }
  EXPECT_EQ(inner, 2 * 18);  // 30 edges, 12 of them on the boundary
  // Created nodes take the plane's depth, clamped into the window: the
  // corner at z = 0.05 lies outside, so its neighbours get at most 0.
  for (int i = 3; i < 15; ++i) {
    EXPECT_GE(two->GetNodeDepth(i), 0.0);
    EXPECT_LE(two->GetNodeDepth(i), 0.2 + 1e-15);
  }
  EXPECT_NEAR(one->GetNodeDepth(3), 0.15, 1e-15);  // midpoint of corners 0 and 1
}

TEST_F(ContactElementTest, WindowEndsAndContactVertices) {
  // Corner 2 below the minimum depth takes no part; corner 1 exactly at the
  // maximum depth does.
  ElementCorners c = Corners(-0.1, -0.3, 0.0);
  c.depths[2] = -1.0;  // minimum depth - 1: not reached
  Element e(*slave, kZero, kIdentity, c, 0.5, nullptr, 0.0, 0.3);
  ElementResults r;
  e.GetResults(r, 1e-16, 0, false);
  EXPECT_NEAR(r.area, 2 * 0.5 / 3, 1e-15);
  EXPECT_NEAR(r.force[2], (0.1 + 0.3) * 0.5 / 3, 1e-15);
  EXPECT_NEAR(r.meanPressure, 0.2, 1e-15);
  int v[3];
  e.GetContactVertices(v);
  EXPECT_EQ(v[0], 10);
  EXPECT_EQ(v[1], 11);
  EXPECT_EQ(v[2], -1);
  ElementCorners z = Corners(0, 0, -0.1);
  Element zero(*slave, kZero, kIdentity, z, 0.5, nullptr, 0.0, 1.0);
  zero.GetContactVertices(v);
  EXPECT_EQ(v[0], -1) << "depth exactly 0";
  EXPECT_EQ(v[2], 12);
}

TEST_F(ContactElementTest, RefinedLoadConvergesToTheIntegralOfThePressure) {
  // Depth 0.1 + 0.2 x over the triangle, pressure depth^2: the exact force
  // is the integral of (0.1 + 0.2 x)^2 over x, y >= 0, x + y <= 1 (the
  // tilt of the face scales area and normal's z part inversely).
  const double area = 0.5 * std::sqrt(1.04);
  const double exact = 0.01 / 2 + 2 * 0.1 * 0.2 / 6 + 0.04 / 12;
  const Square square;
  double previous = 1e300;
  for (int level : {0, 1, 2, 3, 4}) {
    Element e(*slave, kZero, kIdentity, Corners(-0.1, -0.1, -0.3), area, &square, 0.0, 1.0);
    ElementResults r;
    e.GetResults(r, 1e-16, level, false);
    const double error = std::fabs(r.force[2] - exact);
    EXPECT_LT(error, 0.3 * previous) << "level " << level;  // second order: a quarter per level
    previous = error;
  }
  EXPECT_LT(previous, 1.5e-3 * exact);
}

TEST_F(ContactElementTest, FinestLevelWritesItsFacets) {
  Element e(*slave, kZero, kIdentity, Corners(-0.1, -0.1, -0.1), 0.5, nullptr, 0.0, 1.0);
  e.Refine();
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  e.WriteFacets(file, false);
  std::rewind(file);
  std::string text;
  for (int c; (c = std::fgetc(file)) != EOF;) text += char(c);
  std::fclose(file);
  // Four sub-triangles of the finer level; the central one joins the midpoints.
  size_t facets = 0;
  for (size_t at = 0; (at = text.find("  facet normal", at)) != std::string::npos; ++at) ++facets;
  EXPECT_EQ(facets, 4u);
  const std::string first =
      "  facet normal 0.000000e+00 0.000000e+00 -1.000000e+00\n"
      "    outer loop\n"
      "      vertex  0.000000e+00 5.000000e-01 -1.000000e-01\n"
      "      vertex  5.000000e-01 5.000000e-01 -1.000000e-01\n"
      "      vertex  5.000000e-01 0.000000e+00 -1.000000e-01\n"
      "    endloop\n"
      "  endfacet\n";
  EXPECT_EQ(text.substr(0, first.size()), first);
}

}  // namespace
