/*
 * Checks how class libraries feed the registry, once with the application's libraries and once
 * with two small ones that log their steps. A library lists class records and message callbacks;
 * the registry sorts the records by kind into three sets ordered by name, searches one set at a
 * time and hands self-test names to its libraries. The first tests share the registry returned by
 * RegisteredLibraries(). The last one fills the process-wide registry itself and therefore runs
 * only while that registry has no libraries.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "VynScript/ClassLibraries.h"
#include "VynScript/LibraryRegistry.h"
#include "VynScript/MemberDocumentation.h"
#include "VynStd/StdPlaceholders.h"
#include "tests/VynScript/RegisteredLibraries.h"

namespace lrtest {

// Has no content; it only gives the second record a C++ type of its own for its type tag.
struct FakeFolder {};

// The log shared by both libraries and both callbacks. Nothing clears it, so the order expected at
// the end holds only if registration runs once in the process.
std::vector<std::string>& Events() {
  static std::vector<std::string> events;
  return events;
}

// Returns null on purpose of the count alone: the registry still keeps one entry for each
// callback, which is why two message classes are expected later.
MessageClass* FirstCallback() {
  Events().push_back("A callback");
  return nullptr;
}
MessageClass* SecondCallback() {
  Events().push_back("B callback");
  return nullptr;
}

// Lists VynFolder twice and VynValue once.
class LibA : public ALibraryInit {
 public:
  void RegisterClasses() override {
    Events().push_back("A classes");
    AddClass(VynFolder::RuntimeClass());
    // The repeat within one library must give one warning and leave the first entry in place.
    AddClass(VynFolder::RuntimeClass());
    AddClass(VynValue::RuntimeClass());
  }
  void RegisterMessages() override {
    Events().push_back("A messages");
    AddCallback(&FirstCallback);
  }
  // Returns the number of tests run under this name, 0 for an unknown one, and adds to the
  // caller's counters instead of setting them, so that results of several libraries sum up.
  int32_t RunSelfTest(const char* name, int32_t& testsRun, int32_t& errors) override {
    if (std::string(name) != "fold") return 0;
    testsRun += 1;
    errors += 2;
    return 1;
  }
};

// Lists a second record that carries the name VynFolder.
class LibB : public ALibraryInit {
 public:
  void RegisterClasses() override {
    Events().push_back("B classes");
    // Static because AddClass receives its address, and a plain local would be gone once this
    // method returns.
    static VynRuntimeClass fake(VynTypeTag<FakeFolder>{}, VynRuntimeClass::kDeclarable, nullptr, nullptr, nullptr,
                                nullptr, &VynFolder::RuntimeClass, "", 0, EmptyMemberDocTable());
    // Now the name collides with the real VynFolder record while the address differs, so a pointer
    // comparison can tell which of the two was kept.
    fake.ClassName = "VynFolder";
    AddClass(&fake);
  }
  void RegisterMessages() override {
    Events().push_back("B messages");
    AddCallback(&SecondCallback);
  }
  int32_t RunSelfTest(const char* name, int32_t& testsRun, int32_t& errors) override {
    if (std::string(name) != "fold") return 0;
    testsRun += 1;
    errors += 3;
    return 1;
  }
};

}  // namespace lrtest

namespace {

// Keeps the order of the records, so whole lists can be compared and a failure prints readable
// names.
std::vector<std::string> Names(const std::vector<const VynRuntimeClass*>& records) {
  std::vector<std::string> names;
  for (const VynRuntimeClass* r : records) names.push_back(r->ClassName);
  return names;
}

TEST(ALibraryRegistry, SetsHoldTheListedClassesByKind) {
  // Capturing has to begin before the registry is requested, because the warning about a repeated
  // class goes to standard output.
  testing::internal::CaptureStdout();
  ALibraryRegistry& registry = RegisteredLibraries();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "no class is listed twice";
  // The three sets add up to 102 + 68 + 101 = 271, the same as the classes the libraries list: 35
  // + 235 + 1.
  EXPECT_EQ(registry.GetDeclarable().size(), 102u);
  EXPECT_EQ(registry.GetAbstract().size(), 68u);
  EXPECT_EQ(registry.GetInternal().size(), 101u);
  for (const VynRuntimeClass* r : registry.GetDeclarable()) EXPECT_EQ(r->Kind, VynRuntimeClass::kDeclarable);
  for (const VynRuntimeClass* r : registry.GetAbstract()) EXPECT_EQ(r->Kind, VynRuntimeClass::kAbstract);
  for (const VynRuntimeClass* r : registry.GetInternal()) EXPECT_EQ(r->Kind, VynRuntimeClass::kInternal);
}

TEST(ALibraryRegistry, FindsExactNamesOnly) {
  const ALibraryRegistry& registry = RegisteredLibraries();
  const auto& declarable = registry.GetDeclarable();
  EXPECT_EQ(ALibraryRegistry::Find(declarable, "VynFolder"), VynFolder::RuntimeClass());
  // The name must match in case and in full length: neither a lower-case spelling nor a shortened
  // name finds the folder.
  EXPECT_EQ(ALibraryRegistry::Find(declarable, "vynfolder"), nullptr);
  EXPECT_EQ(ALibraryRegistry::Find(declarable, "VynFolde"), nullptr);
  // VynValue is registered, but as abstract. Find looks only in the set it is given, so the caller
  // has to choose the right one.
  EXPECT_EQ(ALibraryRegistry::Find(declarable, "VynValue"), nullptr);
  EXPECT_EQ(ALibraryRegistry::Find(registry.GetAbstract(), "VynValue"), VynValue::RuntimeClass());
  EXPECT_EQ(ALibraryRegistry::Find(registry.GetInternal(), "VynPath"), VynPath::RuntimeClass());
  EXPECT_EQ(ALibraryRegistry::Find(registry.GetAbstract(), "VynPath"), nullptr);
  // Declarable but listed by no library: a record without a name scripts can use.
  EXPECT_EQ(ALibraryRegistry::Find(declarable, "VynObjectPtrNone"), nullptr);
  EXPECT_EQ(VynObjectPtrNone::RuntimeClass()->Kind, VynRuntimeClass::kDeclarable);
  EXPECT_EQ(ALibraryRegistry::Find(registry.GetInternal(), "VynConsoleSettingsRoot"), nullptr);
  EXPECT_EQ(ALibraryRegistry::Find(registry.GetInternal(), "VynObjectTreeElement"), nullptr);
}

TEST(ALibraryRegistry, SetsAreInByteOrder) {
  const ALibraryRegistry& registry = RegisteredLibraries();
  ClassNameLess less;
  // Upper-case letters sort before lower-case ones in byte order: after the common VynR, G (71)
  // comes before e (101).
  EXPECT_TRUE(less(VynRGB::RuntimeClass(), VynRealObject::RuntimeClass()));
  // A name that is the beginning of another sorts first.
  EXPECT_TRUE(less(VynFloat::RuntimeClass(), VynFloatVar::RuntimeClass()));
  // The order must be strict: a set treats two entries as equal when neither is less than the
  // other.
  EXPECT_FALSE(less(VynFloat::RuntimeClass(), VynFloat::RuntimeClass()));
  for (const auto* set : {&registry.GetDeclarable(), &registry.GetAbstract(), &registry.GetInternal()}) {
    std::vector<std::string> names;
    for (const VynRuntimeClass* r : *set) names.push_back(r->ClassName);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  }
  // Alphabetical order without regard to case would put VynCamera first; here the R after VynCam
  // precedes the e.
  const std::vector<std::string> first = {"VynCamRecorder", "VynCamera", "VynCameraLookAt"};
  std::vector<std::string> declarable;
  for (const VynRuntimeClass* r : registry.GetDeclarable()) declarable.push_back(r->ClassName);
  EXPECT_EQ(std::vector<std::string>(declarable.begin(), declarable.begin() + 3), first);
}

TEST(ClassLibraries, ListTheirClassesInRegistrationOrder) {
  const ALibraryRegistry& registry = RegisteredLibraries();
  const std::vector<ALibraryInit*>& libraries = registry.GetLibraries();
  // Stops the test on a wrong count, since the lines below index the libraries from 0 to 4.
  ASSERT_EQ(libraries.size(), 5u);
  const char* kinds[] = {"ALibraryAdapter<AMath::ALib_AMath>", "ALibInitVynScript", "ALibInitVynStd",
                         "ALibInitVynModelLib", "ALibInitVynGUIPlugin"};
  // Dereferencing inside typeid gives the actual class of the library rather than the base type
  // ALibraryInit.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ReadableTypeName(typeid(*libraries[i])), kinds[i]);

  const std::vector<std::string> script = {"VynObject",
                                           "VynRefObject",
                                           "VynRealObject",
                                           "VynValue",
                                           "VynObjectPtr",
                                           "VynObjectPtrVar",
                                           "VynObjectPtrArray",
                                           "VynFloat",
                                           "VynFloatVar",
                                           "VynVar",
                                           "VynVector",
                                           "VynVec3",
                                           "VynVec4",
                                           "VynMatrix",
                                           "VynMat33",
                                           "VynInt",
                                           "VynIntVar",
                                           "VynIntArray",
                                           "VynIntArray2",
                                           "VynString",
                                           "VynStringVar",
                                           "VynStringArray",
                                           "VynStringVector",
                                           "VynObjectSearchString",
                                           "VynFile",
                                           "VynFileVar",
                                           "VynPath",
                                           "VynEnum",
                                           "VynEnumState",
                                           "VynEnumVar",
                                           "VynFolder",
                                           "VynConfigFolder",
                                           "VynSystemFolder",
                                           "VynGlobalBase",
                                           "VynDoc"};
  // A library may list no classes at all and still keeps its place in the order, as the first and
  // the last one do.
  EXPECT_EQ(Names(libraries[0]->GetClasses()), std::vector<std::string>{});
  EXPECT_EQ(Names(libraries[1]->GetClasses()), script);
  EXPECT_EQ(libraries[2]->GetClasses().size(), 235u);
  EXPECT_EQ(Names(libraries[3]->GetClasses()), std::vector<std::string>{"VynOutputGCD"});
  EXPECT_EQ(libraries[4]->GetClasses().size(), 0u);
}

TEST(ClassLibraries, SelfTestNamesReachTheNumericalLibrary) {
  ALibraryRegistry& registry = RegisteredLibraries();
  int32_t testsRun = 0, errors = 0;
  // An unknown name returns 0 and must leave both counters as they were.
  EXPECT_EQ(registry.RunSelfTest("no such test", testsRun, errors), 0);
  EXPECT_EQ(testsRun, 0);
  EXPECT_EQ(errors, 0);
  EXPECT_EQ(registry.RunSelfTest("AMath::Amatrix2eulerpar", testsRun, errors), 1);
  EXPECT_EQ(testsRun, 1);
  EXPECT_EQ(errors, 0);
}

// Uses the process's registry without the application's libraries.
TEST(ALibraryRegistry, FirstRegistrationOfANameWins) {
  // A registry that already has libraries would add their classes and messages to the exact counts
  // and output expected below.
  if (!ALibraryRegistry::Instance().GetLibraries().empty()) GTEST_SKIP() << "needs a fresh process";
  // Constructing the objects is what enters them in the registry, so a must come before b for the
  // expected order. They are static because the registry still refers to them after the test.
  static lrtest::LibA a;
  static lrtest::LibB b;
  testing::internal::CaptureStdout();
  ALibraryRegistry::Instance().RegisterAll();
  const std::string warning = "Warning : Class : VynFolder : already registered. Second attempt to register ignored.\n";
  // One warning comes from the repeat inside LibA, the other from LibB's record of the same name.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), warning + warning);

  const ALibraryRegistry& registry = ALibraryRegistry::Instance();
  EXPECT_EQ(registry.GetDeclarable().size(), 1u);
  // Compares addresses: the real record from LibA stays, and the later one from LibB does not
  // replace it.
  EXPECT_EQ(ALibraryRegistry::Find(registry.GetDeclarable(), "VynFolder"), VynFolder::RuntimeClass());
  EXPECT_EQ(ALibraryRegistry::Find(registry.GetAbstract(), "VynValue"), VynValue::RuntimeClass());
  // The callbacks run after every library has registered, in library order.
  const std::vector<std::string> events = {"A classes",  "A messages", "B classes",
                                           "B messages", "A callback", "B callback"};
  EXPECT_EQ(lrtest::Events(), events);
  EXPECT_EQ(registry.GetMessageClasses().size(), 2u);

  int32_t testsRun = 0, errors = 0;
  // Both libraries know this name, so the search does not stop at the first: 1 + 1 tests run and 2
  // + 3 = 5 errors.
  EXPECT_EQ(ALibraryRegistry::Instance().RunSelfTest("fold", testsRun, errors), 2);
  EXPECT_EQ(testsRun, 2);
  EXPECT_EQ(errors, 5);
}

}  // namespace
