#pragma once
// The pose a study step gives the segments of the drawing benchmarks'
// chains: segment k turns about z by 0.05 k + 0.01 step and its origin
// rises with the step; the nodes follow their segments.

#include <cmath>
#include <vector>

#include "VynModelLib/VynMechObject.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynModelLib/VynSeg.h"

namespace osmira::bench {

inline void PoseChainSegments(const std::vector<VynSeg*>& segments, int step) {
  for (size_t k = 0; k < segments.size(); ++k) {
    const double a = 0.01 * step + 0.05 * static_cast<double>(k);
    const double q[7] = {0.3 * static_cast<double>(k), 0.01 * step, 0.0, std::cos(a / 2), 0.0, 0.0, std::sin(a / 2)};
    segments[k]->SetPosCoords(q);
  }
  ++VynMechObject::EvaluationCounter;
  for (VynSeg* s : segments)
    for (size_t n = 0; n < s->GetNodes()->Size(); ++n) VynRefFrame::UpdatePosAlongOwnerChain(s->GetNodes()->GetAt(n));
}

}  // namespace osmira::bench
