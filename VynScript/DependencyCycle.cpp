#include "VynScript/DependencyCycle.h"

#include <cstddef>
#include <unordered_set>

// A value met a second time is either on the current path (a cycle that
// avoids start) or already searched without reaching start; neither can
// lead to a first path back to start that the search has not seen, so the
// visited set alone keeps it from looping or going back over shared parts of
// the graph. The path is the stack of values being searched; an explicit
// stack keeps long dependency chains off the call stack.
bool FindDependencyCycle(const VynValue& start, const AValueDependencies& graph, std::vector<const VynValue*>& path) {
  struct Frame {
    const VynValue* value;
    std::span<const VynValue* const> dependencies;
    size_t next;
  };
  path.clear();
  std::vector<Frame> stack{{&start, graph.GetDependencies(start), 0}};
  std::unordered_set<const VynValue*> visited{&start};
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.dependencies.size()) {
      stack.pop_back();
      continue;
    }
    const VynValue* dependency = top.dependencies[top.next++];
    if (!dependency) continue;
    if (dependency == &start) {
      for (const Frame& frame : stack) path.push_back(frame.value);
      path.push_back(&start);
      return true;
    }
    if (visited.insert(dependency).second) stack.push_back({dependency, graph.GetDependencies(*dependency), 0});
  }
  return false;
}
