// Compiled into each binary that loads fixture models, so that the
// load-test support library is built once for all; the folder is each
// binary's own, from its environment.

#include "tests/VynScript/LoadTestSupport.h"
#include "tests/support/TestPaths.h"

std::string loadtest::ModelFolder() { return osmira::test::PathFromEnvironment("OSMIRA_LOAD_MODELS"); }
