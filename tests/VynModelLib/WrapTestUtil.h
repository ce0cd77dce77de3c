/*
 * Holds reference cases as plain data and turns a position case into a posed and solved sheet
 * problem. MakeProblem passes a case's sizes and stiffnesses to the constructor, PoseAndSolve then
 * adds the constraint rows and string ends, and ExpectVectorNear compares results with stored
 * vectors. Pose a problem with the case it was made from, since PoseAndSolve does not set the
 * stiffnesses again.
 */
#pragma once
// Shared fixtures of the wrapping-problem tests: the reference cases written
// by wrap_references.py and helpers that pose them.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "VynModelLib/SPSheetPos.h"

namespace wraptest {

struct StiffnessCase {
  const char* name;
  int nAxial, nLat;
  double longitudinal, lateral;
  std::vector<double> longitudinalRatios, lateralRatios;
  std::vector<double> block, inverse;
};

struct ContactRow {
  int point;
  double c[3];
  double rhs;
};
// PoseAndSolve passes the size of columns as the count for both lists, so values must be just as
// long.
struct DistanceRow {
  std::vector<int> columns;
  std::vector<double> values;
  double rhs;
  int first, last;
};
struct LinearRow {
  std::vector<double> row;
  double rhs;
};
struct Ends {
  double origin[3];
  double insertion[3];
};

struct PositionCase {
  const char* name;
  int nAxial, nLat;
  double longitudinal, lateral;
  std::vector<double> longitudinalRatios, lateralRatios;
  std::vector<Ends> ends;
  std::vector<ContactRow> contacts;
  std::vector<DistanceRow> distances;
  std::vector<LinearRow> linears;
  std::vector<double> x, z;
};

const std::vector<StiffnessCase>& StiffnessCases();
const std::vector<PositionCase>& PositionCases();

// Turns an empty ratio list into a null pointer, because data() of an empty vector need not be
// null.
inline const double* OrNull(const std::vector<double>& v) { return v.empty() ? nullptr : v.data(); }

inline std::unique_ptr<SPSheetPos> MakeProblem(const PositionCase& c, int solverCode) {
  return std::make_unique<SPSheetPos>(c.nAxial, c.nLat, c.longitudinal, c.lateral, 1, solverCode,
                                      OrNull(c.longitudinalRatios), OrNull(c.lateralRatios));
}

/// One position step of a reference case: Reset, rows, ends, Assemble, Solve.
inline t_ErrVal PoseAndSolve(SPSheetPos& p, const PositionCase& c) {
  p.Reset(p.PointCount);
  for (size_t k = 0; k < c.contacts.size(); ++k)
    p.AddContact(k, c.contacts[k].point, c.contacts[k].c, c.contacts[k].rhs);
  for (const DistanceRow& d : c.distances)
    p.AddDistanceConstraint(d.columns.data(), d.values.data(), static_cast<int>(d.columns.size()), d.rhs, d.first,
                            d.last);
  for (const LinearRow& l : c.linears) p.AddLinearConstraint(l.row.data(), l.rhs, false);
  for (size_t s = 0; s < c.ends.size(); ++s) p.SetStringEnds(c.ends[s].origin, c.ends[s].insertion, s);
  EXPECT_TRUE(p.Assemble().IsEmpty());
  return p.Solve(0.0);
}

// The tolerance is absolute near 0 and relative for large entries: with tol 1e-6 an expected 0
// allows 1e-6, an expected 99 allows 1e-4. The length comes from expected, so actual must hold at
// least as many entries.
inline void ExpectVectorNear(const double* actual, const std::vector<double>& expected, double tol) {
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_NEAR(actual[i], expected[i], tol * (1.0 + std::fabs(expected[i]))) << "entry " << i;
}

}  // namespace wraptest
