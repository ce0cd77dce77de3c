#pragma once
/// Contact between two rigidly moving surfaces: the master surface is
/// sampled at the vertices of its mesh, the slave surface answers closest
/// points. This base keeps the poses, the relative pose, a view of the
/// master mesh and the result lists of the last evaluation.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <vector>

#include "mech/ContactElement.h"
#include "mech/ContactPressure.h"
#include "mech/Surface.h"

namespace AMech {

class ASurfSurfKin : public CMechObject {
 public:
  /// Both surfaces and the pressure function (none: pressure = depth) are
  /// borrowed and must outlive the object.
  ASurfSurfKin(const Surface& master, const Surface& slave, const ContactPressureFunction* pressure, double minDepth,
               double maxDepth);
  ~ASurfSurfKin() override;

  /// Stores a pose that moved by more than 1e-15; reset forces a fresh
  /// evaluation without warm starts.
  virtual void SetMasterPose(const double* r, const double* A, bool reset);
  virtual void SetSlavePose(const double* r, const double* A, bool reset);

  int GetNumContactPoints();
  int GetNumPatches();
  int GetPatchSize(int patch);
  int GetPatchPoint(int patch, int k);
  void GetContactPointPos(double* out, int point);
  void GetContactPointNormal(double* out, int point);
  double GetAuxValueA(int point);
  double GetContactPointDepth(int point);
  double GetAuxValueB(int point);
  int GetContactVertex(int point) const { return contactVertices_[size_t(point)]; }
  size_t GetNumContactElements() const { return elements_.size(); }
  Element* GetContactElement(size_t i) const { return elements_[i]; }
  const std::vector<double>& GetGlobalPositions() const { return globalPositions_; }
  const std::vector<double>& GetGlobalNormals() const { return globalNormals_; }
  const std::vector<double>& GetPressures() const { return pressures_; }
  const std::vector<double>& GetGlobalDirections() const { return globalDirections_; }
  const std::vector<double>& GetDistances() const { return distances_; }
  double GetAuxValueASum() const;
  /// Largest contact depth, not below 0.
  double GetMaxDepth() const;
  /// Mean contact depth; not a number without contact points.
  double GetMeanDepth() const;
  void PrintContactPoints();
  /// Vertices end at the first negative entry.
  void PrintVertexHints(const int* vertices, std::FILE* file) const;
  virtual void Evaluate() = 0;
  void ClearResults();

  // Every master vertex passes through these at each evaluation: they are
  // inline.
  void SlavePointToMaster(const double* p, double* out) const {
    double g[3];
    Mul(As_, p, g, false);
    for (int k = 0; k < 3; ++k) g[k] += rs_[k] - rm_[k];
    Mul(Am_, g, out, true);
  }
  void MasterPointToSlave(const double* p, double* out) const {
    double g[3];
    Mul(Am_, p, g, false);
    for (int k = 0; k < 3; ++k) g[k] += rm_[k] - rs_[k];
    Mul(As_, g, out, true);
  }
  void SlaveVectorToMaster(const double* v, double* out) const {
    double g[3];
    Mul(As_, v, g, false);
    Mul(Am_, g, out, true);
  }
  void MasterVectorToSlave(const double* v, double* out) const {
    double g[3];
    Mul(Am_, v, g, false);
    Mul(As_, g, out, true);
  }
  void GetSlaveOriginInMaster(double* out) const {
    const double d[3] = {rs_[0] - rm_[0], rs_[1] - rm_[1], rs_[2] - rm_[2]};
    Mul(Am_, d, out, true);
  }

  bool GetJumpFlag() const { return jump_; }
  bool IsEvaluated() const { return evaluated_; }
  double GetJumpLimit() const { return jumpLimit_; }
  const double* GetRelativeRotation() const { return R_; }
  const double* GetRelativePosition() const { return t_; }

 protected:
  /// out = A v (transpose: out = A^T v), A row-major.
  static void Mul(const double* A, const double* v, double* out, bool transpose) {
    double r[3];
    for (int i = 0; i < 3; ++i)
      r[i] = transpose ? A[i] * v[0] + A[3 + i] * v[1] + A[6 + i] * v[2]
                       : A[3 * i] * v[0] + A[3 * i + 1] * v[1] + A[3 * i + 2] * v[2];
    out[0] = r[0], out[1] = r[1], out[2] = r[2];
  }
  void UpdateRelativePose();
  /// Steps shared by both pose setters; returns whether the pose was stored.
  bool StorePose(double* r0, double* A0, bool known, const double* r, const double* A, bool reset);

  const Surface& master_;
  const Surface& slave_;
  const ContactPressureFunction* pressure_;
  double minDepth_, maxDepth_;
  int32_t nV_ = 0, nT_ = 0;
  const double* vertices_ = nullptr;
  const double* vertexNormals_ = nullptr;
  const int32_t* triangles_ = nullptr;
  double jumpLimit_ = 0;

  double rm_[3] = {0, 0, 0}, Am_[9] = {0}, rs_[3] = {0, 0, 0}, As_[9] = {0};
  bool masterKnown_ = false, slaveKnown_ = false;
  double R_[9] = {0}, t_[3] = {0, 0, 0};
  bool evaluated_ = false, jump_ = true;

  std::vector<int> state_;
  std::vector<double> locations_;  // kSurfaceLocationSize per vertex
  std::vector<Element*> elementTable_;

  int numPoints_ = 0, numPatches_ = 0;
  std::vector<const double*> pointPositions_, pointNormals_;
  std::vector<double> auxA_, auxB_, depths_;
  // The points of a patch are numbered one after another, since a patch
  // is grown to its end before the next starts: a patch is its first
  // point and its size.
  std::vector<int> patchStarts_;
  std::vector<int> patchSizes_, contactVertices_;
  std::vector<double> closestPoints_;
  std::vector<Element*> elements_;
  std::vector<double> globalPositions_, globalNormals_, pressures_, globalDirections_, distances_;
  std::set<int32_t> everInContact_;
};

}  // namespace AMech
