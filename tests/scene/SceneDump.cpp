/*
 * Writes a node tree as text by a depth-first walk into one shared stream. DumpTree starts
 * DumpNode at depth 0; DumpNode ends its own line before it recurses into a composite's children,
 * in child order, with the caller's callback handed down unchanged. View records, matrix and box
 * come from composites alone, so other nodes get a shorter line and no descent.
 */
#include "tests/scene/SceneDump.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <osg/MatrixTransform>
#include <sstream>
#include <typeinfo>
#include <vector>

#include "scene/ASGCompositeObject.h"

namespace scenetest {

namespace {

std::string ClassName(const asg::ASGObject& node) {
  int status = 0;
  // __cxa_demangle answers a malloc'ed buffer, so it must go back through std::free, not delete.
  // On a non-zero status the mangled name is printed instead.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(node).name(), nullptr, nullptr, &status),
                                              std::free);
  return status == 0 ? std::string(name.get()) : typeid(node).name();
}

void DumpViews(std::ostream& os, const asg::ASGCompositeObject& node) {
  // The views are sorted by number so that the text does not depend on the map's own order.
  std::vector<int32_t> views;
  for (const auto& [view, state] : node.GetViewStateMap()) views.push_back(view);
  std::sort(views.begin(), views.end());
  for (int32_t view : views) {
    const asg::ViewState& s = node.GetViewStateMap().at(view);
    os << " [" << view << ':' << s.visible << ',' << s.material.GetOpacity() << ',' << s.sharedMaterial << ','
       << s.wireframe << ',' << s.followsAllViews << ']';
  }
}

void DumpNode(std::ostream& os, asg::ASGObject& node, int depth, const NodeDetail& extra) {
  os << std::string(2 * depth, ' ') << ClassName(node);
  auto* composite = dynamic_cast<asg::ASGCompositeObject*>(&node);
  if (dynamic_cast<asg::ASGLink*>(&node)) os << " link=" << node.GetLinkedObjectName();
  os << " group=" << node.GetGroupFlag();
  if (composite) {
    DumpViews(os, *composite);
    const osg::Matrixd& m = composite->GetTransform()->getMatrix();
    if (!m.isIdentity()) {
      os << " T=(";
      // Row by row: a pure translation by (1, 2, 3) ends in "1 2 3 1", as OSG keeps translations
      // in the last row.
      for (int i = 0; i < 16; ++i) os << (i ? " " : "") << m(i / 4, i % 4);
      os << ')';
    }
    if (!composite->GetBoundingSpheres(false, 0.0).empty()) {
      const auto box = composite->GetBoundingBox(false, 0.0);
      os << " box=(" << box[0] << ' ' << box[1] << ' ' << box[2] << "; " << box[3] << ' ' << box[4] << ' ' << box[5]
         << ')';
    }
  }
  if (extra) os << extra(node);
  os << '\n';
  if (composite)
    for (size_t i = 0; i < composite->GetChildCount(); ++i) DumpNode(os, *composite->GetChild(i), depth + 1, extra);
}

}  // namespace

std::string DumpTree(asg::ASGObject& node, const NodeDetail& extra) {
  std::ostringstream os;
  DumpNode(os, node, 0, extra);
  return os.str();
}

}  // namespace scenetest
