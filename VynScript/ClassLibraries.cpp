#include "VynScript/ClassLibraries.h"

#include "VynScript/ClassTable.h"
#include "VynScript/ScriptMessages.h"
#include "math/ALibAMath.h"

// Each library lists the rows of CoreClasses.def that name it, in row order.
// VYN_LISTED_BY_<Library>(code) keeps code for the library being expanded.
#define VYN_CLASS(Name, Parent, Kind, Library, Flags, Description) \
  VYN_LISTED_BY_##Library(AddClass(RuntimeClassOf(VynTypeTag<Name>{}));)
#define VYN_LISTED_BY_NoLibrary(code)

void ALibInitVynScript::RegisterClasses() {
#define VYN_LISTED_BY_Script(code) code
#define VYN_LISTED_BY_Std(code)
#define VYN_LISTED_BY_ModelLib(code)
#include "VynScript/CoreClasses.def"
#undef VYN_LISTED_BY_Script
#undef VYN_LISTED_BY_Std
#undef VYN_LISTED_BY_ModelLib
}

void ALibInitVynScript::RegisterMessages() {
  RegisterScriptMessageClasses([this](Callback callback) { AddCallback(callback); });
}

// ALibInitVynStd lists its classes in an order of its own and binds its
// messages: VynStd/StdClassLibrary.cpp.

namespace {

ALibInitVynModelLib::ClassRegistration gModelLibClassRegistration = nullptr;

}  // namespace

void ALibInitVynModelLib::SetClassRegistration(ClassRegistration registration) {
  gModelLibClassRegistration = registration;
}

void ALibInitVynModelLib::RegisterClasses() {
  // The model library's list names the core rows it lists at their places.
  if (gModelLibClassRegistration) {
    gModelLibClassRegistration([this](const VynRuntimeClass* record) { AddClass(record); });
    return;
  }
#define VYN_LISTED_BY_Script(code)
#define VYN_LISTED_BY_Std(code)
#define VYN_LISTED_BY_ModelLib(code) code
#include "VynScript/CoreClasses.def"
#undef VYN_LISTED_BY_Script
#undef VYN_LISTED_BY_Std
#undef VYN_LISTED_BY_ModelLib
}

namespace {

ALibInitVynModelLib::MessageRegistration gModelLibMessageRegistration = nullptr;

}  // namespace

void ALibInitVynModelLib::SetMessageRegistration(MessageRegistration registration) {
  gModelLibMessageRegistration = registration;
}

void ALibInitVynModelLib::RegisterMessages() {
  if (gModelLibMessageRegistration) gModelLibMessageRegistration([this](Callback callback) { AddCallback(callback); });
}

void ALibInitVynGUIPlugin::RegisterClasses() {
  // VynGUIPlugin is listed here once the plug-in class exists.
}

void CreateClassLibraries() {
  static ALibraryAdapter<AMath::ALib_AMath> math;
  static ALibInitVynScript script;
  static ALibInitVynStd standard;
  static ALibInitVynModelLib modelLib;
  static ALibInitVynGUIPlugin guiPlugin;
}
