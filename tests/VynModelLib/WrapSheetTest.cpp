// Wrapping sheets of wrap/wrap_sheet.vyn: the free shape of the spring
// network, the strings over a cylinder against the closed form of
// wrap_sheet_references.py and against a version-2 wrapping line, lateral
// springs, thickness, distance and linear rows; the string rates against
// central differences of the lengths; the reset modes and the initial wrap
// positions; a sheet muscle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "VynModelLib/SPSheetPos.h"
#include "VynModelLib/VynKinSPLine.h"
#include "VynModelLib/VynMusclePath.h"
#include "tests/VynModelLib/WrapSheetFixture.h"
#include "tests/VynScript/LoadTestSupport.h"

namespace {

using namespace wrapsheettest;

// Distance of a point from the cylinder's axis (z).
double Radius(const double* p) { return std::hypot(p[0], p[1]); }

// Far from its surface the network keeps its free shape: without lateral
// springs every string lies on its chord with point l at (l + 1) / (m + 1)
// of it, and the second pass ends the loop.
TEST_F(WrapSheet, FreeStringsLieOnTheirChords) {
  for (const char* name : {"Free1", "Free3"}) {
    VynKinSPSheet* sheet = Sheet(name);
    const int S = sheet->GetStringCount(), m = sheet->GetPointsPerString();
    const std::vector<double> lengths = Lengths(sheet);
    EXPECT_EQ(sheet->GetPartPassCount(0), 2) << name;
    for (int s = 0; s < S; ++s) {
      EXPECT_NEAR(lengths[s], kChordLength, 1e-12) << name << " " << s;
      const double z = S == 1 ? 0.0 : kStringOffsets[s];
      for (int l = 0; l < m; ++l) {
        const double* p = sheet->GetMeshPoint(l * S + s);
        for (int a = 0; a < 3; ++a) {
          const double start = kSheetA[a] + (a == 2 ? z : 0.0);
          const double expected = start + (l + 1) * (kSheetB[a] - kSheetA[a]) / (m + 1);
          EXPECT_NEAR(p[a], expected, 1e-9) << name << " string " << s << " point " << l;
        }
      }
    }
  }
}

// Without lateral springs each string wraps like a wrapping line of the
// same mesh, and near the closed-form length of the cylinder; a sheet of
// one string is such a line.
TEST_F(WrapSheet, UntiedStringsWrapLikeLines) {
  auto* line = static_cast<VynKinSPLine*>(Main().FindObject("Line"));
  line->CallResetUpdateStamps();
  line->UpdatePos();
  double lineLength = 0.0;
  line->GetPos(&lineLength);
  ASSERT_NEAR(lineLength, kSheetCylinderLength, 5e-3 * kSheetCylinderLength);
  for (const char* name : {"One", "Two", "Three"}) {
    VynKinSPSheet* sheet = Sheet(name);
    const std::vector<double> lengths = Lengths(sheet);
    for (size_t s = 0; s < lengths.size(); ++s) {
      EXPECT_NEAR(lengths[s], lineLength, 1e-7 * lineLength) << name << " " << s;
      EXPECT_NEAR(lengths[s], kSheetCylinderLength, 5e-3 * kSheetCylinderLength) << name << " " << s;
    }
    for (int p = 0; p < sheet->GetPointCount(); ++p)
      EXPECT_GT(Radius(sheet->GetMeshPoint(p)), kCylinderRadius - 1e-7) << name << " " << p;
  }
  // The single string runs through the line's points.
  VynKinSPSheet* one = Sheet("One");
  for (int p = 0; p < one->GetPointCount(); ++p)
    EXPECT_LT(Distance(one->GetMeshPoint(p), line->GetMeshPoint(p)), 1e-5) << p;
}

// Lateral springs draw the outer strings towards the middle one while all
// points stay outside the cylinder; the outer strings get longer than the
// shortest path.
TEST_F(WrapSheet, TiedStringsDrawTogether) {
  VynKinSPSheet* sheet = Sheet("Tied");
  const std::vector<double> lengths = Lengths(sheet);
  const int m = sheet->GetPointsPerString();
  const int mid = m / 2;
  const double* a = sheet->GetMeshPoint(mid * 3 + 0);
  const double* b = sheet->GetMeshPoint(mid * 3 + 1);
  const double* c = sheet->GetMeshPoint(mid * 3 + 2);
  EXPECT_LT(b[2] - a[2], 0.25);
  EXPECT_LT(c[2] - b[2], 0.25);
  EXPECT_GT(b[2] - a[2], 0.0);
  for (int p = 0; p < sheet->GetPointCount(); ++p)
    EXPECT_GT(Radius(sheet->GetMeshPoint(p)), kCylinderRadius - 1e-7) << p;
  EXPECT_GT(lengths[0], kSheetCylinderLength * (1 + 1e-3));
  EXPECT_GT(lengths[2], kSheetCylinderLength * (1 + 1e-3));
}

// A thick sheet wraps a cylinder of radius r + t: its contact points lie
// on it and its length approaches the closed form of that cylinder.
TEST_F(WrapSheet, ThicknessKeepsTheOffset) {
  VynKinSPSheet* sheet = Sheet("Thick");
  const std::vector<double> lengths = Lengths(sheet);
  EXPECT_NEAR(lengths[0], kThickCylinderLength, 5e-3 * kThickCylinderLength);
  int touching = 0;
  for (int p = 0; p < sheet->GetPointCount(); ++p) {
    const double rho = Radius(sheet->GetMeshPoint(p));
    EXPECT_GT(rho, kCylinderRadius + kThickness - 1e-7) << p;
    if (rho < kCylinderRadius + kThickness + 1e-6) ++touching;
  }
  EXPECT_GE(touching, 2);
}

// A lateral row of value 0.8 holds the two tied strings 0.8 apart at its
// axial row, one of value 0 adds nothing, and the longitudinal row holds
// its two points 0.5 apart.
TEST_F(WrapSheet, DistanceRowsHoldTheirValues) {
  VynKinSPSheet* sheet = Sheet("Spaced");
  Lengths(sheet);
  const struct {
    int a, b;
    double low, high;
  } pairs[] = {
      {4 * 2 + 0, 4 * 2 + 1, 0.8 - 1e-4, 0.8 + 1e-3},  // the lateral row
      {6 * 2 + 0, 6 * 2 + 1, 0.0, 0.59},               // value 0: the springs pull
      {2 * 2 + 0, 3 * 2 + 0, 0.5 - 1e-4, 0.5 + 1e-3},  // the longitudinal row
  };
  for (const auto& p : pairs) {
    const double d = Distance(sheet->GetMeshPoint(p.a), sheet->GetMeshPoint(p.b));
    EXPECT_GE(d, p.low) << p.a << " " << p.b;
    EXPECT_LE(d, p.high) << p.a << " " << p.b;
  }
}

// The linear row d . x <= d . r, with d the direction (0, -1, 0) in the axes
// of C and r the origin of C: active, turned with C, and inactive.
TEST_F(WrapSheet, LinearRowsKeepTheirSide) {
  const double quarter = 0.5 * std::numbers::pi;
  const struct {
    Vec at, turn, d;
    bool active;
  } cases[] = {
      {{0.0, 0.3, 0.0}, {}, {0.0, -1.0, 0.0}, true},
      {{-0.5, 0.3, 0.0}, {0.0, 0.0, quarter}, {1.0, 0.0, 0.0}, true},
      {{0.0, -0.5, 0.0}, {}, {0.0, -1.0, 0.0}, false},
  };
  VynKinSPSheet* sheet = Sheet("Planed");
  for (const auto& c : cases) {
    Place({kSheetA[0], kSheetA[1], kSheetA[2]}, {kSheetB[0], kSheetB[1], kSheetB[2]}, {}, {}, c.at, c.turn);
    Lengths(sheet);
    const double* x = sheet->GetMeshPoint(5);
    const double dx = c.d[0] * x[0] + c.d[1] * x[1] + c.d[2] * x[2];
    const double dr = c.d[0] * c.at[0] + c.d[1] * c.at[1] + c.d[2] * c.at[2];
    EXPECT_LE(dx, dr + 1e-9) << c.at[0] << " " << c.at[1];
    if (c.active) {
      EXPECT_NEAR(dx, dr, 1e-7) << c.at[0] << " " << c.at[1];
    } else {
      for (int a = 0; a < 3; ++a) EXPECT_NEAR(x[a], kSheetA[a] + 6 * (kSheetB[a] - kSheetA[a]) / 11, 1e-9);
    }
  }
}

// The string rates against central differences of the string lengths while
// A and B (and, for the linear row, C) move.
TEST_F(WrapSheet, RatesEqualCentralDifferences) {
  const Vec vA{0.3, -0.2, 0.5}, vB{-0.1, 0.4, 0.2};
  const double quarter = 0.5 * std::numbers::pi;
  const struct {
    const char* name;
    Vec c, turn, vc, wc;
  } cases[] = {
      {"Three", kPlaneAt, {}, {}, {}},
      {"Tied", kPlaneAt, {}, {}, {}},
      {"Thick", kPlaneAt, {}, {}, {}},
      {"Spaced", kPlaneAt, {}, {}, {}},
      {"Parts", kPlaneAt, {}, {}, {}},
      // The plane moves and turns: its row's rate has both parts.
      {"Planed", {-0.5, 0.3, 0.0}, {0.0, 0.0, quarter}, {0.1, 0.2, 0.05}, {0.0, 0.0, 0.7}},
      {"Planed", kPlaneAt, {}, {0.1, -0.2, 0.05}, {0.0, 0.0, 0.7}},
  };
  const double h = 1e-4;
  for (const auto& c : cases) {
    VynKinSPSheet* sheet = Sheet(c.name);
    const int S = sheet->GetStringCount();
    std::vector<double> length[2];
    for (int side = 0; side < 2; ++side) {
      const double d = side == 0 ? h : -h;
      Place({kSheetA[0] + d * vA[0], kSheetA[1] + d * vA[1], kSheetA[2] + d * vA[2]},
            {kSheetB[0] + d * vB[0], kSheetB[1] + d * vB[1], kSheetB[2] + d * vB[2]}, {}, {},
            {c.c[0] + d * c.vc[0], c.c[1] + d * c.vc[1], c.c[2] + d * c.vc[2]},
            {c.turn[0] + d * c.wc[0], c.turn[1] + d * c.wc[1], c.turn[2] + d * c.wc[2]});
      length[side] = Lengths(sheet);
    }
    Place({kSheetA[0], kSheetA[1], kSheetA[2]}, {kSheetB[0], kSheetB[1], kSheetB[2]}, vA, vB, c.c, c.turn, c.vc, c.wc);
    Lengths(sheet);
    const std::vector<double> rates = Rates(sheet);
    for (int s = 0; s < S; ++s) {
      const double difference = (length[0][s] - length[1][s]) / (2 * h);
      EXPECT_NEAR(rates[s], difference, 1e-5 * std::fabs(difference) + 1e-7) << c.name << " string " << s;
    }
    sheet->UpdateAcc();
    double acc[3] = {1.0, 1.0, 1.0};
    sheet->GetAcc(acc);
    EXPECT_EQ(acc[0], 0.0) << c.name;
  }
}

// Frames and surfaces at rest: every string rate is 0.
TEST_F(WrapSheet, RestGivesZeroRates) {
  for (const char* name : {"Free3", "Three", "Tied", "Thick", "Spaced", "Planed", "Parts"}) {
    VynKinSPSheet* sheet = Sheet(name);
    Lengths(sheet);
    for (double rate : Rates(sheet)) EXPECT_NEAR(rate, 0.0, 1e-10) << name;
  }
}

// While a study resets (mode 1) or refreshes one step (mode 2) the sheet
// only places its points: straight on the chords, or the initial wrap
// positions; the rates are 0 and no problem is touched.
TEST_F(WrapSheet, ResetModesSolveNothing) {
  const Vec vA{0.3, -0.2, 0.5}, vB{-0.1, 0.4, 0.2};
  for (int mode : {1, 2}) {
    VynKinSPSheet* sheet = Sheet("Tied");
    Place({kSheetA[0], kSheetA[1], kSheetA[2]}, {kSheetB[0], kSheetB[1], kSheetB[2]}, vA, vB);
    Lengths(sheet);
    Rates(sheet);
    const SPSheetPos* problem = sheet->GetPositionProblem(0);
    const uint64_t contacts = problem->ContactCount;
    const std::vector<double> solution(problem->Solution.GetData(),
                                       problem->Solution.GetData() + problem->Solution.GetRows());
    const int passes = sheet->GetPartPassCount(0);
    g_SPSheetAnalysisModes.analysisMode = mode;
    Place({kSheetA[0], kSheetA[1] + 0.1, kSheetA[2]}, {kSheetB[0], kSheetB[1], kSheetB[2]}, vA, vB);
    const std::vector<double> lengths = Lengths(sheet);
    for (double rate : Rates(sheet)) EXPECT_EQ(rate, 0.0) << mode;
    const double chord = std::hypot(kSheetB[0] - kSheetA[0], kSheetB[1] - kSheetA[1] - 0.1, kSheetB[2] - kSheetA[2]);
    for (double l : lengths) EXPECT_NEAR(l, mode == 1 ? chord : 0.0, 1e-12) << mode;
    EXPECT_EQ(problem->ContactCount, contacts);
    EXPECT_EQ(sheet->GetPartPassCount(0), passes);
    for (size_t k = 0; k < solution.size(); ++k) EXPECT_EQ(problem->Solution.GetData()[k], solution[k]);
    g_SPSheetAnalysisModes.analysisMode = 0;
  }
}

// With reset mode 2 a sheet with InitWrapPosVecArr places each string on
// the polyline through its given point, at equal arc lengths, and reports
// the polylines' lengths.
TEST_F(WrapSheet, InitialWrapPositions) {
  VynKinSPSheet* sheet = Sheet("Seeded");
  g_SPSheetAnalysisModes.analysisMode = 2;
  const std::vector<double> lengths = Lengths(sheet);
  const double zs[2] = {-0.3, 0.3};
  const double given[2][3] = {{0.0, 1.0, -0.9}, {0.0, 1.0, 0.9}};
  for (int s = 0; s < 2; ++s) {
    const double a[3] = {kSheetA[0], kSheetA[1], kSheetA[2] + zs[s]};
    const double b[3] = {kSheetB[0], kSheetB[1], kSheetB[2] + zs[s]};
    const double l1 = Distance(a, given[s]), l2 = Distance(given[s], b);
    EXPECT_NEAR(lengths[s], l1 + l2, 1e-12) << s;
    for (int l = 0; l < 4; ++l) {
      const double arc = (l + 1) * (l1 + l2) / 5;
      double expected[3];
      for (int k = 0; k < 3; ++k)
        expected[k] =
            arc <= l1 ? a[k] + (given[s][k] - a[k]) * arc / l1 : given[s][k] + (b[k] - given[s][k]) * (arc - l1) / l2;
      EXPECT_LT(Distance(sheet->GetMeshPoint(l * 2 + s), expected), 1e-12) << s << " " << l;
      const double* row = sheet->GetPartMeshPoint(0, l * 2 + s);
      EXPECT_LT(Distance(row, expected), 1e-12) << "P " << s << " " << l;
    }
  }
}

// The muscle takes the length and the rate of its string.
TEST_F(WrapSheet, SheetMuscleFollowsItsString) {
  auto* muscle = dynamic_cast<VynMuscleSheet*>(Main().FindObject("Muscle"));
  ASSERT_NE(muscle, nullptr);
  ASSERT_EQ(muscle->GetSheet(), Sheet("Three"));
  const Vec vA{0.3, -0.2, 0.5}, vB{-0.1, 0.4, 0.2};
  Place({kSheetA[0], kSheetA[1], kSheetA[2]}, {kSheetB[0], kSheetB[1], kSheetB[2]}, vA, vB);
  std::string thrown = loadtest::ThrownHeader([&] {
    muscle->UpdatePos();
    muscle->UpdateVel();
  });
  ASSERT_EQ(thrown, "");
  double pos[3], vel[3];
  Sheet("Three")->GetPos(pos);
  Sheet("Three")->GetVel(vel);
  EXPECT_NEAR(pos[1], kSheetCylinderLength, 5e-3 * kSheetCylinderLength);
  EXPECT_EQ(muscle->GetState().lmt, pos[1]);
  EXPECT_EQ(muscle->GetState().lmtDot, vel[1]);
  EXPECT_NE(vel[1], vel[0]);
}

}  // namespace
