// libFuzzer harness of the value editor's parser: the first byte picks a
// value of a small loaded model, the rest is read as the typed text into a
// copy of its data.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "VynScript/Parser/AData.h"
#include "VynScript/Parser/UserEditParser.h"
#include "VynScript/VynValue.h"
#include "base/UsrMsg.h"
#include "tests/fuzz/ScriptFuzzModel.h"

// libFuzzer ignores what this answers: a start that fails ends the run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzmodel::StartScript();
  if (!fuzzmodel::LoadedRoot()) std::exit(1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::vector<VynValue*>& values = fuzzmodel::SettableValues();
  const VynValue* value = values[data[0] % values.size()];
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::unique_ptr<AData> copy = value->CloneData();
  AVynScriptUIEditParser_Implementation* parser = CreateUIEditParser();
  try {
    ParseUIEditValue(parser, text, value, *copy);
  } catch (const AUsrIO::AUsrMsg&) {
  }
  DestroyUIEditParser(parser);
  return 0;
}
