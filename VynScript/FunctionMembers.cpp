#include "VynScript/FunctionMembers.h"

#include <cstdio>
#include <utility>

#include "VynScript/EnumValue.h"
#include "VynScript/FileValue.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectPtrValue.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueBasic.h"
#include "VynScript/VynValueClasses.h"

template <class T>
T* CreateValueMember(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes) {
  return NewMember<T>(owner, name, std::move(attributes));
}

template VynFloat* CreateValueMember<VynFloat>(VynFolder*, ACollectedStr, AMemberAttributes);
template VynInt* CreateValueMember<VynInt>(VynFolder*, ACollectedStr, AMemberAttributes);
template VynString* CreateValueMember<VynString>(VynFolder*, ACollectedStr, AMemberAttributes);
template VynStringVar* CreateValueMember<VynStringVar>(VynFolder*, ACollectedStr, AMemberAttributes);
template VynSwitch* CreateValueMember<VynSwitch>(VynFolder*, ACollectedStr, AMemberAttributes);
template VynEnum* CreateValueMember<VynEnum>(VynFolder*, ACollectedStr, AMemberAttributes);
template VynObjectPtr* CreateValueMember<VynObjectPtr>(VynFolder*, ACollectedStr, AMemberAttributes);
template VynFile* CreateValueMember<VynFile>(VynFolder*, ACollectedStr, AMemberAttributes);
template VynObjectPtrVar* CreateValueMember<VynObjectPtrVar>(VynFolder*, ACollectedStr, AMemberAttributes);
template VynIntVar* CreateValueMember<VynIntVar>(VynFolder*, ACollectedStr, AMemberAttributes);
template VynIntArray* CreateValueMember<VynIntArray>(VynFolder*, ACollectedStr, AMemberAttributes);

VynFloat* CreateFloatMember(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes) {
  return CreateValueMember<VynFloat>(owner, name, std::move(attributes));
}
VynInt* CreateIntMember(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes) {
  return CreateValueMember<VynInt>(owner, name, std::move(attributes));
}
VynString* CreateStringMember(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes) {
  return CreateValueMember<VynString>(owner, name, std::move(attributes));
}
VynStringVar* CreateStringVarMember(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes) {
  return CreateValueMember<VynStringVar>(owner, name, std::move(attributes));
}
VynSwitch* CreateSwitchMember(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes) {
  return CreateValueMember<VynSwitch>(owner, name, std::move(attributes));
}
VynEnum* CreateEnumMember(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes) {
  return CreateValueMember<VynEnum>(owner, name, std::move(attributes));
}
VynObjectPtr* CreateObjectPtrMember(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes) {
  return CreateValueMember<VynObjectPtr>(owner, name, std::move(attributes));
}
VynFile* CreateFileMember(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes) {
  return CreateValueMember<VynFile>(owner, name, std::move(attributes));
}
VynObjectPtrVar* CreateObjectPtrVarMember(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes) {
  return CreateValueMember<VynObjectPtrVar>(owner, name, std::move(attributes));
}

void DocumentReturnMember(VynValue* value) {
  value->GetMemberAttributes().SetAppearance(AMemberAttributes::Deprecated,
                                             "Hidden object for return-data management.");
}

AMemberAttributes BuiltInFunctionAttributes() {
  return AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::Const, AMemberAttributes::Normal);
}
AMemberAttributes SignatureAttributes() {
  return AMemberAttributes(AMemberAttributes::Denied, AMemberAttributes::NotDefined, AMemberAttributes::Normal);
}
AMemberAttributes ArgumentAttributes() {
  return AMemberAttributes(AMemberAttributes::Denied, AMemberAttributes::Const, AMemberAttributes::Normal);
}

namespace {

constexpr int kFormatBuffer = 1024;

// A text that does not fit the buffer is measured and formatted again into
// a string of its exact length, so nothing is cut.
template <class Arg>
std::string FormatOne(char* buffer, const char* format, Arg argument) {
  const int n = std::snprintf(buffer, kFormatBuffer + 1, format, argument);
  if (n >= 0 && n <= kFormatBuffer) return std::string(buffer, static_cast<size_t>(n));
  const int length = std::snprintf(nullptr, 0, format, argument);
  if (length <= 0) return std::string();
  std::string out(static_cast<size_t>(length), '\0');
  std::snprintf(out.data(), out.size() + 1, format, argument);
  return out;
}

}  // namespace

// The format comes from the script functions and preprocessor texts that
// take one printf argument; the caller guarantees it names one conversion of
// the argument's kind.
std::string FormatWithInt(const char* format, int value) {
  thread_local char buffer[kFormatBuffer + 1];
  return FormatOne(buffer, format, value);
}

std::string FormatWithString(const char* format, const char* text) {
  thread_local char buffer[kFormatBuffer + 1];
  return FormatOne(buffer, format, text ? text : "");
}
