#pragma once
// Loads a small model text against a global root holding the built-in
// functions (parse, construct, link, look up dependencies) and evaluates its
// values, as the load would: the shared helper of the function tests.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "VynScript/ScriptTreeRoots.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynMainFolder.h"

class AData;
class VynStdGlobalRoot;

namespace fntest {

/// One model per object: load once, then evaluate.
class FnModel : public AScriptTreeRoots {
 public:
  /// A standard global root with the built-in functions, installed as the
  /// process's roots together with an empty model root "Main".
  FnModel();
  ~FnModel() override;

  VynFolder* GetModelRoot() const override { return main_.get(); }
  VynFolder* GetGlobalRoot() const override;

  /// Loads the model text as far as its identifiers are linked and checked
  /// (nothing is evaluated); "" on success, else the message the load threw. Message texts show the model file as
  /// "<model>".
  std::string Load(const std::string& text);
  /// Loads the model file as Load does; message texts show its path.
  std::string LoadFile(const std::string& file);
  /// Evaluates the value at the dotted path below Main; its data, or null
  /// when the evaluation threw (the header is then in GetError()).
  const AData* Evaluate(const char* path);
  const std::string& GetError() const { return error_; }
  /// What the last Evaluate printed (messages of types 2 to 4).
  const std::string& GetPrinted() const { return printed_; }

  /// Loads "Main = { <declarations> };" and evaluates r: its printed form
  /// with its type and shape ("VynInt[3] {1, 0, 1}"), or "ERROR: " and the
  /// message header when the load or the evaluation threw.
  std::string Result(const std::string& declarations, const char* path = "r");

 private:
  std::unique_ptr<VynStdGlobalRoot> global_;
  std::unique_ptr<VynMainFolder> main_;
  std::string file_;
  /// What message texts show in place of the loaded file's path.
  std::string shownFile_;
  std::string loaded_;
  std::string error_;
  std::string printed_;
};

/// Type, shape and elements of data: "VynFloat[2] {1.0, 2.0}".
std::string Describe(const AData& data);

/// Data of class Data with the extents (none: a scalar) and the elements.
template <class Data, class Element>
std::unique_ptr<AData> MakeData(std::vector<int32_t> extents, std::vector<Element> elements) {
  auto data = std::make_unique<Data>();
  extents.push_back(-2);
  data->SetDimensions(extents.data());
  for (size_t i = 0; i < elements.size() && static_cast<int>(i) < data->GetNumberOfElements(); ++i)
    static_cast<Element*>(data->GetElements())[i] = elements[i];
  return data;
}

/// Result() of a model of its own: a model text loads once.
std::string ResultOf(const std::string& declarations);

/// One row of a table of calls: the declarations and the Result() they give.
struct ResultCase {
  const char* declarations;
  const char* expected;
};

/// A table of ResultCase rows, each in a model of its own. A test file
/// derives its suite from it and checks a row with CheckRow().
class ResultTable : public ::testing::TestWithParam<ResultCase> {
 protected:
  void CheckRow() const {
    FnModel model;
    EXPECT_EQ(model.Result(GetParam().declarations), GetParam().expected) << GetParam().declarations;
  }
};

/// Calls the global function directly with the data: the described result,
/// or "ERROR: " and the short text of the thrown message.
std::string Call(const char* function, const std::vector<const AData*>& arguments);

}  // namespace fntest
