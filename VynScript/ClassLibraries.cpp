/*
 * Fills the class libraries with their records and message callbacks and creates them in a fixed
 * order. The script core reads its own table, while the upper layers hand in function pointers,
 * kept in file-level variables and called when a library is asked to register. Those pointers must
 * be installed before that moment, since nothing is registered afterwards on their account.
 */
#include "VynScript/ClassLibraries.h"

#include "VynScript/ClassTable.h"
#include "VynScript/ScriptMessages.h"
#include "math/ALibAMath.h"

// The script core's library lists the rows of CoreClasses.def that name it,
// in row order; a row naming another library is listed by that library.
#define VYN_LISTED_BY_Script(code) code
#define VYN_LISTED_BY_Std(code)
#define VYN_LISTED_BY_ModelLib(code)
#define VYN_LISTED_BY_NoLibrary(code)

// Each row of the table expands through the macro picked by its Library column: a Script row
// becomes one AddClass call, and the others become nothing.
void ALibInitVynScript::RegisterClasses() {
#define VYN_CLASS(Name, Parent, Kind, Library, Flags, Description) \
  VYN_LISTED_BY_##Library(AddClass(RuntimeClassOf(VynTypeTag<Name>{}));)
#include "VynScript/CoreClasses.def"
#undef VYN_CLASS
}

void ALibInitVynScript::RegisterMessages() {
  RegisterScriptMessageClasses([this](Callback callback) { AddCallback(callback); });
}

namespace {

AStdLibraryStartup gStdLibraryStartup;
ALibInitVynModelLib::ClassRegistration gModelLibClassRegistration = nullptr;

}  // namespace

void SetStdLibraryStartup(const AStdLibraryStartup& startup) { gStdLibraryStartup = startup; }

const AStdLibraryStartup& GetStdLibraryStartup() { return gStdLibraryStartup; }

void ALibInitVynModelLib::SetClassRegistration(ClassRegistration registration) {
  gModelLibClassRegistration = registration;
}

void ALibInitVynModelLib::RegisterClasses() {
  const auto addClass = [this](const VynRuntimeClass* record) { AddClass(record); };
  // The model library's list names the rows of other tables it lists at their places.
  if (gModelLibClassRegistration)
    gModelLibClassRegistration(addClass);
  else if (gStdLibraryStartup.listRowsOf)
    gStdLibraryStartup.listRowsOf(VynClassLibrary::ModelLib, addClass);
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

namespace {

ALibInitVynGUIPlugin::ClassRegistration gGUIPluginClassRegistration = nullptr;

}  // namespace

void ALibInitVynGUIPlugin::SetClassRegistration(ClassRegistration registration) {
  gGUIPluginClassRegistration = registration;
}

void ALibInitVynGUIPlugin::RegisterClasses() {
  if (gGUIPluginClassRegistration)
    gGUIPluginClassRegistration([this](const VynRuntimeClass* record) { AddClass(record); });
}

void CreateClassLibraries() {
  static ALibraryAdapter<AMath::ALib_AMath> math;
  static ALibInitVynScript script;
  // Function-local statics are built once, in the order control reaches them. Wrapping the
  // callback in the initialiser of a static gives it the same once-only run at its place between
  // script and model library.
  static const bool standard = [] {
    if (gStdLibraryStartup.createClassLibrary) gStdLibraryStartup.createClassLibrary();
    return true;
  }();
  (void)standard;
  static ALibInitVynModelLib modelLib;
  static ALibInitVynGUIPlugin guiPlugin;
}
