#pragma once
// A text dump of a scene-node tree for golden tests: per node, indented by
// depth, its class, linked object, group flag, view records, transform and
// the box of its spheres.

#include <functional>
#include <string>

namespace asg {
class ASGObject;
}

namespace scenetest {

/// One line per node: "<class> link=<name> group=<0|1>", then the view
/// records in ascending order as " [v:vis,opacity,shared,wire,follows]", a
/// " T=(...)" of the 16 matrix elements when the transform is not the
/// identity, " box=(max; min)" when the node has spheres, and what extra
/// answers for the node (primitives describe their geometry there).
using NodeDetail = std::function<std::string(asg::ASGObject&)>;
std::string DumpTree(asg::ASGObject& node, const NodeDetail& extra = {});

}  // namespace scenetest
