#include "VynModelLib/Draw/MuscleShape.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace drawlayout {

namespace {

constexpr double kTolerance = 1e-7;
// The bound atan x + tol may not pass: just below pi / 2, so its tangent
// stays finite.
constexpr double kSteepest = 1.5707962267948965;

double Distance(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  const double x = b[0] - a[0];
  const double y = b[1] - a[1];
  const double z = b[2] - a[2];
  return std::sqrt(x * x + y * y + z * z);
}

std::array<double, 3> Mix(const std::array<double, 3>& a, const std::array<double, 3>& b, double t) {
  return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}

// What every profile shares, computed once with the very expressions the
// thinning would otherwise evaluate per sample: the half sine, the angle
// tolerance's tangent by distance from the last kept sample, and the
// quotients m / j of the slope test.
struct AProfileTables {
  std::array<double, kProfileSamples> sine{};
  std::array<double, kProfileSamples> tolerance{};
  std::array<std::array<unsigned char, kProfileSamples>, kProfileSamples> quotient{};

  AProfileTables() {
    const int n = kProfileSamples;
    for (int k = 0; k < n; ++k) sine[k] = std::sin(k * std::numbers::pi / (n - 1));
    for (int i = 1; i < n; ++i) tolerance[i] = std::tan(0.001 / i);
    for (size_t m = 1; m < quotient.size(); ++m)
      for (size_t j = 1; j <= m; ++j) quotient[m][j] = static_cast<unsigned char>(m / j);
  }
};

const AProfileTables& ProfileTables() {
  static const AProfileTables tables;
  return tables;
}

}  // namespace

double PathLength(std::span<const std::array<double, 3>> points) {
  double s = 0.0;
  for (size_t k = 1; k < points.size(); ++k) s += Distance(points[k - 1], points[k]);
  return s;
}

void AMuscleShaper::MakeProfile(double amplitude) {
  if (amplitude == profileAmplitude_) return;
  profileAmplitude_ = amplitude;
  const int n = kProfileSamples;
  const AProfileTables& tables = ProfileTables();
  std::array<double, kProfileSamples> v{};
  for (int k = 0; k < n; ++k) v[k] = std::max(kTendonWidth, tables.sine[k] * amplitude);
  profile_ = v;
  // Drop each sample whose neighbours' slopes, seen from the last kept one,
  // all stay within a small angle of the chord to the next sample.
  int a = 0;
  double D = v[0];
  // Room for the longest run at once: a profile thinned anew at every step
  // would otherwise grow the list now and then for as long as it runs.
  thread_local std::vector<double> slopes;
  slopes.reserve(kProfileSamples);
  slopes.clear();
  for (int k = 1; k < n; ++k) {
    if (k == n - 1) break;
    slopes.push_back((v[k] - D) / (k - a));
    const double x = (v[k + 1] - D) / (k + 1 - a);
    // tan(atan x +- tol), tol = 0.001 / (k + 1 - a), by the addition
    // theorem: no arc tangent. A denominator not above 0 means the angle
    // passed +-pi / 2.
    const double t = tables.tolerance[k + 1 - a];
    const double upper = 1.0 - x * t > 0.0 ? (x + t) / (1.0 - x * t) : std::tan(kSteepest);
    const double lower = 1.0 - x * t > 0.0 && 1.0 + x * t <= 0.0 ? -std::tan(kSteepest) : (x - t) / (1.0 + x * t);
    const size_t m = slopes.size();
    bool drop = true;
    for (size_t j = 1; j <= m && drop; ++j) {
      const double test = (slopes[j - 1] - x) / static_cast<double>(tables.quotient[m][j]) + x;
      drop = test >= lower && test <= upper;
    }
    if (drop) {
      profile_[k] = -1.0;
    } else {
      a = k;
      D = v[k];
      slopes.clear();
    }
  }
  int next = n;
  for (int k = n; k-- > 0;) {
    nextKept_[k] = static_cast<unsigned char>(next);
    if (profile_[k] >= 0.0) next = k;
  }
}

int AMuscleShaper::NextKept(int j) const { return j < 0 ? 0 : nextKept_[j]; }

AMuscleShaper::Record AMuscleShaper::Between(const Record& a, const Record& b, double L) const {
  const double span = b.L - a.L;
  const double u = span > 0.0 ? std::clamp((L - a.L) / span, 0.0, 1.0) : 0.0;
  Record r;
  r.position = Mix(a.position, b.position, u);
  r.colour = Mix(a.colour, b.colour, u);
  r.L = L;
  return r;
}

void AMuscleShaper::Build(std::span<const Point> points, const AMuscleShapeInput& in,
                          std::vector<asg::TubePoint>& out) {
  out.clear();
  // Kept per shaper, the lists of hundreds of muscles were so many cache
  // lines walked afresh at every refresh.
  thread_local std::vector<Record> records;
  records.clear();
  if (points.size() < 2) return;
  const double T0 = in.T0;
  const double T1 = in.T1;
  const double S = PathLength(points);
  const double Lb = S - T0 - T1;
  const auto emit = [&](const Record& r) {
    asg::TubePoint t;
    t.position = r.position;
    t.colour = {r.colour[0], r.colour[1], r.colour[2], in.opacity};
    t.width = r.width;
    out.push_back(t);
  };
  // A path no longer than its tendons is all tendon.
  if (!(Lb > 0.0)) {
    for (const Point& p : points) emit({p, in.tendon, 0.0, kTendonWidth, 0});
    return;
  }
  const double d = 0.2 * std::min(T1, std::min(T0, std::fabs(in.Lm)));
  const double g = d / 2.0;
  const bool origin = T0 > kTolerance;
  const bool insertion = T1 > kTolerance && S > T0 + T1;

  // The transition points in path order, then the path walked once.
  std::array<std::pair<double, int>, 4> targets{};
  size_t count = 0;
  if (origin) {
    targets[count++] = {T0 - g, 1};
    targets[count++] = {T0 + g, 2};
  }
  if (insertion) {
    targets[count++] = {S - (T1 + g), 3};
    targets[count++] = {S - (T1 - g), 4};
  }
  // At most four: an insertion sort, stable and without a buffer.
  for (size_t i = 1; i < count; ++i)
    for (size_t j = i; j > 0 && targets[j].first < targets[j - 1].first; --j) std::swap(targets[j], targets[j - 1]);
  size_t next = 0;
  double L = 0.0;
  for (size_t k = 0; k < points.size(); ++k) {
    if (k > 0) {
      const double L1 = L + Distance(points[k - 1], points[k]);
      Record a{points[k - 1], {}, L, kTendonWidth, 0};
      Record b{points[k], {}, L1, kTendonWidth, 0};
      while (next < count && targets[next].first <= L1) {
        Record r = Between(a, b, targets[next].first);
        r.tag = targets[next].second;
        records.push_back(r);
        ++next;
      }
      L = L1;
    }
    records.push_back({points[k], {}, L, kTendonWidth, 0});
  }

  // Colours by length along the path.
  const double e = kTolerance;
  const auto blend = [&](double t) { return Mix(in.tendon, in.belly, std::clamp(t, 0.0, 1.0)); };
  for (size_t i = 0; i < records.size(); ++i) {
    Record& r = records[i];
    if (i == 0) {
      r.colour = origin ? in.tendon : in.belly;
      continue;
    }
    r.colour = in.belly;
    const double x = r.L;
    if (origin) {
      if (d > 0.0) {
        if (x < T0 - g + e)
          r.colour = in.tendon;
        else if (x > T0 - g - e && x < T0 + g + e)
          r.colour = blend((x - (T0 - g)) / d);
      } else if (r.tag != 2 && x < T0 + e) {
        // No fibre length, no blend: the switch lies between the two
        // transition points at T0.
        r.colour = in.tendon;
      }
    }
    if (insertion) {
      if (d > 0.0) {
        if (x > S - (T1 + g) - e && x < S - (T1 - g) + e)
          r.colour = blend((S - x - (T1 - g)) / d);
        else if (x > S - (T1 - g) - e)
          r.colour = in.tendon;
      } else if (r.tag != 3 && x > S - T1 - e) {
        r.colour = in.tendon;
      }
    }
  }

  // The belly profile laid onto the records between T0 and S - T1.
  MakeProfile(std::isfinite(in.amplitude) ? in.amplitude : 0.0);
  // Each record goes out as it is placed; the last one placed is where the
  // next samples start from.
  Record last;
  const auto place = [&](const Record& r) {
    emit(r);
    last = r;
  };
  int placed = -1;
  bool started = false;
  for (size_t i = 0; i < records.size(); ++i) {
    Record r = records[i];
    r.width = kTendonWidth;
    if (i > 0 && r.L > T0 && placed < kProfileSamples - 1) {
      if (!started) {
        started = true;
        if (origin) {
          Record s = Between(last, r, T0);
          s.width = profile_[0];
          place(s);
          placed = 0;
        }
      }
      const Record a = last;
      const double limit = (std::min(Lb, r.L - T0) * (kProfileSamples - 1) + 1e-7) / Lb;
      for (int j = placed < 0 ? 0 : NextKept(placed); j < kProfileSamples && j <= limit; j = NextKept(j)) {
        Record s = Between(a, r, T0 + j * Lb / (kProfileSamples - 1));
        s.width = profile_[j];
        place(s);
        placed = j;
      }
      if (placed < kProfileSamples - 1) {
        const int b = NextKept(placed);
        const double pa = placed * Lb / (kProfileSamples - 1);
        const double pb = b * Lb / (kProfileSamples - 1);
        const double p = std::min(Lb, r.L - T0);
        r.width = profile_[placed] + (profile_[b] - profile_[placed]) * (p - pa) / (pb - pa);
      }
    }
    place(r);
  }
  // Without an insertion tendon the last path point is the last sample.
  if (T1 < kTolerance && out.size() > 1) out.pop_back();
}

}  // namespace drawlayout
