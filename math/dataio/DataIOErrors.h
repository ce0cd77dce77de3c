#pragma once
/// One static error value per text of the motion-file readers, so a caller
/// can recognise a message by identity (t_ErrVal::IsSameAs).

#include "math/ErrVal.h"

namespace AMath::DataIO::Err {
#define X(id, text) const t_ErrVal& id();
#include "math/dataio/DataIOErrors.def"
#undef X
}  // namespace AMath::DataIO::Err
