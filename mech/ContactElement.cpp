/*
 * Integrates the contact load of one master triangle over a chain of ever finer subdivisions.
 * Level 0 takes its corner data as given; Refine appends a level whose new nodes are projected
 * onto the slave by EvaluateNode. GetResults walks down the chain until two successive forces
 * agree or the requested level is reached. Each level owns the next one and caches its results
 * until the pose, the triangle or the loaded side changes. Positions and normals stay in master
 * coordinates, and the pose is held by pointer, so its arrays must outlive its use here.
 */
#include "mech/ContactElement.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "mech/SurfaceVec.h"

namespace AMech {

using detail::Cross;
using detail::Dot;
using detail::Norm;

namespace {
void Rotate(double* out, const double* R, const double* v) {
  for (int i = 0; i < 3; ++i) out[i] = R[3 * i] * v[0] + R[3 * i + 1] * v[1] + R[3 * i + 2] * v[2];
}
}  // namespace

Element::Element(const Surface& slave, const double* t, const double* R, int nodes, int triangles,
                 const ContactPressureFunction* pressure, double minDepth, double maxDepth)
    : ElementBase(t, R),
      slave_(slave),
      nNodes_(nodes),
      nTri_(triangles),
      pressure_(pressure),
      minDepth_(minDepth),
      maxDepth_(maxDepth) {
  PlaceArrays();
}

Element::Element(const Surface& slave, const double* t, const double* R, const ElementCorners& c, double area,
                 const ContactPressureFunction* pressure, double minDepth, double maxDepth)
    : Element(slave, t, R, 3, 1, pressure, minDepth, maxDepth) {
  Reset(c, area);
}

// Lays the node arrays end to end in one block, so kNodeDoubles must equal the sum of the widths
// used here. Neighbours start at -1, which marks an edge with no sub-triangle behind it.
void Element::PlaceArrays() {
  const size_t nodes = size_t(nNodes_), triangles = size_t(nTri_);
  double* d = inlineNodes_;
  int* i = inlineTriangles_;
  if (nodes > 3 || triangles > 1) {
    heapNodes_.reset(new double[kNodeDoubles * nodes]);
    heapTriangles_.reset(new int[6 * triangles]);
    d = heapNodes_.get();
    i = heapTriangles_.get();
  }
  std::fill(d, d + kNodeDoubles * nodes, 0.0);
  pos_ = d;
  normal_ = pos_ + 3 * nodes;
  depth_ = normal_ + 3 * nodes;
  loc_ = depth_ + nodes;
  nodal_ = loc_ + kSurfaceLocationSize * nodes;
  corners_ = i;
  neighbours_ = i + 3 * triangles;
  std::fill(corners_, corners_ + 3 * triangles, 0);
  std::fill(neighbours_, neighbours_ + 3 * triangles, -1);
}

// Deleting finer_ removes the whole chain below, as each destructor deletes the next level. Depths
// and locations are taken over without a projection. The corner order fixes the direction of
// face_, which the midpoints of all finer levels use as their normal.
void Element::Reset(const ElementCorners& c, double area) {
  delete finer_;
  finer_ = nullptr;
  integrated_ = integratedReversed_ = false;
  results_ = ElementResults();
  std::copy(c.positions, c.positions + 9, pos_);
  for (int i = 0; i < 3; ++i) {
    const double len = Norm(c.normals + 3 * i);
    for (int k = 0; k < 3; ++k) normal_[3 * i + k] = c.normals[3 * i + k] / len;
    depth_[i] = c.depths[i];
    std::copy(c.locations[i], c.locations[i] + kSurfaceLocationSize, loc_ + kSurfaceLocationSize * i);
    vertices_[i] = c.vertices[i];
    corners_[i] = i;
    neighbours_[i] = -1;
  }
  subArea_ = area;
  const double u[3] = {pos_[3] - pos_[0], pos_[4] - pos_[1], pos_[5] - pos_[2]};
  const double w[3] = {pos_[6] - pos_[0], pos_[7] - pos_[1], pos_[8] - pos_[2]};
  Cross(face_, u, w);
  const double len = Norm(face_);
  for (double& x : face_) x /= len;
}

Element::~Element() { delete finer_; }

void Element::GetContactVertices(int* vertices) const {
  for (int k = 0; k < 3; ++k) vertices[k] = depth_[k] > 0 ? vertices_[k] : -1;
}

double Element::EvaluateNode(int i) {
  double q[3], N[3];
  Rotate(q, R_, &pos_[3 * size_t(i)]);
  for (int k = 0; k < 3; ++k) q[k] += t_[k];
  double* loc = &loc_[kSurfaceLocationSize * size_t(i)];
  slave_.FindClosestPoint(q, loc, false);  // a failed search keeps its location
  double n[3], cp[3];
  slave_.GetNormal(n, loc);
  slave_.GetPoint(cp, loc);
  const double d[3] = {cp[0] - q[0], cp[1] - q[1], cp[2] - q[2]};
  const double dist = Norm(d);
  Rotate(N, R_, &normal_[3 * size_t(i)]);
  double depth;
  // Penetration needs the closest slave point to lie along the slave normal and against the master
  // normal. With a slave plane z = 0 facing up and a master normal facing down, a node at z = -0.2
  // has d = (0, 0, 0.2) and depth 0.2, capped at maxDepth_; at z = 0.3 the depth is -0.3, but not
  // below minDepth_.
  if (Dot(n, d) > 0 && Dot(N, d) < 0)
    depth = dist < maxDepth_ ? dist : maxDepth_;
  else
    depth = -dist >= minDepth_ ? -dist : minDepth_;
  depth_[size_t(i)] = depth;
  return depth;
}

void Element::Integrate(bool reversed) {
  // The load on the slave differs from the one on the master: a level
  // integrated for the other side integrates again.
  if (integrated_ && integratedReversed_ == reversed) return;
  integrated_ = true;
  integratedReversed_ = reversed;
  double* nodal = nodal_;
  std::fill(nodal, nodal + nNodes_, 0.0);
  // Each corner receives a third of its sub-triangle's area. On level 1 of a triangle of area A,
  // an original corner belongs to one sub-triangle and gets A/12, a midpoint belongs to three and
  // gets A/4; the six nodes add up to A.
  for (int T = 0; T < nTri_; ++T)
    for (int k = 0; k < 3; ++k) nodal[size_t(corners_[3 * T + k])] += subArea_ / 3.0;
  results_ = ElementResults();
  ElementResults& r = results_;
  double centreSum[3] = {0, 0, 0}, meanSum = 0;
  int count = 0;
  for (int i = 0; i < nNodes_; ++i) {
    const double c = depth_[size_t(i)];
    if (!(minDepth_ <= c && c <= maxDepth_)) continue;
    const double p = pressure_ ? pressure_->Evaluate(c) : c;
    const double w = nodal[size_t(i)];
    const double* P = &pos_[3 * size_t(i)];
    const double* N = &normal_[3 * size_t(i)];
    double f[3], q[3];
    // The load on the master is expressed in master coordinates. The reversed load has the
    // opposite sign and is rotated and shifted into slave coordinates, so its moment is taken
    // about the slave origin.
    if (!reversed) {
      for (int k = 0; k < 3; ++k) f[k] = -p * w * N[k], q[k] = P[k];
    } else {
      double RN[3];
      Rotate(RN, R_, N);
      Rotate(q, R_, P);
      for (int k = 0; k < 3; ++k) f[k] = p * w * RN[k], q[k] += t_[k];
    }
    double m[3];
    Cross(m, q, f);
    r.area += w;
    r.weight += p * w;
    for (int k = 0; k < 3; ++k) {
      r.force[k] += f[k];
      r.moment[k] += m[k];
      centreSum[k] += p * w * q[k];
    }
    r.largestPressure = std::max(r.largestPressure, p);
    meanSum += p;
    ++count;
  }
  for (int k = 0; k < 3; ++k) r.centre[k] = r.weight > 0 ? centreSum[k] / r.weight : centreSum[k];
  if (count > 0) r.meanPressure = meanSum / count;
}

void Element::CopyNode(Element& to, int from, int index) const {
  std::copy_n(&pos_[3 * size_t(from)], 3, &to.pos_[3 * size_t(index)]);
  std::copy_n(&normal_[3 * size_t(from)], 3, &to.normal_[3 * size_t(index)]);
  std::copy_n(&loc_[kSurfaceLocationSize * size_t(from)], kSurfaceLocationSize,
              &to.loc_[kSurfaceLocationSize * size_t(index)]);
  to.depth_[size_t(index)] = depth_[size_t(from)];
}

// Returns the node halfway along edge k, which runs from corner k to corner k + 1. A neighbour
// with a lower index is already split, and its centre child 4U lists its midpoints in edge order,
// so the shared node is reused. This relies on Refine visiting triangles in ascending order.
int Element::Midpoint(Element& finer, int T, int k, int& next) {
  const int U = neighbours_[3 * T + k];
  if (U >= 0 && U < T)
    for (int j = 0; j < 3; ++j)
      if (neighbours_[3 * U + j] == T) return finer.corners_[3 * (4 * U) + j];
  const int a = corners_[3 * T + k], b = corners_[3 * T + (k + 1) % 3];
  const int m = next++;
  const double len = Norm(face_);
  for (int i = 0; i < 3; ++i) {
    finer.pos_[3 * size_t(m) + i] = 0.5 * (pos_[3 * size_t(b) + i] + pos_[3 * size_t(a) + i]);
    finer.normal_[3 * size_t(m) + i] = face_[i] / len;
  }
  std::copy_n(&loc_[kSurfaceLocationSize * size_t(a)], kSurfaceLocationSize,
              &finer.loc_[kSurfaceLocationSize * size_t(m)]);
  finer.EvaluateNode(m);
  return m;
}

// Child 4T is the centre triangle of the three midpoints, and child 4T + 1 + j keeps corner j.
// Edge 0 of the centre joins m[0] and m[1], so it borders the child at corner 1, which is 4T + 2.
// Indices across the edges of T follow from arithmetic on the coarse corners alone, so the
// neighbour need not be split yet.
void Element::LinkChildren(Element& finer, int T, const int* m) const {
  int* tri = &finer.corners_[3 * size_t(4 * T)];
  int* nb = &finer.neighbours_[3 * size_t(4 * T)];
  const int* c = &corners_[3 * size_t(T)];
  std::copy(m, m + 3, tri);
  nb[0] = 4 * T + 2, nb[1] = 4 * T + 3, nb[2] = 4 * T + 1;
  // The finer child of the neighbour across edge e of T that holds vertex v.
  auto across = [&](int e, int v) {
    const int U = neighbours_[3 * T + e];
    if (U < 0) return -1;
    for (int i = 0; i < 3; ++i)
      if (corners_[3 * U + i] == v) return 4 * U + 1 + i;
    return -1;
  };
  for (int j = 0; j < 3; ++j) {
    int* child = tri + 3 * (1 + j);
    child[0] = c[j], child[1] = m[j], child[2] = m[(j + 2) % 3];
    int* cn = nb + 3 * (1 + j);
    cn[0] = across(j, c[j]);
    cn[1] = 4 * T;
    cn[2] = across((j + 2) % 3, c[j]);
  }
}

void Element::Refine() {
  if (finer_) return;
  int c = 0;
  for (int i = 0; i < 3 * nTri_; ++i) c += neighbours_[i] >= 0;
  // Each edge gains one midpoint, and c counts a shared edge twice. Level 0 leads to 3 + 3 - 0 = 6
  // nodes; level 1, with 4 triangles and 6 neighbour entries, leads to 6 + 12 - 3 = 15.
  auto* finer = new Element(slave_, t_, R_, nNodes_ + 3 * nTri_ - c / 2, 4 * nTri_, pressure_, minDepth_, maxDepth_);
  finer->level_ = level_ + 1;
  finer->subArea_ = subArea_ / 4;
  std::copy(face_, face_ + 3, finer->face_);
  finer_ = finer;
  finer->coarser_ = this;
  for (int i = 0; i < nNodes_; ++i) CopyNode(*finer, i, i);
  int next = nNodes_;
  for (int T = 0; T < nTri_; ++T) {
    int m[3];
    for (int k = 0; k < 3; ++k) m[k] = Midpoint(*finer, T, k, next);
    LinkChildren(*finer, T, m);
  }
}

void Element::GetResults(ElementResults& out, double tolerance, int level, bool reversed) {
  Integrate(reversed);
  if (level <= level_) {
    out = results_;
    return;
  }
  if (!finer_) Refine();
  finer_->Integrate(reversed);
  const double diff[3] = {results_.force[0] - finer_->results_.force[0], results_.force[1] - finer_->results_.force[1],
                          results_.force[2] - finer_->results_.force[2]};
  // The tolerance is an absolute bound on the change of the force vector; moment and area are not
  // compared. On agreement the finer of the two results is returned.
  if (Norm(diff) < tolerance) {
    out = finer_->results_;
    return;
  }
  finer_->GetResults(out, tolerance, level, reversed);
}

void Element::SetPose(const double* t, const double* R) {
  t_ = t;
  R_ = R;
  integrated_ = false;
  int first = 0;
  // Refine copied the coarse nodes to the same indices, and the coarser level evaluates its nodes
  // before passing the pose on, so their depths and locations are copied here instead of searched
  // again.
  if (coarser_) {
    for (int i = 0; i < coarser_->nNodes_; ++i) {
      depth_[size_t(i)] = coarser_->depth_[size_t(i)];
      std::copy_n(&coarser_->loc_[kSurfaceLocationSize * size_t(i)], kSurfaceLocationSize,
                  &loc_[kSurfaceLocationSize * size_t(i)]);
    }
    first = coarser_->nNodes_;
  }
  for (int i = first; i < nNodes_; ++i) EvaluateNode(i);
  if (finer_) finer_->SetPose(t, R);
}

// Only the finest existing level is written, in master coordinates, as ASCII STL facet records
// without the enclosing solid lines.
void Element::WriteFacets(std::FILE* file, bool verbose) {
  if (finer_) return finer_->WriteFacets(file, verbose);
  if (verbose) {
    std::ostream& log = GetStream();
    for (int T = 0; T < nTri_; ++T) {
      for (int k = 0; k < 3; ++k) log << corners_[3 * T + k] << ", ";
      log << std::endl;
    }
    for (int i = 0; i < nNodes_; ++i) {
      for (int k = 0; k < 3; ++k) log << pos_[3 * size_t(i) + k] << ";";
      log << std::endl;
    }
  }
  for (int T = 0; T < nTri_; ++T) {
    const int* c = &corners_[3 * size_t(T)];
    double n[3];
    for (int k = 0; k < 3; ++k)
      n[k] = (normal_[3 * size_t(c[0]) + k] + normal_[3 * size_t(c[1]) + k] + normal_[3 * size_t(c[2]) + k]) / 3;
    std::fprintf(file, "  facet normal %.6e %.6e %.6e\n    outer loop\n", n[0], n[1], n[2]);
    for (int k = 0; k < 3; ++k) {
      const double* p = &pos_[3 * size_t(c[k])];
      std::fprintf(file, "      vertex  %.6e %.6e %.6e\n", p[0], p[1], p[2]);
    }
    std::fprintf(file, "    endloop\n  endfacet\n");
  }
}

}  // namespace AMech
