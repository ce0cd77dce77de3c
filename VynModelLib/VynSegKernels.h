#pragma once
/// The study's right-hand side over all its segments in one call. It runs at
/// every step, so it is built for wider vector units as well as for the base
/// x86-64 (math/opt/KernelClones.h): the wider build's three-operand
/// instructions spare the register copies that were a sixth of the base
/// build's code. Every build rounds as the base one does.

#include <cstddef>

#include "VynModelLib/VynSeg.h"

namespace segkernel {

/// VynSeg::AddInertiaAndGravityWrench of each of the n segments, segment i
/// adding to the six numbers at out + 6·i.
void AddInertiaAndGravityWrenches(const VynSeg* const* segments, std::size_t n,
                                  const VynSeg::AReferenceMotion& reference, double* out);

}  // namespace segkernel
