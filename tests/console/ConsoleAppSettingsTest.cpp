// The console application's settings root: its number style
// "Floating_number_style", and the number texts and class documents written
// with it. One application per process, as in the program.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "VynScript/ClassDocExport.h"
#include "VynScript/LibraryStartup.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectDump.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/Parser/NumberStyle.h"
#include "VynScript/SettingsRoot.h"
#include "VynScript/VynScriptApp.h"
#include "VynScript/VynValueBasic.h"
#include "VynStd/FnObjBase.h"
#include "VynStd/StdClassLibrary.h"
#include "VynStd/StyleNumeric.h"
#include "console/ConsoleApp.h"
#include "console/Worker.h"

namespace {

using A = AMemberAttributes;

// One worker and its application serve the whole suite, so a change to the settings is seen by
// later tests and has to be undone by the test that made it.
class ConsoleAppSettings : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The standard library's class list links it in before the script core.
    GetStdClassList();
    // The order matters: class records come first, then the worker creates the application, and
    // the remaining start-up steps run with that application in place.
    StartLibraries(AStartupStep::ClassRecords);
    worker_ = new IOsmira::AWorker(std::make_unique<IOsmira::VynConsoleApp>());
    StartLibraries();
  }
  static void TearDownTestSuite() {
    delete worker_;
    worker_ = nullptr;
  }
  static VynFolder* Settings() { return GetVynScriptApp()->GetSettingsRoot(); }
  // Gives null when the object is missing or has another type, so a test should assert on it
  // before use. SetDigits does not check.
  static VynStyleNumeric1* Style() {
    return dynamic_cast<VynStyleNumeric1*>(Settings()->FindObject("Floating_number_style"));
  }
  static void SetDigits(int32_t digits) { Style()->GetDigits()->GetData()->SetInt(digits, 0); }

  static IOsmira::AWorker* worker_;
};

IOsmira::AWorker* ConsoleAppSettings::worker_ = nullptr;

TEST_F(ConsoleAppSettings, SettingsRootOwnsTheFloatingNumberStyle) {
  VynFolder* settings = Settings();
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->GetRuntimeClass(), VynConsoleSettingsRoot::RuntimeClass());
  // An assertion and not an expectation, because the next checks index members 1 and 2.
  ASSERT_EQ(settings->GetMemberCount(), 3u);
  EXPECT_STREQ(settings->GetMembers()[1]->GetName().CStr(), "Camera");
  VynStyleNumeric1* style = Style();
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(settings->GetMembers()[2], style);
  EXPECT_EQ(GetCompleteName(style), "Settings.Floating_number_style");
  EXPECT_EQ(style->GetRuntimeClass(), VynStyleNumeric1::RuntimeClass());
  EXPECT_EQ(style->GetMemberAttributes().GetInitialisation(), A::Obligatory);
  EXPECT_EQ(style->GetMemberAttributes().GetEvalMoment(), A::Const);
  EXPECT_EQ(style->GetMemberAttributes().GetAppearance(), A::Normal);
  EXPECT_EQ(style->GetDigitCount(), 8);
  const auto* root = dynamic_cast<VynSettingsRootFolder*>(settings);
  ASSERT_NE(root, nullptr);
  // The cast yields the address of the number style base inside the object, which is what
  // GetNumberStyle returns.
  EXPECT_EQ(root->GetNumberStyle(), static_cast<const ANumberStyle*>(style));
  EXPECT_EQ(FindSettingsNumberStyle(), root->GetNumberStyle());
}

TEST_F(ConsoleAppSettings, NumberTextsFollowTheSettingsStyle) {
  struct Case {
    int32_t digits;
    double x;
    const char* text;
  };
  // With eight digits the nine-digit 123456789 rounds to 1.2345679e+08, whole numbers keep a
  // decimal, and negative zero loses its sign. With three digits 2/3 becomes 0.667.
  const Case kCases[] = {
      {8, 3.0, "3.0"}, {8, 0.25, "0.25"}, {8, -0.0, "0.0"}, {8, 123456789.0, "1.2345679e+08"}, {3, 2.0 / 3.0, "0.667"}};
  // Another style for dumps and messages leaves the number texts alone.
  const AGeneralNumberStyle other(2);
  // The application is handed a pointer to a local object, so the previous style must be put back
  // before this test returns. The loop uses expectations, which do not return early, so a mismatch
  // still reaches the restore.
  const ANumberStyle* previous = GetApplicationNumberStyle();
  SetApplicationNumberStyle(&other);
  for (const Case& c : kCases) {
    SetDigits(c.digits);
    EXPECT_EQ(FormatNumberText(c.x).Str(), c.text) << c.digits << " digits of " << c.x;
  }
  // Other tests in the suite rely on eight digits.
  SetDigits(8);
  SetApplicationNumberStyle(previous);
}

TEST_F(ConsoleAppSettings, ClassDocumentsWriteDefaultValuesWithTheSettingsStyle) {
  VynFolder owner(nullptr, ACollectedStr("Doc"), A(A::Optional, A::Const, A::Normal));
  auto* third = NewMember<VynVar>(&owner, ACollectedStr("Third"), A(A::Optional, A::Const, A::Normal));
  // One third has no finite decimal form, so the digits written reveal the style in use: eight
  // give 0.33333333.
  third->GetData()->SetDouble(1.0 / 3.0, 0);
  std::ostringstream os;
  WriteClassML(*third, owner, os);
  EXPECT_NE(os.str().find("<vynclassml:DefaultValuesData>0.33333333</vynclassml:DefaultValuesData>"), std::string::npos)
      << os.str();
}

}  // namespace
