#pragma once
/// Helpers shared by the numerical tests: element-wise comparison of two
/// routes to the same result, and seeded random matrices.

#include <cstdint>
#include <string>
#include <vector>

#include "math/MatrixCCS.h"
#include "math/MatrixFC.h"

namespace osmira::test {

/// Expects equal sizes and |a - b| <= tol * max(1, max |b|) element by
/// element in storage order; names the first element that differs.
void ExpectMatrixNear(const AMath::LinAlg::MatrixF<double>& a, const AMath::LinAlg::MatrixF<double>& b, double tol);
void ExpectMatrixNear(const std::vector<double>& a, const std::vector<double>& b, double tol);

/// A rows x cols matrix of uniform numbers in [-1, 1) from a fixed seed.
AMath::LinAlg::MatrixFC<double> RandomMatrix(int rows, int cols, uint32_t seed);
/// A symmetric positive definite n x n matrix (B * B^T + n * I) from a fixed seed.
AMath::LinAlg::MatrixFC<double> RandomSpdMatrix(int n, uint32_t seed);
/// The lower triangle of a dense symmetric matrix, sparse (rows ascending).
AMath::LinAlg::MatrixCCS<double> LowerTriangle(const AMath::LinAlg::MatrixFC<double>& M);

/// A Matrix Market file of the test data folder as a compressed-column
/// matrix with ascending rows; a symmetric file gives its lower triangle, or
/// both triangles when bothTriangles is set.
AMath::LinAlg::MatrixCCS<double> ReadMatrixMarket(const std::string& name, bool bothTriangles);

}  // namespace osmira::test
