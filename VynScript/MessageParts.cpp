#include "VynScript/MessageParts.h"

#include <memory>

#include "VynScript/EnumValue.h"
#include "VynScript/LibraryRegistry.h"
#include "VynScript/NameOf.h"
#include "VynScript/ObjectPtrValue.h"
#include "VynScript/Parser/Expression3Gen.h"
#include "VynScript/Parser/ExpressionScope.h"
#include "VynScript/Parser/TokenPieces.h"
#include "VynScript/VynFunction.h"
#include "VynScript/VynObject.h"
#include "VynScript/VynValue.h"

AUsrIO::MsgOrigin MakeOwnerOrigin(const VynObject* owner) {
  AUsrIO::MsgOrigin origin;
  if (owner) {
    origin.located = true;
    origin.location = std::make_unique<ATex::FileLocationOf>(MakeObjectFileLocation(owner));
  }
  origin.prefix = std::make_unique<ATex::NameOf>(owner, MessageReads::FindDeclaredObject(owner));
  return origin;
}

void AddTexts(ATex::TextObjectArray& text, std::initializer_list<const char*> texts) {
  for (const char* t : texts) text.AddText(t);
}

ATex::FileLocationOf MakeObjectFileLocation(const VynObject* object) {
  return ATex::MakeFileLocationOf(MessageReads::FindDefinitionToken(object));
}

void AddObjectLocation(ATex::TextObjectArray& text, const VynObject* object) {
  text.Add(MakeObjectFileLocation(object))
      .AddText("  :  ")
      .Add(ATex::NameOf(object, object ? MessageReads::FindDeclaredObject(object) : nullptr));
}

ATex::ValueTypeOf MakeValueTypeOf(const AData* data, const int32_t* extents) {
  return ATex::ValueTypeOf(data, extents);
}

void AddValueTypeList(ATex::TextObjectArray& text, const ADataList& arguments) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) text.AddText(",");
    text.Add(MakeValueTypeOf(arguments[i]));
  }
}

namespace MessageReads {

const VynObject* FindDeclaredObject(const VynObject* object) { return object ? object->FindDeclaredObject() : nullptr; }
const AToken* FindDefinitionToken(const VynObject* object) { return object ? object->GetDefinitionToken() : nullptr; }
bool IsDefinedInModel(const VynObject* object) { return object && object->IsDefinedInModel(); }
std::string ListStateNames(const VynObject* enumeration) {
  std::string names;
  if (const auto* value = dynamic_cast<const VynEnum*>(enumeration)) value->GetStateListText(names);
  return names;
}
const VynObject* FindEnumerationOwner(const AData* data) { return FindEnumOwner(data); }
const AData* FindData(const VynObject* value) {
  // The value mark, not the class record: message texts never log a failed
  // class lookup of an object made without one.
  return value && value->IsValue() ? static_cast<const VynValue*>(value)->GetData() : nullptr;
}
std::string ListSignatures(const VynObject* function) {
  std::string text;
  if (const auto* callable = dynamic_cast<const VynFunction*>(function)) callable->ListSignatures(text);
  return text;
}
std::vector<const VynObject*> ListArguments(const VynObject* monoFunction) {
  std::vector<const VynObject*> arguments;
  if (const auto* signature = dynamic_cast<const VynMonoFunction*>(monoFunction))
    arguments.assign(signature->GetArguments().begin(), signature->GetArguments().end());
  return arguments;
}
std::vector<const VynRuntimeClass*> ListAllowedClasses(const VynObject* pointer) {
  const auto* value = dynamic_cast<const VynObjectPtr*>(pointer);
  return value != nullptr ? value->GetAllowedClasses() : std::vector<const VynRuntimeClass*>();
}
const AToken* FindSourceToken(const AExpression3Gen* call) { return call ? call->GetToken() : nullptr; }
const AToken* FindScopeNameToken(const AExpression3Gen* call) {
  return call && call->GetScope() ? call->GetScope()->GetToken() : nullptr;
}
const VynRuntimeClass* FindVarRefClass() {
  // By name: the class belongs to the model library, which lies above this
  // one and files its records into the registry at start-up.
  const ALibraryRegistry& registry = ALibraryRegistry::Instance();
  for (const ALibraryRegistry::ClassSet* set :
       {&registry.GetDeclarable(), &registry.GetAbstract(), &registry.GetInternal()})
    if (const VynRuntimeClass* record = ALibraryRegistry::Find(*set, "VynVarRef")) return record;
  return nullptr;
}

}  // namespace MessageReads
