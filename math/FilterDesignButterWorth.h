#pragma once
/// Butterworth filter designs: the analog prototype scaled to a prewarped
/// cut-off and mapped by the bilinear transform (low-pass), and the digital
/// frequency transformations of that low-pass into high-pass, band-pass and
/// band-stop filters. Frequencies are fractions of the Nyquist frequency.
/// The classes check neither order nor frequencies; their callers do.

#include <cstdint>

#include "math/FilterDirectFormIITransposed.h"

namespace AMath::DataIO {

/// Common base of the designs; it filters like the plain filter.
class CFilterDesignBase : public CFilterDirectFormIITransposed {
 public:
  ~CFilterDesignBase() override = default;

 protected:
  CFilterDesignBase() = default;
};

/// Order-N low-pass with A[0] = 1 and N + 1 coefficients each.
class CFilterDesignLowPassButterWorth : public CFilterDesignBase {
 public:
  /// wp is the prewarped cut-off tan(pi Wn / 2); zi holds N values.
  CFilterDesignLowPassButterWorth(int32_t N, double wp, const double* zi, bool forwardBackward);
  /// With automatic on, the stored state is the steady state of a unit step.
  CFilterDesignLowPassButterWorth(int32_t N, double wp, bool automatic, bool forwardBackward);
  ~CFilterDesignLowPassButterWorth() override = default;

 protected:
  /// Replaces the low-pass prototype (cut-off wp) by the substitution
  /// z^-1 -> r(z^-1) / s(z^-1), both polynomials of degree d (d + 1
  /// coefficients, lowest power first), then stores the result with zi, or
  /// with the automatic initial state when zi is null and automatic is on.
  void Transform(double wp, const double* r, const double* s, int d, const double* zi, bool automatic);
};

/// Order-N high-pass at the normalised cut-off wn (prewarped here).
class CFilterDesignHighPassButterWorth : public CFilterDesignLowPassButterWorth {
 public:
  CFilterDesignHighPassButterWorth(int32_t N, double wn, const double* zi, bool forwardBackward);
  CFilterDesignHighPassButterWorth(int32_t N, double wn, bool automatic, bool forwardBackward);
  ~CFilterDesignHighPassButterWorth() override = default;

 private:
  void Build(double wn, const double* zi, bool automatic);
};

/// Band-pass of order 2N between the normalised edges w[0] < w[1]; zi holds
/// 2N values.
class CFilterDesignBandPassButterWorth : public CFilterDesignLowPassButterWorth {
 public:
  CFilterDesignBandPassButterWorth(int32_t N, const double* w, const double* zi, bool forwardBackward);
  CFilterDesignBandPassButterWorth(int32_t N, const double* w, bool automatic, bool forwardBackward);
  ~CFilterDesignBandPassButterWorth() override = default;

 private:
  void Build(const double* w, const double* zi, bool automatic);
};

/// Band-stop of order 2N between the normalised edges w[0] < w[1].
class CFilterDesignBandStopButterWorth : public CFilterDesignLowPassButterWorth {
 public:
  CFilterDesignBandStopButterWorth(int32_t N, const double* w, const double* zi, bool forwardBackward);
  CFilterDesignBandStopButterWorth(int32_t N, const double* w, bool automatic, bool forwardBackward);
  ~CFilterDesignBandStopButterWorth() override = default;

 private:
  void Build(const double* w, const double* zi, bool automatic);
};

}  // namespace AMath::DataIO
