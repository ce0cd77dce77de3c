#pragma once
/// A contact element integrates the contact pressure over one master
/// triangle; each finer level splits every sub-triangle of the coarser one
/// in four and projects the new nodes onto the slave surface.

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "mech/ContactPressure.h"
#include "mech/Surface.h"

namespace AMech {

/// Integrated load of one element level.
struct ElementResults {
  double force[3] = {0, 0, 0};
  double moment[3] = {0, 0, 0};
  double centre[3] = {0, 0, 0};
  double area = 0, largestPressure = 0, meanPressure = 0, weight = 0;
};

class ElementBase : public CMechObject {
 public:
  /// t: master origin in slave coordinates; R: master-to-slave rotation
  /// (row-major). Both are owned by the contact kinematics.
  ElementBase(const double* t, const double* R) : t_(t), R_(R) {}
  virtual void GetResults(ElementResults& out, double tolerance, int level, bool reversed) = 0;
  virtual void GetContactVertices(int* /*vertices*/) const {}
  virtual void SetPose(const double* t, const double* R) = 0;
  virtual void WriteFacets(std::FILE* /*file*/, bool /*verbose*/) {}

 protected:
  const double* t_;
  const double* R_;
};

/// Corner data of a master triangle handed to a level-0 element.
struct ElementCorners {
  double positions[9];
  double normals[9];
  double depths[3];
  double locations[3][kSurfaceLocationSize];
  int32_t vertices[3];
};

class Element : public ElementBase {
 public:
  Element(const Surface& slave, const double* t, const double* R, const ElementCorners& corners, double area,
          const ContactPressureFunction* pressure, double minDepth, double maxDepth);
  Element(const Surface& slave, const double* t, const double* R, int nodes, int triangles,
          const ContactPressureFunction* pressure, double minDepth, double maxDepth);
  ~Element() override;
  Element(const Element&) = delete;
  Element& operator=(const Element&) = delete;

  /// Makes this level-0 element the element of another master triangle, as
  /// if it were built anew: finer levels go, the results are not integrated.
  void Reset(const ElementCorners& corners, double area);

  void GetResults(ElementResults& out, double tolerance, int level, bool reversed) override;
  void GetContactVertices(int* vertices) const override;
  void SetPose(const double* t, const double* R) override;
  void WriteFacets(std::FILE* file, bool verbose) override;
  void Refine();
  void Integrate(bool reversed);
  double EvaluateNode(int node);

  int GetLevel() const { return level_; }
  int GetNumNodes() const { return nNodes_; }
  int GetNumTriangles() const { return nTri_; }
  Element* GetFinerLevel() const { return finer_; }
  const ElementResults& GetLevelResults() const { return results_; }
  double GetNodeDepth(int node) const { return depth_[node]; }
  const int* GetSubTriangleNeighbours() const { return neighbours_; }

 private:
  void CopyNode(Element& to, int from, int index) const;
  int Midpoint(Element& finer, int T, int k, int& next);
  void LinkChildren(Element& finer, int T, const int* m) const;
  void PlaceArrays();

  const Surface& slave_;
  int level_ = 0;
  int nNodes_, nTri_;
  // Per node: position, normal, depth, location and nodal area; per
  // sub-triangle: corners and neighbours. A level-0 element (3 nodes, one
  // sub-triangle) keeps them inside itself, so the contact's elements cost
  // one block each; finer levels take one block per kind from the heap.
  double* pos_ = nullptr;
  double* normal_ = nullptr;
  double* depth_ = nullptr;
  double* loc_ = nullptr;
  double* nodal_ = nullptr;
  int* corners_ = nullptr;
  int* neighbours_ = nullptr;
  static constexpr int kNodeDoubles = 3 + 3 + 1 + kSurfaceLocationSize + 1;
  double inlineNodes_[3 * kNodeDoubles];
  int inlineTriangles_[6];
  std::unique_ptr<double[]> heapNodes_;
  std::unique_ptr<int[]> heapTriangles_;
  double subArea_ = 0;
  Element* finer_ = nullptr;
  Element* coarser_ = nullptr;
  double face_[3] = {0, 0, 0};
  int vertices_[3] = {0, 0, 0};
  const ContactPressureFunction* pressure_;
  double minDepth_, maxDepth_;
  bool integrated_ = false;
  bool integratedReversed_ = false;
  ElementResults results_;
};

}  // namespace AMech
