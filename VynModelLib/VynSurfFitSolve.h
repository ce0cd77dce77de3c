#pragma once
/// The numerics of the fitted surfaces, free of script objects: a cylinder
/// axis and circle, an ellipsoid (sphere, axis-symmetric, axis-aligned or
/// general quadric) and a plane, fitted by least squares through normal
/// equations to points given row by row (x, y, z). Each fit answers null or
/// the text of the error that stopped it; on an error the result is not to
/// be used.

#include <cstdint>

namespace surffit {

inline constexpr const char* kNoPoints = "Number of points should be positive.";
inline constexpr const char* kSolveFailed =
    "Failed to solve internal system of equations. Please check your input to avoid singularities.";
inline constexpr const char* kEigenFailed =
    "Failed to find eigen values and vectors. Please check your input to avoid singularities.";
inline constexpr const char* kNoCircle =
    "The fitted radius is not a positive finite number: the points describe no circle around an axis.";
inline constexpr const char* kNoEllipsoid =
    "The fitted radii are not positive finite numbers: the points describe no ellipsoid.";
inline constexpr const char* kNoNormal = "The normal of the plane is not a nonzero finite vector.";

/// The rotation (row by row) whose third column is the unit vector u; the
/// identity when u lies within x² + y² <= 1e-6 of the z axis.
void RotationFromAxis(const double u[3], double R[9]);

struct ACylinderFit {
  double mean[3];
  /// Row k: the eigenvector of the k-th smallest eigenvalue of the scatter.
  double eigenvectors[9];
  double axes[9];
  /// Centre of the lower end of the cylinder of the given length whose
  /// middle lies at the level of the mean.
  double lowerEnd[3];
  double radius;
};

/// projection receives n rows: the centred points in the axes of the fit,
/// with z = 0. With fixedDirection the axis is direction (normalised), else
/// the direction of largest spread.
const char* FitCylinder(const double* points, int64_t n, bool fixedDirection, const double direction[3], double length,
                        double* projection, ACylinderFit& out);

enum class EEllipsoidModel { Sphere, AxisSymmetric, AxisAligned, General };

struct AEllipsoidFit {
  double centre[3];
  double radii[3];
  /// Row k: the unit semi-axis direction of radius k.
  double axes[9];
};

/// axis (0-2) is the symmetry axis of the axis-symmetric model.
const char* FitEllipsoid(const double* points, int64_t n, EEllipsoidModel model, int axis, AEllipsoidFit& out);

struct APlaneFit {
  double point[3];
  double axes[9];
};

/// With fixedNormal the plane's normal is normal; with fixedPoint it passes
/// through point (weight 1000) and point is the plane's point, else the
/// mean of the points.
const char* FitPlane(const double* points, int64_t n, bool fixedNormal, const double normal[3], bool fixedPoint,
                     const double point[3], APlaneFit& out);

}  // namespace surffit
