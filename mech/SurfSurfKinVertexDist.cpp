/*
 * Finds where the vertices of the master mesh touch or enter the slave surface and turns the
 * triangles around them into contact elements. Evaluate rules out distant vertex clusters, grows
 * patches of touching vertices across shared triangles, fills the arrays in global coordinates and
 * builds the elements; ComputeContactForce then sums over those. The steps share two values per
 * vertex: a state, which is -2 before a visit, -1 without contact and otherwise the patch number,
 * and a depth, which is minDepth_ - 1 as long as none was measured. States and closest-point
 * locations of one evaluation provide the starting points for the next.
 */
#include "mech/SurfSurfKinVertexDist.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "mech/STLSurface.h"
#include "mech/SurfaceVec.h"

namespace AMech {

using detail::Dot;
using detail::Norm;

ASurfSurfKinVertexDist::ASurfSurfKinVertexDist(const Surface& master, const Surface& slave,
                                               const ContactPressureFunction* pressure, double minDepth,
                                               double maxDepth, double masterThreshold, double slaveThreshold)
    : ASurfSurfKin(master, slave, pressure, minDepth, maxDepth),
      depth_(size_t(nV_), minDepth - 1),
      previousState_(size_t(nV_), -2),
      slavePos_(3 * size_t(nV_), 0.0),
      slaveNormal_(3 * size_t(nV_), 0.0),
      incident_(size_t(nV_)),
      masterThreshold_(masterThreshold),
      slaveThreshold_(slaveThreshold),
      everFlag_(size_t(nV_), 0) {
  state_.assign(size_t(nV_), -2);
  locations_.assign(kSurfaceLocationSize * size_t(nV_), 0.0);
  for (int32_t v = 0; v < nV_; ++v) locations_[kSurfaceLocationSize * size_t(v)] = -1;
  elementTable_.assign(size_t(nT_), nullptr);
  // Null for another kind of slave; MarkFarGroups then marks nothing and the vertices are tested
  // one by one.
  slaveBox_ = dynamic_cast<const STLSurface*>(&slave);
  BuildVertexGroups();
  groupFar_.assign(groups_.size(), 0);
  for (int32_t t = 0; t < nT_; ++t)
    for (int i = 0; i < 3; ++i) {
      auto& set = incident_[size_t(triangles_[3 * t + i])];
      // Triangles arrive in ascending order, so comparing with the last entry is enough to drop
      // repeats: triangle (4,4,7) is listed once at vertex 4.
      if (set.empty() || set.back() != t) set.push_back(t);
    }
}

ASurfSurfKinVertexDist::~ASurfSurfKinVertexDist() { DeleteElements(); }

// Resets just the table entries named in touched_, so it must run before BuildElements clears that
// list.
void ASurfSurfKinVertexDist::DeleteElements() {
  // Elements exist only on the triangles the last evaluation touched; they
  // go back to the pool for the next evaluation.
  for (int32_t T : touched_) elementTable_[size_t(T)] = nullptr;
}

void ASurfSurfKinVertexDist::Evaluate() {
  if (evaluated_) return;
  evaluated_ = true;
  ClearResults();
  DeleteElements();
  for (int32_t v = 0; v < nV_; ++v) {
    // EvaluateVertex reads the previous state to decide whether a stored location can start its
    // search.
    previousState_[size_t(v)] = state_[size_t(v)];
    state_[size_t(v)] = -2;
    depth_[size_t(v)] = minDepth_ - 1;
  }
  // Both HasVertexNearSlave and FindPatches read the marks set here.
  MarkFarGroups();
  if (HasVertexNearSlave()) {
    FindPatches();
    FillDrawingArrays();
  }
  // Runs without contact as well: no depth then reaches minDepth_, and touched_ ends up empty
  // instead of keeping the triangles of the last evaluation.
  BuildElements();
  for (int32_t v : contactVertices_)
    if (!everFlag_[size_t(v)]) {
      everFlag_[size_t(v)] = 1;
      everInContact_.insert(v);
    }
}

void ASurfSurfKinVertexDist::BuildVertexGroups() {
  // Vertices sorted along a Morton curve of their positions, cut into runs:
  // each run is a small cluster with a tight bounding sphere.
  groupOrder_.resize(size_t(nV_));
  if (nV_ == 0) return;
  double lo[3], hi[3];
  for (int k = 0; k < 3; ++k) lo[k] = hi[k] = vertices_[k];
  for (int32_t v = 0; v < nV_; ++v)
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], vertices_[3 * size_t(v) + k]);
      hi[k] = std::max(hi[k], vertices_[3 * size_t(v) + k]);
    }
  // Puts two zero bits between neighbouring bits of a 10-bit number, leaving room for the other
  // two axes: 5 (binary 101) becomes 65 (binary 1000001).
  auto spread = [](uint64_t x) {
    x &= 0x3ff;
    x = (x | x << 16) & 0x30000ff;
    x = (x | x << 8) & 0x300f00f;
    x = (x | x << 4) & 0x30c30c3;
    return (x | x << 2) & 0x9249249;
  };
  std::vector<std::pair<uint64_t, int32_t>> keyed(static_cast<size_t>(nV_));
  for (int32_t v = 0; v < nV_; ++v) {
    uint64_t key = 0;
    for (int k = 0; k < 3; ++k) {
      const double extent = hi[k] - lo[k];
      // A mesh that is flat along an axis has extent 0 there; its vertices share cell 0 on that
      // axis.
      const double f = extent > 0 ? (vertices_[3 * size_t(v) + k] - lo[k]) / extent : 0.0;
      // Not-a-number coordinates land in cell 0; their group never passes
      // as far (its radius is not a number).
      const uint64_t cell = f >= 0 ? uint64_t(std::min(f * 1023.0, 1023.0)) : 0;
      // Interleaves the axes with x in the lowest bit, so cell (1,0,1) gives 1 + 4 = 5. Vertices
      // close together in space tend to get close keys.
      key |= spread(cell) << k;
    }
    keyed[size_t(v)] = {key, v};
  }
  // Equal keys are ordered by vertex number, so the grouping does not depend on the sort.
  std::sort(keyed.begin(), keyed.end());
  for (int32_t i = 0; i < nV_; ++i) groupOrder_[size_t(i)] = keyed[size_t(i)].second;
  for (int32_t begin = 0; begin < nV_; begin += kGroupSize) {
    VertexGroup g;
    g.begin = begin;
    g.end = std::min(begin + kGroupSize, nV_);
    double glo[3], ghi[3];
    for (int k = 0; k < 3; ++k) glo[k] = ghi[k] = vertices_[3 * size_t(groupOrder_[size_t(begin)]) + k];
    for (int32_t i = g.begin; i < g.end; ++i)
      for (int k = 0; k < 3; ++k) {
        glo[k] = std::min(glo[k], vertices_[3 * size_t(groupOrder_[size_t(i)]) + k]);
        ghi[k] = std::max(ghi[k], vertices_[3 * size_t(groupOrder_[size_t(i)]) + k]);
      }
    // The centre is the middle of the group's box, and the radius reaches its farthest vertex from
    // there, so the sphere holds the whole group.
    for (int k = 0; k < 3; ++k) g.centre[k] = 0.5 * (glo[k] + ghi[k]);
    double r2 = 0;
    for (int32_t i = g.begin; i < g.end; ++i) {
      const double* p = vertices_ + 3 * size_t(groupOrder_[size_t(i)]);
      const double d[3] = {p[0] - g.centre[0], p[1] - g.centre[1], p[2] - g.centre[2]};
      r2 = std::max(r2, Dot(d, d));
    }
    g.radius = std::sqrt(r2);
    groups_.push_back(g);
  }
}

void ASurfSurfKinVertexDist::MarkFarGroups() {
  const size_t n = groups_.size();
  std::fill(groupFar_.begin(), groupFar_.end(), char(0));
  if (!slaveBox_) return;
  const double* lo = slaveBox_->GetEnlargedBoxMin();
  const double* hi = slaveBox_->GetEnlargedBoxMax();
  // A negative minDepth_ admits vertices that are still outside the slave: with -0.5 a gap of up
  // to 0.5 counts, so the box grows by that much. A positive one adds nothing.
  const double margin = std::max(-minDepth_, 0.0);
  double scale = margin;
  for (int k = 0; k < 3; ++k) scale += std::fabs(lo[k]) + std::fabs(hi[k]) + std::fabs(rm_[k]) + std::fabs(rs_[k]);
  for (size_t i = 0; i < n; ++i) {
    const VertexGroup& g = groups_[i];
    double c[3];
    MasterPointToSlave(g.centre, c);
    // Far by many orders of magnitude more than rounding can move a vertex.
    const double slack = 1e-9 * (scale + g.radius + std::fabs(g.centre[0]) + std::fabs(g.centre[1]) +
                                 std::fabs(g.centre[2]) + std::fabs(c[0]) + std::fabs(c[1]) + std::fabs(c[2]));
    const double reach = g.radius + slack;
    bool far = false;
    // Separation along one axis is enough. With lo = 0, margin 0.5, a centre at -3 and a reach of
    // 2, the group ends at -1, below -0.5, and is far. Comparisons with not-a-number are false, so
    // such a group stays in the detailed test.
    for (int k = 0; k < 3; ++k) far |= c[k] + reach < lo[k] - margin || c[k] - reach > hi[k] + margin;
    groupFar_[i] = far;
  }
}

bool ASurfSurfKinVertexDist::HasVertexNearSlave() const {
  // Whether any vertex is near, so the order of the vertices asked does
  // not matter; no vertex of a far group is near.
  for (size_t i = 0; i < groups_.size(); ++i) {
    if (groupFar_[i]) continue;
    for (int32_t k = groups_[i].begin; k < groups_[i].end; ++k) {
      double p[3];
      MasterPointToSlave(vertices_ + 3 * size_t(groupOrder_[size_t(k)]), p);
      if (slave_.IsNear(p, -minDepth_)) return true;
    }
  }
  return false;
}

void ASurfSurfKinVertexDist::FindPatches() {
  // A vertex of a far group would fail the first proximity test: it is
  // marked as evaluated at once, unless it was ever in contact.
  for (size_t i = 0; i < groups_.size(); ++i)
    if (groupFar_[i])
      for (int32_t k = groups_[i].begin; k < groups_[i].end; ++k) {
        const int32_t v = groupOrder_[size_t(k)];
        // A vertex once in contact stays at -2, because EvaluateVertex carries on with it even
        // when the proximity test fails.
        if (!everFlag_[size_t(v)]) state_[size_t(v)] = -1;
      }
  // One open, empty patch stands at the end of both lists. A seed without contact leaves it for
  // the next seed; a grown patch closes it and opens another. Patches of 3 and 2 points give
  // starts 0, 3, 5 and sizes 3, 2, 0, and numPatches_ is 2, leaving out the open one.
  patchStarts_.push_back(0);
  patchSizes_.push_back(0);
  double scratch[kSurfaceLocationSize] = {0, 0, 0, 0};
  int patch = 0;
  for (int32_t v = 0; v < nV_; ++v)
    if (state_[size_t(v)] == -2 && GrowPatch(v, patch, scratch)) {
      patchStarts_.push_back(numPoints_);
      patchSizes_.push_back(0);
      ++patch;
    }
  numPatches_ = patch;
}

// Flood fill from the seed over vertices that share a triangle. Vertices without contact are
// marked but not pushed, so they form the border of the patch. The explicit stack keeps large
// patches from deepening the call stack.
bool ASurfSurfKinVertexDist::GrowPatch(int32_t seed, int patch, double* scratch) {
  EvaluateVertex(seed, patch, scratch);
  if (state_[size_t(seed)] == -1) return false;
  std::vector<int32_t>& stack = stack_;
  stack.assign(1, seed);
  while (!stack.empty()) {
    const int32_t w = stack.back();
    stack.pop_back();
    for (int32_t t : incident_[size_t(w)])
      for (int i = 0; i < 3; ++i) {
        const int32_t u = triangles_[3 * t + i];
        // Only unvisited vertices are evaluated; without this test a vertex could enter the result
        // lists twice and the fill would not end.
        if (u == w || state_[size_t(u)] != -2) continue;
        EvaluateVertex(u, patch, scratch);
        if (state_[size_t(u)] != -1) stack.push_back(u);
      }
  }
  return true;
}

double ASurfSurfKinVertexDist::EvaluateVertex(int32_t v, int patch, double* scratch) {
  const size_t i = size_t(v);
  // Set first, so that the early returns below leave the vertex as visited without contact.
  state_[i] = -1;
  double* pos = &slavePos_[3 * i];
  double* nrm = &slaveNormal_[3 * i];
  MasterPointToSlave(vertices_ + 3 * i, pos);
  const bool ever = everFlag_[i] != 0;
  if (!slave_.IsNear(pos, -minDepth_) && !ever) return depth_[i];
  double* stored = &locations_[kSurfaceLocationSize * i];
  // After a visit in the last evaluation and without a jump, the search starts from the stored
  // location; otherwise the first number is set to 0.
  if (previousState_[i] != -2 && !jump_)
    std::copy(stored, stored + kSurfaceLocationSize, scratch);
  else
    scratch[0] = 0;
  if (slave_.FindClosestPoint(pos, scratch, false).IsEmpty())
    std::copy(scratch, scratch + kSurfaceLocationSize, stored);
  else
    GetStream() << "Problem on finding closest point!" << std::endl;
  double cp[3], cpm[3], n[3];
  slave_.GetPoint(cp, scratch);
  SlavePointToMaster(cp, cpm);
  // The closest point must also lie near the master. Leaving here keeps the depth at minDepth_ -
  // 1, so the vertex brings no triangle into BuildElements.
  if (!master_.IsNear(cpm, -minDepth_) && !ever) {
    state_[i] = -1;
    return 0;
  }
  // Only a vertex that gets this far needs its normal in the slave frame.
  MasterVectorToSlave(vertexNormals_ + 3 * i, nrm);
  slave_.GetNormal(n, scratch);
  const double d[3] = {cp[0] - pos[0], cp[1] - pos[1], cp[2] - pos[2]};
  const double dist = Norm(d);
  // d runs from the vertex to its closest slave point. Inside the slave it points along the slave
  // normal and against the master normal: a vertex at z = -0.2 below a slave face with normal +z
  // has d = (0,0,0.2), and a master normal of -z gives cosines of 1 and -1. At distance 0 the
  // quotients are not numbers, both tests fail and the vertex counts as outside with depth 0.
  const bool penetrates = Dot(n, d) / dist > slaveThreshold_ && Dot(nrm, d) / dist < -masterThreshold_;
  bool contact;
  if (penetrates) {
    depth_[i] = dist;
    contact = minDepth_ < dist && dist < maxDepth_;
  } else {
    depth_[i] = -dist;
    contact = minDepth_ <= -dist && -dist <= maxDepth_;
  }
  // The depth remains stored without contact: a vertex deeper than maxDepth_ is no contact point,
  // yet BuildElements still takes in its triangles.
  if (!contact) return depth_[i];
  state_[i] = patch;
  // The point lists grow together, so one index names the same point in each. Positions and
  // normals are pointers into the master mesh, while the closest point is copied in master
  // coordinates.
  pointPositions_.push_back(vertices_ + 3 * i);
  pointNormals_.push_back(vertexNormals_ + 3 * i);
  closestPoints_.insert(closestPoints_.end(), cpm, cpm + 3);
  depths_.push_back(depth_[i]);
  ++patchSizes_[size_t(patch)];
  ++numPoints_;
  contactVertices_.push_back(v);
  return depth_[i];
}

void ASurfSurfKinVertexDist::FillDrawingArrays() {
  const size_t n = size_t(numPoints_);
  globalPositions_.assign(3 * n, 0.0);
  globalNormals_.assign(3 * n, 0.0);
  pressures_.assign(n, 0.0);
  globalDirections_.assign(3 * n, 0.0);
  distances_.assign(n, 0.0);
  for (size_t i = 0; i < n; ++i) {
    const double* V = pointPositions_[i];
    const double* N = pointNormals_[i];
    const double d[3] = {closestPoints_[3 * i] - V[0], closestPoints_[3 * i + 1] - V[1],
                         closestPoints_[3 * i + 2] - V[2]};
    distances_[i] = Norm(d);
    for (int r = 0; r < 3; ++r) {
      const double* A = Am_ + 3 * r;
      globalDirections_[3 * i + r] = Dot(A, d);
      globalPositions_[3 * i + r] = Dot(A, V) + rm_[r];
      globalNormals_[3 * i + r] = Dot(A, N);
    }
    const double len = Norm(&globalDirections_[3 * i]);
    // A vertex lying exactly on its closest point has no direction and keeps zeros.
    if (len > 0)
      for (int r = 0; r < 3; ++r) globalDirections_[3 * i + r] /= len;
    const double c = depths_[i];
    // A depth on or outside the limits leaves the pressure at 0.
    if (minDepth_ < c && c < maxDepth_) pressures_[i] = pressure_ ? pressure_->Evaluate(c) : c;
  }
}

void ASurfSurfKinVertexDist::BuildElements() {
  std::vector<int32_t>& touched = touched_;
  touched.clear();
  for (int32_t v = 0; v < nV_; ++v)
    if (depth_[size_t(v)] >= minDepth_)
      touched.insert(touched.end(), incident_[size_t(v)].begin(), incident_[size_t(v)].end());
  // A triangle is collected once for each corner that has a depth, so repeats are removed to give
  // it one element.
  std::sort(touched.begin(), touched.end());
  touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
  for (int32_t T : touched) {
    ElementCorners c{};
    const int32_t* tri = triangles_ + 3 * size_t(T);
    for (int k = 0; k < 3; ++k) {
      const size_t v = size_t(tri[k]);
      std::copy_n(vertices_ + 3 * v, 3, c.positions + 3 * k);
      std::copy_n(vertexNormals_ + 3 * v, 3, c.normals + 3 * k);
      c.depths[k] = depth_[v] >= minDepth_ ? depth_[v] : minDepth_ - 1;
      // A corner without a measured depth borrows the location of the first corner after it that
      // has one. If only corner 0 has a depth, corner 1 tries 1, 2, 0 and takes 0. One is found,
      // since a triangle is touched only through such a corner.
      int from = k;
      for (int j = 0; j < 3; ++j)
        if (depth_[size_t(tri[(k + j) % 3])] >= minDepth_) {
          from = (k + j) % 3;
          break;
        }
      const double* loc = &locations_[kSurfaceLocationSize * size_t(tri[from])];
      std::copy(loc, loc + kSurfaceLocationSize, c.locations[k]);
      c.vertices[k] = tri[k];
    }
    const double area = master_.GetTriangleArea(T);
    Element* e;
    // The number of elements in use is also the index of the next free pool entry. The pool only
    // grows, and its entries are held by pointer, so addresses in elements_ stay valid when the
    // vector reallocates.
    if (elements_.size() < pool_.size()) {
      e = pool_[elements_.size()].get();
      e->Reset(c, area);
    } else {
      pool_.push_back(std::make_unique<Element>(slave_, t_, R_, c, area, pressure_, minDepth_, maxDepth_));
      e = pool_.back().get();
    }
    elementTable_[size_t(T)] = e;
    elements_.push_back(e);
  }
}

bool ASurfSurfKinVertexDist::ComputeContactForce(double pressureModule, int level, ContactLoad& load, bool reversed) {
  load = ContactLoad();
  // This call runs Evaluate if a pose has changed, so elements_ is current in the loop below.
  // Without contact the load stays cleared.
  if (GetNumContactPoints() == 0) return false;
  double centreSum[3] = {0, 0, 0}, meanSum = 0;
  for (Element* e : elements_) {
    ElementResults r;
    e->GetResults(r, 1e-16, std::max(level, 0), reversed);
    for (int k = 0; k < 3; ++k) {
      load.force[k] += r.force[k];
      load.moment[k] += r.moment[k];
      centreSum[k] += r.weight * r.centre[k];
    }
    load.area += r.area;
    meanSum += r.meanPressure;
    load.weightSum += r.weight;
    load.largestPressure = std::max(load.largestPressure, r.largestPressure);
  }
  // Without a pressure function the pressure is the bare depth, so the module is applied to force
  // and moment here.
  if (!pressure_)
    for (int k = 0; k < 3; ++k) load.force[k] *= pressureModule, load.moment[k] *= pressureModule;
  const bool weighted = load.weightSum > 0;
  // Weights 1 and 3 at x = 0 and x = 4 give 12 / 4 = 3. With no weight the sum stays undivided,
  // which avoids a division by zero.
  for (int k = 0; k < 3; ++k) load.centre[k] = weighted ? centreSum[k] / load.weightSum : centreSum[k];
  load.meanPressure = weighted ? meanSum / double(elements_.size()) : meanSum;
  return true;
}

}  // namespace AMech
