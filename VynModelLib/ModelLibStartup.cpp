/*
 * Hooks the model library into the program's start-up and then builds what is made on first use.
 * InstallModelLibStartup hands over callbacks and makes the message groups, while
 * BuildModelLibStartup works on the global root. StartModelLibProgram runs both, with
 * StartLibraries between them.
 */
#include "VynModelLib/ModelLibStartup.h"

#include "VynModelLib/MemberDocsModelLib.h"
#include "VynModelLib/ModelLibClassList.h"
#include "VynModelLib/ModelLibClasses.h"
#include "VynModelLib/ModelLibConstants.h"
#include "VynModelLib/ModelLibEnums.h"
#include "VynModelLib/ModelLibMessages.h"
#include "VynScript/ClassLibraries.h"
#include "VynScript/LibraryStartup.h"
#include "VynScript/ScriptTreeRoots.h"
#include "VynStd/StdStartup.h"
#include "VynStd/VynStdApp.h"

void InstallModelLibStartup() {
  InstallStdStartup();
  InstallModelLibForeignDocs();
  GetModelLibMessageGroups();
  ALibInitVynModelLib::SetMessageRegistration(&RegisterModelLibMessageClasses);
  ALibInitVynModelLib::SetClassRegistration(&RegisterModelLibClasses);
  VynStdApp::SetGlobalRootExtension(&CreateModelLibGlobals);
}

void BuildModelLibStartup() {
  // The states of a root made before the extension was installed.
  CreateModelLibGlobals(GetGlobalRoot());
  // The results are dropped: each call is made for what its first use builds, in this order.
  GetC3DKeywords();
  GetBVHKeywords();
  GetDeprecatedMarkerNamesNotice();
  GetDeprecatedFilterIndexNotice();
  GetModelLibClassList();
  GetModelLibUnlistedClasses();
  GetDeprecatedStudyMemberNotice();
}

void StartModelLibProgram() {
  // The static's initialiser runs once, even with several threads calling; if it throws, the next
  // call runs it again.
  static const bool started = [] {
    InstallModelLibStartup();
    StartLibraries();
    BuildModelLibStartup();
    return true;
  }();
  (void)started;
}

namespace {

[[maybe_unused]] const bool kStartedUp = (InstallModelLibStartup(), true);

}  // namespace
