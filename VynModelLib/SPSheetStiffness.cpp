// The spring stiffness of a position problem and its dense inverse. All
// springs have zero rest length and act on each coordinate alone, so P is
// three equal blocks, one per coordinate, in the blocked layout.
#include <cstdio>
#include <iostream>
#include <stdexcept>

#include "VynModelLib/SPSheetPos.h"

namespace {
/// The four springs that meet at one point: towards the origin (g), towards
/// the insertion (h), to the previous string (l) and to the next (r).
struct PointSprings {
  // A zero l or r means there is no string on that side. At the ends of a string g or h leads to a
  // fixed end, not to a point.
  double g, h, l, r;
};
}  // namespace

void SPSheetPos::SizeTables(uint64_t nAxial, uint64_t nLat) {
  const double a = static_cast<double>(nAxial), l = static_cast<double>(nLat);
  LateralElementStiffness = l * LateralStiffnessArg / (a + 2.0);
  LongitudinalElementStiffness = (a + 1.0) * LongitudinalStiffnessArg / l;
  LateralTable.ResizeAndFillChecked(nAxial, nLat - 1, LateralElementStiffness);
  LongitudinalTable.ResizeAndFillChecked(nAxial + 1, nLat, LongitudinalElementStiffness);
}

// Works on the uniform tables of SizeTables, and a second call would compound. A lateral ratio is
// added, so 0 changes nothing; a longitudinal one multiplies, so 1 changes nothing.
void SPSheetPos::ApplyRatioTables(const double* longitudinalRatios, const double* lateralRatios) {
  const int nA = static_cast<int>(AxialCount), nL = static_cast<int>(StringCount);
  // The lateral ratio scales with the longitudinal argument, not the lateral one.
  if (lateralRatios)
    for (int i = 0; i < nA; ++i)
      for (int s = 0; s + 1 < nL; ++s)
        LateralTable(i, s) += lateralRatios[i * (nL - 1) + s] * nL * LongitudinalStiffnessArg;
  if (longitudinalRatios)
    for (int i = 0; i <= nA; ++i)
      for (int s = 0; s < nL; ++s) LongitudinalTable(i, s) *= longitudinalRatios[i * nL + s];
}

// The callback runs once per coordinate of a point and must describe a spring alike from both its
// ends (r of p equals l of p + 1, h of p equals g of p + nL), or the matrix is not symmetric.
template <typename Springs>
void SPSheetPos::BuildFromSprings(const Springs& springs) {
  const int n = static_cast<int>(PointCount), nA = static_cast<int>(AxialCount), nL = static_cast<int>(StringCount);
  const int nVar = 3 * n;
  // Per coordinate, nL * nA diagonal entries and two for each spring between points: nA = 3 and nL
  // = 2 give 6 + 8 + 6 = 20, so 60 in all.
  const int count = 3 * (nL * (5 * nA - 2) - 2 * nA);
  Stiffness.Allocate(nVar, nVar, count);
  int* starts = Stiffness.GetColStarts();
  int* rows = Stiffness.GetRowIndices();
  double* values = Stiffness.GetValues();
  int e = 0;
  for (int j = 0; j < nVar; ++j) {
    starts[j] = e;
    const int p = j % n, i = p / nL, s = p % nL;
    const PointSprings k = springs(p, i, s);
    auto put = [&](int row, double value) {
      rows[e] = row;
      values[e++] = value;
    };
    // The calls go by ascending row, an order that SparsePlusBlock relies on when it merges this
    // matrix.
    if (i > 0) put(j - nL, -k.g);
    if (s > 0) put(j - 1, -k.l);
    // Springs to the fixed ends count here although they have no off-diagonal entry; without them
    // a whole sheet could shift freely and the matrix would be singular.
    put(j, k.g + k.l + k.r + k.h);
    if (s < nL - 1) put(j + 1, -k.r);
    if (i < nA - 1) put(j + nL, -k.h);
  }
  starts[nVar] = e;
  FinishStiffness("Singular matrix in calculation of 2D stiffness matrix: %s\n");
}

// The change is announced before the inversion is tried, so it also holds when that fails. The
// cause goes to stderr because the error thrown onwards replaces it.
void SPSheetPos::FinishStiffness(const char* lineFormat) {
  InverseChanged();
  try {
    InvertStiffness(Stiffness, StiffnessInverse);
  } catch (const t_ErrVal& error) {
    char line[512];
    std::snprintf(line, sizeof line, lineFormat, error.what());
    std::cerr << line << std::flush;
    throw t_ErrVal(SPSheetErr::SingularStiffness());
  }
}

// Both ends of a spring read the same table entry, which keeps the matrix symmetric. Row i of the
// longitudinal table lies before point i, row i + 1 after it.
void SPSheetPos::BuildSheetStiffness() {
  const int nL = static_cast<int>(StringCount);
  BuildFromSprings([&](int, int i, int s) {
    return PointSprings{LongitudinalTable(i, s), LongitudinalTable(i + 1, s), s > 0 ? LateralTable(i, s - 1) : 0.0,
                        s < nL - 1 ? LateralTable(i, s) : 0.0};
  });
}

// Goes by the two stiffness arguments alone; the element tables are neither read nor changed.
void SPSheetPos::BuildUniformSheetStiffness() {
  const double a = static_cast<double>(AxialCount), l = static_cast<double>(StringCount);
  LateralElementStiffness = l * LateralStiffnessArg / (a + 2.0);
  LongitudinalElementStiffness = (a + 1.0) * LongitudinalStiffnessArg / l;
  const double kT = LateralElementStiffness, kL = LongitudinalElementStiffness;
  const int nL = static_cast<int>(StringCount);
  BuildFromSprings([&](int, int, int s) { return PointSprings{kL, kL, s > 0 ? kT : 0.0, s < nL - 1 ? kT : 0.0}; });
}

void SPSheetPos::BuildSheetStiffnessWithSprings(const std::vector<int>& first, const std::vector<int>& second,
                                                const std::vector<double>& factors) {
  if (first.size() != second.size() || first.size() != factors.size())
    throw std::out_of_range("point pair lists of different lengths");
  const int n = static_cast<int>(PointCount), nL = static_cast<int>(StringCount);
  // Pairs as (earlier, later), so a pair names its spring whichever point is given first.
  std::vector<std::pair<int, int>> pairs(first.size());
  for (size_t k = 0; k < first.size(); ++k) {
    if (first[k] < 0 || first[k] >= n || second[k] < 0 || second[k] >= n)
      throw std::out_of_range("point pair outside the sheet");
    pairs[k] = {std::min(first[k], second[k]), std::max(first[k], second[k])};
  }
  // Factors of a repeated pair add up: 1.5 and 0.5 make a longitudinal spring 2 kL. An index
  // outside the sheet, as p - nL is in the first row, matches no pair, so springs to the fixed
  // ends keep kL.
  auto summed = [&](int a, int b) {
    double sum = 0.0;
    for (size_t k = 0; k < pairs.size(); ++k)
      if (pairs[k].first == a && pairs[k].second == b) sum += factors[k];
    return sum;
  };
  const double a = static_cast<double>(AxialCount), l = static_cast<double>(StringCount);
  LateralElementStiffness = l * LateralStiffnessArg / (a + 2.0);
  LongitudinalElementStiffness = (a + 1.0) * LongitudinalStiffnessArg / l;
  const double kT = LateralElementStiffness, kL = LongitudinalElementStiffness;
  const double lateralUnit = nL * LongitudinalStiffnessArg;
  // A zero sum is read as not listed, so a factor of 0 leaves the spring at full stiffness instead
  // of removing it.
  auto scale = [](double sum) { return sum == 0.0 ? 1.0 : sum; };
  BuildFromSprings([&](int p, int, int s) {
    PointSprings k{kL * scale(summed(p - nL, p)), kL * scale(summed(p, p + nL)), 0.0, 0.0};
    // Listed pairs that are not neighbours in the network are never asked for and have no effect.
    if (s > 0) k.l = kT + lateralUnit * summed(p - 1, p);
    if (s < nL - 1) k.r = kT + lateralUnit * summed(p, p + 1);
    return k;
  });
}

void SPSheetPos::BuildStringStiffness() {
  const int n = static_cast<int>(PointCount), nVar = 3 * n;
  // Every spring of a string is as stiff as the string has springs.
  const double k = n + 1.0;
  // Three blocks of 3n - 2 entries; n = 3 gives 21, with k = 4, diagonal 8 and off-diagonals -4.
  Stiffness.Allocate(nVar, nVar, 9 * n - 6);
  int* starts = Stiffness.GetColStarts();
  int* rows = Stiffness.GetRowIndices();
  double* values = Stiffness.GetValues();
  int e = 0;
  for (int j = 0; j < nVar; ++j) {
    starts[j] = e;
    const int p = j % n;
    // Tests p, not j, so the coordinates stay uncoupled: with n = 3, column 3 starts the second
    // block and gets no entry in row 2.
    if (p > 0) rows[e] = j - 1, values[e++] = -k;
    rows[e] = j, values[e++] = 2.0 * k;
    if (p < n - 1) rows[e] = j + 1, values[e++] = -k;
  }
  starts[nVar] = e;
  FinishStiffness("singular matrix in calculation of 1D stiffness matrix: %s\n");
}
