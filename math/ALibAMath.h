#pragma once
/// The numerical core as a class library: no script classes, no message
/// types, and the built-in self-test of the rotation-matrix conversion.

#include <ostream>

namespace AMath {

/// One matrix written on one line: elements of non-negative value get a
/// leading blank; elements of a row are separated by the separator and two
/// blanks; each row ends with the row-end character.
template <typename F>
struct MatrixDisplay {
  int rows;
  int cols;
  char separator;
  char rowEnd;
  const F* data;
  char order;  ///< 'R' row-major, anything else column-major
};

template <typename F>
std::ostream& operator<<(std::ostream& out, const MatrixDisplay<F>& m);

/// The class library of the numerical core. The class registry calls it by
/// test name; it declares no classes and no messages.
class ALib_AMath {
 public:
  virtual ~ALib_AMath() = default;
  virtual void RegisterClasses() {}
  virtual void RegisterMessages() {}
  /// Runs the conversion self-test for "all", "AMath::all" and
  /// "AMath::Amatrix2eulerpar" (double then single precision): adds the
  /// failures to errors and 1 to testsRun, and returns 1. Other names: 0.
  virtual int RunSelfTest(const char* name, int& testsRun, int& errors);
};

/// The failure count of the conversion test in one precision; each failing
/// case is reported on the "MATH" stream.
int Amatrix2eulerparSelfTest();
int Amatrix2eulerparSelfTestFloat();

}  // namespace AMath
