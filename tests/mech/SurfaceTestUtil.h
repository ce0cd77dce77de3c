#pragma once
// Finite-difference checks shared by the surface tests.

#include <gtest/gtest.h>

#include "mech/SurfaceParametric.h"

namespace mechtest {

/// Point, point derivatives, second derivatives, normal parameter
/// derivatives and tangent derivatives of the surface at the location
/// against central differences with step h in the parameters.
void ExpectDerivativesMatchDifferences(const AMech::ParamSurf& surface, const double* location, double h, double tol);
/// The normal derivative at the closest point of q against central
/// differences of the normal at the closest points of q +- h e_j.
void ExpectNormalDerivativeMatchesDifferences(const AMech::ParamSurf& surface, const double* q, double h, double tol);
/// The curvature matrix against the second fundamental form built from
/// central differences of the normal in the parameters.
void ExpectCurvatureMatchesDifferences(const AMech::ParamSurf& surface, const double* location, double h, double tol);
/// Entry-wise comparison of n doubles.
void ExpectArrayNear(const double* a, const double* b, int n, double tol, const char* what);

}  // namespace mechtest
