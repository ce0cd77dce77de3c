/*
 * Checks that members created in code get the right class, owner, position, attributes and runtime
 * record, and that a folder with HiddenProperty works out whether it is hidden. The creation
 * functions take an AMemberDeclaration and append the new member to its owner, so the tests look
 * at the end of the member list. For hiding, an initialised switch decides; without one the answer
 * depends on whether a member was defined in the model. The last test checks that a search string
 * declares with the same type and shape as a plain string.
 */
#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

#include "VynScript/HiddenProperty.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynObjectSearchString.h"
#include "VynStd/StdMemberCreation.h"
#include "VynStd/StdPlaceholders.h"
#include "tests/VynScript/FileTestSupport.h"
#include "tests/VynScript/ObjectModelFakes.h"

namespace {

using objtest::Attrs;
using objtest::FakeElement;
using objtest::Make;

// One row per creation function: the function, the record the member must answer to and its exact
// C++ type. The type_info can be held by reference because typeid results live until the program
// ends.
struct CreationCase {
  const char* function;
  std::function<VynObject*(const AMemberDeclaration&)> create;
  const VynRuntimeClass* record;
  const std::type_info& type;
};

const CreationCase kCreations[] = {
    {"NewFolderMember", NewFolderMember, VynFolder::RuntimeClass(), typeid(VynFolder)},
    {"NewStringVarMember", NewStringVarMember, VynStringVar::RuntimeClass(), typeid(VynStringVar)},
    {"NewIntVarMember", NewIntVarMember, VynIntVar::RuntimeClass(), typeid(VynIntVar)},
    {"NewFloatVarMember", NewFloatVarMember, VynFloatVar::RuntimeClass(), typeid(VynFloatVar)},
    {"NewVarMember", NewVarMember, VynVar::RuntimeClass(), typeid(VynVar)},
    {"NewVectorMember", NewVectorMember, VynVector::RuntimeClass(), typeid(VynVector)},
    {"NewRGBMember", NewRGBMember, VynRGB::RuntimeClass(), typeid(VynRGB)},
    {"NewStyleDrawLineCapMember", NewStyleDrawLineCapMember, VynStyleDrawLineCap::RuntimeClass(),
     typeid(VynStyleDrawLineCap)},
    {"NewSwitchVarMember", NewSwitchVarMember, VynSwitchVar::RuntimeClass(), typeid(VynSwitchVar)},
    {"NewFileVarMember", NewFileVarMember, VynFileVar::RuntimeClass(), typeid(VynFileVar)},
    {"NewObjectPtrArrayMember", NewObjectPtrArrayMember, VynObjectPtrArray::RuntimeClass(), typeid(VynObjectPtrArray)},
};

TEST(MemberCreation, EveryFunctionCreatesItsClassWithTheGivenAttributes) {
  VynFolder owner(nullptr, ACollectedStr("Owner"), Attrs());
  // With a member already present, a function that put its result at the front would fail the
  // back() check below. It is also the 1 in the final count.
  Make<VynFolder>(&owner, "declared first");
  for (const CreationCase& c : kCreations) {
    // Each attribute differs from what a plain variable would usually have, and the function's
    // name doubles as the member name, so a swapped or dropped field is noticed.
    const AMemberDeclaration declaration{&owner, c.function, AMemberAttributes::Denied, AMemberAttributes::PosVar,
                                         AMemberAttributes::Hidden};
    VynObject* member = c.create(declaration);
    ASSERT_NE(member, nullptr) << c.function;
    // typeid of the dereferenced pointer gives the dynamic type, so a derived or base class in
    // place of the expected one fails, which IsKindOf alone would not show.
    EXPECT_EQ(typeid(*member), c.type) << c.function;
    EXPECT_EQ(member->GetName(), ACollectedStr(c.function));
    EXPECT_EQ(member->GetOwner(), &owner);
    EXPECT_EQ(owner.GetMembers().back(), member) << c.function;
    const AMemberAttributes& attributes = member->GetMemberAttributes();
    EXPECT_EQ(attributes.GetInitialisation(), AMemberAttributes::Denied);
    EXPECT_EQ(attributes.GetEvalMoment(), AMemberAttributes::PosVar);
    EXPECT_EQ(attributes.GetAppearance(), AMemberAttributes::Hidden);
    EXPECT_EQ(attributes.GetDescription(), "");
    // The record is stored: the class test needs no look-up by type.
    EXPECT_TRUE(member->IsKindOf(c.record)) << c.function;
    EXPECT_TRUE(member->IsKindOf(VynObject::RuntimeClass()));
  }
  // One folder made up front plus the 11 rows of the table gives 12, so no function may add a
  // second member to the owner.
  EXPECT_EQ(owner.GetMemberCount(), 1 + std::size(kCreations));
}

TEST(MemberCreation, AppearanceIsNormalUnlessGiven) {
  VynFolder owner(nullptr, ACollectedStr("Owner"), Attrs());
  // The declaration ends after the evaluation moment, so the appearance comes from the default of
  // AMemberDeclaration.
  VynSwitchVar* visible =
      NewSwitchVarMember({&owner, "Visible", AMemberAttributes::Optional, AMemberAttributes::RuntimeVar});
  EXPECT_EQ(visible->GetMemberAttributes().GetAppearance(), AMemberAttributes::Normal);
  EXPECT_EQ(visible->GetMemberAttributes().GetEvalMoment(), AMemberAttributes::RuntimeVar);
  EXPECT_EQ(visible->GetRuntimeClass(), VynSwitchVar::RuntimeClass());
}

TEST(MemberCreation, SameNameTwiceMakesTwoMembers) {
  VynFolder owner(nullptr, ACollectedStr("Owner"), Attrs());
  VynFolder* first = NewFolderMember({&owner, "Files", AMemberAttributes::Optional, AMemberAttributes::Const});
  VynFolder* second = NewFolderMember({&owner, "Files", AMemberAttributes::Optional, AMemberAttributes::Const});
  EXPECT_NE(first, second);
  EXPECT_EQ(owner.GetMemberCount(), 2u);
  // Duplicate names are accepted, and both kinds of look-up answer the member that was added
  // first. The second one is reachable through its pointer or the member list.
  EXPECT_EQ(owner.FindMemberByName(ACollectedStr("Files")), first);
  EXPECT_EQ(owner.FindObject("Files"), first);
}

// A class without a record of its own: RuntimeClass() is its base's, and
// the type map does not know it, so only a stored record answers for it.
class UnlistedFolder : public VynFolder {
 public:
  using VynFolder::VynFolder;
};

// NewMember is used in two forms: with a declaration, and with owner, name and attributes followed
// by arguments for the class's own constructor. Both must append to the owner and leave a record
// on the member.
TEST(MemberCreation, NewMemberStoresTheRecordAndPassesFurtherArgumentsOn) {
  VynFolder owner(nullptr, ACollectedStr("Owner"), Attrs());
  Make<VynFolder>(&owner, "declared first");

  UnlistedFolder* unlisted =
      NewMember<UnlistedFolder>({&owner, "Unlisted", AMemberAttributes::Obligatory, AMemberAttributes::DesignVar});
  EXPECT_EQ(unlisted->GetRuntimeClass(), VynFolder::RuntimeClass());
  EXPECT_EQ(owner.GetMembers().back(), unlisted);
  EXPECT_EQ(unlisted->GetMemberAttributes().GetInitialisation(), AMemberAttributes::Obligatory);
  EXPECT_EQ(unlisted->GetMemberAttributes().GetEvalMoment(), AMemberAttributes::DesignVar);
  EXPECT_EQ(unlisted->GetMemberAttributes().GetAppearance(), AMemberAttributes::Normal);

  const int32_t two[] = {2, -2};
  // The array travels through NewMember to the constructor. The two elements found below show that
  // it arrived, since the members made from a declaration pass no shape.
  auto* patterns = NewMember<VynObjectSearchString>(&owner, ACollectedStr("Patterns"), Attrs(), two);
  EXPECT_EQ(patterns->GetRuntimeClass(), VynObjectSearchString::RuntimeClass());
  EXPECT_EQ(patterns->GetData()->GetNumberOfElements(), 2);
  ASSERT_EQ(owner.GetMemberCount(), 3u);
  EXPECT_EQ(owner.GetMembers()[1], unlisted);
  EXPECT_EQ(owner.GetMembers()[2], patterns);
}

// ---- Hidden property ----

class HideableFolder : public VynFolder, public HiddenProperty {
 public:
  // Bases are constructed in the order they are listed, so the folder part exists before
  // HiddenProperty receives it and adds its switch. Listing HiddenProperty first would hand it a
  // folder that is not yet constructed.
  explicit HideableFolder(VynFolder* owner) : VynFolder(owner, ACollectedStr("Doc"), Attrs()), HiddenProperty(this) {}
};

TEST(HiddenProperty, HiddenSwitchDecidesWhenInitialised) {
  HideableFolder folder(nullptr);
  VynSwitchVar* hidden = folder.GetHiddenSwitch();
  // The switch is added during construction and is the folder's one member at this point. It does
  // not count as defined in the model, as the IsHidden check below shows.
  ASSERT_EQ(folder.GetMembers(), std::vector<VynObject*>{hidden});
  EXPECT_EQ(hidden->GetName(), ACollectedStr("Hidden"));
  EXPECT_EQ(hidden->GetMemberAttributes().GetInitialisation(), AMemberAttributes::Optional);
  EXPECT_EQ(hidden->GetMemberAttributes().GetEvalMoment(), AMemberAttributes::Const);
  EXPECT_EQ(hidden->GetMemberAttributes().GetAppearance(), AMemberAttributes::Normal);

  // Uninitialised: hidden exactly when no member was defined in the model.
  EXPECT_FALSE(folder.GetHiddenState().set);
  EXPECT_TRUE(folder.IsHidden());
  AToken token{261, "Title", &ACollectedStr::Get("doc.vyn"), 4};
  FakeElement element(&token);
  VynFolder* declared = Make<VynFolder>(&folder, "Title");
  // The scope with a declaring element is what marks the member as defined in the model; with it
  // the folder changes from hidden to shown although the switch is still uninitialised.
  declared->SetDeclarationScope(nullptr, &element, 0);
  EXPECT_FALSE(folder.IsHidden());

  // Initialised, the switch answers: a switch holds Off until it is set.
  delete declared;
  // Marks the switch as initialised without giving it a value, so it still holds Off.
  hidden->SetCodeInitialisationKind(1);
  EXPECT_TRUE(folder.GetHiddenState().set);
  EXPECT_FALSE(folder.IsHidden());
}

TEST(HiddenProperty, EveryOtherObjectIsExplicitlyShown) {
  // A plain folder has no hidden switch, yet its state counts as set. Code that reads the state
  // need not treat such objects as undecided.
  VynFolder folder(nullptr, ACollectedStr("F"), Attrs());
  const HiddenState state = folder.GetHiddenState();
  EXPECT_TRUE(state.set);
  EXPECT_FALSE(state.hidden);
}

}  // namespace

namespace {

// The switch answers once it holds a value: On hides the folder even when
// the model defined its members, Off shows it even when it did not.
class HiddenSwitchTest : public filetest::FileValueTest {};

TEST_F(HiddenSwitchTest, SwitchedOnHidesSwitchedOffShows) {
  auto* folder = new HideableFolder(&root_);
  VynSwitchVar* hidden = folder->GetHiddenSwitch();
  AToken token{261, "Title", &ACollectedStr::Get("doc.vyn"), 4};
  FakeElement element(&token);
  VynFolder* declared = Make<VynFolder>(folder, "Title");
  declared->SetDeclarationScope(nullptr, &element, 0);

  // Here a member is defined in the model, which by itself would show the folder, so On has to
  // overrule it. SetElementFromText answers 1 when the text was accepted.
  ASSERT_EQ(hidden->SetElementFromText("On", 0, 4), 1);
  EXPECT_TRUE(folder->GetHiddenState().set);
  EXPECT_TRUE(folder->GetHiddenState().hidden);
  EXPECT_TRUE(folder->IsHidden());

  delete declared;  // nothing defined in the model any more
  // The opposite case: no member is defined any more, which by itself would hide the folder, and
  // Off must show it.
  ASSERT_EQ(hidden->SetElementFromText("Off", 0, 4), 1);
  EXPECT_TRUE(folder->GetHiddenState().set);
  EXPECT_FALSE(folder->IsHidden());
}

TEST(ObjectSearchString, DeclaresAsAString) {
  VynFolder main(nullptr, ACollectedStr("Main"), Attrs());
  const VynRuntimeClass* record = VynObjectSearchString::RuntimeClass();
  EXPECT_EQ(record->Kind, VynRuntimeClass::kDeclarable);
  EXPECT_TRUE(record->IsKindOf(VynString::RuntimeClass()));
  VynObject* declared = record->CreateDeclared(&main, ACollectedStr("Abscissa"), Attrs());
  auto* search = dynamic_cast<VynObjectSearchString*>(declared);
  ASSERT_NE(search, nullptr);
  EXPECT_EQ(search->GetRuntimeClass(), record);
  // A plain string declared through its own record serves as the reference, so the expected type
  // code and dimensions are not written out here.
  VynObject* plain = VynString::RuntimeClass()->CreateDeclared(&main, ACollectedStr("Text"), Attrs());
  const AData* data = search->GetData();
  EXPECT_EQ(data->GetTypeCode(), static_cast<const VynValue*>(plain)->GetData()->GetTypeCode());
  EXPECT_EQ(data->GetDimensions(), static_cast<const VynValue*>(plain)->GetData()->GetDimensions());
  const int32_t two[] = {2, -2};
  // This object lives on the stack with main as its owner. Being declared later, it is destroyed
  // before main, so its owner still exists at that time.
  VynObjectSearchString shaped(&main, ACollectedStr("Patterns"), Attrs(), two);
  EXPECT_EQ(shaped.GetData()->GetNumberOfElements(), 2);
}

}  // namespace
