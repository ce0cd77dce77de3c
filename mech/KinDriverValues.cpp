#include "mech/KinDriverValues.h"

#include <cmath>

namespace AMech {

void SimpleDriverValues(const double* p, const double* v, const double* a, int components, double t, int order,
                        double* out) {
  for (int i = 0; i < components; ++i) {
    switch (order) {
      case 0:
        out[i] = (a[i] * 0.5 * t + v[i]) * t + p[i];
        break;
      case 1:
        out[i] = t * a[i] + v[i];
        break;
      default:
        out[i] = a[i];
    }
  }
}

void PolynomialDriverValues(const double* coef, int components, int m, double t, int order, double* out) {
  for (int i = 0; i < components; ++i) {
    const double* c = coef + static_cast<long>(i) * m;
    double sum = 0.0;
    // Horner's rule from the highest power down; the factor of each
    // coefficient is its power's falling factorial of the order.
    for (int k = m - 1; k >= order; --k) {
      double factor = 1.0;
      for (int q = 0; q < order; ++q) factor *= k - q;
      sum = sum * t + factor * c[k];
    }
    out[i] = sum;
  }
}

void CFourierDriverValues::Configure(FourierSeriesType type, double w, const double* a, const double* b, int components,
                                     int n) {
  type_ = type;
  w_ = w;
  components_ = components;
  n_ = n;
  const size_t size = static_cast<size_t>(components) * n;
  cosCoef_.assign(size, 0.0);
  sinCoef_.assign(size, 0.0);
  for (size_t k = 0; k < size; ++k) {
    switch (type) {
      case FourierSeriesType::CosSin:
        cosCoef_[k] = a[k];
        sinCoef_[k] = b[k];
        break;
      case FourierSeriesType::Cos:  // a cos(x + b) = a cos b cos x - a sin b sin x
        cosCoef_[k] = a[k] * std::cos(b[k]);
        sinCoef_[k] = -a[k] * std::sin(b[k]);
        break;
      case FourierSeriesType::Sin:  // a sin(x + b) = a sin b cos x + a cos b sin x
        cosCoef_[k] = a[k] * std::sin(b[k]);
        sinCoef_[k] = a[k] * std::cos(b[k]);
        break;
    }
  }
  cos_.assign(n, 1.0);
  sin_.assign(n, 0.0);
  timeSet_ = false;
}

void CFourierDriverValues::SetTime(double t) {
  if (timeSet_ && t == t_) return;
  for (int j = 1; j < n_; ++j) {
    const double x = j * w_ * t;
    cos_[j] = std::cos(x);
    sin_[j] = std::sin(x);
  }
  t_ = t;
  timeSet_ = true;
}

void CFourierDriverValues::Evaluate(double t, int order, double* out) {
  SetTime(t);
  for (int i = 0; i < components_; ++i) {
    const double* c = cosCoef_.data() + static_cast<long>(i) * n_;
    const double* s = sinCoef_.data() + static_cast<long>(i) * n_;
    // The constant term has frequency 0: it is in the value only.
    double sum = order == 0 && n_ > 0 ? c[0] : 0.0;
    for (int j = 1; j < n_; ++j) {
      const double jw = j * w_;
      switch (order) {
        case 0:
          sum += c[j] * cos_[j] + s[j] * sin_[j];
          break;
        case 1:
          sum += jw * (s[j] * cos_[j] - c[j] * sin_[j]);
          break;
        default:
          sum -= jw * jw * (c[j] * cos_[j] + s[j] * sin_[j]);
      }
    }
    out[i] = sum;
  }
}

}  // namespace AMech
