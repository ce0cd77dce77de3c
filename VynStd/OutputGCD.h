#pragma once
/// The gait-cycle (GCD) output file: at the end of a time study's run every
/// float column of the value list is resampled over one cycle of the left
/// foot (first to second heel strike) and one of the right, and written as
/// named sections; foot-off times become percentages of their cycle. Rows
/// are not written.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "VynStd/OutputFile.h"

class VynIntVar;
class VynVector;

class VynOutputGCD : public VynOutputFile {
  VYN_RUNTIME_CLASS(VynOutputGCD)

  VynOutputGCD(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynOutputGCD() override;

  void WriteHeader(std::ostream& os) override;
  void WriteRow(std::ostream& os) override;
  /// The constants, the foot-off percentages and the resampled columns.
  void WriteEnd(std::ostream& os) override;

 private:
  void WriteConstants(std::ostream& os) const;
  void WriteFootOff(std::ostream& os, VynVector* footOff, VynVector* strike1, VynVector* strike2,
                    const char* title) const;
  void WriteColumn(std::ostream& os, VynValue* column) const;
  /// The column's samples at Points times from strike1 to strike2, sample
  /// by sample, C values each.
  std::vector<double> Sample(const double* times, const double* series, int32_t steps, int32_t count, double strike1,
                             double strike2) const;

  VynVector* leftHeelStrike1_;
  VynVector* leftHeelStrike2_;
  VynVector* leftFootOff_;
  VynVector* rightHeelStrike1_;
  VynVector* rightHeelStrike2_;
  VynVector* rightFootOff_;
  VynFolder* right_;
  VynFolder* left_;
  VynIntVar* points_;
};

/// The sample times of a cycle: the first at start, the last exactly at end,
/// those between at start + i (end - start) / (points - 1).
std::vector<double> CycleTimes(double start, double end, int32_t points);
