#pragma once
/// Vertex-distance contact: every master vertex is projected onto the slave
/// surface; vertices whose signed distance lies in the depth window are
/// contact points, grouped into patches over the master mesh, and every
/// master triangle with a corner at or above the minimum depth becomes a
/// contact element integrating the pressure.

#include "mech/SurfSurfKin.h"

namespace AMech {

class STLSurface;

/// Summed load of the contact elements.
struct ContactLoad {
  double force[3] = {0, 0, 0};
  double moment[3] = {0, 0, 0};
  double centre[3] = {0, 0, 0};
  double area = 0, largestPressure = 0, meanPressure = 0, weightSum = 0;
};

class ASurfSurfKinVertexDist : public ASurfSurfKin {
 public:
  ASurfSurfKinVertexDist(const Surface& master, const Surface& slave, const ContactPressureFunction* pressure,
                         double minDepth, double maxDepth, double masterThreshold = 0.0, double slaveThreshold = 0.0);
  ~ASurfSurfKinVertexDist() override;

  void Evaluate() override;
  /// With reversed false the load on the master in master coordinates about
  /// its origin, with true the load on the slave in slave coordinates.
  /// False, with a zero load, when there is no contact point.
  bool ComputeContactForce(double pressureModule, int level, ContactLoad& load, bool reversed);

  double GetVertexDepth(int32_t v) const { return depth_[size_t(v)]; }

 protected:
  void FindPatches();
  bool GrowPatch(int32_t seed, int patch, double* scratch);
  double EvaluateVertex(int32_t v, int patch, double* scratch);
  bool HasVertexNearSlave() const;

 private:
  void FillDrawingArrays();
  void BuildElements();
  void DeleteElements();
  void BuildVertexGroups();
  /// Marks the vertex groups that lie wholly outside the slave's proximity
  /// box, so that their vertices skip the first proximity test.
  void MarkFarGroups();

  std::vector<double> depth_;
  std::vector<int> previousState_;
  std::vector<double> slavePos_, slaveNormal_;
  std::vector<std::vector<int32_t>> incident_;
  double masterThreshold_, slaveThreshold_;
  // Scratch kept between evaluations so that they allocate nothing new.
  std::vector<char> everFlag_;  // mirror of the ever-in-contact set
  std::vector<int32_t> stack_, touched_;
  // Every evaluation makes the elements of the triangles it touches; they
  // are kept here and made anew in place, so that an evaluation in the
  // steady state takes no memory from the heap.
  std::vector<std::unique_ptr<Element>> pool_;
  // Master vertices in runs of neighbours, each run inside a sphere: a run
  // far from the slave is passed over whole instead of vertex by vertex.
  struct VertexGroup {
    double centre[3];
    double radius;
    int32_t begin, end;  // range of groupOrder_
  };
  static constexpr int32_t kGroupSize = 32;
  std::vector<int32_t> groupOrder_;
  std::vector<VertexGroup> groups_;
  std::vector<char> groupFar_;
  // The slave's proximity box, when the slave is a triangulated surface.
  const STLSurface* slaveBox_ = nullptr;
};

}  // namespace AMech
