#pragma once
/// The shape of a drawn muscle, without scene or script: tendon parts at
/// both ends, a short blend from tendon to belly colour at each belly end,
/// and a belly whose width follows a half sine of 100 samples, thinned to
/// those a straight run between them cannot replace.
///
/// A shaper keeps its profile between builds and thins it again only when
/// its amplitude changes; the lists a build works through are the
/// thread's, shared by every shaper.

#include <array>
#include <span>
#include <vector>

#include "scene/ASGPLine.h"

namespace drawlayout {

/// Width of the tendon parts and the floor of the belly profile.
inline constexpr double kTendonWidth = 0.0025;
inline constexpr int kProfileSamples = 100;

struct AMuscleShapeInput {
  /// Tendon lengths at the origin and insertion ends.
  double T0 = 0.0;
  double T1 = 0.0;
  /// The current fibre length; with the tendons it sets the blend length.
  double Lm = 0.0;
  /// Diameter of the belly's middle: 2 B a0.
  double amplitude = 0.0;
  std::array<double, 3> belly{0.0, 0.0, 1.0};
  std::array<double, 3> tendon{0.70703125, 0.40234375, 0.40234375};
  double opacity = 1.0;
};

class AMuscleShaper {
 public:
  using Point = std::array<double, 3>;

  /// The tube records along the points (repeats and straight runs already
  /// dropped). Fewer than two points give none.
  void Build(std::span<const Point> points, const AMuscleShapeInput& in, std::vector<asg::TubePoint>& out);

  /// The profile of the last build: samples, -1 where thinned out.
  const std::array<double, kProfileSamples>& GetProfile() const { return profile_; }
  /// Thins the profile of amplitude A (kept while A stays the same).
  void MakeProfile(double amplitude);

 private:
  struct Record {
    Point position{};
    std::array<double, 3> colour{};
    double L = 0.0;
    double width = kTendonWidth;
    /// 0 a path point; 1 to 4 the transition points in path order.
    int tag = 0;
  };
  Record Between(const Record& a, const Record& b, double L) const;
  int NextKept(int j) const;

  std::array<double, kProfileSamples> profile_{};
  /// For each sample, the next one kept (kProfileSamples past the last):
  /// made with the profile, so that laying it out walks no dropped samples.
  std::array<unsigned char, kProfileSamples> nextKept_ = [] {
    std::array<unsigned char, kProfileSamples> next{};
    for (int k = 0; k < kProfileSamples; ++k) next[k] = static_cast<unsigned char>(k + 1);
    return next;
  }();
  double profileAmplitude_ = -1.0;
};

/// Total length of the polyline.
double PathLength(std::span<const std::array<double, 3>> points);

}  // namespace drawlayout
