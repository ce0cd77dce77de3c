// Runs the script cases in cases/grammar/ (the case format is in
// tests/support/ScriptCases.h): each is a main model file, loaded as far as
// its object tree is built and checked. The global objects "GlobalFolder"
// (with a member folder "Sub") and "GlobalOther" exist. A case gives
//   - "scopes:" and the scope tree (ScopeDump::Render), when the parse succeeds;
//   - "objects:" and the members of Main (ScopeDump::Objects), when the
//     construction and its check succeed;
//   - the message that stopped the load.

#include <gtest/gtest.h>

#include <string>

#include "VynScript/Parser/FrontEndMessages.h"
#include "VynScript/Parser/NameScope.h"
#include "VynScript/Parser/VynScriptParser.h"
#include "VynScript/ScriptMessages.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynMainFolder.h"
#include "base/TextObject.h"
#include "base/UsrMsg.h"
#include "tests/VynScript/Parser/ScopeDump.h"
#include "tests/VynScript/RegisteredLibraries.h"
#include "tests/support/ScriptCases.h"
#include "tests/support/TestPaths.h"

namespace {

const std::string kFolder = osmira::test::SourcePath("tests/VynScript/Parser/cases") + "/grammar";

AMemberAttributes RootAttributes() {
  return AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::NotDefinedDemand, AMemberAttributes::Normal);
}

// The model root of every case. A load makes it the root that dotted names
// resolve from, which stays after the case, so it lives as long as the
// process.
VynMainFolder& Main() {
  static VynMainFolder* main = new VynMainFolder();
  return *main;
}

// Loads the case up to its checked object tree; the rendering of what it gave.
std::string Load(const osmira::test::ScriptCase& scriptCase) {
  VynFolder globals(nullptr, ACollectedStr("Globals"), RootAttributes());
  auto* global = new VynFolder(&globals, ACollectedStr("GlobalFolder"), RootAttributes());
  new VynFolder(global, ACollectedStr("Sub"), RootAttributes());
  new VynFolder(&globals, ACollectedStr("GlobalOther"), RootAttributes());

  VynMainFolder& main = Main();
  main.SetGlobalRootForLoad(&globals);
  std::string out;
  const std::string thrown = osmira::test::ThrownMessage([&] {
    main.DoLoad(nullptr, scriptCase.file, "", ALoadStep::Parse);
    ScopeDump dump;
    out += "scopes:\n" + dump.Render(main.GetParser()->GetRootScope());
    main.ContinueLoad(nullptr, ALoadStep::ConstructTree);
    out += "objects:\n" + ScopeDump::Objects(&main);
  });
  out += thrown;
  // The globals go with this call: the model bound to them goes first.
  main.CloseModel(nullptr, 0);
  main.SetGlobalRootForLoad(nullptr);
  return out;
}

class GrammarCase : public ::testing::TestWithParam<std::string> {
 protected:
  static void SetUpTestSuite() {
    RegisteredLibraries();
    RegisterScriptMessageClasses([](MessageClass* (*)()) {});
    RegisterFrontEndMessageClasses();
    AUsrIO::SetMessageOutputMode(ATex::kModePlain);
  }
  static void TearDownTestSuite() { AUsrIO::SetMessageOutputMode(ATex::kModeTagged); }
};

TEST_P(GrammarCase, LoadsAsAnnotated) {
  testing::internal::CaptureStdout();
  osmira::test::RunScriptCase(GetParam(), kFolder, {}, Load);
  (void)testing::internal::GetCapturedStdout();
}

INSTANTIATE_TEST_SUITE_P(Files, GrammarCase, ::testing::ValuesIn(osmira::test::ScriptCaseFiles(kFolder)),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return osmira::test::ScriptCaseName(info.param);
                         });

}  // namespace
