#pragma once
/// The force laws of the three-element muscle model: force-length and
/// force-velocity factors of the contractile element, the tendon law and its
/// inverse, the parallel elastic law and the energy stored in an exponential
/// spring. Plain numerics over the model's parameters; lengths in metres,
/// velocities in metres per second (positive when lengthening), forces in
/// newtons, angles in radians.

/// The parameters the model takes at its DesignVar validation.
struct AMuscle3EParameters {
  double F0 = 0.0;
  double Lf0 = 0.0;
  double Gamma0 = 0.0;
  double Epsilon0 = 0.05;
  double Lt0 = 0.0;
  double Fcfast = 0.5;
  double Jt = 3.0;
  double Jpe = 3.0;
  double K1 = 2.0;
  double K2 = 8.0;
  double PEFactor = 5.0;
  /// The older pennation formulas: the power form of the force-length
  /// factor at every angle.
  bool LegacyPennation = false;
};

class AMuscle3ELaws {
 public:
  AMuscle3ELaws() { Set(AMuscle3EParameters{}); }
  explicit AMuscle3ELaws(const AMuscle3EParameters& parameters) { Set(parameters); }

  /// Takes the parameters and the constants derived from them.
  void Set(const AMuscle3EParameters& parameters);
  const AMuscle3EParameters& GetParameters() const { return p_; }

  /// sin(Gamma0) * Lf0: the fibres keep this thickness at every length.
  double GetFiberThickness() const { return h_; }
  /// The tendon length at which the tendon carries F0.
  double GetTendonLengthAtF0() const { return ltF_; }
  /// The largest shortening speed of the fibres.
  double GetMaxVelocity() const { return vMax_; }
  /// The lengthening speed above which the force-velocity factor stays put.
  double GetVelocityCap() const { return vCap_; }

  /// Force-length factor of a fibre of length L at the angle beta.
  double ForceLength(double length, double beta) const;
  /// Force-velocity factor: 1 at rest, 0 at -Vmax, constant above the cap.
  double ForceVelocity(double velocity) const;
  /// Tendon force at a tendon length: linear and negative below the slack
  /// length, exponential up to the length at F0, linear beyond.
  double TendonForce(double lt) const;
  /// Tendon length for a force; the slack length for forces not above 0.
  double TendonLength(double force) const;
  /// Force of the parallel elastic element at a fibre length.
  double ParallelForce(double lf) const;
  /// The integral from a to x of the exponential spring law that rises from
  /// 0 at a to force at b with the shape constant j; valid on both sides of
  /// a.
  static double SpringEnergy(double x, double a, double b, double force, double j);

 private:
  AMuscle3EParameters p_;
  double h_ = 0.0;
  double ltF_ = 0.0;
  double d_ = 0.0;
  double e_ = 0.0;
  double vMax_ = 0.0;
  double a_ = 0.0;
  double vCap_ = 0.0;
  // Slope of the tendon law at and beyond ltF_, and of its negative branch.
  double upperSlope_ = 0.0;
  double lowerSlope_ = 0.0;
  double expJpeMinusOne_ = 0.0;
  // The exponential laws as exp(rate * stretch) - 1 times scale.
  double tendonRate_ = 0.0;
  double tendonScale_ = 0.0;
  double parallelRate_ = 0.0;
  double parallelScale_ = 0.0;
};
