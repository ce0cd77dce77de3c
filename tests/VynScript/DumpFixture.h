#pragma once
// A small model loaded as far as its values are evaluated (through the
// application's load steps, without an application), for the tests of
// dumps, descriptions and modified values.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "VynScript/Parser/DottedName.h"
#include "VynScript/Parser/FrontEndMessages.h"
#include "VynScript/ScriptMessages.h"
#include "VynScript/ScriptTreeRoots.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynMainFolder.h"
#include "VynScript/VynValue.h"
#include "base/UsrMsg.h"
#include "tests/VynScript/RegisteredLibraries.h"
#include "tests/support/ScriptCases.h"

namespace dumptest {

/// The fixture model: a folder F with an int m and a folder G with an int n,
/// a documented double x, y computed from x, a string and a 3-vector.
inline const char* kFixtureModel =
    "Main = {\n"
    "  VynFolder F = {\n"
    "    VynIntVar m = 1;\n"
    "    VynFolder G = {\n"
    "      VynIntVar n = 2;\n"
    "    };\n"
    "  };\n"
    "  /// The input.\n"
    "  VynVar x = 1.5;\n"
    "  VynVar y = x * 2.0;\n"
    "  VynStringVar s = \"a b\";\n"
    "  VynVec3 v = {1.0, 2.0, 3.0};\n"
    "};\n";

class LoadedModel : public ::testing::Test, public AScriptTreeRoots {
 protected:
  static void SetUpTestSuite() {
    RegisteredLibraries();
    RegisterScriptMessageClasses([](MessageClass* (*)()) {});
    RegisterFrontEndMessageClasses();
  }
  void SetUp() override {
    std::filesystem::create_directories(folder_);
    AUsrIO::SetMessageOutputMode(ATex::kModePlain);
    SetScriptTreeRoots(this);
  }
  void TearDown() override {
    main_.CloseModel(nullptr, 0);
    // The load made Main the root dotted names resolve from.
    ObjectNamePath::SetMainRoot(nullptr);
    SetScriptTreeRoots(nullptr);
    std::filesystem::remove_all(folder_);
  }
  VynFolder* GetModelRoot() const override { return &main_; }
  VynFolder* GetGlobalRoot() const override { return nullptr; }

  /// Loads the text as the main file up to its evaluated values.
  void Load(const std::string& text) {
    std::ofstream(file_) << text;
    testing::internal::CaptureStdout();
    const std::string thrown =
        osmira::test::ThrownMessage([&] { main_.DoLoad(nullptr, file_, "", ALoadStep::Evaluate); });
    (void)testing::internal::GetCapturedStdout();
    ASSERT_EQ(thrown, "");
  }
  template <class T = VynObject>
  T* Find(const char* path) const {
    return dynamic_cast<T*>(main_.FindObject(path));
  }
  const std::string& FileName() const { return file_; }
  const std::string& Folder() const { return folder_; }

  /// A folder of the process's own, so that parallel tests do not meet.
  std::string folder_ =
      (std::filesystem::temp_directory_path() / ("osmira_dump_fixture_" + std::to_string(::getpid()))).string();
  std::string file_ = folder_ + "/model.vyn";
  mutable VynMainFolder main_;
};

}  // namespace dumptest
