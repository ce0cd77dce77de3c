#pragma once
/// The node of one folder or reference in the graph that the circular-
/// reference check of a load walks. Folders and references build their node
/// on request and own it until the check releases it.

#include <cstdint>
#include <vector>

class VynObject;
class VynRefObject;

struct AReferenceGraphNode {
  /// The folder itself, or the target of a reference.
  VynObject* object = nullptr;
  /// The reference the node was made for; null for a folder's node.
  VynRefObject* via = nullptr;
  /// Used by the check.
  int32_t mark = 0;
  /// Not owned: each node belongs to its folder or reference.
  std::vector<AReferenceGraphNode*> edges;
};
