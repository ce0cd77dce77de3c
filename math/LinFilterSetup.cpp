/*
 * Builds filters from user coefficients or from a Butterworth specification and runs them over a
 * row-major array along one dimension. A specification goes through its checks first; they also
 * fill the normalised cut-offs, which the design step reads without testing them again. Filtering
 * likewise needs the lane layout worked out beforehand, since its loop takes every offset, stride
 * and output length from there. An empty optional means success, while the Butterworth route
 * returns a list because warnings can accompany a filter that is kept.
 */
#include "math/LinFilterSetup.h"

#include <algorithm>
#include <cmath>

#include "math/FilterDesignButterWorth.h"

namespace AMath {

namespace {

using DataIO::CFilterDirectFormIITransposed;

constexpr double kPi = 3.141592653589793;
constexpr int kMaxDesignOrder = 150;

bool IsBand(FilterType type) { return type == FilterType::BandPass || type == FilterType::BandStop; }

/// Strictly inside (0, 1); NaN is not.
bool IsNormalisedFrequency(double w) { return w > 0.0 && w < 1.0; }

// Relies on the caller having settled that either W alone or both Fc and Fs are set. w is
// overwritten before the count and range tests, so after an error it may hold rejected values.
std::optional<FunMsg> CheckCutoffs(const FilterDesignSpec& spec, std::vector<double>& w) {
  const bool band = IsBand(spec.type);
  if (spec.Fc.set) {
    // An empty Fc has nothing to convert: it fails the count check as well.
    const size_t count = spec.Fc.values.size();
    if (!band && count != 1) return MakeFunMsg(FunMsgId::FcCountLowHigh);
    if (band && count != 2) return MakeFunMsg(FunMsgId::FcCountBand);
  }
  if (spec.W.set) {
    w.assign(spec.W.values.begin(), spec.W.values.end());
  } else {
    // Cut-offs are fractions of half the sample frequency: Fs = 1000 and Fc = 100 give 100 / 500 =
    // 0.2. An empty or zero Fs makes the quotient infinite or NaN, and the range check below
    // refuses both.
    const double halfFs = 0.5 * (spec.Fs.values.empty() ? 0.0 : spec.Fs.values[0]);
    w.assign({spec.Fc.values[0] / halfFs});
    if (band) w.push_back(spec.Fc.values[1] / halfFs);
  }
  if (!band) {
    if (w.size() != 1) return MakeFunMsg(FunMsgId::WCountLowHigh);
    if (!IsNormalisedFrequency(w[0])) return MakeFunMsg(FunMsgId::WRangeLowHigh);
    return std::nullopt;
  }
  if (w.size() != 2) return MakeFunMsg(FunMsgId::WCountBand);
  if (!IsNormalisedFrequency(w[0]) || !IsNormalisedFrequency(w[1]))
    return MakeFunMsg(spec.W.set ? FunMsgId::WRangeBand : FunMsgId::FcRangeBand);
  if (!(w[0] < w[1])) return MakeFunMsg(spec.W.set ? FunMsgId::WOrderBand : FunMsgId::FcOrderBand);
  return std::nullopt;
}

// Reads w[0], or two values for a band type, without a size test, so w must come from a successful
// check. That check also guarantees that z0 and automatic are not both set.
std::unique_ptr<CFilterDirectFormIITransposed> Design(const FilterDesignSpec& spec, const std::vector<double>& w) {
  const double* zi = spec.z0.set ? spec.z0.values.data() : nullptr;
  const int N = spec.order;
  const bool fb = spec.forwardBackward, automatic = spec.automatic;
  switch (spec.type) {
    case FilterType::LowPass: {
      // The low-pass class takes the pre-warped frequency, the other three take w itself. With w
      // inside (0, 1) the angle stays below pi / 2 and the tangent is finite and positive; w = 0.5
      // gives 1.
      const double wp = std::tan(kPi * w[0] / 2);
      if (zi) return std::make_unique<DataIO::CFilterDesignLowPassButterWorth>(N, wp, zi, fb);
      return std::make_unique<DataIO::CFilterDesignLowPassButterWorth>(N, wp, automatic, fb);
    }
    case FilterType::HighPass:
      if (zi) return std::make_unique<DataIO::CFilterDesignHighPassButterWorth>(N, w[0], zi, fb);
      return std::make_unique<DataIO::CFilterDesignHighPassButterWorth>(N, w[0], automatic, fb);
    case FilterType::BandPass:
      if (zi) return std::make_unique<DataIO::CFilterDesignBandPassButterWorth>(N, w.data(), zi, fb);
      return std::make_unique<DataIO::CFilterDesignBandPassButterWorth>(N, w.data(), automatic, fb);
    case FilterType::BandStop:
      if (zi) return std::make_unique<DataIO::CFilterDesignBandStopButterWorth>(N, w.data(), zi, fb);
      return std::make_unique<DataIO::CFilterDesignBandStopButterWorth>(N, w.data(), automatic, fb);
  }
  return nullptr;
}

}  // namespace

std::optional<FunMsg> CreateLinFilter(std::span<const double> A, std::span<const double> B, const FilterMember& z0,
                                      bool automatic, bool forwardBackward,
                                      std::unique_ptr<CFilterDirectFormIITransposed>& filter) {
  if (z0.set && automatic) return MakeFunMsg(FunMsgId::InitialConditionWithAutomatic);
  if (A.empty() || A[0] == 0.0) return MakeFunMsg(FunMsgId::FirstElementZero);
  const int32_t nA = static_cast<int32_t>(A.size()), nB = static_cast<int32_t>(B.size());
  if (z0.set) {
    // Three A and two B coefficients need max(3, 2) - 1 = 2 states. A is known to be non-empty
    // here, so the difference cannot be negative and wrap in the cast.
    if (z0.values.size() != static_cast<size_t>(std::max(nA, nB) - 1))
      return MakeFunMsg(FunMsgId::InitialConditionCount);
    filter =
        std::make_unique<CFilterDirectFormIITransposed>(nA, A.data(), nB, B.data(), z0.values.data(), forwardBackward);
  } else {
    filter = std::make_unique<CFilterDirectFormIITransposed>(nA, A.data(), nB, B.data(), automatic, forwardBackward);
  }
  return std::nullopt;
}

std::optional<FunMsg> CheckFilterDesign(const FilterDesignSpec& spec, std::vector<double>& w) {
  if (spec.z0.set && spec.automatic) return MakeFunMsg(FunMsgId::InitialConditionWithAutomatic);
  // Together these three tests let through just two combinations: W alone, or Fc with Fs. Fs
  // alone, for instance, passes the first two and fails the third.
  if (!spec.Fc.set && !spec.Fs.set && !spec.W.set) return MakeFunMsg(FunMsgId::CutoffNotSpecified);
  if ((spec.Fc.set || spec.Fs.set) && spec.W.set) return MakeFunMsg(FunMsgId::CutoffCombination);
  if (!spec.W.set && !(spec.Fc.set && spec.Fs.set)) return MakeFunMsg(FunMsgId::CutoffIncomplete);
  if (spec.order < 1) return MakeFunMsg(FunMsgId::FilterOrderNotPositive);
  if (spec.order > kMaxDesignOrder) return MakeFunMsg(FunMsgId::FilterOrderTooHigh);
  if (auto msg = CheckCutoffs(spec, w)) return msg;
  if (spec.z0.set) {
    // A band design has twice the states of its nominal order: order 4 expects 8 values for a
    // band-pass and 4 for a low-pass.
    const size_t expected = static_cast<size_t>(spec.order) * (IsBand(spec.type) ? 2 : 1);
    if (spec.z0.values.size() != expected)
      return MakeFunMsg(IsBand(spec.type) ? FunMsgId::Z0CountBand : FunMsgId::Z0CountLowHigh);
  }
  return std::nullopt;
}

FunMsgList CreateButterworthFilter(const FilterDesignSpec& spec, std::vector<double>& w,
                                   std::unique_ptr<CFilterDirectFormIITransposed>& filter) {
  filter.reset();
  if (auto msg = CheckFilterDesign(spec, w)) return {*msg};
  filter = Design(spec, w);
  if (!filter->GetStatus().IsEmpty())
    return {MakeFunMsgText(FunMsgId::FilterStatus, kFunMsgError, filter->GetStatus().what())};
  // Both arrays are read over GetOrder() + 1 entries, which is why the status is tested first. The
  // low and high limits exclude each other, so at most one warning per array is returned.
  const int count = filter->GetOrder() + 1;
  const double bmax = *std::max_element(filter->GetB(), filter->GetB() + count);
  const double amax = *std::max_element(filter->GetA(), filter->GetA() + count);
  FunMsgList warnings;
  if (bmax < 1e-14) warnings.push_back(MakeFunMsg(FunMsgId::NumeratorSmall, kFunMsgWarning));
  if (bmax > 1e14) warnings.push_back(MakeFunMsg(FunMsgId::NumeratorHigh, kFunMsgWarning));
  if (amax < 1e-14) warnings.push_back(MakeFunMsg(FunMsgId::DenominatorSmall, kFunMsgWarning));
  if (amax > 1e14) warnings.push_back(MakeFunMsg(FunMsgId::DenominatorHigh, kFunMsgWarning));
  return warnings;
}

std::optional<FunMsg> FindFilterLanes(std::span<const int> dims, const int* dimension, const int* m,
                                      FilterLanes& lanes) {
  // For dims {2, 3, 4}, dimension 1 and m = 1: n = 3, nOut = 2 / 2 + 1 = 2, stride = 4, blocks =
  // 24 / (4 * 3) = 2 and outDims = {2, 2, 4}. After an error lanes may be partly filled.
  const int k = static_cast<int>(dims.size());
  if (m && *m < 0) return MakeFunMsg(FunMsgId::DownsamplingNegative);
  lanes.m = m ? *m : 0;
  if (dimension) {
    if (*dimension < 0 || *dimension >= k) return MakeFunMsg(FunMsgId::DimensionInvalid);
    lanes.dimension = *dimension;
  } else {
    if (k < 1) return MakeFunMsg(FunMsgId::ScalarCannotBeFiltered);
    lanes.dimension = k - 1;
  }
  const int d = lanes.dimension;
  lanes.n = dims[d];
  // An empty lane stays empty instead of becoming one sample.
  lanes.nOut = lanes.n > 0 ? (lanes.n - 1) / (lanes.m + 1) + 1 : 0;
  lanes.stride = 1;
  for (int i = d + 1; i < k; ++i) lanes.stride *= dims[i];
  int64_t count = 1;
  for (int extent : dims) count *= extent;
  // A positive count implies that stride and n are not zero, so the test also protects the
  // division.
  lanes.blocks = count > 0 ? count / (lanes.stride * lanes.n) : 0;
  lanes.outDims.assign(dims.begin(), dims.end());
  lanes.outDims[d] = static_cast<int>(lanes.nOut);
  return std::nullopt;
}

std::optional<FunMsg> FilterAlongDimension(CFilterDirectFormIITransposed& filter, const FilterLanes& lanes,
                                           const double* x, const FilterMember& z0, double* out) {
  if (lanes.blocks == 0 || lanes.stride == 0) return std::nullopt;
  // Forward-backward filtering needs more than 3 * (GetNA() - 1) samples: with GetNA() = 3, a lane
  // of 6 is refused and one of 7 accepted.
  const bool zeroPhase = filter.IsForwardBackward();
  // The same checks hold for every lane, so the first lane decides.
  if (zeroPhase && 3 * static_cast<int64_t>(filter.GetNA() - 1) >= lanes.n)
    return MakeFunMsg(FunMsgId::DataTooShortForFiltFilt);
  if (z0.set && z0.values.size() != static_cast<size_t>(filter.GetOrder()))
    return MakeFunMsg(FunMsgId::InitialConditionWrongLength);
  const double* state = z0.set ? z0.values.data() : nullptr;
  const size_t n = lanes.n, stride = lanes.stride, step = lanes.m + 1;
  auto run = [&](const double* input, double* output, size_t s) {
    if (zeroPhase)
      filter.FiltFilt(n, input, output, state, s);
    else
      filter.Filter(n, input, output, state, s);
  };
  // Without down-sampling every filtered sample lands where it belongs (the
  // filter gathers a strided lane itself); with it a lane is filtered into a
  // buffer and every step-th sample kept.
  std::vector<double> lane(step > 1 ? n : 0), filtered(lane.size());
  for (int64_t b = 0; b < lanes.blocks; ++b)
    for (size_t j = 0; j < stride; ++j) {
      // Lane j of block b starts here and advances by stride. With dims {2, 3, 4} along dimension
      // 1, b = 1 and j = 2 give 14, so the samples lie at 14, 18 and 22.
      const size_t in = b * stride * n + j;
      if (step == 1) {
        run(x + in, out + in, stride);
        continue;
      }
      // Input and output of a pass share one stride: the lane is copied first.
      for (size_t i = 0; i < n; ++i) lane[i] = x[in + i * stride];
      run(lane.data(), filtered.data(), 1);
      const size_t outBase = b * stride * lanes.nOut + j;
      // Sampling follows the filtering, so dropped samples still influence the kept ones. The last
      // index read, (nOut - 1) * step, is at most n - 1.
      for (int64_t q = 0; q < lanes.nOut; ++q) out[outBase + q * stride] = filtered[q * step];
    }
  return std::nullopt;
}

}  // namespace AMath
