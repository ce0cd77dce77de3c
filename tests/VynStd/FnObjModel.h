#pragma once
// The object functions read the values they find as they are at the call,
// as a load would have evaluated them: these helpers evaluate every other
// value of the model first, then the one asked for.

#include <string>
#include <vector>

#include "VynScript/ObjectNames.h"
#include "VynScript/VynMainFolder.h"
#include "VynScript/VynValue.h"
#include "VynStd/StdPlaceholders.h"
#include "tests/VynStd/FnModel.h"

namespace fntest {

/// Loads "Main = { <declarations> };", evaluates every value but the one at
/// path, then that one: its described data or "ERROR: " and the header.
inline std::string ResultAfterAll(FnModel& model, const std::string& declarations, const char* path = "r") {
  const std::string loaded = model.Load("Main = {\n" + declarations + "\n};\n");
  if (!loaded.empty()) return "ERROR: " + loaded;
  std::vector<VynValue*> values;
  VynMainFolder::CollectValuesOfTree(model.GetModelRoot(), values);
  const std::string target = std::string("Main.") + path;
  for (VynValue* value : values) {
    // Signatures of function objects hold argument and Return values that
    // only their calls write.
    const VynFolder* owner = value->GetOwner();
    if (dynamic_cast<const VynMonoFunction*>(owner) || dynamic_cast<const VynFunctionArgList*>(owner)) continue;
    const std::string name = GetCompleteName(value);
    if (name != target && name.rfind("Main.", 0) == 0) model.Evaluate(name.c_str() + 5);
  }
  const AData* data = model.Evaluate(path);
  return data ? Describe(*data) : "ERROR: " + model.GetError();
}

/// The same in a model of its own.
inline std::string ResultAfterAll(FnModel&& model, const std::string& declarations, const char* path = "r") {
  return ResultAfterAll(model, declarations, path);
}

}  // namespace fntest
