/*
 * Turns each listed text into a function whose local static is built on first call.
 */
#include "math/dataio/DataIOErrors.h"

namespace AMath::DataIO::Err {
#define X(id, text)                \
  const t_ErrVal& id() {           \
    static const t_ErrVal e(text); \
    return e;                      \
  }
#include "math/dataio/DataIOErrors.def"
#undef X
}  // namespace AMath::DataIO::Err
