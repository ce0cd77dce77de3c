// The numeric built-ins against NumPy and SciPy: every call recorded in
// ref/numeric_refs.txt (written once by ref/make_numeric_refs.py) is made
// through the function objects and compared with the recorded result.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "VynScript/Parser/TypedData.h"
#include "VynScript/ScriptTreeRoots.h"
#include "VynScript/VynFunction.h"
#include "VynScript/VynValue.h"
#include "tests/VynStd/FnModel.h"
#include "tests/support/TestPaths.h"

namespace {

// Elements stay as text until the type is known: 'F' is read as doubles, 'I' as 32-bit integers,
// and any other letter as strings when an argument is made. A scalar has no extents.
struct Array {
  char type = 'F';
  std::vector<int32_t> extents;
  std::vector<std::string> elements;
};

// One recorded call. The mode selects the comparison: "rot3", "geev" and "eigh" have their own,
// any other mode is compared element by element. A non-empty refusedRange means the call must
// throw, and the result is then not looked at.
struct Record {
  std::string function;
  std::string mode;
  std::vector<Array> arguments;
  Array result;
  std::string sequence;        // rot3: the axis sequence
  std::vector<double> angles;  // rot3: its three angles
  std::string refusedRange;    // a refused call: the range its message names
  int line = 0;
};

// Reads what follows the tag: type, rank, the extents, then elements to the end of the line. "F 2
// 2 2 1 2 3 4" is a 2 by 2 matrix of four elements, "F 0 5" a scalar. Elements are split at white
// space, so a string element cannot contain any.
Array ReadArray(std::istringstream& in) {
  Array a;
  int rank = 0;
  in >> a.type >> rank;
  a.extents.resize(rank);
  for (int32_t& e : a.extents) in >> e;
  std::string token;
  while (in >> token) a.elements.push_back(token);
  return a;
}

std::vector<Record> ReadRecords() {
  std::ifstream file(osmira::test::SourcePath("tests/VynStd/ref/numeric_refs.txt"));
  std::vector<Record> records;
  std::string text;
  int line = 0;
  while (std::getline(file, text)) {
    ++line;
    std::istringstream in(text);
    std::string tag;
    in >> tag;
    // A "C" line opens a record, and the "A", "R" and "X" lines after it fill the latest one, so
    // they may not come before the first "C". The order of the "A" lines is the order of the
    // arguments. Lines with other tags are skipped but still counted, which keeps the reported
    // line numbers right.
    if (tag == "C") {
      Record r;
      r.line = line;
      in >> r.function >> r.mode;
      if (r.mode == "rot3") {
        in >> r.sequence;
        r.angles.resize(3);
        for (double& a : r.angles) in >> a;
      }
      records.push_back(r);
    } else if (tag == "A") {
      records.back().arguments.push_back(ReadArray(in));
    } else if (tag == "R") {
      records.back().result = ReadArray(in);
    } else if (tag == "X") {
      std::string lower, upper;
      in >> lower >> upper;
      records.back().refusedRange = "[" + lower + ".." + upper + "]";
    }
  }
  return records;
}

// strtod also reads "nan" and "inf", which extracting a double from a stream is not bound to
// accept.
double ToDouble(const std::string& s) { return std::strtod(s.c_str(), nullptr); }

std::unique_ptr<AData> MakeArgument(const Array& a) {
  std::vector<int32_t> extents = a.extents;
  if (a.type == 'F') {
    std::vector<double> v;
    for (const std::string& s : a.elements) v.push_back(ToDouble(s));
    return fntest::MakeData<AFloatData, double>(extents, v);
  }
  if (a.type == 'I') {
    std::vector<int32_t> v;
    for (const std::string& s : a.elements) v.push_back(static_cast<int32_t>(std::stoll(s)));
    return fntest::MakeData<AIntData, int32_t>(extents, v);
  }
  std::vector<ACollectedStr> v;
  for (const std::string& s : a.elements) v.push_back(ACollectedStr::Get(s.c_str()));
  return fntest::MakeData<AStringData, ACollectedStr>(extents, v);
}

// Equal up to 1e-12 relative (absolute below 1); NaNs equal, infinities exact.
bool Near(double actual, double expected, double tolerance = 1e-12) {
  // NaN is unequal even to itself, and the difference of two equal infinities is NaN, so both need
  // a test before the tolerance. With the default, an expected 200 allows a deviation of 2e-10, an
  // expected 0.001 one of 1e-12.
  if (std::isnan(expected)) return std::isnan(actual);
  if (std::isinf(expected)) return actual == expected;
  return std::fabs(actual - expected) <= tolerance * std::max(1.0, std::fabs(expected));
}

// Integers of 32 bits fit a double exactly, so the conversion loses nothing. Data of any type but
// VynInt are read as doubles, so only numeric data may be passed.
std::vector<double> ElementsAsDouble(const AData& data) {
  std::vector<double> out(data.GetNumberOfElements());
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = data.GetTypeName() == std::string("VynInt") ? static_cast<const int32_t*>(data.GetElements())[i]
                                                         : static_cast<const double*>(data.GetElements())[i];
  return out;
}

void ExpectExact(const Record& r, const AData& data) {
  std::vector<int32_t> extents = data.GetDimensions()->GetExtents();
  // The list ends with a closing entry, like the -2 MakeData appends, which the recorded extents
  // lack: {2, 3, -2} is compared as {2, 3}.
  if (!extents.empty()) extents.pop_back();
  EXPECT_EQ(extents, r.result.extents);
  EXPECT_STREQ(data.GetTypeName(), r.result.type == 'I' ? "VynInt" : "VynFloat");
  const std::vector<double> actual = ElementsAsDouble(data);
  // Fatal on purpose: the loop below indexes both lists with the same i.
  ASSERT_EQ(actual.size(), r.result.elements.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    if (r.result.type == 'I')
      EXPECT_EQ(actual[i], ToDouble(r.result.elements[i])) << "element " << i;
    else
      EXPECT_TRUE(Near(actual[i], ToDouble(r.result.elements[i])))
          << "element " << i << ": " << actual[i] << " vs " << r.result.elements[i];
  }
}

// Eigenvector k of the rows from first (n rows, complex pairs as two rows
// holding the real and the imaginary part) for the eigenvalue values[k].
std::vector<std::complex<double>> EigenVector(const std::vector<double>& out, int32_t first, int32_t n, int32_t k,
                                              const std::vector<std::complex<double>>& values) {
  std::vector<std::complex<double>> v(n);
  // A complex pair shares two rows, the eigenvalue with the positive imaginary part coming first.
  // For that one, row k holds the real part and the next row the imaginary part. For its
  // conjugate, the real part is one row back and the own row is negated. With n = 3, first = 3 and
  // k = 1 the row starts at element 12.
  const double* row = &out[static_cast<size_t>(first + k) * n];
  for (int32_t i = 0; i < n; ++i) {
    if (values[k].imag() > 0)
      v[i] = {row[i], row[n + i]};
    else if (values[k].imag() < 0)
      v[i] = {row[i - n], -row[i]};
    else
      v[i] = row[i];
  }
  return v;
}

// geev with every job "V": the eigenvalues of the last two rows, sorted as
// NumPy's were, match; every right eigenvector satisfies A v = lambda v and
// every left one u^H A = lambda u^H (for real A: A^T u = conj(lambda) u).
void ExpectGeev(const Record& r, const AData& data, const AData& matrix) {
  // The output has 2n + 2 rows of n: right vectors, left vectors, real parts, imaginary parts. For
  // n = 2 that is 12 elements, the left vectors starting at 4, the real parts at 8 and the
  // imaginary parts at 10.
  const int32_t n = r.arguments[0].extents[0];
  const std::vector<double> out = ElementsAsDouble(data);
  ASSERT_EQ(out.size(), static_cast<size_t>((2 * n + 2) * n));
  std::vector<std::complex<double>> values;
  for (int32_t k = 0; k < n; ++k) values.emplace_back(out[2 * n * n + k], out[2 * n * n + n + k]);
  // Only a copy is sorted, because values[k] must keep belonging to vector k in the checks below.
  std::vector<std::complex<double>> sorted = values;
  std::sort(sorted.begin(), sorted.end(),
            [](auto a, auto b) { return a.real() != b.real() ? a.real() < b.real() : a.imag() < b.imag(); });
  for (int32_t k = 0; k < n; ++k) {
    EXPECT_TRUE(Near(sorted[k].real(), ToDouble(r.result.elements[k]), 1e-9)) << k;
    EXPECT_TRUE(Near(sorted[k].imag(), ToDouble(r.result.elements[n + k]), 1e-9)) << k;
  }
  const double* a = static_cast<const double*>(matrix.GetElements());
  for (int32_t k = 0; k < n; ++k) {
    // Eigenvectors are determined only up to a factor, so they are tested by their defining
    // equations instead of against recorded numbers.
    const std::vector<std::complex<double>> v = EigenVector(out, 0, n, k, values);
    const std::vector<std::complex<double>> u = EigenVector(out, n, n, k, values);
    for (int32_t i = 0; i < n; ++i) {
      std::complex<double> av = 0.0, atu = 0.0;
      for (int32_t j = 0; j < n; ++j) {
        av += a[i * n + j] * v[j];
        atu += a[j * n + i] * u[j];
      }
      EXPECT_LT(std::abs(av - values[k] * v[i]), 1e-9) << "right vector " << k << " row " << i;
      EXPECT_LT(std::abs(atu - std::conj(values[k]) * u[i]), 1e-9) << "left vector " << k << " row " << i;
    }
  }
}

// eigh: eigenvalues in order, eigenvectors up to their sign.
void ExpectEigh(const Record& r, const AData& data) {
  // The output holds n rows of vectors, then the eigenvalues, then one more row that is not
  // compared. The record has the eigenvalues first and the vectors after them: for n = 2 the
  // eigenvalues start at 4 in the output and at 0 in the record, the recorded vectors at 2.
  const int32_t n = r.arguments[0].extents[0];
  const std::vector<double> out = ElementsAsDouble(data);
  ASSERT_EQ(out.size(), static_cast<size_t>((n + 2) * n));
  for (int32_t k = 0; k < n; ++k) EXPECT_TRUE(Near(out[n * n + k], ToDouble(r.result.elements[k]), 1e-10)) << k;
  for (int32_t k = 0; k < n; ++k) {
    const double* v = &out[k * n];
    double dot = 0.0;
    // A negative dot product with the recorded vector means the opposite sign was chosen; flipping
    // the whole vector makes the two comparable.
    for (int32_t i = 0; i < n; ++i) dot += v[i] * ToDouble(r.result.elements[n + k * n + i]);
    const double sign = dot < 0 ? -1.0 : 1.0;
    for (int32_t i = 0; i < n; ++i)
      EXPECT_TRUE(Near(sign * v[i], ToDouble(r.result.elements[n + k * n + i]), 1e-9)) << k << "," << i;
  }
}

// rot3: the product of three RotMat calls in the order the sequence says.
void ExpectRotationSequence(const Record& r) {
  fntest::FnModel model;
  std::ostringstream text;
  // Seventeen significant digits bring a double back unchanged from its text, so the model gets
  // the recorded angles exactly.
  text.precision(17);
  for (int k = 0; k < 3; ++k)
    text << "VynMat33 r" << k << " = RotMat(" << r.angles[k] << ", " << static_cast<char>(std::tolower(r.sequence[k]))
         << ");\n";
  ASSERT_EQ(model.Load("Main = {\n" + text.str() + "};\n"), "");
  double m[3][9];
  for (int k = 0; k < 3; ++k) {
    const std::string path = "r" + std::to_string(k);
    const AData* data = model.Evaluate(path.c_str());
    ASSERT_NE(data, nullptr) << model.GetError();
    std::copy_n(static_cast<const double*>(data->GetElements()), 9, m[k]);
  }
  // The case of the first letter decides for the whole sequence. Upper case turns about the moving
  // axes and gives r0 * r1 * r2; lower case turns about fixed axes and gives r2 * r1 * r0.
  const bool intrinsic = std::isupper(static_cast<unsigned char>(r.sequence[0]));
  const double* first = intrinsic ? m[0] : m[2];
  const double* third = intrinsic ? m[2] : m[0];
  double t[9], p[9];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      t[3 * i + j] = 0;
      for (int k = 0; k < 3; ++k) t[3 * i + j] += first[3 * i + k] * m[1][3 * k + j];
    }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      p[3 * i + j] = 0;
      for (int k = 0; k < 3; ++k) p[3 * i + j] += t[3 * i + k] * third[3 * k + j];
    }
  for (int i = 0; i < 9; ++i) EXPECT_TRUE(Near(p[i], ToDouble(r.result.elements[i]))) << r.sequence << " " << i;
}

class FnNumericRef : public ::testing::TestWithParam<Record> {};

TEST_P(FnNumericRef, AgreesWithNumPy) {
  const Record& r = GetParam();
  SCOPED_TRACE("numeric_refs.txt line " + std::to_string(r.line) + ": " + r.function);
  // Leaves before a model is made here, because that check makes its own and the destructor of any
  // FnModel clears the installed roots.
  if (r.mode == "rot3") return ExpectRotationSequence(r);
  fntest::FnModel model;
  // Owns the argument data until the test ends; the raw pointers are used by the call and again by
  // ExpectGeev.
  std::vector<std::unique_ptr<AData>> owned;
  std::vector<const AData*> arguments;
  for (const Array& a : r.arguments) {
    owned.push_back(MakeArgument(a));
    arguments.push_back(owned.back().get());
  }
  if (!r.refusedRange.empty()) {
    // No Int holds the exact result: refused naming the Int range, not wrapped.
    const std::string expected = "is out of range :  " + r.refusedRange;
    const std::string got = fntest::Call(r.function.c_str(), arguments);
    EXPECT_TRUE(got.starts_with("ERROR: ") && got.ends_with(expected)) << got;
    return;
  }
  // Calls the function object itself, since the comparisons need the numbers and not the text that
  // Call returns.
  auto* function = dynamic_cast<VynFunction*>(::GetGlobalRoot()->FindMemberByName(ACollectedStr::Get(r.function)));
  ASSERT_NE(function, nullptr);
  const AData* data = function->Evaluate(nullptr, arguments);
  ASSERT_NE(data, nullptr);
  if (r.mode == "geev") return ExpectGeev(r, *data, *arguments[0]);
  if (r.mode == "eigh") return ExpectEigh(r, *data);
  ExpectExact(r, *data);
}

// Test names must be unique and may hold only letters, digits and underscores; the line number
// tells apart several calls of one function, as in "sin_line12".
std::string NameOf(const ::testing::TestParamInfo<Record>& info) {
  return info.param.function + "_line" + std::to_string(info.param.line);
}

INSTANTIATE_TEST_SUITE_P(Recorded, FnNumericRef, ::testing::ValuesIn(ReadRecords()), NameOf);

// Guards the suite above: if the file could not be read or lacked a family, its cases would merely
// be absent and nothing there would fail.
TEST(FnNumericRefFile, HoldsEveryFamily) {
  std::vector<std::string> seen;
  for (const Record& r : ReadRecords()) seen.push_back(r.function + "/" + r.mode);
  for (const char* wanted : {"sin/exact", "round/exact", "div/exact", "pow/exact", "secint/exact", "vnorm/exact",
                             "RotMat/rot3", "RotMat/exact", "cross/exact", "LAPACK_geev/geev", "LAPACK_syevd/eigh",
                             "LAPACK_getrs/exact", "LAPACK_sysv/exact"})
    EXPECT_NE(std::find(seen.begin(), seen.end(), wanted), seen.end()) << wanted;
}

}  // namespace
