// The standard class library: its class list, its message groups and the
// binding of its message classes.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "VynScript/ClassLibraries.h"
#include "VynScript/ClassTable.h"
#include "VynScript/RuntimeClass.h"
#include "VynStd/StdClassLibrary.h"
#include "VynStd/StdClassLibraryMessages.h"
#include "VynStd/StdPlaceholders.h"
#include "base/TextObject.h"
#include "tests/VynStd/FnModel.h"

namespace {

// Writes the whole path with "." between its parts, so a class bound to group STY under SET gives
// "SET.STY1".
std::string PathOf(const MessageClass& record) {
  std::ostringstream out;
  record.WritePath(out, ".");
  return out.str();
}

std::vector<std::string> NamesOf(const std::vector<const VynRuntimeClass*>& records) {
  std::vector<std::string> names;
  for (const VynRuntimeClass* record : records) names.push_back(record ? record->ClassName : "<none>");
  return names;
}

// Picks the library by its dynamic type. The result is null when no such library is registered,
// which is why callers create an FnModel first and assert the pointer before using it.
ALibraryInit* FindStdLibrary() {
  for (ALibraryInit* library : ALibraryRegistry::Instance().GetLibraries())
    if (dynamic_cast<ALibInitVynStd*>(library)) return library;
  return nullptr;
}

TEST(StdClassLibrary, ListsItsClassesInItsOwnOrder) {
  fntest::FnModel model;  // the libraries are registered
  const std::vector<std::string> names = NamesOf(GetStdClassList());
  ASSERT_EQ(names.size(), 235u);
  EXPECT_EQ(names.front(), "VynStdSettingsRoot");
  EXPECT_EQ(names[1], "VynMainFolder");
  EXPECT_EQ(names.back(), "VynFunExMonoPy");
  // Function classes follow the registration order of the built-in table.
  const auto at = [&](const char* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
  // The lambda turns a name into its index in the list, so a smaller number means listed earlier.
  // A name that is not found gets names.size(), one past the last index.
  EXPECT_LT(at("VynFunFilePathNameOf"), at("VynFunFilePathRelativeOf"));
  EXPECT_LT(at("VynFunObjSelect"), at("VynFunObjSearch"));
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << "a class listed twice";

  // The library object must hand out the same classes in the same order as the free function,
  // because the two vectors are compared element by element.
  ALibraryInit* library = FindStdLibrary();
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(NamesOf(library->GetClasses()), names);
}

// The rows that name the library, in the core's table and in its own, and
// the library's list hold the same classes.
TEST(StdClassLibrary, ListsEveryStandardRowOfTheCoreTable) {
  std::set<std::string> rows;
// Each row pastes its Library column onto VYN_LISTED_BY_, so a row with Std there inserts its
// class name and a row with Script expands to nothing. A new word in that column needs its own
// macro here, or the row will not compile.
#define VYN_LISTED_BY_Std(name) rows.insert(#name);
#define VYN_LISTED_BY_Script(name)
#define VYN_LISTED_BY_ModelLib(name)
#define VYN_LISTED_BY_NoLibrary(name)
#define VYN_CLASS(Name, Parent, Kind, Library, Flags, Description) VYN_LISTED_BY_##Library(Name)
#include "VynScript/CoreClasses.def"
#include "VynStd/StdClasses.def"
#undef VYN_CLASS
#undef VYN_LISTED_BY_Std
#undef VYN_LISTED_BY_Script
#undef VYN_LISTED_BY_ModelLib
#undef VYN_LISTED_BY_NoLibrary
  const std::vector<std::string> names = NamesOf(GetStdClassList());
  // The tables need not follow the list's order, so both sides are compared as sets. A set also
  // hides duplicates; the uniqueness check in the test above covers those.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), rows);
}

TEST(StdClassLibrary, TheRegistryKnowsEveryListedClass) {
  fntest::FnModel model;
  const ALibraryRegistry& registry = ALibraryRegistry::Instance();
  for (const std::string& name : NamesOf(GetStdClassList())) {
    // The registry sorts classes into three lists, and being in one of them is enough. Which one
    // is right for a class is not checked here.
    const bool known = ALibraryRegistry::Find(registry.GetDeclarable(), name) ||
                       ALibraryRegistry::Find(registry.GetAbstract(), name) ||
                       ALibraryRegistry::Find(registry.GetInternal(), name);
    EXPECT_TRUE(known) << name;
  }
}

TEST(StdClassLibrary, FunctionClassesNameTheirRegistrations) {
  // One class can stand behind several registrations, as the 2 here shows. A listed class may also
  // have none, so callers must accept an empty result.
  EXPECT_EQ(FindFunctionRegistrations(RuntimeClassOf(VynTypeTag<VynFunFilePathNameOf>{})).size(), 2u);
  EXPECT_EQ(FindFunctionRegistrations(RuntimeClassOf(VynTypeTag<VynFunObjSort>{})).size(), 1u);
  EXPECT_TRUE(FindFunctionRegistrations(RuntimeClassOf(VynTypeTag<VynFunObjBase>{})).empty());
  EXPECT_TRUE(FindFunctionRegistrations(RuntimeClassOf(VynTypeTag<VynFunAnd>{})).empty());
}

// Listing the classes with a global root installed creates each class's
// function objects there: the registrations belong to their classes.
TEST(StdClassLibrary, RegistrationsCreateObjectsOfTheirClass) {
  fntest::FnModel model;
  for (const VynRuntimeClass* record : GetStdClassList()) {
    // Classes without registrations pass through this loop with no iterations. For the others,
    // each registration is called and must yield a function whose runtime class is the very record
    // it was looked up by.
    for (VynFunction* (*registration)() : FindFunctionRegistrations(record)) {
      VynFunction* function = registration();
      ASSERT_NE(function, nullptr) << record->ClassName;
      EXPECT_EQ(function->GetRuntimeClass(), record);
      EXPECT_EQ(function->GetOwner(), model.GetGlobalRoot());
    }
  }
}

// Holds the accessor function rather than the record itself, so the static table below is built
// without calling it. The record is first fetched inside a test, when the model exists.
struct MessageCase {
  MessageClass& (*record)();
  const char* path;
};

const MessageCase kMessageCases[] = {
    {&AErrorInVynScriptExtension_VynFunEx_MissingReturnMember::StaticMessageClass, "SCR.EXP.FUN.EXT1"},
    {&AErrorInVynScriptExtension_VynFunEx_DeclaredReturnTypeIsNotSupported::StaticMessageClass, "SCR.EXP.FUN.EXT2"},
    {&AErrorInVynScriptExtension_CExtentionModule_ExceptionInExternalDll::StaticMessageClass, "SCR.EXP.FUN.EXT11"},
    {&AErrorInStyle_RGBValueOutOfRange::StaticMessageClass, "SET.STY1"},
    {&AErrorInStyle_RGBsIllegalDimensions::StaticMessageClass, "SET.STY2"},
    {&AErrorInOperationReplay::StaticMessageClass, "OBJ.OperationReplay1"},
    {&AErrorInChart_InvalidSerieSelection::StaticMessageClass, "OBJ.CHT1"},
};

TEST(StdClassLibraryMessages, BindsEachClassToItsGroupAndNumber) {
  fntest::FnModel model;
  for (const MessageCase& c : kMessageCases) EXPECT_EQ(PathOf(c.record()), c.path);
  const StdMessageGroups& groups = GetStdMessageGroups();
  // The parent link is what puts SET in front of STY in the path. Set has no parent, so its paths
  // start with its own code.
  EXPECT_EQ(groups.Sty.GetParent(), &groups.Set);
  EXPECT_EQ(groups.Set.GetParent(), nullptr);
  EXPECT_STREQ(groups.Cht.GetParent()->GetCode(), "OBJ");
  EXPECT_STREQ(groups.OperationReplay.GetDescription(), "Messages from VynOperationReplay objects.");
  EXPECT_EQ(GetScriptCoreMessageGroups().Ext.GetMessageClasses().size(), 11u);
  EXPECT_EQ(groups.Sty.GetMessageClasses().size(), 2u);
}

TEST(StdClassLibraryMessages, RegisteringTwiceChangesNothing) {
  fntest::FnModel model;
  ALibraryInit* library = FindStdLibrary();
  ASSERT_NE(library, nullptr);
  const size_t callbacks = library->GetCallbacks().size();
  // Each registration adds 15 callbacks, and the library may have been registered more than once
  // by the time this test runs. The check therefore asks for a multiple of 15, and the one below
  // for the growth.
  EXPECT_EQ(callbacks % 15, 0u);
  library->RegisterMessages();
  EXPECT_EQ(library->GetCallbacks().size(), callbacks + 15);
  for (const MessageCase& c : kMessageCases) EXPECT_EQ(PathOf(c.record()), c.path);
  // The callbacks grow with each registration but the groups must not: a class bound a second time
  // would raise these counts to 2 and 22.
  EXPECT_EQ(GetStdMessageGroups().Cht.GetMessageClasses().size(), 1u);
  EXPECT_EQ(GetScriptCoreMessageGroups().Ext.GetMessageClasses().size(), 11u);
}

TEST(StdClassLibraryMessages, TextsNameTheirObjectsAndArguments) {
  // The text after the owner's name.
  const auto shortText = [](const AUsrIO::AStdUsrMsg& message) {
    // The separator is five characters long, hence the + 5. Only the first one is cut at, because
    // a text may contain it too: "Invalid series selection  :  no such output" must survive whole.
    const std::string text = ATex::ToString(message.GetShortText(), ATex::kModePlain);
    const size_t owner = text.find("  :  ");
    return owner == std::string::npos ? text : text.substr(owner + 5);
  };
  const double before[] = {1.5, 0.5, -0.25};
  const double after[] = {1.0, 0.5, 0.0};
  // The message prints both arrays as given, so the test supplies the corrected values itself: 1.5
  // becomes 1 and -0.25 becomes 0, while 0.5 stays.
  EXPECT_EQ(shortText(AErrorInStyle_RGBValueOutOfRange(nullptr, before, after)),
            "RGB value is out of range :  Values are corrected from {1.5, 0.5, -0.25} to {1, 0.5, 0}");
  // With null arguments the text falls back to "MISSING MESSAGE" in place of the Python error.
  EXPECT_EQ(shortText(AErrorInVynScriptExtension_PyExtentionModule_ExceptionInPyModule(nullptr, nullptr)),
            "Exception in Python extention module.\n  Python error : MISSING MESSAGE");
  EXPECT_EQ(shortText(AErrorInChart_InvalidSerieSelection(nullptr, "no such output")),
            "Invalid series selection  :  no such output");
  EXPECT_EQ(AErrorInStyle_RGBsIllegalDimensions(nullptr).GetType(), 5);
  EXPECT_EQ(AErrorInStyle_RGBValueOutOfRange(nullptr, nullptr, nullptr).GetType(), 4);
}

}  // namespace
