/*
 * Supplies small constrained optimisation problems with their reference results and adapts a
 * definition to the COptProb interface. A test fetches a definition by name and builds an
 * HsProblem from it, which sets the bounds and starting design; Evaluate then maps design_ to
 * outputs_. The outputs are ordered as objective, equality constraints, inequality constraints,
 * and the two counts in a definition must match that layout.
 */
#include "tests/math/HsProblems.h"

#include <stdexcept>

namespace osmira::test {

namespace {

double Sq(double v) { return v * v; }

// An entry gives the name, the equality and inequality counts, the output function, lower bounds,
// upper bounds and the start. Inequalities are written to be at most zero when satisfied: HS21
// turns 10 x0 - x1 >= 10 into 10 - 10 x0 + x1.
const std::vector<HsDefinition>& Definitions() {
  // Built on the first call and kept until the program ends, so references returned by the lookup
  // stay valid.
  static const std::vector<HsDefinition> definitions = {
      {"HS21",
       0,
       1,
       [](const double* x, double* out) {
         out[0] = 0.01 * Sq(x[0]) + Sq(x[1]) - 100.0;
         out[1] = 10.0 - 10.0 * x[0] + x[1];
       },
       {2.0, -50.0},
       {50.0, 50.0},
       {10.0, 10.0}},
      {"HS35",
       0,
       1,
       [](const double* x, double* out) {
         out[0] = 9.0 - 8.0 * x[0] - 6.0 * x[1] - 4.0 * x[2] + 2.0 * Sq(x[0]) + 2.0 * Sq(x[1]) + Sq(x[2]) +
                  2.0 * x[0] * x[1] + 2.0 * x[0] * x[2];
         out[1] = x[0] + x[1] + 2.0 * x[2] - 3.0;
       },
       {0.0, 0.0, 0.0},
       {5.0, 5.0, 5.0},
       {0.5, 0.5, 0.5}},
      {"HS43",
       0,
       3,
       [](const double* x, double* out) {
         out[0] = Sq(x[0]) + Sq(x[1]) + 2.0 * Sq(x[2]) + Sq(x[3]) - 5.0 * x[0] - 5.0 * x[1] - 21.0 * x[2] + 7.0 * x[3];
         out[1] = Sq(x[0]) + Sq(x[1]) + Sq(x[2]) + Sq(x[3]) + x[0] - x[1] + x[2] - x[3] - 8.0;
         out[2] = Sq(x[0]) + 2.0 * Sq(x[1]) + Sq(x[2]) + 2.0 * Sq(x[3]) - x[0] - x[3] - 10.0;
         out[3] = 2.0 * Sq(x[0]) + Sq(x[1]) + Sq(x[2]) + 2.0 * x[0] - x[1] - x[3] - 5.0;
       },
       {-5.0, -5.0, -5.0, -5.0},
       {5.0, 5.0, 5.0, 5.0},
       {0.0, 0.0, 0.0, 0.0}},
      {"HS65",
       0,
       1,
       [](const double* x, double* out) {
         out[0] = Sq(x[0] - x[1]) + Sq(x[0] + x[1] - 10.0) / 9.0 + Sq(x[2] - 5.0);
         out[1] = Sq(x[0]) + Sq(x[1]) + Sq(x[2]) - 48.0;
       },
       {-4.5, -4.5, -5.0},
       {4.5, 4.5, 5.0},
       {-4.0, 4.0, 0.0}},
      {"HS71",
       1,
       1,
       [](const double* x, double* out) {
         out[0] = x[0] * x[3] * (x[0] + x[1] + x[2]) + x[2];
         // This is the equality, so it precedes the inequality. At the start it is 1 + 25 + 25 + 1
         // - 40 = 12, so the start is infeasible.
         out[1] = Sq(x[0]) + Sq(x[1]) + Sq(x[2]) + Sq(x[3]) - 40.0;
         out[2] = 25.0 - x[0] * x[1] * x[2] * x[3];
       },
       {1.0, 1.0, 1.0, 1.0},
       {5.0, 5.0, 5.0, 5.0},
       {1.0, 5.0, 5.0, 1.0}},
      {"HS71ineq",
       0,
       2,
       [](const double* x, double* out) {
         out[0] = x[0] * x[3] * (x[0] + x[1] + x[2]) + x[2];
         // The formula is that of HS71, but the counts make it an inequality. The start lies
         // strictly inside both constraints: 37 - 40 = -3 here and 25 - 32 = -7 below.
         out[1] = Sq(x[0]) + Sq(x[1]) + Sq(x[2]) + Sq(x[3]) - 40.0;
         out[2] = 25.0 - x[0] * x[1] * x[2] * x[3];
       },
       {1.0, 1.0, 1.0, 1.0},
       {5.0, 5.0, 5.0, 5.0},
       {1.0, 4.0, 4.0, 2.0}},
      {"HS76",
       0,
       3,
       [](const double* x, double* out) {
         out[0] = Sq(x[0]) + 0.5 * Sq(x[1]) + Sq(x[2]) + 0.5 * Sq(x[3]) - x[0] * x[2] + x[2] * x[3] - x[0] -
                  3.0 * x[1] + x[2] - x[3];
         out[1] = x[0] + 2.0 * x[1] + x[2] + x[3] - 5.0;
         out[2] = 3.0 * x[0] + x[1] + 2.0 * x[2] - x[3] - 4.0;
         out[3] = 1.5 - x[1] - 4.0 * x[2];
       },
       {0.0, 0.0, 0.0, 0.0},
       {5.0, 5.0, 5.0, 5.0},
       {0.5, 0.5, 0.5, 0.5}},
  };
  return definitions;
}

const std::vector<HsReference>& References() {
  static const std::vector<HsReference> references = {
#include "tests/math/ref/HsReference.inc"
  };
  return references;
}

}  // namespace

const HsDefinition& FindHsDefinition(const std::string& name) {
  for (const HsDefinition& d : Definitions())
    if (d.name == name) return d;
  // Throwing makes a misspelled name fail at the lookup instead of yielding a wrong problem.
  throw std::out_of_range("no test problem " + name);
}

const HsReference& FindHsReference(const std::string& name) {
  for (const HsReference& r : References())
    if (name == r.name) return r;
  throw std::out_of_range("no reference for " + name);
}

HsProblem::HsProblem(const HsDefinition& definition)
    : COptProb(definition.start.size(), definition.equalities, definition.inequalities), definition_(definition) {
  // The length of start sets the number of variables, so lower and upper need at least as many
  // entries.
  for (size_t i = 0; i < definition.start.size(); ++i) SetDesignBounds(i, definition.lower[i], definition.upper[i]);
  SetDesign(definition.start.data());
}

bool HsProblem::Evaluate() {
  // The function writes one objective plus one value per constraint, four for HS43, and does not
  // check the room in outputs_.
  definition_.outputs(design_.data(), outputs_.data());
  return true;
}

}  // namespace osmira::test
