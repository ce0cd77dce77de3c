// libFuzzer harness of the value-file loader: any bytes as the file of
// "Load Values" on a small loaded model, the expressions then updated, and
// every value reset for the next input.
#include <cstdint>
#include <cstdlib>

#include "VynScript/MainFolderOps.h"
#include "VynScript/VynFolder.h"
#include "base/UsrMsg.h"
#include "tests/fuzz/ScriptFuzzModel.h"

// libFuzzer ignores what this answers: a start that fails ends the run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzmodel::StartScript();
  if (!fuzzmodel::LoadedRoot()) std::exit(1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzzmodel::MemoryFile* file = new fuzzmodel::MemoryFile("values.vynset");
  VynFolder& root = *fuzzmodel::LoadedRoot();
  if (!file->Write(data, size)) return 0;
  if (LoadValuesFile(root, file->Path())) {
    try {
      DoUpdateValuesOperation(root);
    } catch (const AUsrIO::AUsrMsg&) {
    }
  }
  ResetAllValues(root);
  return 0;
}
