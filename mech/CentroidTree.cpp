/*
 * Copies the points and permutes an index array instead of them, so each node is a contiguous
 * range of order_ and results are indices into the caller's array. BuildNode halves a range at the
 * median of its widest axis. Search descends the half on the query's side first, then the other
 * half if it could still hold an equally near or nearer point. Build replaces all earlier
 * contents, and FindNearest reads what the last Build left.
 */
#include "mech/CentroidTree.h"

#include <algorithm>

namespace AMech {

namespace {
constexpr int32_t kLeafSize = 8;
}

void CentroidTree::Build(const double* points, int32_t n) {
  points_.assign(points, points + 3 * size_t(std::max(n, 0)));
  order_.resize(size_t(std::max(n, 0)));
  for (int32_t i = 0; i < n; ++i) order_[i] = i;
  nodes_.clear();
  if (n > 0) BuildNode(0, n);
}

int32_t CentroidTree::BuildNode(int32_t begin, int32_t end) {
  const int32_t id = int32_t(nodes_.size());
  // The node is stored before its children, which puts the root at index 0, where FindNearest
  // starts. The recursive calls may reallocate nodes_, so the links are written afterwards through
  // id and not through a held reference.
  nodes_.push_back({begin, end, -1, -1, 0, 0.0});
  if (end - begin <= kLeafSize) return id;
  double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
  for (int32_t i = begin; i < end; ++i)
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], points_[3 * order_[i] + k]);
      hi[k] = std::max(hi[k], points_[3 * order_[i] + k]);
    }
  int axis = 0;
  for (int k = 1; k < 3; ++k)
    if (hi[k] - lo[k] > hi[axis] - lo[axis]) axis = k;
  if (!(hi[axis] > lo[axis])) return id;  // all points equal: stay a leaf
  const int32_t mid = begin + (end - begin) / 2;
  std::nth_element(order_.begin() + begin, order_.begin() + mid, order_.begin() + end,
                   [&](int32_t a, int32_t b) { return points_[3 * a + axis] < points_[3 * b + axis]; });
  const double split = points_[3 * order_[mid] + axis];
  const int32_t left = BuildNode(begin, mid);
  const int32_t right = BuildNode(mid, end);
  nodes_[id].left = left;
  nodes_[id].right = right;
  nodes_[id].axis = axis;
  nodes_[id].split = split;
  return id;
}

void CentroidTree::Search(int32_t node, const double* q, int32_t& best, double& bestD2) const {
  const Node& nd = nodes_[node];
  if (nd.left < 0) {
    for (int32_t i = nd.begin; i < nd.end; ++i) {
      const int32_t p = order_[i];
      const double dx = q[0] - points_[3 * p], dy = q[1] - points_[3 * p + 1], dz = q[2] - points_[3 * p + 2];
      const double d2 = dx * dx + dy * dy + dz * dz;
      if (d2 < bestD2 || (d2 == bestD2 && p < best)) {
        bestD2 = d2;
        best = p;
      }
    }
    return;
  }
  // Points equal to the split value may sit on either side, so the far side
  // is visited whenever its slab is not strictly farther than the best.
  const double diff = q[nd.axis] - nd.split;
  const int32_t nearSide = diff < 0 ? nd.left : nd.right;
  const int32_t farSide = diff < 0 ? nd.right : nd.left;
  Search(nearSide, q, best, bestD2);
  if (diff * diff <= bestD2) Search(farSide, q, best, bestD2);
}

int32_t CentroidTree::FindNearest(const double* query) const {
  if (nodes_.empty()) return -1;
  int32_t best = -1;
  double bestD2 = 1e308 * 10;  // infinity: any finite distance wins
  Search(0, query, best, bestD2);
  // best stays -1 when no distance compares below infinity, as with a NaN query; index 0 is then
  // returned, so -1 is kept for an empty set.
  return best < 0 ? 0 : best;
}

}  // namespace AMech
