// Runs the built-in functions' script cases in cases/functions/ (the case
// format is in tests/support/ScriptCases.h): each is a model loaded as far as
// its identifiers are linked; its settings "value: <path>" name the values
// evaluated, in order. A case gives, per value, "<path>: " and either the
// value's type, shape and elements ("VynInt[2] {1, 0}") or the whole message
// its evaluation threw, then the messages the evaluation printed. A load that
// fails gives its message alone.

#include <gtest/gtest.h>

#include <string>

#include "VynScript/Parser/AData.h"
#include "tests/VynStd/FnModel.h"
#include "tests/support/ScriptCases.h"
#include "tests/support/TestPaths.h"

namespace {

const std::string kFolder = osmira::test::SourcePath("tests/VynStd/cases") + "/functions";

std::string Evaluate(const osmira::test::ScriptCase& scriptCase) {
  fntest::FnModel model;
  std::string out = model.LoadFile(scriptCase.file);
  if (!out.empty()) return out;
  for (const std::string& path : scriptCase.Settings("value")) {
    const AData* data = model.Evaluate(path.c_str());
    out += path + ": " + (data ? fntest::Describe(*data) + "\n" : model.GetError()) + model.GetPrinted();
  }
  return out;
}

class FnCase : public ::testing::TestWithParam<std::string> {};

TEST_P(FnCase, EvaluatesAsAnnotated) { osmira::test::RunScriptCase(GetParam(), kFolder, {"value"}, Evaluate); }

INSTANTIATE_TEST_SUITE_P(Files, FnCase, ::testing::ValuesIn(osmira::test::ScriptCaseFiles(kFolder)),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return osmira::test::ScriptCaseName(info.param);
                         });

}  // namespace
