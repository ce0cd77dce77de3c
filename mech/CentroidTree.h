#pragma once
/// A static k-d tree over a fixed point set, answering the nearest point to
/// a query with the lowest point index on equal distances.

#include <cstdint>
#include <vector>

namespace AMech {

class CentroidTree {
 public:
  /// Builds the tree over n points of three doubles each (copied).
  void Build(const double* points, int32_t n);
  /// Index of the nearest point, -1 when the set is empty.
  int32_t FindNearest(const double* query) const;

 private:
  struct Node {
    int32_t begin, end;   // range of order_ held by the node
    int32_t left, right;  // child nodes, -1 for a leaf
    int axis;
    double split;
  };
  int32_t BuildNode(int32_t begin, int32_t end);
  void Search(int32_t node, const double* q, int32_t& best, double& bestD2) const;

  std::vector<double> points_;
  std::vector<int32_t> order_;
  std::vector<Node> nodes_;
};

}  // namespace AMech
