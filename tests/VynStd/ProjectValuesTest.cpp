// The values file of a model's active project: values changed in one run
// are written to it when the model closes and hold again after the next
// load has loaded it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "VynScript/MainFolderOps.h"
#include "VynScript/ObjectDumpHost.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/Parser/ObjectData.h"
#include "VynScript/Parser/TypedData.h"
#include "VynScript/Parser/UserEditParser.h"
#include "VynScript/ScriptTreeRoots.h"
#include "VynScript/VynValue.h"
#include "VynStd/ObjectLayer.h"
#include "tests/VynScript/LoadTestSupport.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A user who answers every question with yes.
class YesHost : public AScriptDialogHost {
 public:
  YesHost() { SetScriptDialogHost(this); }
  ~YesHost() override { SetScriptDialogHost(nullptr); }
  bool IsNonInteractive() const override { return false; }
  int32_t ShowMessageBox(const std::string& text, int32_t) override {
    questions.push_back(text);
    return kAnswerYes;
  }
  std::vector<std::string> questions;
};

// The fixture is loaded from a copy, so that the values file it names is
// written beside the copy.
class ProjectValues : public loadtest::ModelTest {
 protected:
  void SetUp() override {
    folder_ = fs::path(testing::TempDir()) / "osmira_project_values";
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    fs::copy_file(loadtest::ModelPath("projectvalues/main.vyn"), folder_ / "main.vyn");
    valuesFile_ = folder_ / "saved" / "values.vynset";
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string LoadCopy() {
    std::string header;
    output_ = loadtest::CaptureOutput([&] {
      header = loadtest::ThrownHeader([&] { app_.LoadModel(nullptr, (folder_ / "main.vyn").string(), ""); });
    });
    return header;
  }
  void Close() {
    output_ = loadtest::CaptureOutput([&] { Main().CloseModel(nullptr, 0); });
  }
  VynValue* ValueAt(const char* path) {
    VynValue* value = AsVynValue(Main().FindObject(path));
    EXPECT_NE(value, nullptr) << path;
    return value;
  }
  void Set(const char* path, const std::string& text) {
    VynValue* value = ValueAt(path);
    const std::unique_ptr<AData> data = ReadValueTextArgument(*value, text);
    ASSERT_NE(data, nullptr) << path;
    ASSERT_EQ(value->SetValue(data.get(), false), 0) << path;
  }
  void Point(const char* path, const std::vector<VynObject*>& targets) {
    AObjectPtrData data;
    const int32_t extents[] = {static_cast<int32_t>(targets.size()), ADimensions::kTerminator};
    data.SetDimensions(extents);
    for (size_t i = 0; i < targets.size(); ++i) data.SetAt(TObjectPtrData{targets[i], nullptr}, static_cast<int>(i));
    ASSERT_EQ(ValueAt(path)->SetValue(&data, false), 0) << path;
  }
  // Data of another size, as a host's edit may give it.
  void SetNumbers(const char* path, const std::vector<double>& numbers) {
    AFloatData data;
    const int32_t extents[] = {static_cast<int32_t>(numbers.size()), ADimensions::kTerminator};
    data.SetDimensions(extents);
    for (size_t i = 0; i < numbers.size(); ++i) data.SetAt(numbers[i], static_cast<int>(i));
    ASSERT_EQ(ValueAt(path)->SetValue(&data, false), 0) << path;
  }
  // The names of the objects the layer resolves to, sorted.
  std::vector<std::string> LayerNames(const char* path) {
    std::vector<std::string> names;
    auto* layer = dynamic_cast<VynObjectLayer*>(Main().FindObject(path));
    EXPECT_NE(layer, nullptr) << path;
    if (const AObjectSet* objects = layer ? layer->GetLayerObjects() : nullptr)
      for (VynObject* object : *objects) names.emplace_back(object->GetName().CStr());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path folder_;
  fs::path valuesFile_;
};

TEST_F(ProjectValues, ChangedValuesAreWrittenAtCloseAndHoldAfterTheReload) {
  ASSERT_EQ(LoadCopy(), "") << output_;
  ASSERT_NE(Main().GetActiveProject(), nullptr);
  // More objects than the model gave the layer, and other switches.
  // A global object among them: its name starts at the global root.
  VynObject* global = GetGlobalRoot()->FindMemberByName(ACollectedStr("On"));
  ASSERT_NE(global, nullptr);
  const std::string globalName = GetCompleteName(global);
  Point("Picked.Objects", {Main().FindObject("C"), Main().FindObject("B"), global});
  Set("View.Select", "{On, Off}");
  Set("View.Hide", "{On, On}");
  Set("Length", "0.25");
  SetNumbers("Weights", {3.0, 4.0, 5.0});
  Close();
  ASSERT_TRUE(fs::exists(valuesFile_)) << output_;
  const std::string written = ReadFile(valuesFile_);
  const std::vector<std::string> lines = {"Main.Picked.Objects = {Main.C, Main.B, " + globalName + "};\n",
                                          "Main.View.Select = {On, Off};\n", "Main.View.Hide = {On, On};\n",
                                          "Main.Length = 0.25;\n", "Main.Weights = {3.0, 4.0, 5.0};\n"};
  for (const std::string& line : lines) EXPECT_NE(written.find(line), std::string::npos) << line << " in\n" << written;

  {
    YesHost user;
    ASSERT_EQ(LoadCopy(), "") << output_;
    ASSERT_EQ(user.questions.size(), 1u);
    EXPECT_NE(user.questions[0].find("File: " + valuesFile_.string() + "\n"), std::string::npos) << user.questions[0];
  }
  EXPECT_NE(output_.find("...Values updated"), std::string::npos) << output_;
  EXPECT_EQ(DataAt("Picked.Objects"), "VynObjectPtr[3] {Main.C, Main.B, " + globalName + "}");
  EXPECT_EQ(LayerNames("Picked"), (std::vector<std::string>{"B", "C", "On"}));
  EXPECT_EQ(DataAt("View.Select"), "VynEnum[2] {On, Off}");
  EXPECT_EQ(DataAt("View.Hide"), "VynEnum[2] {On, On}");
  EXPECT_EQ(DataAt("Length"), "VynFloat 0.25");
  EXPECT_EQ(DataAt("Weights"), "VynFloat[3] {3.0, 4.0, 5.0}");
  // What the model computes itself is untouched.
  EXPECT_EQ(LayerNames("Fixed"), (std::vector<std::string>{"A"}));

  // The loaded values count as changed: the next close keeps them, byte for
  // byte.
  Close();
  EXPECT_EQ(ReadFile(valuesFile_), written);
}

TEST_F(ProjectValues, OneBadEntryCostsOnlyItsOwnValue) {
  const struct {
    const char* entry;
    const char* path;
    const char* kept;
  } cases[] = {
      // The object is gone from the model: the pointer keeps the model's.
      {"Main.Picked.Objects = {Main.B, Main.Gone};", "Picked.Objects", "VynObjectPtr[1] {Main.A}"},
      {"Main.Picked.Objects = Main.Gone.A;", "Picked.Objects", "VynObjectPtr[1] {Main.A}"},
  };
  for (const auto& c : cases) {
    fs::create_directories(valuesFile_.parent_path());
    WriteFile(valuesFile_, std::string(c.entry) + "\nMain.Length = 0.75;\n");
    ASSERT_EQ(LoadCopy(), "") << output_;
    bool loaded = false;
    const std::string printed = loadtest::CaptureOutput([&] { loaded = LoadValuesFile(Main(), ""); });
    EXPECT_TRUE(loaded) << c.entry << "\n" << printed;
    EXPECT_EQ(DataAt(c.path), c.kept) << c.entry;
    EXPECT_EQ(DataAt("Length"), "VynFloat 0.75") << c.entry;
  }
}

// The extents a value file brings are taken; what it cannot give the value
// leaves the data as the model had it.
TEST_F(ProjectValues, AnEntryTheValueCannotTakeLeavesItsData) {
  const struct {
    const char* entry;
    const char* path;
    const char* kept;
  } cases[] = {
      {"Main.Length = {1.0, 2.0};", "Length", "VynFloat 0.5"},
      {"Main.Weights = {{1.0, 2.0, 3.0}};", "Weights", "VynFloat[2] {1.0, 2.0}"},
      {"Main.View.Select = {1.5, 2.5, 3.5};", "View.Select", "VynEnum[2] {Off, On}"},
      {"Main.Picked.Objects = {\"B\", \"C\"};", "Picked.Objects", "VynObjectPtr[1] {Main.A}"},
  };
  for (const auto& c : cases) {
    fs::create_directories(valuesFile_.parent_path());
    WriteFile(valuesFile_, std::string(c.entry) + "\n");
    ASSERT_EQ(LoadCopy(), "") << output_;
    const std::string printed = loadtest::CaptureOutput([&] { LoadValuesFile(Main(), ""); });
    EXPECT_EQ(DataAt(c.path), c.kept) << c.entry << "\n" << printed;
  }
}

}  // namespace
