#include "VynScript/MessageParts.h"

#include <memory>

#include "VynScript/NameOf.h"
#include "VynScript/Parser/TokenPieces.h"
#include "VynScript/VynObject.h"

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

ATex::TextObject1Token MakeValueTypeOf(const AData*, const int32_t*) { return ATex::TextObject1Token("ValueType"); }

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
std::string ListStateNames(const VynObject*) { return {}; }
const VynObject* FindEnumerationOwner(const AData*) { return nullptr; }
const AData* FindData(const VynObject*) { return nullptr; }
std::string ListSignatures(const VynObject*) { return {}; }
std::vector<const VynObject*> ListArguments(const VynObject*) { return {}; }
std::vector<const VynRuntimeClass*> ListAllowedClasses(const VynObject*) { return {}; }
const AToken* FindSourceToken(const AExpression3Gen*) { return nullptr; }
const AToken* FindScopeNameToken(const AExpression3Gen*) { return nullptr; }
const VynRuntimeClass* FindVarRefClass() { return nullptr; }

}  // namespace MessageReads
