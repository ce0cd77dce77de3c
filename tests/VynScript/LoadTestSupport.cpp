/*
 * Turns model loads into strings and numbers a test can compare. Load runs the application's load
 * inside ThrownHeader, which is inside CaptureOutput, so a user message becomes the return value
 * while the printed text ends up in output_. The value helpers resolve a dotted path below the
 * main folder and read or replace the data found there. PrepareProcess has to run before a model
 * is loaded, which ModelTest does in its suite set-up.
 */
#include "tests/VynScript/LoadTestSupport.h"

#include <gtest/gtest.h>

#include "VynScript/LibraryStartup.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/VynValue.h"
#include "VynStd/FnParamSupport.h"
#include "VynStd/StdStartup.h"
#include "base/TextObject.h"

namespace loadtest {

std::string ModelPath(const std::string& relative) { return ModelFolder() + "/" + relative; }

// The work sits in the initialiser of a local static, so it runs on the first call and later calls
// from other suites do nothing.
void PrepareProcess() {
  // The same start-up the console program runs.
  static const bool done = [] {
    InstallStdStartup();
    StartLibraries();
    AUsrIO::SetMessageOutputMode(ATex::kModePlain);
    return true;
  }();
  (void)done;
}

void TestApp::BuildSystemDefinitions(std::string& text, const std::string& mainFile) {
  WriteSystemDefinitions(text, mainFile, "7.3.0", 7, 3, 0, 1, "Test copyright");
}

std::string ThrownHeader(const std::function<void()>& body) {
  try {
    // Exceptions of other types are not caught here and reach the caller.
    body();
  } catch (const AUsrIO::AStdUsrMsg& message) {
    std::ostringstream header;
    message.WriteHeader(header, ATex::kModePlain, 0);
    return header.str();
  }
  return std::string();
}

namespace {

// A missing value is recorded as a non-fatal failure and answered with null, so callers must test
// the pointer before they read.
const AData* DataAt(VynMainFolder& main, const char* path) {
  VynObject* object = main.FindObject(path);
  const VynValue* value = object ? AsVynValue(object) : nullptr;
  EXPECT_NE(value, nullptr) << path;
  return value ? value->GetData() : nullptr;
}

}  // namespace

double NumberAt(VynMainFolder& main, const char* path) {
  // This start value is the result when the path has no data.
  double number = -12345.0;
  if (const AData* data = DataAt(main, path)) {
    EXPECT_EQ(data->GetDouble(number, 0), 0) << path;
  }
  return number;
}

std::string TextAt(VynMainFolder& main, const char* path) {
  const char* text = "";
  if (const AData* data = DataAt(main, path)) {
    EXPECT_EQ(data->GetString(text, 0), 0) << path;
  }
  return text ? text : "";
}

std::string CaptureOutput(const std::function<void()>& body) {
  testing::internal::CaptureStdout();
  try {
    body();
  } catch (...) {
    (void)testing::internal::GetCapturedStdout();
    // The capture has to be ended before the exception goes on, because GoogleTest allows one
    // stdout capture at a time and the next one would abort.
    throw;
  }
  return testing::internal::GetCapturedStdout();
}

std::string ModelTest::Load(const std::string& model) {
  std::string header;
  output_ = CaptureOutput([&] { header = ThrownHeader([&] { app_.LoadModel(nullptr, ModelPath(model), ""); }); });
  return header;
}

std::string ModelTest::DataAt(const char* path) {
  const VynValue* value = AsVynValue(Main().FindObject(path));
  if (!value || !value->GetData()) return std::string("no value ") + path;
  const AData& data = *value->GetData();
  std::string out = data.GetTypeName();
  data.GetDimensions()->ToString(out);
  out += ' ';
  int counter = 0;
  data.PrintElements(out, 0, 0, counter, nullptr, true);
  return out;
}

void SetFloatsAt(VynMainFolder& main, const std::string& path, std::vector<int32_t> extents,
                 const std::vector<double>& elements) {
  VynValue* value = AsVynValue(main.FindObject(path.c_str()));
  ASSERT_NE(value, nullptr) << path;
  // The elements are written into a clone and handed to SetValue, so the change passes through the
  // value's setter instead of editing its data in place.
  std::unique_ptr<AData> data = value->CloneData();
  fnparam::SetFloats(*data, std::move(extents), elements);
  ASSERT_EQ(value->SetValue(data.get(), false), 0) << path;
}

}  // namespace loadtest
