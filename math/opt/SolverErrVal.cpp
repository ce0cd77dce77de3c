#include "math/opt/SolverErrVal.h"

#include <cmath>

namespace AMath::SolverErr {

// Function-local statics: made on first use, so start-up code of any library
// may raise or test them, and destroyed at exit in reverse order.
#define X(id, text)                    \
  const t_ErrVal& id() {               \
    static const t_ErrVal value(text); \
    return value;                      \
  }
#include "math/opt/SolverErrValues.def"
#undef X

double GoldenRatio() {
  static const double ratio = 0.5 * (std::sqrt(5.0) - 1.0);
  return ratio;
}

}  // namespace AMath::SolverErr
