#pragma once
// Text renderings of a parsed model for the grammar tests: the scope tree
// with flags, records, classes and assigned expressions, and the object tree
// the construction built.

#include <map>
#include <string>

class AExpression3Gen;
class VynObject;

namespace VynParse {
class ADeclarationRecord;
class ANameScope;
}  // namespace VynParse

class ScopeDump {
 public:
  /// One line per scope, children indented below their parent:
  /// `<kind> <name> 0x<flags> r<record>` then ` class=<C>`, ` var`,
  /// ` default`, ` template=<name>`, ` target=r<n>`, ` = <expression>` and
  /// ` (in force)` on the record's assigning scope, then ` doc "<text>"` per
  /// comment of a named and assigned scope.
  std::string Render(const VynParse::ANameScope* root);
  /// An expression in prefix form: (+ a b), (neg a), (' a), (index a i),
  /// {a, b}, f(a, b), literals and &path.
  std::string Expression(const AExpression3Gen* node);
  /// Members below the object, one per line: `<class> <name>`.
  static std::string Objects(const VynObject* object, int depth = 0);

 private:
  void RenderScope(std::string& out, const VynParse::ANameScope* scope, int depth);
  int RecordNumber(const VynParse::ADeclarationRecord* record);

  std::map<const VynParse::ADeclarationRecord*, int> records_;
};
