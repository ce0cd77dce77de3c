#include <gtest/gtest.h>

#include <string>

#include "VynScript/PlaceholderClasses.h"
#include "VynScript/ScriptClassLibrary.h"
#include "tests/VynScript/ObjectModelFakes.h"

namespace {

using A = AMemberAttributes;

TEST(VynDocTest, MembersAndUndefinedHiddenState) {
  VynFolder main(nullptr, ACollectedStr("Main"), objtest::Attrs());
  VynDoc* doc = objtest::Make<VynDoc>(&main, "Doc");
  ASSERT_EQ(doc->GetMemberCount(), 3u);
  const char* names[] = {"Hidden", "DocumentationLink", "DocumentationComment"};
  for (size_t i = 0; i < 3; ++i) {
    const VynObject* member = doc->GetMembers()[i];
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(member->GetName().Str(), names[i]);
    EXPECT_EQ(member->GetMemberAttributes().GetInitialisation(), A::Optional);
    EXPECT_EQ(member->GetMemberAttributes().GetEvalMoment(), A::Const);
    EXPECT_EQ(member->GetMemberAttributes().GetAppearance(), A::Normal);
  }
  EXPECT_EQ(doc->GetMembers()[0], doc->GetHiddenSwitch());
  EXPECT_EQ(doc->GetMembers()[2], doc->GetDocumentationComment());
  const HiddenState state = doc->GetHiddenState();
  EXPECT_FALSE(state.set);
  EXPECT_TRUE(doc->IsKindOf(VynSystemFolder::RuntimeClass()));
  EXPECT_EQ(VynDoc::RuntimeClass()->Kind, VynRuntimeClass::kDeclarable);
}

TEST(VynStringTest, GetTextAnswersElementZeroOrEmpty) {
  VynFolder main(nullptr, ACollectedStr("Main"), objtest::Attrs());
  VynStringVar* text = objtest::Make<VynStringVar>(&main, "Text");
  text->GetData()->SetString("first", 0);
  EXPECT_STREQ(text->GetText(), "first");
  // The text is the pooled one, so it outlives the value.
  EXPECT_EQ(text->GetText(), ACollectedStr("first").CStr());
  VynString* undefined = objtest::Make<VynString>(&main, "Undefined");
  EXPECT_STREQ(undefined->GetText(), "");
}

}  // namespace
