#pragma once
// A small model parsed, constructed, linked and evaluated as a load does,
// for the tests of dumps, descriptions and modified values.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "VynScript/FolderLoadSteps.h"
#include "VynScript/Parser/DeclarationRecord.h"
#include "VynScript/Parser/FrontEndMessages.h"
#include "VynScript/Parser/NameScope.h"
#include "VynScript/Parser/VynScriptParser.h"
#include "VynScript/ScriptMessages.h"
#include "VynScript/ScriptTreeRoots.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynValue.h"
#include "base/UsrMsg.h"
#include "tests/VynScript/RegisteredLibraries.h"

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
    AUsrIO::SetMessageOutputMode(0);
    SetScriptTreeRoots(this);
  }
  void TearDown() override {
    SetScriptTreeRoots(nullptr);
    std::filesystem::remove_all(folder_);
  }
  VynFolder* GetModelRoot() const override { return &main_; }
  VynFolder* GetGlobalRoot() const override { return nullptr; }

  /// Parses, constructs, links and evaluates the text as the main file.
  void Load(const std::string& text) {
    std::ofstream(file_) << text;
    ASSERT_EQ(parser_.OpenMainFile(file_), 1);
    ASSERT_EQ(parser_.DoScann({}), 0);
    parser_.UpdScopes().SetModelRoot(&main_);
    ASSERT_EQ(parser_.Parse(), 0);
    parser_.GetRootScope()->DoLoad_ConstructTree();
    VynParse::DoLoad_ConstructTreeCheck(parser_.GetRootScope()->GetRecord());
    main_.DoLoad_LinkIds(false);
    main_.DoLoad_LookUpDependencies();
    main_.UpdateValidEvaluationMoment();
    for (TEvaluationMoment moment = AMemberAttributes::SysConst; moment <= AMemberAttributes::DesignVar;
         moment = NextMoment(moment))
      EvaluateExpressionsOfTree(&main_, moment, false);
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
  mutable VynFolder main_{
      nullptr, ACollectedStr("Main"),
      AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::NotDefinedDemand, AMemberAttributes::Normal)};
  AVynScriptParser parser_;
};

}  // namespace dumptest
