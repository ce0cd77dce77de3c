#pragma once
/// The numerical side of the filters a model declares: the checks of a filter
/// with user coefficients and of a Butterworth specification, the design from
/// that specification, and the filtering of a row-major array along one of
/// its dimensions with optional down-sampling. Problems come back as FunMsg
/// values for the script layer to report.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "math/FilterDirectFormIITransposed.h"
#include "math/FunMessage.h"

namespace AMath {

/// The states of the filter-type enumeration.
enum class FilterType { LowPass = 0, HighPass = 1, BandPass = 2, BandStop = 3 };

/// A vector member of a filter: its elements and whether the model set it.
struct FilterMember {
  std::span<const double> values;
  bool set = false;
};

/// Builds the filter of user coefficients A and B: z0 together with automatic
/// initial conditions, an empty A or A[0] = 0, and a z0 of other than
/// max(nA, nB) - 1 elements are errors (the filter is then left as it was).
/// The filter's own status is not examined.
std::optional<FunMsg> CreateLinFilter(std::span<const double> A, std::span<const double> B, const FilterMember& z0,
                                      bool automatic, bool forwardBackward,
                                      std::unique_ptr<DataIO::CFilterDirectFormIITransposed>& filter);

/// What a designed filter is made from.
struct FilterDesignSpec {
  int order = 2;
  FilterType type = FilterType::LowPass;
  FilterMember W;
  /// The sample frequency; values.size() is 1 when set.
  FilterMember Fs;
  FilterMember Fc;
  FilterMember z0;
  bool automatic = false;
  bool forwardBackward = false;
};

/// The checks of a design in their order; on success w holds the normalised
/// cut-off(s): W as given, or computed from Fc and Fs (the caller stores
/// that value in W).
std::optional<FunMsg> CheckFilterDesign(const FilterDesignSpec& spec, std::vector<double>& w);

/// Checks, then designs the Butterworth filter. After a failed check the
/// filter is reset (none); a failed status of the design is an error with
/// the filter kept; four scaling warnings may follow a design.
FunMsgList CreateButterworthFilter(const FilterDesignSpec& spec, std::vector<double>& w,
                                   std::unique_ptr<DataIO::CFilterDirectFormIITransposed>& filter);

/// How a row-major array is cut into lanes along one dimension.
struct FilterLanes {
  int dimension = 0;
  /// Samples per lane before and after down-sampling.
  int64_t n = 0;
  int64_t nOut = 0;
  /// The product of the extents after the dimension.
  int64_t stride = 1;
  int64_t blocks = 0;
  /// Every (m + 1)-th output sample is kept.
  int64_t m = 0;
  /// The extents of the result.
  std::vector<int> outDims;
};

/// Checks the down-sampling coefficient and the dimension (the last one when
/// none is given; a scalar is an error) and lays out the lanes. An extent of
/// 0 gives an empty result.
std::optional<FunMsg> FindFilterLanes(std::span<const int> dims, const int* dimension, const int* m,
                                      FilterLanes& lanes);

/// Filters every lane of x (forward-backward when the filter says so, from
/// z0 when it is given) and keeps samples 0, m + 1, ... of each in out
/// (lanes.outDims elements). Errors: a lane too short for forward-backward
/// filtering, a z0 whose length is not the filter order.
std::optional<FunMsg> FilterAlongDimension(DataIO::CFilterDirectFormIITransposed& filter, const FilterLanes& lanes,
                                           const double* x, const FilterMember& z0, double* out);

}  // namespace AMath
