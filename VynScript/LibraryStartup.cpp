// The libraries' start-up sequence.
#include "VynScript/LibraryStartup.h"

#include "VynScript/ClassLibraries.h"
#include "VynScript/CoreClassStartup.h"
#include "VynScript/LibraryRegistry.h"
#include "base/InitRegistration.h"

namespace {

// How many steps have run, in order.
int gStepsRun = 0;

void RunStep(AStartupStep step) {
  switch (step) {
    case AStartupStep::ClassRecords:
      BuildCoreClassRecords();
      if (GetStdLibraryStartup().buildClassRecords) GetStdLibraryStartup().buildClassRecords();
      break;
    case AStartupStep::ClassLibraries:
      CreateClassLibraries();
      break;
    case AStartupStep::Registrations:
      CallInitRegistrations(InitRegistrationList());
      break;
    case AStartupStep::Registry:
      ALibraryRegistry::Instance().RegisterAll();
      break;
  }
}

}  // namespace

void StartLibraries(AStartupStep last) {
  for (; gStepsRun <= static_cast<int>(last); ++gStepsRun) RunStep(static_cast<AStartupStep>(gStepsRun));
}
