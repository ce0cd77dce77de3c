#include "VynModelLib/ModelLibStartup.h"

#include "VynModelLib/ModelLibMessages.h"
#include "VynScript/ClassLibraries.h"

void InstallModelLibStartup() {
  GetModelLibMessageGroups();
  ALibInitVynModelLib::SetMessageRegistration(&RegisterModelLibMessageClasses);
}

namespace {

[[maybe_unused]] const bool kStartedUp = (InstallModelLibStartup(), true);

}  // namespace
