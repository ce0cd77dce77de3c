// The trace file of the contact solution: one semicolon-separated record
// per iteration, appended to "<owner folder>.csv" in the working folder,
// for following the convergence in a spreadsheet.
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "VynModelLib/VynKinSPLine.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/VynValueClasses.h"

namespace {

// Each text brings its own leading semicolon and so opens a new field. ContactIteration resets the
// kind to -1 before each step; 4 falls to the default.
const char* StepLimitName(int kind) {
  if (kind < 0) return ";aLimitNone";
  switch (kind) {
    case 0:
      return ";aLimitGetCloseToSurf";
    case 1:
      return ";aLimitGetOutOfSurf";
    case 2:
      return ";aLimitGetInToSurf";
    case 3:
      return ";ALimitGetCloseToSurfAndHalfIt";
    default:
      return ";alimitHalf";
  }
}

// first and last are point indices within the segment, with gaps allowed: contacts at points 3, 4
// and 7 give count 3, first 3, last 7.
struct SurfaceCount {
  int count = 0, first = -1, last = -1;
};

}  // namespace

// Lines with the same owner share one file, which is why every record starts with the line's
// complete name.
std::string VynKinSPLine::TraceFileName() const {
  const VynFolder* owner = GetOwner();
  return std::string(owner ? owner->GetName().CStr() : GetName().CStr()) + ".csv";
}

// Any mode but 0 writes the head line; mode 2 adds the points in contact and mode 3 all points. It
// reads the phase and contact set as they stand, so ContactIteration calls it before
// EndContactPhase changes them.
void VynKinSPLine::WriteTraceRecord(int s, const double* unknowns, int iteration, double alpha, bool pushedOut,
                                    double absErr, double relErr, double w, double maxElevation) {
  const int mode = writeDebugLog_->GetData()->GetIntData()[0];
  if (mode == 0) return;
  const SegmentContactState& st = segState_[s];
  const int n = meshCount_[s], g = firstMesh_[s];
  const size_t S = surfaces_.size();
  const char* kind = st.phase > 0 ? ";push_out" : ";Solver3";
  const bool several = GetSegmentCount() > 1;
  const double t = Time();
  // Two buffers are needed because the head ends with contact counts that are known only after the
  // point loop, yet it is written first.
  std::ostringstream head, points;
  head << ::GetCompleteName(this) << (wrapPosInitialised_ ? ";InitWrapPos" : ";") << kind;
  if (several) head << ";ils;" << s;
  head << ";time;" << t << ";iteration;" << iteration << ";Alpha;" << alpha
       << (pushedOut ? "InitPosPushedOutOfSurf" : StepLimitName(st.stepLimitKind)) << ";dlratio;" << relErr
       << ";max_len_dSvec;" << absErr << ";dampingParm;" << w << ";MaxElevation;";
  bool multiplier = false;
  // The caller updates its maximum elevation only during penetration removal, so for the penalty
  // phase it is worked out here.
  head << (st.phase == 0 ? MaxPenetrationElevation(s, multiplier, unknowns) : maxElevation);
  std::vector<SurfaceCount> counts(S);
  for (int i = 0; i < n; ++i) {
    const double* p = &meshPos_[3 * (g + i)];
    const double* u = unknowns + 5 * i;
    std::ostringstream line;
    line << "pnt;" << i << kind;
    if (several) line << ";ils;" << s;
    // A segment with n points has n + 1 sub-segments, so each earlier segment shifts the index by
    // one more: g = 10, s = 2, i = 3 reads entry 15.
    line << ";time;" << t << ";iteration;" << iteration << ";coordinates;" << p[0] << ";" << p[1] << ";" << p[2]
         << ";fVec;" << u[0] << ";" << u[1] << ";" << u[2] << ";l_dSpnt;" << subLen_[g + s + i];
    int shown = 0;
    for (size_t r = 0; r < S; ++r) {
      const size_t pair = static_cast<size_t>(g + i) * S + r;
      if (!IsSurfaceActive(s, r) || !((pen_[pair] && st.phase > 0) || elev_[pair] < 0.0)) continue;
      line << ";surf;" << r << ";Elevation;" << elev_[pair];
      // A point has two multipliers: further surfaces show none.
      if (st.phase > 0 && shown < 2) line << ";Lagrange;" << u[3 + shown];
      SurfaceCount& c = counts[r];
      if (c.count++ == 0) c.first = i;
      c.last = i;
      // Also selects the multiplier: contacts count in rising surface order, the order in which
      // SetUpContacts fills the slots.
      ++shown;
    }
    line << "\n";
    if (mode == 3 || (mode == 2 && shown > 0)) points << line.str();
  }
  for (size_t r = 0; r < S; ++r)
    if (IsSurfaceActive(s, r) && counts[r].count > 0)
      head << ";Surf" << r << ";ContactPoints;" << counts[r].count << ";First;" << counts[r].first << ";Last;"
           << counts[r].last;
  head << "\n" << points.str();
  const std::string name = TraceFileName(), text = head.str();
  // Append mode keeps earlier records, and closing after each one hands it to the system even if
  // the analysis stops later.
  std::FILE* file = std::fopen(name.c_str(), "a+");
  if (!file) {
    // Once per analysis: the solution itself does not depend on the trace.
    if (!traceWarned_) {
      // Only the message is suppressed from now on; later records still try to open the file.
      traceWarned_ = true;
      const std::string message = "The trace file '" + name + "' of the wrapping line could not be opened.";
      VynErrorInObject_IncompleteCppCodedError(this, message.c_str(), 3).Report();
    }
    return;
  }
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
}
