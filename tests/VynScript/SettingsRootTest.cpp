/*
 * Builds the three settings roots on the stack and checks what each holds straight after
 * construction: member order, start values, paths, attributes and runtime class records. The
 * standard root is examined in most detail, down to the data of its logging members. The other two
 * tests use the class records to show how the root classes relate and where the number style is
 * still absent.
 */
#include <gtest/gtest.h>

#include "VynScript/ObjectNames.h"
#include "VynScript/PlaceholderClasses.h"
#include "VynScript/SettingsRoot.h"

namespace {

using A = AMemberAttributes;

TEST(SettingsRootTest, StartValuesAndPaths) {
  VynStdSettingsRoot root;
  EXPECT_EQ(root.GetName().Str(), "Settings");
  EXPECT_EQ(root.GetOwner(), nullptr);
  ASSERT_EQ(root.GetMemberCount(), 2u);
  VynSettingsLogging* logging = root.GetLogging();
  EXPECT_EQ(root.GetMembers()[0], logging);
  EXPECT_EQ(root.GetMembers()[1], root.GetCamera());
  EXPECT_EQ(root.GetCamera()->GetName().Str(), "Camera");

  // Starts at -1 so that the expected 0 can only come from GetInt having written its output.
  int32_t debugMode = -1;
  ASSERT_EQ(logging->GetEnableCrashDumpLog()->GetData()->GetInt(debugMode, 0), IOsmira::kDataOk);
  EXPECT_EQ(debugMode, 0);
  const char* activeLogs = nullptr;
  ASSERT_EQ(logging->GetActiveLogs()->GetData()->GetString(activeLogs, 0), IOsmira::kDataOk);
  EXPECT_STREQ(activeLogs, "");
  EXPECT_EQ(GetCompleteName(logging->GetEnableCrashDumpLog()), "Settings.Logging.EnableCrashDumpLog");

  // ActiveLogs is the one Optional row. Evaluation moment and appearance are the same for all four
  // objects, so the loop checks them without a column.
  const struct {
    const VynObject* object;
    TInitialisation initialisation;
  } cases[] = {{logging, A::Obligatory},
               {root.GetCamera(), A::Obligatory},
               {logging->GetEnableCrashDumpLog(), A::Obligatory},
               {logging->GetActiveLogs(), A::Optional}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.object->GetName().Str());
    EXPECT_EQ(c.object->GetMemberAttributes().GetInitialisation(), c.initialisation);
    EXPECT_EQ(c.object->GetMemberAttributes().GetEvalMoment(), A::Const);
    EXPECT_EQ(c.object->GetMemberAttributes().GetAppearance(), A::Normal);
  }
}

TEST(SettingsRootTest, ClassesAreInternalFoldersStampedOnTheirObjects) {
  VynScriptSettingsRoot root;
  // The standard root counts 2 here, because it holds Camera as well as Logging.
  EXPECT_EQ(root.GetMemberCount(), 1u);
  EXPECT_EQ(root.GetRuntimeClass(), VynScriptSettingsRoot::RuntimeClass());
  EXPECT_EQ(root.GetLogging()->GetRuntimeClass(), VynSettingsLogging::RuntimeClass());
  for (const VynRuntimeClass* record : {VynScriptSettingsRoot::RuntimeClass(), VynSettingsLogging::RuntimeClass()}) {
    EXPECT_EQ(record->Kind, VynRuntimeClass::kInternal);
    EXPECT_EQ(record->ParentRuntimeClass(), VynFolder::RuntimeClass());
    // With no factory in the record, neither object can be created through its runtime class.
    EXPECT_EQ(record->CreateFactory, nullptr);
  }
}

TEST(SettingsRootTest, ConsoleRootExtendsTheStandardRootAndOnlyItHoldsANumberStyle) {
  VynStdSettingsRoot standard;
  EXPECT_EQ(standard.GetNumberStyle(), nullptr);
  VynConsoleSettingsRoot console;
  EXPECT_EQ(console.GetRuntimeClass(), VynConsoleSettingsRoot::RuntimeClass());
  EXPECT_EQ(console.GetRuntimeClass()->ParentRuntimeClass(), VynStdSettingsRoot::RuntimeClass());
  EXPECT_EQ(console.GetRuntimeClass()->Kind, VynRuntimeClass::kInternal);
  // The application adds "Floating_number_style"; until then only the
  // standard members are there.
  ASSERT_EQ(console.GetMemberCount(), 2u);
  // Camera keeps index 1 in the derived root, so code that reads members by position works on
  // both.
  EXPECT_EQ(console.GetMembers()[1], console.GetCamera());
  EXPECT_EQ(console.GetNumberStyle(), nullptr);
}

}  // namespace
