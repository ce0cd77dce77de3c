/*
 * Splits dotted names into components and walks them from a root object down through its members.
 * ResolveFromMain needs SetMainRoot first and answers null until then.
 */
#include "VynScript/Parser/DottedName.h"

#include "VynScript/Parser/AToken.h"
#include "VynScript/VynObject.h"
#include "VynScript/VynRefObject.h"

namespace {

VynObject* g_mainRoot = nullptr;

}  // namespace

ObjectNamePath::ObjectNamePath(std::string_view text) {
  std::string name;
  bool begun = false;
  for (const char c : text) {
    if (c != '.') {
      name += c;
      begun = true;
    } else if (!begun) {
      // Leading dots become components of their own: "..Main.Seg1" gives ".", ".", "Main", "Seg1".
      // Later, "a..b" gives an empty middle component, and a final dot adds none.
      components_.emplace_back(".");
    } else {
      components_.push_back(std::move(name));
      name.clear();
    }
  }
  if (!name.empty()) components_.push_back(std::move(name));
}

ObjectNamePath::ObjectNamePath(const std::vector<const AToken*>& names) {
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) text += '.';
    text += names[i]->CStr();
  }
  *this = ObjectNamePath(text);
}

VynObject* ObjectNamePath::Resolve(VynObject* root) const {
  if (!root || components_.empty() || components_.front().empty()) return nullptr;
  if (root->GetName().Str() != components_.front()) return nullptr;
  VynObject* object = root;
  for (size_t i = 1; i < components_.size(); ++i) {
    VynObject* in = object;
    // A reference is replaced by its target only to look up a member in it; one named by the last
    // component is returned itself.
    if (const auto* reference = dynamic_cast<const VynRefObject*>(object)) in = reference->GetTarget();
    if (!in) return nullptr;
    object = in->FindMemberByName(ACollectedStr(components_[i].c_str()));
    if (!object) return nullptr;
  }
  return object;
}

VynObject* ObjectNamePath::ResolveFromMain() const { return Resolve(g_mainRoot); }

void ObjectNamePath::SetMainRoot(VynObject* root) { g_mainRoot = root; }

std::string GetShortName(const ObjectNamePath& path) {
  const std::vector<std::string>& c = path.GetComponents();
  if (c.empty()) return {};
  if (c.size() == 1) return c[0];
  // "Main.Model.Seg1" gives "...Model.Seg1", while "Main.Model" stays whole.
  return (c.size() > 2 ? "..." : "") + c[c.size() - 2] + "." + c.back();
}
