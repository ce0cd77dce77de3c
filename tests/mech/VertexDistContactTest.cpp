// Vertex-distance contact of an icosphere pressed into a flat plate mesh:
// force against the cap volume, axis and centre of pressure, the reversed
// load, patches, and the pose and jump-flag rules.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "mech/SurfSurfKinVertexDist.h"
#include "tests/mech/TriSurfTestUtil.h"

namespace {

using AMech::ASurfSurfKinVertexDist;
using AMech::ContactLoad;

const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
const double kZero[3] = {0, 0, 0};
const double kRadius = 0.1;

// The icosphere refined once more, new vertices pushed onto the sphere.
mechtest::MeshCopy FinerSphere(AMech::STLSurfacebarycentric& coarse) {
  auto fine = coarse.Refine();
  std::vector<double> v(fine->GetVertices(), fine->GetVertices() + 3 * size_t(fine->GetNumVertices()));
  for (size_t i = 0; i < v.size(); i += 3) {
    const double len = std::hypot(v[i], v[i + 1], v[i + 2]);
    for (int k = 0; k < 3; ++k) v[i + k] *= kRadius / len;
  }
  return mechtest::MeshCopy(
      v, std::vector<int32_t>(fine->GetTriangles(), fine->GetTriangles() + 3 * size_t(fine->GetNumTriangles())));
}

class VertexDistTest : public ::testing::Test {
 protected:
  mechtest::MeshCopy sphereMesh = mechtest::Icosphere();
  mechtest::MeshCopy plateMesh = mechtest::FlatGrid(40, 0.01);
  std::unique_ptr<AMech::STLSurfacebarycentric> sphere = sphereMesh.Barycentric();
  std::unique_ptr<AMech::STLSurfacebarycentric> plate = plateMesh.Barycentric();

  // The sphere's lowest point h below the plate.
  static void Press(ASurfSurfKinVertexDist& kin, double h, const double* shift = kZero) {
    const double r[3] = {shift[0], shift[1], kRadius - h + shift[2]};
    kin.SetMasterPose(r, kIdentity, false);
    kin.SetSlavePose(kZero, kIdentity, false);
  }
};

TEST_F(VertexDistTest, ForceIsTheCapVolumeAlongTheAxis) {
  const double h = 0.015, module = 1000.0;
  const double volume = M_PI * h * h * (3 * kRadius - h) / 3;
  mechtest::MeshCopy finer = FinerSphere(*sphere);
  auto fineSphere = finer.Barycentric();
  double errors[2];
  for (int mesh = 0; mesh < 2; ++mesh) {
    ASurfSurfKinVertexDist kin(mesh == 0 ? *sphere : *fineSphere, *plate, nullptr, 0.0, 1.0);
    Press(kin, h);
    ContactLoad load;
    ASSERT_TRUE(kin.ComputeContactForce(module, 2, load, false));
    errors[mesh] = std::fabs(load.force[2] / module - volume) / volume;
    // Along the axis, pushing the sphere up; centre of pressure on the axis.
    EXPECT_GT(load.force[2], 0.0);
    EXPECT_NEAR(load.force[0] / load.force[2], 0.0, 1e-12);
    EXPECT_NEAR(load.force[1] / load.force[2], 0.0, 1e-12);
    EXPECT_NEAR(load.centre[0], 0.0, 1e-12);
    EXPECT_NEAR(load.centre[1], 0.0, 1e-12);
    EXPECT_NEAR(load.moment[2], 0.0, 1e-12);
  }
  // A negative refinement level counts as 0.
  {
    ASurfSurfKinVertexDist kin(*sphere, *plate, nullptr, 0.0, 1.0);
    Press(kin, h);
    ContactLoad zero, negative;
    ASSERT_TRUE(kin.ComputeContactForce(module, 0, zero, false));
    ASSERT_TRUE(kin.ComputeContactForce(module, -3, negative, false));
    EXPECT_EQ(negative.force[2], zero.force[2]);
  }
  // Within the chord error of the sphere mesh, which shrinks with its level.
  EXPECT_LT(errors[0], 0.05);
  EXPECT_LT(errors[1], 0.5 * errors[0]);
}

TEST_F(VertexDistTest, ReversedGivesTheOppositeLoadInTheSlaveFrame) {
  // Both bodies turned by 90 degrees about x and moved: the relative pose
  // is the pressed one, so the master-frame load is unchanged.
  const double Q[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0};
  const double rs[3] = {0.3, -0.2, 0.5};
  const double h = 0.01;
  ASurfSurfKinVertexDist kin(*sphere, *plate, nullptr, 0.0, 1.0);
  Press(kin, h);
  ContactLoad plain, onMaster, onSlave;
  ASSERT_TRUE(kin.ComputeContactForce(1.0, 1, plain, false));
  const double local[3] = {0.0, 0.0, kRadius - h};
  double rm[3];
  for (int i = 0; i < 3; ++i) rm[i] = rs[i] + Q[3 * i] * local[0] + Q[3 * i + 1] * local[1] + Q[3 * i + 2] * local[2];
  kin.SetMasterPose(rm, Q, true);
  kin.SetSlavePose(rs, Q, false);
  ASSERT_TRUE(kin.ComputeContactForce(1.0, 1, onMaster, false));
  ASSERT_TRUE(kin.ComputeContactForce(1.0, 1, onSlave, true));
  const double* t = kin.GetRelativePosition();
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(onMaster.force[k], plain.force[k], 1e-14);
    EXPECT_NEAR(onSlave.force[k], -onMaster.force[k], 1e-14);
    EXPECT_NEAR(t[k], local[k], 1e-15);
  }
  // About the slave origin: M_s = -(M_m + t x F_m) when the frames are aligned.
  const double* F = onMaster.force;
  const double txF[3] = {t[1] * F[2] - t[2] * F[1], t[2] * F[0] - t[0] * F[2], t[0] * F[1] - t[1] * F[0]};
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(onSlave.moment[k], -(onMaster.moment[k] + txF[k]), 1e-14);
  EXPECT_NEAR(onSlave.centre[2], local[2] + onMaster.centre[2], 1e-14);
}

TEST_F(VertexDistTest, TwoSeparateRegionsGiveTwoPatches) {
  // Two spheres side by side in one master mesh.
  std::vector<double> v = sphereMesh.vertices;
  std::vector<int32_t> t = sphereMesh.triangles;
  const int32_t nV = int32_t(v.size() / 3);
  for (size_t i = 0; i < sphereMesh.vertices.size(); i += 3)
    v.insert(v.end(), {sphereMesh.vertices[i] + 0.25, sphereMesh.vertices[i + 1], sphereMesh.vertices[i + 2]});
  for (int32_t c : sphereMesh.triangles) t.push_back(c + nV);
  mechtest::MeshCopy twoMesh(v, t);
  auto two = twoMesh.Barycentric();
  ASurfSurfKinVertexDist kin(*two, *plate, nullptr, 0.0, 1.0);
  const double shift[3] = {-0.125, 0, 0};
  Press(kin, 0.01, shift);
  ASSERT_EQ(kin.GetNumPatches(), 2);
  EXPECT_EQ(kin.GetPatchSize(0) + kin.GetPatchSize(1), kin.GetNumContactPoints());
  EXPECT_EQ(kin.GetPatchSize(0), kin.GetPatchSize(1));
  for (int p = 0; p < 2; ++p)
    for (int k = 0; k < kin.GetPatchSize(p); ++k)
      EXPECT_EQ(kin.GetContactVertex(kin.GetPatchPoint(p, k)) >= nV, p == 1);
  EXPECT_GT(kin.GetMaxDepth(), 0.009);
  EXPECT_LE(kin.GetMaxDepth(), 0.01 + 1e-15);
  EXPECT_EQ(kin.GetGlobalPositions().size(), 3 * size_t(kin.GetNumContactPoints()));
}

TEST_F(VertexDistTest, NoVertexNearTheSlave) {
  ASurfSurfKinVertexDist kin(*sphere, *plate, nullptr, 0.0, 1.0);
  Press(kin, 0.01);
  ASSERT_GT(kin.GetNumContactPoints(), 0);  // these vertices join the ever-in-contact set
  Press(kin, -1.0);                         // lifted far away
  ContactLoad load;
  load.force[0] = 7;
  EXPECT_FALSE(kin.ComputeContactForce(1000.0, 1, load, false));
  EXPECT_EQ(load.force[0], 0.0);
  EXPECT_EQ(load.area, 0.0);
  EXPECT_EQ(kin.GetNumContactPoints(), 0);
  EXPECT_EQ(kin.GetNumPatches(), 0);
  EXPECT_EQ(kin.GetNumContactElements(), 0u);
  EXPECT_TRUE(kin.GetGlobalPositions().empty());
  EXPECT_EQ(kin.GetMaxDepth(), 0.0);
  EXPECT_TRUE(std::isnan(kin.GetMeanDepth()));
}

TEST_F(VertexDistTest, DepthWindowEnds) {
  // Maximum depth below the deepest vertex: the deep vertices are no
  // contact points but their triangles still become elements.
  ASurfSurfKinVertexDist deep(*sphere, *plate, nullptr, 0.0, 0.004);
  Press(deep, 0.01);
  const int points = deep.GetNumContactPoints();
  ASSERT_GT(points, 0);
  for (int i = 0; i < points; ++i) EXPECT_LT(deep.GetContactPointDepth(i), 0.004);
  size_t elementsWithDeepCorner = 0;
  for (size_t e = 0; e < deep.GetNumContactElements(); ++e) {
    int v[3];
    deep.GetContactElement(e)->GetContactVertices(v);
    for (int k = 0; k < 3; ++k)
      if (v[k] >= 0 && deep.GetVertexDepth(v[k]) >= 0.004) {
        ++elementsWithDeepCorner;
        break;
      }
  }
  EXPECT_GT(elementsWithDeepCorner, 0u);
  // A negative minimum depth admits vertices outside the slave, with
  // negative depths.
  ASurfSurfKinVertexDist near(*sphere, *plate, nullptr, -0.003, 1.0);
  Press(near, 0.0);
  ASSERT_GT(near.GetNumContactPoints(), 0);
  bool negative = false;
  for (int i = 0; i < near.GetNumContactPoints(); ++i) {
    EXPECT_GE(near.GetContactPointDepth(i), -0.003);
    negative |= near.GetContactPointDepth(i) < 0;
  }
  EXPECT_TRUE(negative);
}

TEST_F(VertexDistTest, PoseAndJumpFlagRules) {
  ASurfSurfKinVertexDist kin(*sphere, *plate, nullptr, 0.0, 1.0);
  EXPECT_TRUE(kin.GetJumpFlag());
  const double limit = kin.GetJumpLimit();
  ASSERT_GT(limit, 0.0);
  // The first master pose is stored even at the zero position.
  kin.SetMasterPose(kZero, kIdentity, false);
  EXPECT_FALSE(kin.GetJumpFlag()) << "no displacement: no jump";
  kin.SetSlavePose(kZero, kIdentity, false);
  kin.GetNumContactPoints();
  EXPECT_TRUE(kin.IsEvaluated());
  // Changes of at most 1e-15 are not stored.
  const double tiny[3] = {1e-16, 0, 0};
  kin.SetMasterPose(tiny, kIdentity, false);
  EXPECT_TRUE(kin.IsEvaluated());
  // A big master move jumps; a changed slave pose clears the flag again.
  const double far[3] = {0, 0, 2 * limit};
  kin.SetMasterPose(far, kIdentity, false);
  EXPECT_TRUE(kin.GetJumpFlag());
  EXPECT_FALSE(kin.IsEvaluated());
  kin.SetSlavePose(kZero, kIdentity, false);
  EXPECT_TRUE(kin.GetJumpFlag()) << "an unchanged slave pose keeps the jump";
  const double moved[3] = {0.5 * limit, 0, 0};
  kin.SetSlavePose(moved, kIdentity, false);
  EXPECT_FALSE(kin.GetJumpFlag());
  // A pure rotation stores the pose and clears the flag.
  kin.SetMasterPose(kZero, kIdentity, false);
  kin.SetSlavePose(kZero, kIdentity, true);
  const double turned[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
  kin.SetMasterPose(kZero, turned, false);
  EXPECT_FALSE(kin.GetJumpFlag());
  const double* R = kin.GetRelativeRotation();
  for (int i = 0; i < 9; ++i) EXPECT_EQ(R[i], turned[i]);
  double p[3] = {1, 2, 3}, q[3], back[3];
  kin.MasterPointToSlave(p, q);
  kin.SlavePointToMaster(q, back);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(back[k], p[k], 1e-15);
  EXPECT_NEAR(q[0], -2, 1e-15);
  EXPECT_NEAR(q[1], 1, 1e-15);
}

TEST_F(VertexDistTest, VertexHints) {
  ASurfSurfKinVertexDist kin(*sphere, *plate, nullptr, 0.0, 1.0);
  Press(kin, 0.01);
  ASSERT_GT(kin.GetNumContactPoints(), 0);
  const int deepest = kin.GetContactVertex(0);
  auto hints = [&](const std::vector<int>& list) {
    std::FILE* file = std::tmpfile();
    kin.PrintVertexHints(list.data(), file);
    std::rewind(file);
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;) text += char(c);
    std::fclose(file);
    return text;
  };
  EXPECT_EQ(hints({-1, deepest}), "\n");
  // A contact vertex prints the slave triangle it found; vertex 0, on the
  // equator of the sphere, was visited, found far and never searched, so it
  // prints its initial -1 after a minus.
  const std::string text = hints({deepest, 0, -1});
  EXPECT_TRUE(std::isdigit(text[0])) << text;
  const std::string tail = ".000000, --1.000000, \n";
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

}  // namespace

namespace {

// The contact's elements are made anew in place at each evaluation: after
// deeper and shallower presses with finer levels built, the loads at one
// pose equal those of a contact that evaluates that pose first.
TEST_F(VertexDistTest, ElementsMadeAnewGiveTheLoadsOfFirstOnes) {
  const double shift[3] = {0.0013, -0.0021, 0.0};
  struct Step {
    double h;
    int level;
  };
  const Step history[] = {{0.02, 2}, {0.005, 1}, {0.012, 0}, {0.02, 2}};
  ASurfSurfKinVertexDist reused(*sphere, *plate, nullptr, 0.0, 1.0);
  for (const Step& p : history) {
    ASurfSurfKinVertexDist first(*sphere, *plate, nullptr, 0.0, 1.0);
    ContactLoad a, b;
    for (bool reversed : {false, true}) {
      Press(reused, p.h, shift);
      Press(first, p.h, shift);
      ASSERT_TRUE(reused.ComputeContactForce(1000.0, p.level, a, reversed));
      ASSERT_TRUE(first.ComputeContactForce(1000.0, p.level, b, reversed));
      ASSERT_EQ(reused.GetNumContactElements(), first.GetNumContactElements());
      const double scale = std::hypot(b.force[0], b.force[1], b.force[2]);
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(a.force[k], b.force[k], 1e-12 * scale) << p.h << " " << reversed;
        EXPECT_NEAR(a.moment[k], b.moment[k], 1e-12 * scale) << p.h << " " << reversed;
        EXPECT_NEAR(a.centre[k], b.centre[k], 1e-12) << p.h << " " << reversed;
      }
      EXPECT_NEAR(a.area, b.area, 1e-12 * b.area);
      EXPECT_NEAR(a.weightSum, b.weightSum, 1e-12 * b.weightSum);
      for (size_t e = 0; e < first.GetNumContactElements(); ++e) {
        int u[3], w[3];
        reused.GetContactElement(e)->GetContactVertices(u);
        first.GetContactElement(e)->GetContactVertices(w);
        EXPECT_EQ(std::vector<int>(u, u + 3), std::vector<int>(w, w + 3));
        EXPECT_EQ(reused.GetContactElement(e)->GetLevel(), 0);
      }
    }
  }
}

// Turned upside down, the vertices that were in contact lie far above the
// plate, far outside its proximity box, with vertices of the new bottom
// near it: those that were ever in contact still get their search (depth
// minus their height), the others far away keep minimum depth - 1.
TEST_F(VertexDistTest, EverInContactVerticesAreSearchedFarFromTheSlave) {
  ASurfSurfKinVertexDist kin(*sphere, *plate, nullptr, 0.0, 1.0);
  const double h = 0.01;
  Press(kin, h);
  std::vector<int> ever;
  for (int i = 0; i < kin.GetNumContactPoints(); ++i) ever.push_back(kin.GetContactVertex(i));
  ASSERT_GT(ever.size(), 3u);
  const double flipped[9] = {1, 0, 0, 0, -1, 0, 0, 0, -1};
  const double r[3] = {0, 0, kRadius - h};
  kin.SetMasterPose(r, flipped, false);
  ASSERT_GT(kin.GetNumContactPoints(), 3);
  const int32_t nV = sphere->GetNumVertices();
  std::vector<char> wasInContact(size_t(nV), 0);
  for (int v : ever) wasInContact[size_t(v)] = 1;
  int farNever = 0;
  for (int32_t v = 0; v < nV; ++v) {
    double p[3];
    kin.MasterPointToSlave(sphere->GetVertices() + 3 * size_t(v), p);
    if (wasInContact[size_t(v)]) {
      ASSERT_GT(p[2], 0.15);
      // Above the plate's inside the nearest plate point lies straight below.
      EXPECT_NEAR(kin.GetVertexDepth(v), -p[2], 1e-12) << v;
    } else if (p[2] > 0.05) {
      EXPECT_EQ(kin.GetVertexDepth(v), -1.0) << v;
      ++farNever;
    }
  }
  EXPECT_GT(farNever, 100);
  for (int i = 0; i < kin.GetNumContactPoints(); ++i) EXPECT_FALSE(wasInContact[size_t(kin.GetContactVertex(i))]);
}

}  // namespace
