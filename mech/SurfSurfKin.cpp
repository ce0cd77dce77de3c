/*
 * Keeps the poses of two rigid surfaces and hands out contact results that are computed only when
 * asked for. Storing a changed pose clears the evaluated flag, and the next point or patch getter
 * calls Evaluate, which a derived class supplies and which refills the result lists. The depth
 * statistics, the sum and the printing functions do not evaluate: they read the lists as the last
 * evaluation left them. The relative pose is formed once both poses have been set.
 */
#include "mech/SurfSurfKin.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace AMech {

ASurfSurfKin::ASurfSurfKin(const Surface& master, const Surface& slave, const ContactPressureFunction* pressure,
                           double minDepth, double maxDepth)
    : master_(master), slave_(slave), pressure_(pressure), minDepth_(minDepth), maxDepth_(maxDepth) {
  nV_ = master.GetNumVertices();
  nT_ = master.GetNumTriangles();
  vertices_ = master.GetVertices();
  vertexNormals_ = master.GetVertexNormals();
  triangles_ = master.GetTriangles();
  for (int32_t t = 0; t < nT_; ++t) {
    double c[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) c[k] += vertices_[3 * size_t(triangles_[3 * t + i]) + k] / 3;
    for (int i = 0; i < 3; ++i) {
      const double* v = vertices_ + 3 * size_t(triangles_[3 * t + i]);
      // The limit is twice the largest distance from a triangle's centroid to one of its corners.
      // Corners (0,0), (3,0), (0,3) have their centroid at (1,1) and a largest distance of 2.236,
      // giving 4.472. A longer move of the master counts as a jump.
      jumpLimit_ = std::max(jumpLimit_, 2 * std::hypot(v[0] - c[0], v[1] - c[1], v[2] - c[2]));
    }
  }
  globalPositions_.reserve(3 * size_t(nV_));
  globalNormals_.reserve(3 * size_t(nV_));
  pressures_.reserve(size_t(nV_));
}

ASurfSurfKin::~ASurfSurfKin() = default;

bool ASurfSurfKin::StorePose(double* r0, double* A0, bool known, const double* r, const double* A, bool reset) {
  if (reset) evaluated_ = false, jump_ = true;
  // A pose not yet known counts as rotated by a huge amount, so the first one is stored even if it
  // equals the initial zeros.
  double rotation = 1e300;
  if (known) {
    rotation = 0;
    for (int i = 0; i < 9; ++i) rotation = std::max(rotation, std::fabs(A0[i] - A[i]));
  }
  const double displacement = std::hypot(r0[0] - r[0], r0[1] - r[1], r0[2] - r[2]);
  // The comparison is with the last stored pose, not the last one passed in, so tiny steps add up
  // until they exceed the limit.
  if (!(displacement > 1e-15 || rotation > 1e-15)) return false;
  std::copy(r, r + 3, r0);
  std::copy(A, A + 9, A0);
  evaluated_ = false;
  jump_ = displacement > jumpLimit_;
  return true;
}

void ASurfSurfKin::SetMasterPose(const double* r, const double* A, bool reset) {
  StorePose(rm_, Am_, masterKnown_, r, A, reset);
  // StorePose needs the old value of masterKnown_, so the flag is raised only at the end.
  if (slaveKnown_) UpdateRelativePose();
  masterKnown_ = true;
}

void ASurfSurfKin::SetSlavePose(const double* r, const double* A, bool reset) {
  if (StorePose(rs_, As_, slaveKnown_, r, A, reset)) jump_ = false;
  if (masterKnown_) UpdateRelativePose();
  slaveKnown_ = true;
}

// Maps master coordinates to slave coordinates as R_ p + t_, with R_ = As^T Am and t_ = As^T (rm -
// rs). With both rotations the identity, rm = (0,0,5) and rs = (0,0,2), t_ is (0,0,3).
void ASurfSurfKin::UpdateRelativePose() {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) R_[3 * i + j] = As_[i] * Am_[j] + As_[3 + i] * Am_[3 + j] + As_[6 + i] * Am_[6 + j];
  const double d[3] = {rm_[0] - rs_[0], rm_[1] - rs_[1], rm_[2] - rs_[2]};
  Mul(As_, d, t_, true);
}

int ASurfSurfKin::GetNumContactPoints() {
  Evaluate();
  return numPoints_;
}
int ASurfSurfKin::GetNumPatches() {
  Evaluate();
  return numPatches_;
}
int ASurfSurfKin::GetPatchSize(int patch) {
  Evaluate();
  return patchSizes_[size_t(patch)];
}
int ASurfSurfKin::GetPatchPoint(int patch, int k) {
  Evaluate();
  // With patch starts 0 and 4, point 2 of patch 1 is contact point 6.
  return patchStarts_[size_t(patch)] + k;
}
void ASurfSurfKin::GetContactPointPos(double* out, int point) {
  Evaluate();
  std::copy_n(pointPositions_[size_t(point)], 3, out);
}
void ASurfSurfKin::GetContactPointNormal(double* out, int point) {
  Evaluate();
  std::copy_n(pointNormals_[size_t(point)], 3, out);
}
// The auxiliary lists are never filled by the vertex-distance kind: 0 then.
double ASurfSurfKin::GetAuxValueA(int point) {
  Evaluate();
  return size_t(point) < auxA_.size() ? auxA_[size_t(point)] : 0.0;
}
double ASurfSurfKin::GetAuxValueB(int point) {
  Evaluate();
  return size_t(point) < auxB_.size() ? auxB_[size_t(point)] : 0.0;
}
double ASurfSurfKin::GetContactPointDepth(int point) {
  Evaluate();
  return depths_[size_t(point)];
}

double ASurfSurfKin::GetAuxValueASum() const {
  double sum = 0;
  for (double a : auxA_) sum += a;
  return sum;
}

double ASurfSurfKin::GetMaxDepth() const {
  double m = 0;
  for (int i = 0; i < numPoints_; ++i) m = std::max(m, depths_[size_t(i)]);
  return m;
}

double ASurfSurfKin::GetMeanDepth() const {
  double sum = 0;
  for (int i = 0; i < numPoints_; ++i) sum += depths_[size_t(i)];
  return sum / numPoints_;
}

void ASurfSurfKin::PrintContactPoints() {
  std::ostream& log = GetStream();
  log << "master contact points: ";
  for (int i = 0; i < numPoints_; ++i) log << contactVertices_[size_t(i)] << " ";
  log << std::endl;
}

void ASurfSurfKin::PrintVertexHints(const int* vertices, std::FILE* file) const {
  for (const int* v = vertices; *v >= 0; ++v) {
    const double first = locations_[kSurfaceLocationSize * size_t(*v)];
    const int s = state_[size_t(*v)];
    // A vertex in a patch prints plainly, one evaluated without contact (-1) after a minus sign,
    // and one not evaluated (-2) in brackets.
    std::fprintf(file, s >= 0 ? "%f, " : s == -1 ? "-%f, " : "(%f), ", first);
  }
  std::fprintf(file, "\n");
}

// Leaves state_, locations_ and everInContact_ alone, since the next evaluation builds on them.
// The lists of pointers own nothing, so clearing them frees no element.
void ASurfSurfKin::ClearResults() {
  numPoints_ = numPatches_ = 0;
  pointPositions_.clear();
  pointNormals_.clear();
  auxA_.clear();
  auxB_.clear();
  depths_.clear();
  patchStarts_.clear();
  patchSizes_.clear();
  contactVertices_.clear();
  closestPoints_.clear();
  elements_.clear();
  globalPositions_.clear();
  globalNormals_.clear();
  pressures_.clear();
  globalDirections_.clear();
  distances_.clear();
}

}  // namespace AMech
