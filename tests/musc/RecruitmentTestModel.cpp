/*
 * Fills muscle-system models from plain vectors and parses a text file of reference problems into
 * the same form. Row and MakeBounds turn index and value lists into the column matrices that
 * constraints and criteria take, and tests and parser share Row. The parser runs strictly forward:
 * Load picks a section by its keyword, ReadProblem consumes that section, and both work through
 * one Reader whose position is the only parsing state. The result is held once per process, and
 * the two accessors at the end hand out references into it.
 */
#include "tests/musc/RecruitmentTestModel.h"

#include <fstream>
#include <stdexcept>

#include "tests/support/TestPaths.h"

namespace osmira::test {

using AMath::LinAlg::MatrixFC;
using AMath::LinAlg::MatrixFR;

CTestMuscleSystemModel::CTestMuscleSystemModel(const std::vector<int>& kinds, int m, const std::vector<double>& C,
                                               const std::vector<double>& d) {
  Pose(kinds, m, C, d);
}

void CTestMuscleSystemModel::Pose(const std::vector<int>& kinds, int m, const std::vector<double>& C,
                                  const std::vector<double>& d) {
  NumUnknowns = static_cast<int>(kinds.size());
  NumEquations = m;
  UnknownKinds = kinds;
  // Pose may run again on a model already in use, so the count restarts here. It must be complete
  // before the strengths below are sized: 8 muscles and 1 reaction give 9 unknowns but 8
  // strengths.
  NumMuscles = 0;
  for (const int kind : kinds) NumMuscles += kind == AMusc::MuscleActivity;
  EquilibriumMatrix = std::make_unique<MatrixFR<double>>(m, NumUnknowns, C.data(), true);
  EquilibriumRhs = std::make_unique<MatrixFR<double>>(m, 1, d.data(), true);
  Strengths = std::make_unique<MatrixFR<double>>(NumMuscles, 1, 100.0);
  NominalStrengths = std::make_unique<MatrixFR<double>>(NumMuscles, 1, 100.0);
}

namespace {
// Entry k of coef belongs to unknown idx[k], so coef needs at least as many entries as idx; the
// lengths are not compared.
AMusc::CLinearConstraint Row(const std::vector<int>& idx, const std::vector<double>& coef, double rhs) {
  AMusc::CLinearConstraint row;
  row.Indices = MatrixFC<int>(static_cast<int>(idx.size()), 1, 0);
  row.Coefficients = MatrixFC<double>(static_cast<int>(idx.size()), 1, 0.0);
  for (size_t k = 0; k < idx.size(); ++k) row.Indices[k] = idx[k], row.Coefficients[k] = coef[k];
  row.Rhs = rhs;
  return row;
}
}  // namespace

void CTestMuscleSystemModel::AddEquality(const std::vector<int>& idx, const std::vector<double>& coef, double rhs) {
  EqualityConstraints.push_back(Row(idx, coef, rhs));
}

void CTestMuscleSystemModel::AddInequality(const std::vector<int>& idx, const std::vector<double>& coef, double rhs) {
  InequalityConstraints.push_back(Row(idx, coef, rhs));
}

MatrixFC<double> Column(const std::vector<double>& values) {
  MatrixFC<double> column(static_cast<int>(values.size()), 1, 0.0);
  for (size_t i = 0; i < values.size(); ++i) column[static_cast<int>(i)] = values[i];
  return column;
}

BoundLists MakeBounds(const std::vector<std::pair<int, double>>& lower,
                      const std::vector<std::pair<int, double>>& upper) {
  BoundLists lists;
  // Position k links a value to its index, and the caller's order is kept without sorting or
  // merging duplicates. An empty list gives matrices with 0 rows.
  const auto fill = [](const std::vector<std::pair<int, double>>& list, MatrixFC<double>& values,
                       MatrixFC<int>& indices) {
    values = MatrixFC<double>(static_cast<int>(list.size()), 1, 0.0);
    indices = MatrixFC<int>(static_cast<int>(list.size()), 1, 0);
    for (size_t k = 0; k < list.size(); ++k) indices[k] = list[k].first, values[k] = list[k].second;
  };
  fill(lower, lists.lbValues, lists.lbIndices);
  fill(upper, lists.ubValues, lists.ubIndices);
  return lists;
}

// Bounds, weights and auxiliary vectors stay behind in the problem; a test passes them to the
// criterion itself.
std::unique_ptr<CTestMuscleSystemModel> RefProblem::MakeModel() const {
  auto model = std::make_unique<CTestMuscleSystemModel>(kinds, m, C, d);
  model->EqualityConstraints = equalities;
  model->InequalityConstraints = inequalities;
  model->ConeConstraints = cones;
  return model;
}

namespace {

// Reads whitespace-separated tokens, so line breaks in the file carry no meaning. Once an
// extraction fails the stream stays failed: Int then gives 0 and Word an empty string, which makes
// the next Expect throw.
class Reader {
 public:
  explicit Reader(const char* path) : in_(path) {
    if (!in_) throw std::runtime_error(std::string("cannot open ") + path);
  }
  std::string Word() {
    std::string word;
    in_ >> word;
    return word;
  }
  void Expect(const char* word) {
    if (Word() != word) throw std::runtime_error(std::string("reference file: expected ") + word);
  }
  int Int() {
    int value = 0;
    in_ >> value;
    return value;
  }
  std::vector<double> Doubles(int count) {
    std::vector<double> values(count);
    for (double& v : values) in_ >> v;
    return values;
  }
  std::vector<int> Ints(int count) {
    std::vector<int> values(count);
    for (int& v : values) in_ >> v;
    return values;
  }
  // Tests for a failed read, not for the end of the file, so a last word without a newline after
  // it still counts.
  bool Good() const { return static_cast<bool>(in_); }

 private:
  std::ifstream in_;
};

// The indices all come before the values: "2 0 4 0.0 1.0" gives the pairs (0, 0.0) and (4, 1.0).
std::vector<std::pair<int, double>> BoundList(Reader& in) {
  const int count = in.Int();
  const std::vector<int> idx = in.Ints(count);
  const std::vector<double> values = in.Doubles(count);
  std::vector<std::pair<int, double>> list;
  for (int k = 0; k < count; ++k) list.emplace_back(idx[k], values[k]);
  return list;
}

std::vector<AMusc::CLinearConstraint> Rows(Reader& in) {
  std::vector<AMusc::CLinearConstraint> rows;
  // A row is its length, indices, coefficients and right-hand side: "1 2 2 3 1 -1 0" is one row,
  // x2 - x3 with right-hand side 0. Indices and coefficients are read in statements of their own
  // because the evaluation order of function arguments is not fixed.
  for (int r = in.Int(); r > 0; --r) {
    const int k = in.Int();
    const std::vector<int> idx = in.Ints(k);
    const std::vector<double> coef = in.Doubles(k);
    rows.push_back(Row(idx, coef, in.Doubles(1)[0]));
  }
  return rows;
}

RefProblem ReadProblem(Reader& in) {
  RefProblem p;
  p.name = in.Word();
  p.n = in.Int();
  p.m = in.Int();
  in.Expect("kinds");
  p.kinds = in.Ints(p.n);
  in.Expect("C");
  p.C = in.Doubles(p.m * p.n);
  in.Expect("d");
  p.d = in.Doubles(p.m);
  in.Expect("W");
  p.W = in.Doubles(p.n);
  in.Expect("lb");
  p.lower = BoundList(in);
  in.Expect("ub");
  p.upper = BoundList(in);
  in.Expect("eq");
  p.equalities = Rows(in);
  in.Expect("ineq");
  p.inequalities = Rows(in);
  in.Expect("cone");
  for (int c = in.Int(); c > 0; --c) {
    AMusc::CConeConstraint cone;
    cone.Indices = MatrixFC<int>(3, 1, 0);
    const std::vector<int> idx = in.Ints(3);
    for (int j = 0; j < 3; ++j) cone.Indices[j] = idx[j];
    const std::vector<double> transform = in.Doubles(9);
    cone.Transform = MatrixFC<double>(3, 3, 0.0);
    for (int e = 0; e < 9; ++e) cone.Transform[e] = transform[e];
    cone.Offset = Column(in.Doubles(3));
    cone.Angles = Column(in.Doubles(in.Int()));
    p.cones.push_back(cone);
  }
  in.Expect("aux");
  p.auxQ = in.Doubles(p.n);
  p.auxL = in.Doubles(p.n);
  // The loop ends by consuming the first word that is not "ref", so a problem needs a closing word
  // of its own; otherwise the next section's keyword would be lost.
  for (std::string word = in.Word(); word == "ref"; word = in.Word()) {
    const std::string name = in.Word();
    p.refs[name] = in.Doubles(p.n);
  }
  return p;
}

struct References {
  std::vector<RefProblem> problems;
  RefQr qr;
};

const References& Load() {
  // Parsed on the first call only. If parsing throws, the static stays uninitialised and the next
  // call tries again.
  static const References refs = [] {
    References r;
    Reader in(osmira::test::SourcePath("tests/musc/ref/recruitment_refs.txt").c_str());
    // Good is asked after the read, so the failed read at the end of the file stops the loop. A
    // word that opens neither kind of section is skipped.
    for (std::string word = in.Word(); in.Good(); word = in.Word()) {
      if (word == "problem") {
        r.problems.push_back(ReadProblem(in));
      } else if (word == "qr") {
        r.qr.m = in.Int();
        r.qr.n = in.Int();
        in.Expect("C");
        r.qr.C = in.Doubles(r.qr.m * r.qr.n);
        in.Expect("d");
        r.qr.d = in.Doubles(r.qr.m);
        in.Expect("R");
        r.qr.R = in.Doubles(r.qr.m * r.qr.n);
        in.Expect("piv");
        r.qr.pivots = in.Ints(r.qr.n);
        in.Expect("Qtd");
        r.qr.Qtd = in.Doubles(r.qr.m);
        in.Expect("end");
      }
    }
    return r;
  }();
  return refs;
}

}  // namespace

const std::vector<RefProblem>& ReferenceProblems() { return Load().problems; }
const RefQr& ReferenceQr() { return Load().qr; }

}  // namespace osmira::test
