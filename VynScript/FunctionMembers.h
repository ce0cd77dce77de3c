#pragma once
/// How signature classes declare their members: one creation helper per
/// value class (Return in the signature, arguments in its ArgList), the
/// documentation every Return value gets, the attribute sets of built-in
/// functions, and the one-argument printf helpers of the script functions.

#include <string>

#include "VynScript/MemberAttributes.h"
#include "base/CollectedStr.h"

class VynEnum;
class VynFile;
class VynFloat;
class VynFolder;
class VynInt;
class VynIntArray;
class VynIntVar;
class VynObjectPtr;
class VynObjectPtrVar;
class VynString;
class VynStringVar;
class VynSwitch;
class VynValue;

// Each helper creates a value of its class as the last member of owner
// (which owns it), without a dimension list, stamps it with the class's
// record and returns it. The classes without a fixed shape declare the
// undefined shape, which accepts data of every shape.
VynFloat* CreateFloatMember(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
VynInt* CreateIntMember(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
VynString* CreateStringMember(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
/// No dimension, one element: accepts a single string only.
VynStringVar* CreateStringVarMember(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
VynSwitch* CreateSwitchMember(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
VynEnum* CreateEnumMember(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
VynObjectPtr* CreateObjectPtrMember(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
VynFile* CreateFileMember(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
/// No dimension, one element.
VynObjectPtrVar* CreateObjectPtrVarMember(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);

/// Creates a member of value class T the same way (NewMember of
/// MemberCreation.h) without its caller including T's header; the signature
/// templates pick their Return and argument classes with it. Instantiated
/// for the classes of the helpers above and VynIntVar, VynIntArray.
template <class T>
T* CreateValueMember(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);

/// Marks a signature's Return value as hidden return data (Deprecated, with
/// the fixed note).
void DocumentReturnMember(VynValue* value);

/// Attributes of a built-in function object: Optional, Const, Normal.
AMemberAttributes BuiltInFunctionAttributes();
/// Attributes of a built-in signature: Denied, not yet computed (14), Normal.
AMemberAttributes SignatureAttributes();
/// Attributes of arguments and Return values: Denied, Const, Normal.
AMemberAttributes ArgumentAttributes();

/// printf-style formatting of one argument; texts of any length come back
/// whole (through a per-thread buffer of 1024 characters when they fit).
std::string FormatWithInt(const char* format, int value);
std::string FormatWithString(const char* format, const char* text);
