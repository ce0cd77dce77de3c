#pragma once
// A script application for load tests: the standard application with a
// fixed version record, a progress sink that records the steps, and a
// modified-values file that counts what the load and the close ask of it.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "VynScript/LoadHooks.h"
#include "VynScript/VynMainFolder.h"
#include "VynStd/VynStdApp.h"
#include "base/UsrMsg.h"

namespace loadtest {

/// The binary's fixture-model folder (`osmira_test(... MODELS <folder>)`).
std::string ModelFolder();
/// Where the fixture models are.
std::string ModelPath(const std::string& relative);

/// Class records, libraries and message classes, once per binary.
void PrepareProcess();

/// The standard application with version 7.3.0 (revision 1) and the
/// copyright text "Test copyright".
class TestApp : public VynStdApp {
 public:
  explicit TestApp(GlobalRootFactory factory = nullptr) : VynStdApp(std::move(factory)) {}
  void BuildSystemDefinitions(std::string& text, const std::string& mainFile) override;
};

/// Records "label" at each step start and "/code" at each step end.
class RecordingProgress : public ALoadProgress {
 public:
  void BeginStep(const char* label) override { events.push_back(label); }
  void EndStep(int32_t code) override { events.push_back("/" + std::to_string(code)); }
  std::vector<std::string> events;
};

/// Counts offers, loads and saves.
class CountingValuesFile : public AModifiedValuesFile {
 public:
  bool OfferLoad(VynMainFolder&) override {
    ++offers;
    return accept;
  }
  void Load(VynMainFolder&) override { ++loads; }
  void Save(VynMainFolder&) override { ++saves; }
  bool accept = false;
  int offers = 0;
  int loads = 0;
  int saves = 0;
};

/// The header of the user message body throws; "" when it throws none.
std::string ThrownHeader(const std::function<void()>& body);

/// The scalar number of the value at the dotted path below Main.
double NumberAt(VynMainFolder& main, const char* path);
/// The text of the scalar string value at the dotted path below Main.
std::string TextAt(VynMainFolder& main, const char* path);

/// "Set Value" of the number value at the dotted path below Main: the
/// elements in the extents, through the value's own setter, as the class
/// operation and value files reach it.
void SetFloatsAt(VynMainFolder& main, const std::string& path, std::vector<int32_t> extents,
                 const std::vector<double>& elements);

/// Runs body with standard output captured; answers the output.
std::string CaptureOutput(const std::function<void()>& body);

/// A test that loads fixture models into an application of its own.
class ModelTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { PrepareProcess(); }

  /// Loads the fixture model: "" or the header of the message the load
  /// threw; what the load printed is kept in output_.
  std::string Load(const std::string& model);
  VynMainFolder& Main() { return app_.UpdMainFolder(); }
  /// Type, shape and elements of the value at the dotted path below Main
  /// ("VynInt[2] {1, 5}"), or "no value <path>".
  std::string DataAt(const char* path);

  TestApp app_;
  std::string output_;
};

}  // namespace loadtest
