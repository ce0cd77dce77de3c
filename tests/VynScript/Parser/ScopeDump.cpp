#include "tests/VynScript/Parser/ScopeDump.h"

#include "VynScript/Parser/AData.h"
#include "VynScript/Parser/AToken.h"
#include "VynScript/Parser/DeclarationRecord.h"
#include "VynScript/Parser/ExpressionNodes.h"
#include "VynScript/Parser/NameScope.h"
#include "VynScript/Parser/ObjectData.h"
#include "VynScript/Parser/TokenCodes.h"
#include "VynScript/Parser/TypedData.h"
#include "VynScript/RuntimeClass.h"
#include "VynScript/VynFolder.h"
#include "base/StrUtil.h"
#include "tests/VynScript/Parser/ScannerFixture.h"

namespace {

const char* KindOf(const VynParse::ANameScope* scope) {
  if (dynamic_cast<const VynParse::AConstructRefNameScope*>(scope)) return "ref";
  if (dynamic_cast<const VynParse::AConstructNameScope*>(scope)) return "decl";
  if (dynamic_cast<const VynParse::AGlobalNameScope*>(scope))
    return scope->Has(VynParse::ScopeMainRoot) ? "root" : "global";
  return "id";
}

const char* BinaryName(int32_t op) {
  static const char* const kNames[] = {"+", "-", "*", "/", "^", "index"};
  return op >= 0 && op < 6 ? kNames[op] : "?";
}

}  // namespace

int ScopeDump::RecordNumber(const VynParse::ADeclarationRecord* record) {
  return records_.emplace(record, static_cast<int>(records_.size()) + 1).first->second;
}

std::string ScopeDump::Render(const VynParse::ANameScope* root) {
  std::string out;
  if (root) RenderScope(out, root, 0);
  return out;
}

void ScopeDump::RenderScope(std::string& out, const VynParse::ANameScope* scope, int depth) {
  out += std::string(2 * depth, ' ') + KindOf(scope) + " " + scope->GetName() +
         StrUtil::Format(" 0x%x r%d", scope->GetFlags(), RecordNumber(scope->GetRecord()));
  if (const AToken* classToken = scope->GetClassToken()) out += std::string(" class=") + classToken->CStr();
  if (auto* reference = dynamic_cast<const VynParse::AConstructRefNameScope*>(scope))
    out += StrUtil::Format(" class=%s target=r%d", reference->GetClassRecord()->ClassName.c_str(),
                           RecordNumber(reference->GetTarget()->GetRecord()));
  if (scope->GetVarFlag()) out += " var";
  if (scope->IsDefault()) out += " default";
  if (const VynParse::ANameScope* instance = scope->GetTemplateScope())
    out += std::string(" template=") + instance->GetName();
  if (const AExpression3Gen* expression = scope->GetAssignedExpression()) out += " = " + Expression(expression);
  if (scope->GetRecord()->GetAssigningScope() == scope) out += " (in force)";
  if (scope->Has(VynParse::ScopeNamed | VynParse::ScopeAssigned)) {
    const AToken* name = scope->GetNameToken();
    for (const ADocCommentRecord* c = name->GetFirstComment(); c; c = c == name->GetLastComment() ? nullptr : c->next)
      out += " doc \"" + osmira::test::Escape(c->text) + "\"";
  }
  out += "\n";
  for (const VynParse::ANameScope* child : scope->GetChildren()) RenderScope(out, child, depth + 1);
}

std::string ScopeDump::Expression(const AExpression3Gen* node) {
  if (!node) return "<none>";
  if (auto* assignment = dynamic_cast<const AExpressionEqual3Gen*>(node)) return Expression(assignment->GetRightSide());
  if (auto* id = dynamic_cast<const AExpressionIdRef3Gen*>(node)) {
    const auto* target = static_cast<const VynParse::ANameScope*>(id->GetReference());
    return StrUtil::Format("%s:r%d", target->GetName(), RecordNumber(target->GetRecord()));
  }
  if (auto* call = dynamic_cast<const AExpressionFunction*>(node)) {
    std::string out = std::string(node->GetToken() ? node->GetToken()->CStr() : "?") + "(";
    for (size_t i = 0; i < call->GetArguments().size(); ++i)
      out += (i ? ", " : "") + Expression(call->GetArguments()[i]);
    return out + ")";
  }
  if (auto* vector = dynamic_cast<const AExpressionVector*>(node)) {
    std::string out = "{";
    for (size_t i = 0; i < vector->GetElements().size(); ++i)
      out += (i ? ", " : "") + Expression(vector->GetElements()[i]);
    // Numeric literal items are held as their tokens: shown as their nodes are.
    size_t i = 0;
    vector->ForEachLiteral([&](const AToken& held) {
      // A negated one is its minus token, the number's token right after it.
      const bool negated = held.GetCode() == '-';
      const AToken* literal = negated ? held.GetNext() : &held;
      std::string text;
      if (literal->GetCode() == kTokInteger) {
        AIntData data;
        data.SetScalarCount(1);
        data.SetInt(literal->GetIntValue(), 0);
        data.ElementToString(text, 0, nullptr, true);
      } else {
        AFloatData data;
        data.SetScalarCount(1);
        data.SetFloat(literal->GetFloatValue(), 0);
        data.ElementToString(text, 0, nullptr, true);
      }
      out += (i++ ? ", " : "") + (negated ? "(neg " + text + ")" : text);
    });
    return out + "}";
  }
  if (auto* unary = dynamic_cast<const AExpression1Operator3Gen*>(node))
    return std::string(unary->GetOperator() == 0 ? "(neg " : "(' ") + Expression(unary->GetOperand()) + ")";
  if (auto* binary = dynamic_cast<const AExpression2Operator3Gen*>(node))
    return std::string("(") + BinaryName(binary->GetOperator()) + " " + Expression(binary->GetLeft()) + " " +
           Expression(binary->GetRight()) + ")";
  const AData* data = node->GetResult();
  if (data && data->GetTypeCode() == kAObjectPtrDataCode) {
    const auto* target = static_cast<const VynParse::ANameScope*>(
        static_cast<const AExpressionScope*>(data->GetObjectPtrData()[0].extra));
    return StrUtil::Format("&%s:r%d", target->GetName(), RecordNumber(target->GetRecord()));
  }
  std::string text;
  if (data) data->ElementToString(text, 0, nullptr, true);
  return text;
}

std::string ScopeDump::Objects(const VynObject* object, int depth) {
  std::string out;
  const auto* folder = dynamic_cast<const VynFolder*>(object);
  if (!folder) return out;
  for (const VynObject* member : folder->GetMembers()) {
    const VynRuntimeClass* record = member->GetRuntimeClass();
    out += std::string(2 * depth, ' ') + (record ? record->ClassName : "?") + " " + member->GetName().CStr() + "\n";
    out += Objects(member, depth + 1);
  }
  return out;
}
