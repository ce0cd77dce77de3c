/*
 * Hands the start-up three callbacks; the library is a local static, made when createClassLibrary
 * first runs.
 */
#include "VynStd/StdStartup.h"

#include "VynScript/ClassLibraries.h"
#include "VynStd/StdClassLibrary.h"
#include "VynStd/StdClassTable.h"

void InstallStdStartup() {
  AStdLibraryStartup startup;
  startup.buildClassRecords = &BuildStdClassRecords;
  startup.createClassLibrary = [] { static ALibInitVynStd library; };
  startup.listRowsOf = &ListStdClassRowsOf;
  SetStdLibraryStartup(startup);
}
