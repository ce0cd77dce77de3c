/*
 * Exercises the behaviour shared by the objects of the tree on small trees built by hand:
 * ownership and complete names, declaration scopes and definition elements, initialisation rules,
 * pick marks and member documentation. A test creates a root without owner, hangs folders or
 * values below it, and plays the script's declarations with FakeScope and FakeElement objects
 * whose fields it sets directly. Declarations are handed over as plain pointers, so a later change
 * of a fake's field shows in the next answer of the object. Steps within a test build on each
 * other, and their order matters.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "VynScript/MemberDocumentation.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/ScriptMessages.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynPickI.h"
#include "VynScript/VynValue.h"
#include "base/TextObject.h"
#include "base/UsrMsg.h"
#include "tests/VynScript/ObjectModelFakes.h"

namespace {

using objtest::Attrs;
using objtest::FakeElement;
using objtest::FakeScope;
using objtest::InstalledRoots;
using objtest::Make;

TEST(VynObject, ConstructionRegistersAndSetsTheRoot) {
  VynFolder root(nullptr, ACollectedStr("Main"), Attrs());
  VynFolder* model = Make<VynFolder>(&root, "Model");
  VynValue* value = Make<VynValue>(model, "x");
  EXPECT_EQ(root.GetRoot(), &root);
  EXPECT_EQ(value->GetRoot(), &root);
  EXPECT_EQ(value->GetOwner(), model);
  EXPECT_EQ(model->GetMembers(), std::vector<VynObject*>{value});
  EXPECT_TRUE(value->IsValue());
  EXPECT_FALSE(value->IsFolder());
  EXPECT_FALSE(value->IsRefObject());
  EXPECT_EQ(GetCompleteName(value), "Main.Model.x");
  // The name is the dotted chain of owners. A second argument ends the chain just below that
  // object, so relative to model only x is left, while relative to the root it is Model.x.
  EXPECT_EQ(GetCompleteName(value, model), "x");
  EXPECT_EQ(GetCompleteName(value, &root), "Model.x");
  EXPECT_EQ(GetCompleteName(&root), "Main");
  // A null object has the empty name, so callers can build a name without testing first.
  EXPECT_EQ(GetCompleteName(nullptr), "");

  // Without owner an object is its own root and registers with nobody.
  VynValue* alone = new VynValue(nullptr, ACollectedStr("alone"), Attrs());
  // With no owner to hang on, the test has to delete this object itself.
  EXPECT_EQ(alone->GetRoot(), alone);
  delete alone;
}

TEST(VynObject, DeclarationPairsAreKeptApart) {
  VynValue value(nullptr, ACollectedStr("v"), Attrs());
  FakeScope declaration;
  FakeScope construction;
  FakeElement element(nullptr);
  // The last argument selects the pair: 0 is read back through GetDeclarationScope and
  // GetDefinitionElement, 1 through GetConstructionScope.
  value.SetDeclarationScope(&declaration, &element, 0);
  value.SetDeclarationScope(&construction, nullptr, 1);
  EXPECT_EQ(value.GetDeclarationScope(), &declaration);
  EXPECT_EQ(value.GetDefinitionElement(), &element);
  EXPECT_EQ(value.GetConstructionScope(), &construction);
  EXPECT_EQ(value.ClearDeclarationScope(1), 0);
  EXPECT_EQ(value.GetConstructionScope(), nullptr);
  value.Reset();  // forgets the scope, keeps the definition element
  EXPECT_EQ(value.GetDeclarationScope(), nullptr);
  EXPECT_EQ(value.GetDefinitionElement(), &element);
}

// Main { Model (declared at model.vyn line 3) { Seg (made in code) } }
struct DeclaredTree {
  // Members are initialised in the order they are declared, so main has to stand before model and
  // model before seg, because each initialiser uses the one before it. Destruction runs the other
  // way: main goes before the scope, elements and tokens that its objects point at.
  AToken modelToken{261, "Model", &ACollectedStr::Get("model.vyn"), 3};
  AToken rootToken{261, "Main", &ACollectedStr::Get("main.vyn"), 1};
  FakeElement modelElement{&modelToken};
  FakeElement rootInitialiser{&rootToken};
  FakeScope rootScope;
  VynFolder main{nullptr, ACollectedStr("Main"), Attrs()};
  VynFolder* model = Make<VynFolder>(&main, "Model");
  VynFolder* seg = Make<VynFolder>(model, "Seg");
};

TEST(VynObject, DefinitionWalksUpToTheNearestDefinedObject) {
  DeclaredTree t;
  // Neither seg nor an owner above it has a scope or a definition element yet, so the walk reaches
  // the root and comes back with nothing.
  EXPECT_EQ(t.seg->GetDefinitionToken(), nullptr);
  EXPECT_EQ(t.seg->GetDefiningObject(), nullptr);

  // Only the root has a scope, without initialiser: it defines, with no token.
  t.main.SetDeclarationScope(&t.rootScope, nullptr, 0);
  EXPECT_EQ(t.seg->GetDefinitionToken(), nullptr);
  EXPECT_EQ(t.seg->GetDefiningObject(), &t.main);
  // The token is looked up on each call and not stored by SetDeclarationScope: giving the scope an
  // initialiser afterwards is enough for seg to find the root's token.
  t.rootScope.initialiser = &t.rootInitialiser;
  EXPECT_EQ(t.seg->GetDefinitionToken(), &t.rootToken);
  EXPECT_EQ(t.seg->GetDefinition(), &t.rootInitialiser);

  // A definition element counts without a scope. Going up from seg, model is met before the root,
  // so the root's own initialiser no longer shows.
  t.model->SetDeclarationScope(nullptr, &t.modelElement, 0);
  EXPECT_EQ(t.seg->GetDefinitionToken(), &t.modelToken);
  EXPECT_EQ(t.seg->FindDeclarationToken(), &t.modelToken);
  EXPECT_EQ(t.seg->GetDefiningObject(), t.model);
  EXPECT_EQ(t.seg->FindDeclaredObject(), t.model);
}

TEST(VynObject, InitialisationStates) {
  VynFolder main(nullptr, ACollectedStr("Main"), Attrs());
  VynFolder global(nullptr, ACollectedStr("Global"), Attrs());
  // IsDefinedInModel depends on which tree an object hangs in, so main and global are installed as
  // the two roots. Being declared after the folders, the installation ends before they are
  // destroyed.
  InstalledRoots roots(&main, &global);
  VynValue* inModel = Make<VynValue>(&main, "m");
  VynValue* inGlobal = Make<VynValue>(&global, "g");
  FakeScope assigning;
  assigning.assignsExpression = true;
  FakeScope initialising;
  FakeElement element(nullptr);
  initialising.initialiser = &element;
  FakeScope empty;

  // A scope that neither assigns an expression nor has an initialiser does not count as an
  // initialisation.
  inModel->SetDeclarationScope(&empty, nullptr, 0);
  EXPECT_FALSE(inModel->IsInitialised());
  EXPECT_FALSE(inModel->IsDefinedInModel());
  inModel->SetDeclarationScope(&assigning, nullptr, 0);
  EXPECT_TRUE(inModel->IsInitialised());
  EXPECT_TRUE(inModel->IsDefinedInModel());
  EXPECT_TRUE(inModel->IsInitialisedOrSupplied());

  inGlobal->SetDeclarationScope(&initialising, nullptr, 0);
  EXPECT_TRUE(inGlobal->IsInitialised());
  EXPECT_FALSE(inGlobal->IsDefinedInModel());  // not the model's tree

  struct Case {
    int32_t kind;
    bool initialised, definedInModel, supplied;
  };
  // Without a scope the kind alone decides. Kind 1 makes the object initialised but neither
  // defined in the model nor supplied; kinds 3 and 4 satisfy the three questions, even for an
  // object of the global tree, which a scope did not achieve above.
  const Case cases[] = {
      {0, false, false, false}, {1, true, false, false}, {3, true, true, true}, {4, true, true, true}};
  // The scope of the previous step would keep the object initialised for kind 0, so it is taken
  // away before the table runs.
  inGlobal->SetDeclarationScope(nullptr, nullptr, 0);
  for (const Case& c : cases) {
    inGlobal->SetCodeInitialisationKind(c.kind);
    EXPECT_EQ(inGlobal->IsInitialised(), c.initialised) << c.kind;
    EXPECT_EQ(inGlobal->IsDefinedInModel(), c.definedInModel) << c.kind;
    EXPECT_EQ(inGlobal->IsInitialisedOrSupplied(), c.supplied) << c.kind;
  }
}

// Gives the plain header text of the message that the check throws, or "nothing" when it returns
// normally. An exception of another type is not caught here and fails the test.
std::string ShortTextOfThrown(VynObject& object) {
  try {
    object.CheckInitialisation();
  } catch (const AUsrIO::AStdUsrMsg& message) {
    std::ostringstream os;
    message.WriteHeader(os, ATex::kModePlain, 0);
    return os.str();
  }
  return "nothing";
}

// Values have a check of their own (ValueChecksTest); this is the general
// object's.
TEST(VynObject, InitialisationRulesAgainstTheDeclaration) {
  RegisterScriptMessageClasses([](MessageClass* (*)()) {});
  // The output mode is held by AUsrIO and not by an object of this test, so it outlasts the test
  // and is set back at the end.
  AUsrIO::SetMessageOutputMode(ATex::kModePlain);
  AToken expression{262, "2.5", &ACollectedStr::Get("model.vyn"), 7};
  AToken initialiser{262, "{", &ACollectedStr::Get("model.vyn"), 9};
  FakeElement initialiserElement(&initialiser);
  FakeScope assigning;
  assigning.assignsExpression = true;
  assigning.expressionToken = &expression;
  FakeScope initialising;
  initialising.initialiser = &initialiserElement;

  VynFolder folder(nullptr, ACollectedStr("F"), Attrs());
  VynObject* obligatory = Make<VynObject>(&folder, "needed", AMemberAttributes::Obligatory);
  obligatory->SetCodeInitialisationKind(1);  // a default in code does not count
  const std::string missing = ShortTextOfThrown(*obligatory);
  EXPECT_NE(missing.find("'needed'  :  Obligatory initialization of member 'VynObject' 'needed' is missing"),
            std::string::npos)
      << missing;
  // An initialiser in the declaration satisfies the obligation that the default in code did not.
  obligatory->SetDeclarationScope(&initialising, nullptr, 0);
  EXPECT_EQ(ShortTextOfThrown(*obligatory), "nothing");

  VynObject* denied = Make<VynObject>(&folder, "computed", AMemberAttributes::Denied);
  EXPECT_EQ(ShortTextOfThrown(*denied), "nothing");
  denied->SetDeclarationScope(&assigning, nullptr, 0);
  EXPECT_EQ(ShortTextOfThrown(*denied), "ERROR(SCR.PRS10) :   model.vyn(7)  :   '2.5'  :  Initialization denied\n");
  denied->SetDeclarationScope(&initialising, nullptr, 0);
  EXPECT_EQ(ShortTextOfThrown(*denied), "ERROR(SCR.PRS10) :   model.vyn(9)  :   '{'  :  Initialization denied\n");

  VynObject* optional = Make<VynObject>(&folder, "free");
  optional->SetDeclarationScope(&assigning, nullptr, 0);
  EXPECT_EQ(ShortTextOfThrown(*optional), "nothing");
  // Folders pass the check on to their members, in member order.
  EXPECT_NE(ShortTextOfThrown(folder).find("Initialization denied"), std::string::npos);
  AUsrIO::SetMessageOutputMode(ATex::kModeTagged);
}

// Does nothing on refresh; the tests need two distinct pick objects, not what a pick does.
class NullPick : public VynPickI {
  void Refresh() override {}
};

TEST(VynObject, MarkPickedTakesAnObjectOncePerPass) {
  VynValue value(nullptr, ACollectedStr("v"), Attrs());
  NullPick first;
  NullPick second;
  // The answer is 0 the first time and 1 on a repeat with the same number and the same pick. A
  // change of either makes the object fresh again: (6, first) gives 0 after (5, first), and (6,
  // second) gives 0 after (6, first).
  EXPECT_EQ(value.MarkPicked(5, &first), 0);
  EXPECT_EQ(value.MarkPicked(5, &first), 1);
  EXPECT_EQ(value.MarkPicked(6, &first), 0);
  EXPECT_EQ(value.MarkPicked(6, &second), 0);
  EXPECT_EQ(value.MarkPicked(6, &second), 1);
}

// Classes whose documentation names members of their members.
class DocInner : public VynFolder {
 public:
  using VynFolder::VynFolder;
};
class DocOuter : public VynFolder {
 public:
  using VynFolder::VynFolder;
};
const MemberDocEntry kInnerDocs[] = {VYN_MEMBER_DOC("known", "inner text", ObjectMember)};
// A key may be a dotted path: f.x in the outer class describes member x of its member f.
const MemberDocEntry kOuterDocs[] = {VYN_MEMBER_DOC("f.x", "outer text", ObjectMember)};
const VynRuntimeClass kInnerClass(VynTypeTag<DocInner>{}, VynRuntimeClass::kInternal, nullptr, nullptr, nullptr,
                                  nullptr, &VynFolder::RuntimeClass, "", 0, MemberDocTable{1, kInnerDocs});
const VynRuntimeClass kOuterClass(VynTypeTag<DocOuter>{}, VynRuntimeClass::kInternal, nullptr, nullptr, nullptr,
                                  nullptr, &VynFolder::RuntimeClass, "", 0, MemberDocTable{1, kOuterDocs});

TEST(VynObject, MemberDocumentationCarriesTheDottedPathUpwards) {
  DocOuter g(nullptr, ACollectedStr("g"), Attrs());
  // DocOuter and DocInner define no runtime class of their own, so the one that carries the
  // documentation table is set on each object by hand.
  g.SetRuntimeClass(&kOuterClass);
  auto* f = new DocInner(&g, ACollectedStr("f"), Attrs());
  f->SetRuntimeClass(&kInnerClass);
  VynValue* x = Make<VynValue>(f, "x");
  VynValue* known = Make<VynValue>(f, "known");
  VynValue* unknown = Make<VynValue>(f, "y");
  std::string text;
  EXPECT_EQ(known->GetMemberDocumentation(text, nullptr), "inner text");
  // The class of f documents known but not x. The search then goes up to g, and the path grows
  // from x to f.x, which the outer table holds.
  EXPECT_EQ(x->GetMemberDocumentation(text, nullptr), "outer text");  // as f.x in the class of g
  // With f as the limit the table of g is not consulted, so the text found a line earlier is
  // missing.
  EXPECT_EQ(x->GetMemberDocumentation(text, f), "");                  // stops at f
  EXPECT_EQ(unknown->GetMemberDocumentation(text, nullptr), "");      // the root's description
}

TEST(VynObject, DeclarationsAtAPlaceComeFromTheScope) {
  VynFolder folder(nullptr, ACollectedStr("F"), Attrs());
  VynValue* value = Make<VynValue>(&folder, "v");
  std::vector<VynObject*> list;
  value->CollectDeclarationsAt(list, &folder, "model.vyn", 3);
  // A value without a declaration scope adds nothing to the list.
  EXPECT_TRUE(list.empty());
  FakeScope scope;
  value->SetDeclarationScope(&scope, nullptr, 0);
  value->CollectDeclarationsAt(list, &folder, "model.vyn", 3);
  // What arrives is the folder passed as second argument, not the value asked, which shows that
  // the request was handed on to the scope.
  EXPECT_EQ(list, std::vector<VynObject*>{&folder});
}

}  // namespace
