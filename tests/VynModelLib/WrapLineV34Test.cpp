// Wrapping lines of wrap/wrap_line.vyn with solver versions 3 and 4: the
// paths over the cylinder, the sphere and the ellipsoid against version 2
// and the references, the penetration left by each version, the length
// rates against central differences, the iteration budget and the trace
// file.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "VynModelLib/StringSolvers.h"
#include "VynModelLib/VynKinSPLine.h"
#include "VynModelLib/VynSurface.h"
#include "tests/VynModelLib/WrapLineFixture.h"
#include "tests/VynModelLib/support/StringSystemRecord.h"
#include "tests/VynScript/LoadTestSupport.h"

namespace {

using namespace wraplinetest;

class WrapLineV34 : public WrapLine {
 protected:
  // The lowest elevation of the line's mesh points above the surface.
  double LowestElevation(VynKinSPLine* line, const char* surface) {
    auto* s = static_cast<VynSurface*>(Main().FindObject(surface));
    double lowest = 1e100;
    for (int p = 0; p < line->GetNumberOfWrapPoints(0); ++p) {
      double hint[4] = {};
      lowest = std::min(lowest, line->ComputeElevationOnly(s, line->GetWrapPointPos(0, p), hint, 10.0, 0.0));
    }
    return lowest;
  }

  // Rate of the line while A and B move, and the central difference of its
  // length along that motion.
  void RateAndDifference(VynKinSPLine* line, double& rate, double& difference) {
    const Vec vA{0.3, -0.2, 0.5}, vB{-0.1, 0.4, 0.2};
    const double h = 1e-4;
    double length[2];
    for (int side = 0; side < 2; ++side) {
      const double d = side == 0 ? h : -h;
      Place({{{kViaA[0] + d * vA[0], kViaA[1] + d * vA[1], kViaA[2] + d * vA[2]},
              {kViaB[0] + d * vB[0], kViaB[1] + d * vB[1], kViaB[2] + d * vB[2]},
              {kEllipsoidE[0] + d * vA[0], kEllipsoidE[1] + d * vA[1], kEllipsoidE[2] + d * vA[2]},
              {kEllipsoidF[0] + d * vB[0], kEllipsoidF[1] + d * vB[1], kEllipsoidF[2] + d * vB[2]}}},
            {});
      length[side] = Length(line);
    }
    Place({{{kViaA[0], kViaA[1], kViaA[2]},
            {kViaB[0], kViaB[1], kViaB[2]},
            {kEllipsoidE[0], kEllipsoidE[1], kEllipsoidE[2]},
            {kEllipsoidF[0], kEllipsoidF[1], kEllipsoidF[2]}}},
          {{vA, vB, vA, vB}});
    Length(line);
    line->UpdateVel();
    line->GetVel(&rate);
    difference = (length[0] - length[1]) / (2 * h);
  }
};

// Version 4 removes the penalty solution's penetration and lands on the
// version-2 path; both lie within the mesh's discretisation error of the
// exact shortest path.
TEST_F(WrapLineV34, Version4ConvergesWithoutPenetration) {
  const struct {
    const char *line, *version2, *surface;
    double reference;
  } cases[] = {
      {"Cyl20v4", "Cyl20", "Ground.Cyl", kCylinderLength},
      {"Sph20v4", "Sph20", "Centre.Ball", kSphereLength},
      {"Ell20v4", "Ell20", "Centre.Egg", kEllipsoidLength},
  };
  for (const auto& c : cases) {
    VynKinSPLine* line = Line(c.line);
    double length = 0.0;
    std::string thrown;
    const std::string printed =
        loadtest::CaptureOutput([&] { thrown = loadtest::ThrownHeader([&] { length = Length(line); }); });
    ASSERT_EQ(thrown, "") << c.line;
    EXPECT_EQ(printed.find("WARNING"), std::string::npos) << c.line << printed;
    EXPECT_GE(line->GetPhase(0), 1) << c.line;
    EXPECT_GE(LowestElevation(line, c.surface), -1e-7) << c.line;
    const double v2 = Length(Line(c.version2));
    EXPECT_NEAR(length, v2, 1e-7 * v2) << c.line;
    EXPECT_NEAR(length, c.reference, 2e-3 * c.reference) << c.line;
    // The points reported through P are the solved ones.
    const double* first = line->GetWrapPointPos(0, 0);
    EXPECT_EQ(first[0], line->GetMeshPoint(0)[0]);
  }
}

// A surface inside another, listed before it, is never reached: the path
// is the outer surface's alone, whose contacts are each point's second
// pair, and no point stays inside it.
TEST_F(WrapLineV34, ASurfaceThePathNeverReachesLeavesItsPath) {
  VynKinSPLine* line = Line("EggInBall");
  const double length = Length(line);
  EXPECT_GE(line->GetPhase(0), 1);
  EXPECT_EQ(line->GetPenetrationCount(0), 1);
  int held = 0;
  for (int p = 0; p < line->GetNumberOfWrapPoints(0); ++p) {
    EXPECT_FALSE(line->IsHeldOn(p, 0)) << p;
    held += line->IsHeldOn(p, 1);
  }
  EXPECT_GT(held, 0);
  EXPECT_GE(LowestElevation(line, "Centre.Ball"), -1e-7);
  const double alone = Length(Line("Sph20v4"));
  EXPECT_NEAR(length, alone, 1e-9 * alone);
}

// Version 3 keeps the penalty solution: its depth falls with the contact
// stiffness about in proportion, and the stiffest line agrees with version
// 2 within the discretisation error.
TEST_F(WrapLineV34, Version3PenetrationShrinksWithStiffness) {
  const char* names[] = {"Sph20v3", "Sph20v3k100", "Sph20v3k1000"};
  double depth[3], length[3];
  for (int i = 0; i < 3; ++i) {
    VynKinSPLine* line = Line(names[i]);
    length[i] = Length(line);
    depth[i] = -LowestElevation(line, "Centre.Ball");
    EXPECT_GT(depth[i], 0.0) << names[i];
    EXPECT_EQ(line->GetPhase(0), 0) << names[i];
    EXPECT_EQ(line->GetPenetrationCount(0), 1) << names[i];
  }
  for (int i = 0; i < 2; ++i) {
    EXPECT_GT(depth[i] / depth[i + 1], 5.0) << depth[i] << " " << depth[i + 1];
    EXPECT_LT(depth[i] / depth[i + 1], 15.0) << depth[i] << " " << depth[i + 1];
    EXPECT_LT(length[i], length[i + 1]);
  }
  const double v2 = Length(Line("Sph20"));
  EXPECT_NEAR(length[2], v2, std::fabs(v2 - kSphereLength));
}

// The contact points move with their surfaces and the pieces between them
// are straight: the rate is that of the shortest path through the contact
// points, which the discrete length follows within its discretisation
// error. Over fixed surfaces that is a few parts in ten thousand of the
// central difference at 20 points.
TEST_F(WrapLineV34, RatesFollowCentralDifferences) {
  for (const char* name : {"Cyl20v4", "Sph20v4", "Ell20v4", "Cyl20v3"}) {
    double rate = 0.0, difference = 0.0;
    RateAndDifference(Line(name), rate, difference);
    EXPECT_GT(std::fabs(difference), 0.05) << name;
    EXPECT_NEAR(rate, difference, 5e-3 * std::fabs(difference)) << name;
  }
}

// Over a cylinder that moves and turns the surface drags the contact
// points along; the gap to the central difference closes with the mesh.
TEST_F(WrapLineV34, RateOverAMovingSurfaceConvergesWithTheMesh) {
  const Vec w{0.2, -0.1, 0.6}, v{0.1, 0.3, -0.2};
  const std::array<Vec, 4> at{{{kViaA[0], kViaA[1], kViaA[2]},
                               {kViaB[0], kViaB[1], kViaB[2]},
                               {kEllipsoidE[0], kEllipsoidE[1], kEllipsoidE[2]},
                               {kEllipsoidF[0], kEllipsoidF[1], kEllipsoidF[2]}}};
  const double h = 1e-4;
  double gap[2];
  const char* names[2] = {"MovingCylV4", "MovingCyl80V4"};
  for (int m = 0; m < 2; ++m) {
    VynKinSPLine* line = Line(names[m]);
    double length[2];
    for (int side = 0; side < 2; ++side) {
      const double d = side == 0 ? h : -h;
      Place(at, {}, {d * w[0], d * w[1], d * w[2]}, {d * v[0], d * v[1], d * v[2]});
      length[side] = Length(line);
    }
    Place(at, {}, {}, {}, v, w);
    Length(line);
    line->UpdateVel();
    double rate = 0.0;
    line->GetVel(&rate);
    const double difference = (length[0] - length[1]) / (2 * h);
    EXPECT_GT(std::fabs(difference), 0.05) << names[m];
    gap[m] = std::fabs(rate - difference) / std::fabs(difference);
  }
  EXPECT_LT(gap[1], 0.01);
  EXPECT_GT(gap[0] / gap[1], 4.0) << gap[0] << " " << gap[1];
}

// A joint sweep of one degree per step, position then velocity, each step
// from the last: the end via point turns about the surface's z axis. Every
// step lands on the version-2 path and leaves no point deeper than the
// surface tolerance, and no step after the first takes more than 25
// iterations. Where the held points slide far along the surface, halving
// penetration removal's steps on the growth of the contact elevations alone
// used to crawl at 1/16 of a step for over a hundred iterations; without
// the surface's curvature in the held points' blocks the sliding converges
// only linearly (up to 33 over the cylinder). At 7 degrees past the middle
// a free point sank 1.8 mm into the cylinder during penetration removal and
// stayed there, outside the contact set of the penalty solution; it is now
// held on the surface like the others.
TEST_F(WrapLineV34, AJointSweepNeedsFewIterationsPerStep) {
  const struct {
    const char *line, *version2, *surface;
    int moved, steps;
  } cases[] = {
      {"Cyl20v4", "Cyl20", "Ground.Cyl", 1, 60},
      {"Ell20v4", "Ell20", "Centre.Egg", 3, 60},
  };
  const double degree = std::acos(-1.0) / 180.0;
  for (const auto& k : cases) {
    VynKinSPLine* line = Line(k.line);
    VynKinSPLine* version2 = Line(k.version2);
    std::array<Vec, 4> at{{{kViaA[0], kViaA[1], kViaA[2]},
                           {kViaB[0], kViaB[1], kViaB[2]},
                           {kEllipsoidE[0], kEllipsoidE[1], kEllipsoidE[2]},
                           {kEllipsoidF[0], kEllipsoidF[1], kEllipsoidF[2]}}};
    const Vec rest = at[k.moved];
    int most = 0;
    for (int step = 0; step < k.steps; ++step) {
      const double angle = (step - 30) * degree, c = std::cos(angle), sn = std::sin(angle);
      Vec& b = at[k.moved];
      b = {c * rest[0] - sn * rest[1], sn * rest[0] + c * rest[1], rest[2]};
      std::array<Vec, 4> v{};
      v[k.moved] = {-degree * b[1], degree * b[0], 0.0};
      study_->SetTime(step + 1.0);
      Place(at, v);
      const int before = line->GetIterationCount(0);
      const double length = Length(line);
      // The first step starts from the chords.
      if (step > 0) most = std::max(most, line->GetIterationCount(0) - before);
      line->UpdateVel();
      const double v2 = Length(version2);
      version2->UpdateVel();
      EXPECT_NEAR(length, v2, 1e-7 * v2) << k.line << " step " << step;
      EXPECT_GE(LowestElevation(line, k.surface), -1e-7) << k.line << " step " << step;
    }
    EXPECT_LE(most, 25) << k.line;
  }
}

// Penetration removal starts where the penalty solution ended, each held
// point pushed by the force k e of its spring (k = 10, the default; e < 0
// its elevation there). That force is the multiplier the first removal
// system's blocks read: over the cylinder of radius R their 3 x 3 parts are
// k e t tᵀ / ρ, t the unit tangent about the axis at the point's azimuth and
// ρ its distance from the axis. Without it the first step has no curvature
// term and the sweep needs about a removal iteration more a step. The
// contact rows of that system come from the penalty solution's last
// searches, not asked again: they hold the normal and -e at the points.
TEST_F(WrapLineV34, PenetrationRemovalStartsFromThePenaltyForces) {
  struct Unwatch {
    ~Unwatch() {
      wrapsolve::StringSystemWatch = nullptr;
      wraptest::gRecordedSystems = nullptr;
    }
  } unwatch;
  VynKinSPLine* line = Line("Cyl20v4");
  auto* surface = static_cast<VynSurface*>(Main().FindObject("Ground.Cyl"));
  const double k = 10.0, R = 0.5, degree = std::acos(-1.0) / 180.0;
  std::array<Vec, 4> at{{{kViaA[0], kViaA[1], kViaA[2]},
                         {kViaB[0], kViaB[1], kViaB[2]},
                         {kEllipsoidE[0], kEllipsoidE[1], kEllipsoidE[2]},
                         {kEllipsoidF[0], kEllipsoidF[1], kEllipsoidF[2]}}};
  const Vec rest = at[1];
  int removals = 0, checked = 0;
  const int steps = 60;
  for (int step = 0; step < steps; ++step) {
    const double angle = (step - 30) * degree, c = std::cos(angle), sn = std::sin(angle);
    at[1] = {c * rest[0] - sn * rest[1], sn * rest[0] + c * rest[1], rest[2]};
    std::array<Vec, 4> v{};
    v[1] = {-degree * at[1][1], degree * at[1][0], 0.0};
    study_->SetTime(step + 1.0);
    Place(at, v);
    std::vector<wraptest::RecordedSystem> systems;
    wraptest::gRecordedSystems = &systems;
    wrapsolve::StringSystemWatch = &wraptest::RecordSystem;
    Length(line);
    wrapsolve::StringSystemWatch = nullptr;
    line->UpdateVel();
    // Near the sweep's ends the line lifts off and nothing is removed.
    const auto first = std::find_if(systems.begin(), systems.end(), [](const auto& r) { return r.a > 3; });
    if (first == systems.end()) continue;
    if (step > 0) removals += static_cast<int>(systems.end() - first);
    ASSERT_EQ(first->a, 4);
    ASSERT_TRUE(first->condense);
    const double* r = surface->GetFramePosition();
    const double* A = surface->GetFrameAxes();
    for (int t = 0; t < first->n; ++t) {
      if (first->isFree[t]) continue;
      const double* p = &first->points[3 * t];
      const double rel[3] = {p[0] - r[0], p[1] - r[1], p[2] - r[2]};
      double x[3];
      for (int i = 0; i < 3; ++i) x[i] = A[i] * rel[0] + A[3 + i] * rel[1] + A[6 + i] * rel[2];
      const double rho = std::hypot(x[0], x[1]), e = rho - R;
      ASSERT_LT(e, 0.0) << "step " << step << " point " << t;
      // The tangent in the line's frame.
      const double tl[3] = {-x[1] / rho, x[0] / rho, 0.0};
      double tw[3];
      for (int i = 0; i < 3; ++i) tw[i] = A[3 * i] * tl[0] + A[3 * i + 1] * tl[1] + A[3 * i + 2] * tl[2];
      const double* B = &first->blocks[25 * t];
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
          EXPECT_NEAR(B[4 * i + j], k * e * tw[i] * tw[j] / rho, 1e-12)
              << "step " << step << " point " << t << " row " << i << " column " << j;
      // The contact row: the outward normal and the elevation, which the
      // penalty solution's last search left for these very points.
      for (int i = 0; i < 3; ++i) {
        const double normal = (A[3 * i] * x[0] + A[3 * i + 1] * x[1]) / rho;
        EXPECT_NEAR(B[4 * i + 3], normal, 1e-12) << "step " << step << " point " << t;
        EXPECT_NEAR(B[12 + i], normal, 1e-12) << "step " << step << " point " << t;
      }
      EXPECT_NEAR(first->rhs[5 * t + 3], -e, 1e-12) << "step " << step << " point " << t;
      ++checked;
    }
  }
  EXPECT_GT(checked, steps);
  // 172 removal systems in the 59 steps after the first; 197 without the
  // penalty forces.
  EXPECT_LE(removals, 3 * (steps - 1));
}

// The lines whose hints are checked, each with the via point a sweep moves.
struct HintCase {
  const char *line, *surface;
  int moved;
};
constexpr HintCase kHintCases[] = {
    {"Cyl20v4", "Ground.Cyl", 1},
    {"Ell20v4", "Centre.Egg", 3},
};

std::array<Vec, 4> ViaPointsAtRest() {
  return {{{kViaA[0], kViaA[1], kViaA[2]},
           {kViaB[0], kViaB[1], kViaB[2]},
           {kEllipsoidE[0], kEllipsoidE[1], kEllipsoidE[2]},
           {kEllipsoidF[0], kEllipsoidF[1], kEllipsoidF[2]}}};
}

// The hint of mesh point g holds the location a search from nothing finds
// at that point.
void ExpectHintOfAFreshSearch(VynKinSPLine* line, VynSurface* surface, int g) {
  const double* r = surface->GetFramePosition();
  const double* A = surface->GetFrameAxes();
  const double* p = line->GetMeshPoint(g);
  const double rel[3] = {p[0] - r[0], p[1] - r[1], p[2] - r[2]};
  double local[3], expected[4] = {0, 0, 0, 0};
  for (int i = 0; i < 3; ++i) local[i] = A[i] * rel[0] + A[3 + i] * rel[1] + A[6 + i] * rel[2];
  ASSERT_TRUE(surface->ClosestPoint(local, expected, line, true));
  const double* hint = line->GetHint(g, 0);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(hint[i], expected[i], 1e-12) << "point " << g;
}

// The contact solution's searches may leave their records' locations for
// later; after the analysis every record of a held point holds the
// location of the closest point to that point, as a search from nothing
// finds it (the ellipsoid's search may end an ulp apart from another start).
TEST_F(WrapLineV34, HintsHoldTheLocationsOfTheHeldPointsAfterAnAnalysis) {
  const double degree = std::acos(-1.0) / 180.0;
  for (const HintCase& k : kHintCases) {
    VynKinSPLine* line = Line(k.line);
    auto* surface = static_cast<VynSurface*>(Main().FindObject(k.surface));
    ASSERT_EQ(line->GetSurfaceCount(), 1u);
    std::array<Vec, 4> at = ViaPointsAtRest();
    const Vec rest = at[k.moved];
    int held = 0;
    for (int step = 0; step < 4; ++step) {
      const double angle = 3.0 * step * degree, c = std::cos(angle), sn = std::sin(angle);
      at[k.moved] = {c * rest[0] - sn * rest[1], sn * rest[0] + c * rest[1], rest[2]};
      study_->SetTime(step + 1.0);
      Place(at, {});
      Length(line);
      SCOPED_TRACE(testing::Message() << k.line << " step " << step);
      for (int g = 0; g < line->GetMeshPointCount(0); ++g) {
        if (!line->IsHeldOn(g, 0)) continue;
        ++held;
        ExpectHintOfAFreshSearch(line, surface, g);
      }
    }
    EXPECT_GT(held, 0) << k.line;
  }
}

// The records the solution's searches left hold no location until they are
// read: read through GetHint after the position and the velocity analysis,
// every record whose last search was at the point where it now stands (each
// point of a solution that held none, and the held points of one that did)
// holds the location a search from nothing finds there. The free points of
// a removal moved on from their last search and are passed over.
TEST_F(WrapLineV34, EveryHintReadAfterAnAnalysisHoldsTheLocationOfItsPoint) {
  const double degree = std::acos(-1.0) / 180.0;
  for (const HintCase& k : kHintCases) {
    VynKinSPLine* line = Line(k.line);
    auto* surface = static_cast<VynSurface*>(Main().FindObject(k.surface));
    ASSERT_EQ(line->GetSurfaceCount(), 1u);
    std::array<Vec, 4> at = ViaPointsAtRest();
    const Vec rest = at[k.moved];
    int free = 0, held = 0;
    // A sweep of the via point, then the whole line moved far off the
    // surface.
    for (int step = 0; step < 22; ++step) {
      const double angle = (3.0 * step - 30.0) * degree, c = std::cos(angle), sn = std::sin(angle);
      at[k.moved] = {c * rest[0] - sn * rest[1], sn * rest[0] + c * rest[1], rest[2]};
      std::array<Vec, 4> v{};
      v[k.moved] = {-degree * at[k.moved][1], degree * at[k.moved][0], 0.0};
      if (step == 21)
        for (Vec& point : at) point[0] += 20.0;
      study_->SetTime(step + 1.0);
      Place(at, v);
      Length(line);
      line->UpdateVel();
      const bool removal = line->GetPenetrationCount(0) != 0;
      SCOPED_TRACE(testing::Message() << k.line << " step " << step);
      for (int g = 0; g < line->GetMeshPointCount(0); ++g) {
        if (removal && !line->IsHeldOn(g, 0)) continue;
        ++(line->IsHeldOn(g, 0) ? held : free);
        ExpectHintOfAFreshSearch(line, surface, g);
      }
    }
    EXPECT_GT(free, 0) << k.line;
    EXPECT_GT(held, 0) << k.line;
  }
}

// Coincident via points: every piece has length 0 and its rate is 0, not
// a division by zero.
TEST_F(WrapLineV34, ZeroLengthPiecesHaveRateZero) {
  VynKinSPLine* line = Line("DegenerateV4");
  line->ResetUpdateStamps();
  Place({{{kViaA[0], kViaA[1], kViaA[2]},
          {kViaB[0], kViaB[1], kViaB[2]},
          {kEllipsoidE[0], kEllipsoidE[1], kEllipsoidE[2]},
          {kEllipsoidF[0], kEllipsoidF[1], kEllipsoidF[2]}}},
        {{{0.3, -0.2, 0.5}, {}, {}, {}}});
  double rate = -1.0;
  EXPECT_NEAR(Length(line), 0.0, 1e-12);
  line->UpdateVel();
  line->GetVel(&rate);
  EXPECT_EQ(rate, 0.0);
}

// A budget of one iteration: version 3 gives up in the penalty solution,
// version 4 goes on (with a notice below the print threshold) and gives up
// in the penetration removal.
TEST_F(WrapLineV34, IterationBudgetTexts) {
  const struct {
    const char *line, *text;
  } cases[] = {
      {"CappedV3",
       "Number of allowed iterations for penetrated contact solution has been exceeded in line segment 0. Final "
       "error at time 0 : "},
      {"CappedV4",
       "Number of allowed iterations during contact penetration removal has been exceeded in line segment 0. Final "
       "error at time 0 : "},
  };
  for (const auto& c : cases) {
    VynKinSPLine* line = Line(c.line);
    const std::string printed = loadtest::CaptureOutput([&] { Length(line); });
    EXPECT_EQ(Count(printed, c.text), 1u) << c.line << printed;
    EXPECT_EQ(Count(printed, " rel error, "), 1u) << printed;
    EXPECT_EQ(Count(printed, "continuing with removing penetration"), 0u) << printed;
  }
  EXPECT_GE(Line("CappedV4")->GetPhase(0), 1);
  EXPECT_EQ(Line("CappedV3")->GetPhase(0), 0);
}

}  // namespace

namespace {

using namespace wraplinetest;

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  for (std::string field; std::getline(in, field, ';');) fields.push_back(field);
  return fields;
}

// A trace record: its header line and its point lines.
struct Record {
  std::vector<std::string> head;
  std::vector<std::vector<std::string>> points;
};

std::vector<Record> ReadRecords(const std::string& path) {
  std::ifstream in(path);
  std::vector<Record> records;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("pnt;", 0) == 0) {
      if (!records.empty()) records.back().points.push_back(Split(line));
    } else {
      records.push_back({Split(line), {}});
    }
  }
  return records;
}

// The trace files land in a folder of their own, made for the test.
class WrapLineTrace : public WrapLineV34 {
 protected:
  void SetUp() override {
    WrapLineV34::SetUp();
    home_ = std::filesystem::current_path();
    folder_ = home_ / ("wrap_trace_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    std::filesystem::current_path(folder_);
  }
  void TearDown() override {
    std::filesystem::current_path(home_);
    std::filesystem::remove_all(folder_);
    WrapLineV34::TearDown();
  }
  std::filesystem::path home_, folder_;
};

// Every iteration of the analysis is one record: the header with its tags
// in order, then one point line per point shown (mode 2: points on a
// surface; mode 3: every point). A single segment writes no segment field.
TEST_F(WrapLineTrace, RecordsHoldTheTagsInOrder) {
  const struct {
    const char* line;
    int mode, segments, points;
  } cases[] = {{"Traced", 2, 1, 6}, {"TracedTwice", 3, 2, 4}};
  for (const auto& c : cases) {
    std::filesystem::remove("Main.csv");
    VynKinSPLine* line = Line(c.line);
    const int before = line->GetIterationCount(0) + (c.segments > 1 ? line->GetIterationCount(1) : 0);
    Length(line);
    const int iterations = line->GetIterationCount(0) + (c.segments > 1 ? line->GetIterationCount(1) : 0) - before;
    const std::vector<Record> records = ReadRecords("Main.csv");
    ASSERT_EQ(static_cast<int>(records.size()), iterations) << c.line;
    bool pushOutSeen = false, surfaceSeen = false;
    for (const Record& r : records) {
      const std::vector<std::string>& h = r.head;
      const size_t o = c.segments > 1 ? 2 : 0;  // ";ils;" and the segment
      ASSERT_GE(h.size(), 17u + o) << c.line;
      EXPECT_EQ(h[0], std::string("Main.") + c.line);
      EXPECT_TRUE(h[1].empty() || h[1] == "InitWrapPos");
      EXPECT_TRUE(h[2] == "Solver3" || h[2] == "push_out") << h[2];
      if (c.segments > 1) EXPECT_EQ(h[3], "ils");
      const std::vector<std::string> tags = {"time", "", "iteration", "", "Alpha"};
      for (size_t i = 0; i < tags.size(); ++i)
        if (!tags[i].empty()) EXPECT_EQ(h[3 + o + i], tags[i]);
      // The step-limit kind follows alpha as a field of its own, unless the
      // push-out note is glued to it.
      size_t at = 8 + o;
      if (h[at].find("InitPosPushedOutOfSurf") != std::string::npos) {
        ++at;
      } else {
        EXPECT_TRUE(h[at + 1] == "aLimitNone" || h[at + 1] == "aLimitGetInToSurf" ||
                    h[at + 1] == "ALimitGetCloseToSurfAndHalfIt" || h[at + 1] == "alimitHalf")
            << h[at + 1];
        at += 2;
      }
      const std::vector<std::string> rest = {"dlratio", "max_len_dSvec", "dampingParm", "MaxElevation"};
      for (const std::string& tag : rest) {
        ASSERT_LT(at + 1, h.size());
        EXPECT_EQ(h[at], tag);
        at += 2;
      }
      for (; at < h.size(); at += 8) {
        EXPECT_EQ(h[at], "Surf0");
        EXPECT_EQ(h[at + 1], "ContactPoints");
        EXPECT_EQ(h[at + 3], "First");
        EXPECT_EQ(h[at + 5], "Last");
      }
      pushOutSeen = pushOutSeen || h[2] == "push_out";
      if (c.mode == 3) EXPECT_EQ(static_cast<int>(r.points.size()), c.points);
      for (const std::vector<std::string>& p : r.points) {
        ASSERT_GE(p.size(), 17u + o);
        EXPECT_EQ(p[0], "pnt");
        EXPECT_EQ(p[2], h[2]);
        EXPECT_EQ(p[7 + o], "coordinates");
        EXPECT_EQ(p[11 + o], "fVec");
        EXPECT_EQ(p[15 + o], "l_dSpnt");
        const bool shown = p.size() > 17 + o;
        if (c.mode == 2) EXPECT_TRUE(shown);
        if (!shown) continue;
        surfaceSeen = true;
        EXPECT_EQ(p[17 + o], "surf");
        EXPECT_EQ(p[19 + o], "Elevation");
        // Multipliers only in penetration removal.
        EXPECT_EQ(p.size() == 23 + o && p[21 + o] == "Lagrange", h[2] == "push_out") << p.size();
      }
    }
    EXPECT_TRUE(pushOutSeen) << c.line;
    EXPECT_TRUE(surfaceSeen) << c.line;
  }
}

// A trace file that cannot be opened costs the analysis nothing and is
// reported once per analysis.
TEST_F(WrapLineTrace, AnUnopenableFileIsReportedOncePerAnalysis) {
  VynKinSPLine* line = Line("Traced");
  const double expected = Length(Line("Sph20v4"));
  std::filesystem::remove("Main.csv");
  std::filesystem::create_directory("Main.csv");
  const std::string text = "The trace file 'Main.csv' of the wrapping line could not be opened.";
  double length = 0.0;
  std::string printed = loadtest::CaptureOutput([&] {
    length = Length(line);
    Length(line);
  });
  EXPECT_EQ(Count(printed, text), 1u) << printed;
  EXPECT_NEAR(length, expected, 2e-2 * expected);
  printed = loadtest::CaptureOutput([&] {
    line->ResetUpdateStamps();
    Length(line);
  });
  EXPECT_EQ(Count(printed, text), 1u) << printed;
}

}  // namespace
namespace {

using namespace wraplinetest;

// Three copies of one ball: points are held on all three, or on two whose
// normals coincide. The trace shows every surface of a point but only its
// two multipliers; the velocity of a point whose contact matrix is singular
// is that of its first surface, so the rate stays finite and close to the
// difference of the lengths.
TEST_F(WrapLineTrace, PointsOnThreeSurfaces) {
  VynKinSPLine* line = Line("ThreeBalls");
  double rate = 0.0, difference = 0.0;
  loadtest::CaptureOutput([&] { RateAndDifference(line, rate, difference); });
  EXPECT_EQ(line->GetPenetrationCount(0), 3);
  int onThree = 0, onTwo = 0;
  for (int p = 0; p < line->GetNumberOfWrapPoints(0); ++p) {
    const int held = line->IsHeldOn(p, 0) + line->IsHeldOn(p, 1) + line->IsHeldOn(p, 2);
    onThree += held == 3;
    onTwo += held == 2;
  }
  EXPECT_GT(onThree, 0);
  EXPECT_GT(onTwo, 0);
  EXPECT_TRUE(std::isfinite(rate));
  EXPECT_NEAR(rate, difference, 0.02 * std::fabs(difference));

  int threeShown = 0;
  for (const Record& r : ReadRecords("Main.csv")) {
    if (r.head[2] != "push_out") continue;
    for (const std::vector<std::string>& p : r.points) {
      const long surfaces = std::count(p.begin(), p.end(), "surf");
      const long multipliers = std::count(p.begin(), p.end(), "Lagrange");
      EXPECT_EQ(multipliers, std::min(surfaces, 2L));
      threeShown += surfaces == 3;
    }
  }
  EXPECT_GT(threeShown, 0);
}

}  // namespace
