#pragma once
/// The process-wide error values of the solver library and of the analysis
/// code around it: one accessor per row of math/opt/SolverErrValues.def.
/// Raisers return, assign or throw the accessor's value; testers compare a
/// received status with it by identity (`status.IsSameAs(SolverErr::X())`),
/// never by text.

#include "math/ErrVal.h"

namespace AMath::SolverErr {

#define X(id, text) const t_ErrVal& id();
#include "math/opt/SolverErrValues.def"
#undef X

/// (sqrt(5) - 1) / 2, about 0.6180339887: the golden-section ratio of the
/// line searches, computed once.
double GoldenRatio();

/// Calls visit(identifier, text) for every row of the table, in table order.
template <typename Visitor>
void ForEach(Visitor&& visit) {
#define X(id, text) visit(#id, id());
#include "math/opt/SolverErrValues.def"
#undef X
}

}  // namespace AMath::SolverErr
