/*
 * Turns test problem files into the matrices the interior-point solvers take, generates a seeded
 * problem of the same form, and evaluates objectives for comparison with stored references.
 * ReadQps hands each data line to the Reader method of the current section, and Reader resolves
 * names to indices. A name must be introduced before it is used, so ROWS has to precede COLUMNS,
 * and COLUMNS has to precede BOUNDS and QUADOBJ. ToSolverForm and MakeRecruitmentProblem collect
 * coordinate entries through AddRow, which SparseFrom then compresses by column.
 */
#include "tests/math/QpsReader.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <stdexcept>
#include <tuple>

#include "tests/support/TestPaths.h"

namespace osmira::test {

namespace {

using AMath::LinAlg::MatrixCCS;
using AMath::LinAlg::MatrixFC;

constexpr double kInf = std::numeric_limits<double>::infinity();

/// Name lookups of one file while it is read.
struct Reader {
  QpsProblem problem;
  std::string objectiveRow;
  std::map<std::string, int> rowIndex;
  std::map<std::string, int> columnIndex;
  std::map<std::pair<int, int>, double> quadratic;

  // Returns the column's index, creating it on first sight with cost 0 and bounds [0, infinity).
  // The four vectors grow together, so one index serves them all.
  int Column(const std::string& name) {
    auto [at, added] = columnIndex.emplace(name, static_cast<int>(problem.columns.size()));
    if (added) {
      problem.columns.push_back(name);
      problem.cost.push_back(0.0);
      problem.lower.push_back(0.0);
      problem.upper.push_back(kInf);
    }
    return at->second;
  }
  // Bounds and quadratic terms go through this lookup, so a misspelt name throws instead of
  // quietly adding a variable.
  int KnownColumn(const std::string& name) const {
    const auto at = columnIndex.find(name);
    if (at == columnIndex.end()) throw std::runtime_error("unknown column " + name);
    return at->second;
  }
  // The pointer goes into problem.rows and stays valid only until another row is appended, so
  // callers use it at once.
  QpsProblem::Row* RowOf(const std::string& name) {
    const auto at = rowIndex.find(name);
    if (at == rowIndex.end()) throw std::runtime_error("unknown row " + name);
    return &problem.rows[at->second];
  }

  // The first N row becomes the objective and is kept out of rowIndex, so Columns and Rhs must
  // test for its name before they call RowOf.
  void Rows(const std::vector<std::string>& f) {
    if (f.at(0) == "N") {
      if (objectiveRow.empty()) objectiveRow = f.at(1);
      return;
    }
    rowIndex[f.at(1)] = static_cast<int>(problem.rows.size());
    problem.rows.push_back({f.at(1), f.at(0)[0], {}, 0.0, 0.0, false});
  }
  void Columns(const std::vector<std::string>& f) {
    const int j = Column(f.at(0));
    // After the column name come pairs of row name and value, and one line may carry several.
    for (size_t k = 1; k + 1 < f.size(); k += 2) {
      const double value = std::stod(f[k + 1]);
      if (f[k] == objectiveRow)
        problem.cost[j] = value;
      else
        RowOf(f[k])->entries.emplace_back(j, value);
    }
  }
  // RHS and RANGES lines share a layout: field 0 names the set and is skipped, then pairs of row
  // name and value follow.
  void Rhs(const std::vector<std::string>& f, bool range) {
    for (size_t k = 1; k + 1 < f.size(); k += 2) {
      const double value = std::stod(f[k + 1]);
      if (!range && f[k] == objectiveRow) {
        problem.objectiveRhs = value;
        continue;
      }
      QpsProblem::Row* row = RowOf(f[k]);
      if (range) {
        row->range = value;
        // The flag records that a range was given, since a range of 0 could not be told from the
        // default by its value.
        row->ranged = true;
      } else {
        row->rhs = value;
      }
    }
  }
  void Bounds(const std::vector<std::string>& f) {
    const std::string& type = f.at(0);
    const int j = KnownColumn(f.at(2));
    // FR, MI and PL lines need no value field, so a missing one reads as 0 and those branches
    // ignore it.
    const double value = f.size() > 3 ? std::stod(f[3]) : 0.0;
    if (type == "UP") {
      problem.upper[j] = value;
    } else if (type == "LO") {
      problem.lower[j] = value;
    } else if (type == "FX") {
      problem.lower[j] = problem.upper[j] = value;
    } else if (type == "FR") {
      problem.lower[j] = -kInf;
      problem.upper[j] = kInf;
    } else if (type == "MI") {
      problem.lower[j] = -kInf;
    } else if (type == "PL") {
      problem.upper[j] = kInf;
    } else {
      throw std::runtime_error("unsupported bound type " + type);
    }
  }
  // Both orders of a pair map to one key, for example (1, 2) and (2, 1) to {2, 1}. A second
  // listing overwrites the first, so a file that gives both triangles does not double the term.
  void Quadratic(const std::vector<std::string>& f) {
    const int a = KnownColumn(f.at(0)), b = KnownColumn(f.at(1));
    // Either triangle may be listed, or both: an entry stands for (i, j) and (j, i).
    quadratic[{std::max(a, b), std::min(a, b)}] = std::stod(f.at(2));
  }
};

// Splits at whitespace and not at fixed character positions, so a name must not contain blanks.
std::vector<std::string> Fields(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> fields;
  for (std::string field; in >> field;) fields.push_back(field);
  return fields;
}

/// Appends the row `sign * entries <= bound` to the coordinate lists.
void AddRow(std::vector<std::tuple<int, int, double>>& entries, std::vector<double>& rhs,
            const std::vector<std::pair<int, double>>& row, double sign, double bound) {
  // The length of rhs is the index of the new row, so entries and rhs must only grow together. A
  // sign of -1 turns 2x >= 4 into -2x <= -4; equality rows come through here with sign 1.
  const int i = static_cast<int>(rhs.size());
  for (const auto& [j, value] : row) entries.emplace_back(i, j, sign * value);
  rhs.push_back(sign * bound);
}

MatrixCCS<double> SparseFrom(std::vector<std::tuple<int, int, double>> entries, int rows, int cols) {
  // Compressed column storage needs the entries grouped by column, and this also orders the rows
  // within each column.
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return std::tie(std::get<1>(a), std::get<0>(a)) < std::tie(std::get<1>(b), std::get<0>(b));
  });
  std::vector<int> starts(cols + 1, 0), rowIndex;
  std::vector<double> values;
  for (const auto& [i, j, value] : entries) {
    // Counting one slot ahead lets the running sum below turn counts into start offsets. Three
    // columns with 2, 0 and 1 entries give 0, 2, 0, 1 and then 0, 2, 2, 3.
    ++starts[j + 1];
    rowIndex.push_back(i);
    values.push_back(value);
  }
  for (int j = 0; j < cols; ++j) starts[j + 1] += starts[j];
  return MatrixCCS<double>(rows, cols, static_cast<int>(values.size()), starts.data(), rowIndex.data(), values.data());
}

MatrixFC<double> VectorOf(const std::vector<double>& values) {
  MatrixFC<double> v(static_cast<int>(values.size()), 1, 0.0);
  for (size_t i = 0; i < values.size(); ++i) v[static_cast<int>(i)] = values[i];
  return v;
}

}  // namespace

QpsProblem ReadQps(const std::string& name) {
  std::ifstream in(osmira::test::SourcePath("tests/math/data") + "/" + name);
  if (!in) throw std::runtime_error("cannot open " + name);
  Reader reader;
  std::string section, line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '*') continue;
    const std::vector<std::string> f = Fields(line);
    if (f.empty()) continue;
    // A section header starts in the first character position, while data lines are indented.
    if (line[0] != ' ') {
      // ENDATA is stored like any other section name and does not stop the loop, so a second NAME
      // block after it is still read.
      section = f[0];
      if (section == "NAME" && f.size() > 1 && reader.problem.name.empty()) reader.problem.name = f[1];
      continue;
    }
    if (section == "ROWS")
      reader.Rows(f);
    else if (section == "COLUMNS")
      reader.Columns(f);
    else if (section == "RHS" || section == "RANGES")
      reader.Rhs(f, section == "RANGES");
    else if (section == "BOUNDS")
      reader.Bounds(f);
    else if (section == "QUADOBJ")
      reader.Quadratic(f);
    else
      throw std::runtime_error("unexpected line in section " + section + ": " + line);
  }
  for (const auto& [at, value] : reader.quadratic) reader.problem.quadratic.push_back({at, value});
  return reader.problem;
}

SolverForm ToSolverForm(const QpsProblem& problem, bool withQuadratic) {
  const int n = static_cast<int>(problem.columns.size());
  std::vector<std::tuple<int, int, double>> g, a, q;
  std::vector<double> h, b;
  for (const QpsProblem::Row& row : problem.rows) {
    if (!row.ranged) {
      if (row.type == 'E')
        AddRow(a, b, row.entries, 1.0, row.rhs);
      else
        AddRow(g, h, row.entries, row.type == 'L' ? 1.0 : -1.0, row.rhs);
      continue;
    }
    // The sign of a range matters only for E rows. With rhs 10, a range of 4 gives [10, 14] and -4
    // gives [6, 10]; a G row extends upwards and an L row downwards by the absolute value.
    const double r = std::fabs(row.range);
    double low = row.rhs - r, high = row.rhs;
    if (row.type == 'G' || (row.type == 'E' && row.range > 0.0)) low = row.rhs, high = row.rhs + r;
    AddRow(g, h, row.entries, 1.0, high);
    AddRow(g, h, row.entries, -1.0, low);
  }
  for (int j = 0; j < n; ++j) {
    const std::vector<std::pair<int, double>> unit = {{j, 1.0}};
    // A fixed column becomes an equality row below. Two opposing inequalities would leave no
    // strictly interior point.
    if (problem.lower[j] == problem.upper[j]) continue;
    if (std::isfinite(problem.upper[j])) AddRow(g, h, unit, 1.0, problem.upper[j]);
    if (std::isfinite(problem.lower[j])) AddRow(g, h, unit, -1.0, problem.lower[j]);
  }
  for (int j = 0; j < n; ++j)
    if (problem.lower[j] == problem.upper[j]) AddRow(a, b, {{j, 1.0}}, 1.0, problem.lower[j]);
  // Without the quadratic part H is still n by n, just with no entries.
  if (withQuadratic)
    for (const auto& [at, value] : problem.quadratic) q.emplace_back(at.first, at.second, value);

  SolverForm form;
  form.H = SparseFrom(q, n, n);
  form.c = VectorOf(problem.cost);
  form.G = SparseFrom(g, static_cast<int>(h.size()), n);
  form.h = VectorOf(h);
  form.A = SparseFrom(a, static_cast<int>(b.size()), n).ToDense();
  form.b = VectorOf(b);
  return form;
}

SolverForm MakeRecruitmentProblem(int muscles, int equations, uint64_t seed) {
  uint64_t state = seed;
  // The state wraps modulo 2^64. Its top 53 bits scaled by 2^-53 fill a double exactly and give a
  // number in [0, 1). Each call advances the state, so adding, removing or reordering draws
  // changes the problem that follows.
  const auto next = [&state] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state >> 11) * 0x1.0p-53;
  };
  MatrixFC<double> A(equations, muscles, 0.0);
  for (int j = 0; j < muscles; ++j) {
    const int count = 1 + static_cast<int>(next() * 4.0);
    std::vector<int> rows;
    // The first muscles each take the row of their own index, so no equation stays empty when
    // there are at least as many muscles as equations.
    if (j < equations) rows.push_back(j);
    // Repeated rows are drawn again. The loop can only end if there are at least count equations,
    // and count goes up to 4.
    while (static_cast<int>(rows.size()) < count) {
      const int r = static_cast<int>(next() * equations);
      if (std::find(rows.begin(), rows.end(), r) == rows.end()) rows.push_back(r);
    }
    for (const int r : rows) {
      const double magnitude = 0.2 + 0.8 * next();
      A(r, j) = next() < 0.5 ? -magnitude : magnitude;
    }
  }
  MatrixFC<double> feasible(muscles, 1, 0.0), b(equations, 1, 0.0);
  // Activities in [0.05, 0.5) lie strictly between the bounds 0 and 1, and b = A * feasible makes
  // them satisfy the equations.
  for (int j = 0; j < muscles; ++j) feasible[j] = 0.05 + 0.45 * next();
  A.Gemv(feasible, b, 'N', 1.0, 0.0);

  std::vector<std::tuple<int, int, double>> g, hq;
  std::vector<double> h;
  for (int j = 0; j < muscles; ++j) AddRow(g, h, {{j, 1.0}}, -1.0, 0.0);
  for (int j = 0; j < muscles; ++j) AddRow(g, h, {{j, 1.0}}, 1.0, 1.0);
  // The objective carries a factor 1/2, so a diagonal of 2 yields the plain square of each
  // activity.
  for (int j = 0; j < muscles; ++j) hq.emplace_back(j, j, 2.0);
  SolverForm form;
  form.H = SparseFrom(hq, muscles, muscles);
  form.c = MatrixFC<double>(muscles, 1, 0.0);
  form.G = SparseFrom(g, 2 * muscles, muscles);
  form.h = VectorOf(h);
  form.A = A;
  form.b = b;
  return form;
}

const CvxoptReference& FindCvxoptReference(const std::string& file, bool quadratic) {
  constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();
  // Static storage keeps the returned reference valid after the call.
  static const CvxoptReference kTable[] = {
#include "tests/math/ref/CvxoptReference.inc"
  };
  for (const CvxoptReference& row : kTable)
    if (file == row.file && quadratic == row.quadratic) return row;
  throw std::out_of_range("no CVXOPT reference for " + file);
}

double QuadraticObjective(const SolverForm& form, const AMath::LinAlg::MatrixF<double>& x, bool withQuadratic) {
  double value = 0.0;
  for (int j = 0; j < form.c.GetRows(); ++j) value += form.c[j] * x[j];
  if (!withQuadratic) return value;
  const MatrixCCS<double>& H = form.H;
  for (int j = 0; j < H.GetCols(); ++j)
    for (int e = H.GetColStarts()[j]; e < H.GetColStarts()[j + 1]; ++e) {
      const int i = H.GetRowIndices()[e];
      const double term = H.GetValues()[e] * x[i] * x[j];
      // An entry off the diagonal stands for two equal ones, so its two halves make a full term.
      // For stored entries 2, 1, 2 and x = (1, 1) the sum is 1 + 1 + 1 = 3.
      value += i == j ? 0.5 * term : term;
    }
  return value;
}

}  // namespace osmira::test
