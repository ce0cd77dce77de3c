// libFuzzer harness of the model front end: any bytes as the one file of a
// model, loaded as the console loads it (preprocessing, parsing, building,
// linking, evaluation) and closed again.
#include <cstdint>

#include "tests/fuzz/ScriptFuzzModel.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzmodel::StartScript();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzmodel::LoadModel(data, size);
  fuzzmodel::CloseModel();
  return 0;
}
