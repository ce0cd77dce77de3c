// Compiled into each binary that loads fixture models, with that binary's
// folder, so that the load-test support library is built once for all.

#include "tests/VynScript/LoadTestSupport.h"

std::string loadtest::ModelFolder() { return OSMIRA_LOAD_MODELS; }
