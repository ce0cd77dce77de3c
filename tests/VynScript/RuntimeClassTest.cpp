#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberDocumentation.h"
#include "VynScript/RuntimeClass.h"
#include "VynStd/FnElem.h"
#include "VynStd/StdPlaceholders.h"

// Types for records built here rather than from the core table.
namespace rctest {

template <int N>
struct Deep {};

template <int N>
const VynRuntimeClass* DeepAccessor();

template <int N>
constexpr VynRuntimeClass::ParentAccessorFn DeepParent() {
  if constexpr (N == 0)
    return &VynObjectGeneral::RuntimeClass;
  else
    return &DeepAccessor<N - 1>;
}

// Deep<N> has depth N + 1 below the root.
template <int N>
const VynRuntimeClass* DeepAccessor() {
  static const VynRuntimeClass record(VynTypeTag<Deep<N>>{}, VynRuntimeClass::kInternal, nullptr, nullptr, nullptr,
                                      nullptr, DeepParent<N>(), "", 0, EmptyMemberDocTable());
  return &record;
}

struct Twice {};
struct Again {};
struct Walker {};

// A folder class without a record of its own.
class Unlisted : public VynFolder {
 public:
  using VynFolder::VynFolder;
};

}  // namespace rctest

namespace {

AMemberAttributes Attrs() {
  return AMemberAttributes(AMemberAttributes::Obligatory, AMemberAttributes::NotDefinedDemand,
                           AMemberAttributes::Normal);
}

ACollectedStr Name(const char* text) { return ACollectedStr(text); }

TEST(StripClassPrefix, RemovesOnlyALeadingClassAndBlank) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case kCases[] = {
      {"class VynFolder", "VynFolder"},
      {"struct VynFolder", "struct VynFolder"},
      {"VynFolder", "VynFolder"},
      {"class", "class"},
      {"classVyn", "classVyn"},
      {"", ""},
      {"class ", ""},
      {"Class VynFolder", "Class VynFolder"},
      {" class X", " class X"},
  };
  for (const Case& c : kCases) {
    std::string text = c.in;
    EXPECT_EQ(StripClassPrefix(text), c.out) << c.in;
    EXPECT_EQ(text, c.out) << c.in;
  }
}

TEST(VynRuntimeClass, RootRecordIsItsOwnOnlyAncestor) {
  const VynRuntimeClass* root = VynObjectGeneral::RuntimeClass();
  EXPECT_EQ(root->ClassName, "VynObjectGeneral");
  EXPECT_EQ(root->Kind, VynRuntimeClass::kBaseOnly);
  EXPECT_EQ(root->Depth, 0);
  EXPECT_EQ(root->Ancestors[0], root);
  for (int i = 1; i < VynRuntimeClass::kAncestorCapacity; ++i) EXPECT_EQ(root->Ancestors[i], nullptr) << i;
  EXPECT_EQ(root->ParentRuntimeClass(), nullptr);
  EXPECT_EQ(root->DeclareFactory, nullptr);
  EXPECT_EQ(root->CreateFactory, nullptr);
  EXPECT_EQ(root->ReferenceFactory, nullptr);
  EXPECT_EQ(root->Description, "");
  EXPECT_EQ(root->GetAncestry(), std::vector<const VynRuntimeClass*>{root});
}

TEST(VynRuntimeClass, FolderRecordCarriesItsChainRootFirst) {
  const VynRuntimeClass* folder = VynFolder::RuntimeClass();
  EXPECT_EQ(folder->ClassName, "VynFolder");
  EXPECT_EQ(folder->WideClassName, u"VynFolder");
  EXPECT_EQ(folder->Depth, 4);
  const VynRuntimeClass* expected[] = {VynObjectGeneral::RuntimeClass(), VynObjectTreeElement::RuntimeClass(),
                                       VynObject::RuntimeClass(), VynRealObject::RuntimeClass(), folder};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(folder->Ancestors[i], expected[i]) << i;
  for (int i = 5; i < VynRuntimeClass::kAncestorCapacity; ++i) EXPECT_EQ(folder->Ancestors[i], nullptr) << i;
  EXPECT_EQ(folder->GetAncestry(), std::vector<const VynRuntimeClass*>(std::begin(expected), std::end(expected)));
}

TEST(VynRuntimeClass, AccessorsReturnOneRecord) {
  const VynRuntimeClass* first = RuntimeClassOf(VynTypeTag<VynCamera>{});
  EXPECT_EQ(VynCamera::RuntimeClass(), first);
  EXPECT_EQ(VynCamera::RuntimeClass(), first);
  EXPECT_EQ(RuntimeClassOf(VynTypeTag<VynCamera>{}), first);
}

struct KindCase {
  const VynRuntimeClass* (*cls)();
  const VynRuntimeClass* (*base)();
  bool expected;
  const char* what;
};

TEST(VynRuntimeClass, IsKindOfIsOneTableLookup) {
  const KindCase kCases[] = {
      {&VynFolder::RuntimeClass, &VynFolder::RuntimeClass, true, "itself"},
      {&VynFolder::RuntimeClass, &VynObjectGeneral::RuntimeClass, true, "the root"},
      {&VynFolder::RuntimeClass, &VynCameraLookAt::RuntimeClass, false, "a deeper class"},
      {&VynFolder::RuntimeClass, &VynValue::RuntimeClass, false, "a sibling at the same depth"},
      {&VynRefObject::RuntimeClass, &VynRealObject::RuntimeClass, false, "a sibling branch"},
      {&VynChartSerie::RuntimeClass, &VynStyleDraw::RuntimeClass, true, "a chart part is a style"},
      {&VynEnumState::RuntimeClass, &VynEnum::RuntimeClass, true, "through VynEnumVar"},
      {&VynDrawCamera::RuntimeClass, &Vyn3DObject::RuntimeClass, true, "the deepest chain"},
      {&VynVar::RuntimeClass, &VynFloat::RuntimeClass, true, "grandparent"},
      {&VynFloat::RuntimeClass, &VynVar::RuntimeClass, false, "grandchild"},
  };
  for (const KindCase& c : kCases) EXPECT_EQ(c.cls()->IsKindOf(c.base()), c.expected) << c.what;
}

TEST(VynRuntimeClass, IsKindOfNameComparesWholeNamesExactly) {
  struct Case {
    const char* name;
    bool expected;
  };
  const Case kCases[] = {
      {"VynFolder", true},  {"VynRealObject", true}, {"VynObjectGeneral", true}, {"vynfolder", false},
      {"VynFold", false},   {"VynFolderX", false},   {"VynValue", false},        {"", false},
      {"VYNFOLDER", false},
  };
  for (const Case& c : kCases) EXPECT_EQ(VynFolder::RuntimeClass()->IsKindOfName(Name(c.name)), c.expected) << c.name;
}

int parentCalls = 0;
const VynRuntimeClass* CountParentCall() {
  ++parentCalls;
  return nullptr;
}

// A record whose table is missing (depth -1, as while it is built) answers by
// walking its parent accessors.
TEST(VynRuntimeClass, RecordWithoutTableWalksItsParents) {
  static VynRuntimeClass walker(VynTypeTag<rctest::Walker>{}, VynRuntimeClass::kInternal, nullptr, nullptr, nullptr,
                                nullptr, &VynFolder::RuntimeClass, "", 0, EmptyMemberDocTable());
  walker.Depth = -1;
  EXPECT_TRUE(walker.IsKindOf(VynObject::RuntimeClass()));
  EXPECT_TRUE(walker.IsKindOf(&walker));
  EXPECT_FALSE(walker.IsKindOf(VynValue::RuntimeClass()));
  EXPECT_FALSE(VynFolder::RuntimeClass()->IsKindOf(&walker));
  EXPECT_TRUE(walker.IsKindOfName(Name("VynRealObject")));
  EXPECT_FALSE(walker.IsKindOfName(Name("VynValue")));
  EXPECT_EQ(walker.GetAncestry().size(), 6u);
  EXPECT_EQ(walker.GetAncestry().back(), &walker);
  walker.BuildAncestorTable();
  EXPECT_EQ(walker.Depth, 5);

  // With the table built, the tests no longer call a parent accessor.
  walker.ParentRuntimeClass = [] { return CountParentCall(); };
  EXPECT_TRUE(walker.IsKindOf(VynObject::RuntimeClass()));
  EXPECT_FALSE(walker.IsKindOf(VynValue::RuntimeClass()));
  EXPECT_TRUE(walker.IsKindOfName(Name("VynRealObject")));
  EXPECT_FALSE(walker.IsKindOfName(Name("VynValue")));
  EXPECT_EQ(parentCalls, 0);
}

TEST(VynRuntimeClass, ChainOfSixtyFourClassesFillsTheTable) {
  const VynRuntimeClass* deepest = rctest::DeepAccessor<62>();
  EXPECT_EQ(deepest->Depth, 63);
  EXPECT_EQ(deepest->Ancestors[63], deepest);
  EXPECT_EQ(deepest->Ancestors[62], rctest::DeepAccessor<61>());
  EXPECT_EQ(deepest->Ancestors[0], VynObjectGeneral::RuntimeClass());
  EXPECT_TRUE(deepest->IsKindOf(rctest::DeepAccessor<0>()));
}

TEST(VynRuntimeClass, ChainLongerThanTheTableIsRefused) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      rctest::DeepAccessor<63>();
      ADD_FAILURE() << "a chain of 65 classes was accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(),
                   "Class rctest::Deep<63>: its class chain holds more than 64 classes, more than the ancestor "
                   "table can hold");
    }
    // The refused record cannot be found by type.
    EXPECT_EQ(RuntimeClassTypeMap::Instance().Find(typeid(rctest::Deep<63>)), nullptr);
  }
  // Its ancestors were built and stay usable.
  EXPECT_EQ(RuntimeClassTypeMap::Instance().Find(typeid(rctest::Deep<62>)), rctest::DeepAccessor<62>());
}

TEST(RuntimeClassTypeMap, SecondRecordOfATypeReplacesTheFirst) {
  static VynRuntimeClass first(VynTypeTag<rctest::Twice>{}, VynRuntimeClass::kInternal, nullptr, nullptr, nullptr,
                               nullptr, &VynFolder::RuntimeClass, "", 0, EmptyMemberDocTable());
  EXPECT_EQ(RuntimeClassTypeMap::Instance().Find(typeid(rctest::Twice)), &first);
  static VynRuntimeClass second(VynTypeTag<rctest::Twice>{}, VynRuntimeClass::kInternal, nullptr, nullptr, nullptr,
                                nullptr, &VynFolder::RuntimeClass, "", 0, EmptyMemberDocTable());
  EXPECT_EQ(RuntimeClassTypeMap::Instance().Find(typeid(rctest::Twice)), &second);
}

TEST(VynRuntimeClass, RebuildingInPlaceKeepsTheFirstDocumentation) {
  static const MemberDocEntry kFirst[] = {VYN_MEMBER_DOC("Size", "first text", ObjectMember)};
  static const MemberDocEntry kSecond[] = {VYN_MEMBER_DOC("Size", "second text", ObjectMember)};
  alignas(VynRuntimeClass) static unsigned char storage[sizeof(VynRuntimeClass)];
  auto build = [](const MemberDocEntry* entries) {
    return new (storage) VynRuntimeClass(VynTypeTag<rctest::Again>{}, VynRuntimeClass::kInternal, nullptr, nullptr,
                                         nullptr, nullptr, &VynFolder::RuntimeClass, "", 0, MemberDocTable{1, entries});
  };
  VynRuntimeClass* record = build(kFirst);
  record->~VynRuntimeClass();
  testing::internal::CaptureStdout();
  record = build(kSecond);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Member documentation already registerd for rctest::Again\n");
  EXPECT_EQ(record->Depth, 5);
  EXPECT_EQ(RuntimeClassTypeMap::Instance().Find(typeid(rctest::Again)), record);
  EXPECT_EQ(LookupMemberDocumentation(record, "Size", MemberDocKind::ObjectMember), "first text");
}

TEST(VynObjectGeneral, FactoryStoresTheRecordDirectObjectsUseTheTypeMap) {
  VynFolder owner(nullptr, Name("Main"), Attrs());
  VynObject* made = VynFolder::CreateInstance(&owner, Name("Made"), Attrs());
  EXPECT_EQ(made->GetRuntimeClass(), VynFolder::RuntimeClass());

  VynFolder direct(&owner, Name("Direct"), Attrs());
  EXPECT_EQ(direct.GetRuntimeClass(), VynFolder::RuntimeClass());

  // Neither lookup wrote into the object: with the type map pointing
  // elsewhere, the direct object follows the map and the made one keeps its record.
  const VynRuntimeClass* other = VynValue::RuntimeClass();
  const VynRuntimeClass* saved = RuntimeClassTypeMap::Instance().Enter(typeid(VynFolder), other);
  EXPECT_EQ(direct.GetRuntimeClass(), other);
  EXPECT_EQ(made->GetRuntimeClass(), VynFolder::RuntimeClass());
  RuntimeClassTypeMap::Instance().Restore(typeid(VynFolder), saved);
}

TEST(VynObjectGeneral, ObjectWithoutRecordLogsEachFailedLookup) {
  rctest::Unlisted object(nullptr, Name("Orphan"), Attrs());
  testing::internal::CaptureStdout();
  EXPECT_EQ(object.GetRuntimeClass(), nullptr);
  EXPECT_EQ(object.GetRuntimeClass(), nullptr);
  EXPECT_FALSE(object.IsKindOfName(Name("VynFolder")));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Failed dynamic runtime class lookup for: rctest::Unlisted"
            "Failed dynamic runtime class lookup for: rctest::Unlisted"
            "Failed dynamic runtime class lookup for: rctest::Unlisted");
}

TEST(VynObjectGeneral, IsKindOfNameUsesTheObjectsRecord) {
  VynFolder owner(nullptr, Name("Main"), Attrs());
  VynObject* camera = VynCameraLookAt::CreateInstance(&owner, Name("Cam"), Attrs());
  EXPECT_TRUE(camera->IsKindOfName(Name("VynCamera")));
  EXPECT_TRUE(camera->IsKindOfName(Name("Vyn3DObject")));
  EXPECT_FALSE(camera->IsKindOfName(Name("VynValue")));
}

TEST(VynRuntimeClass, CreationFollowsTheFactorySlots) {
  VynFolder owner(nullptr, Name("Main"), Attrs());

  const VynRuntimeClass* value = VynValue::RuntimeClass();
  EXPECT_EQ(value->CreateDeclared(&owner, Name("a"), Attrs()), nullptr);
  VynObject* made = value->CreateObject(&owner, Name("b"), Attrs());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(typeid(*made), typeid(VynValue));
  EXPECT_EQ(made->GetRuntimeClass(), value);

  const VynRuntimeClass* sine = VynFunSin::RuntimeClass();
  VynObject* function = sine->CreateObject(&owner, Name("sin"), Attrs());
  ASSERT_NE(function, nullptr);
  EXPECT_EQ(typeid(*function), typeid(VynFunSin));
  EXPECT_EQ(sine->ReferenceFactory, nullptr);
  EXPECT_EQ(sine->CreateReference(&owner, Name("r"), Attrs()), nullptr);

  EXPECT_EQ(VynConfigFolder::RuntimeClass()->CreateObject(&owner, Name("c"), Attrs()), nullptr);
  EXPECT_EQ(VynObjectGeneral::RuntimeClass()->CreateDeclared(&owner, Name("d"), Attrs()), nullptr);
  EXPECT_EQ(VynObjectGeneral::RuntimeClass()->CreateObject(&owner, Name("e"), Attrs()), nullptr);

  const std::vector<VynObject*> expected = {made, function};
  EXPECT_EQ(owner.GetMembers(), expected);
}

TEST(VynRuntimeClass, DeclarableClassDeclaresAndReferences) {
  VynFolder owner(nullptr, Name("Main"), Attrs());
  const VynRuntimeClass* folder = VynFolder::RuntimeClass();
  EXPECT_EQ(folder->DeclareFactory, folder->CreateFactory);

  VynObject* first = folder->CreateDeclared(&owner, Name("F1"), Attrs());
  VynObject* second = folder->CreateDeclared(&owner, Name("F2"), Attrs());
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(first->GetRuntimeClass(), second->GetRuntimeClass());
  EXPECT_EQ(first->GetName(), Name("F1"));
  EXPECT_EQ(first->GetOwner(), &owner);
  EXPECT_EQ(first->GetMemberAttributes().GetInitialisation(), AMemberAttributes::Obligatory);

  VynRefObject* reference = folder->CreateReference(&owner, Name("R"), Attrs());
  ASSERT_NE(reference, nullptr);
  EXPECT_EQ(reference->GetRuntimeClass(), VynRefObject::RuntimeClass());
  EXPECT_EQ(reference->GetDeclaredClass(), folder);
  EXPECT_EQ(owner.GetMembers().size(), 3u);

  delete second;
  const std::vector<VynObject*> expected = {first, reference};
  EXPECT_EQ(owner.GetMembers(), expected);
}

}  // namespace
