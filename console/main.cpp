// The console program. Until the command language arrives it applies the
// empty log configuration and prints its usage.

#include <cstdio>
#include <cstring>

#include "base/LogSystem.h"
#include "base/Version.h"

namespace {

void PrintUsage() {
  Log(LogChan::SYSTEM.Info, "USAGE :\n");
  Log(LogChan::SYSTEM.Info, "osmiracon <arguments>:\n");
  Log(LogChan::SYSTEM.Info, "    This starts the Osmira console application \n");
  Log(LogChan::SYSTEM.Info, "    in interactive modes. \n");
  Log(LogChan::SYSTEM.Info, "\n");
}

}  // namespace

int main(int /*argc*/, char** /*argv*/) {
  LogSystem::Instance().Configure("");
  Log(LogChan::SYSTEM.Info, "Osmira Console Application\n%s\n\n", GetFrontEndVersionString(1).c_str());
  PrintUsage();
  return 0;
}
