/*
 * Checks enumeration values, whose elements point to state objects, mostly through switches with
 * the global states Off and On. Text is matched against the names of the allowed states and stored
 * as a pointer to the state found; names and numbers are then read back through that pointer. The
 * states are values too, each holding itself, so a switch can be compared directly with one.
 * Further tests cover elements without a state, the rules of equality and what copies of the data
 * keep.
 */
#include <gtest/gtest.h>

#include <string>

#include "VynScript/EnumValue.h"
#include "VynScript/SwitchValue.h"
#include "tests/VynScript/FileTestSupport.h"

namespace {

using filetest::Make;

// Prints a scalar as the bare state name and several elements in braces. An element without a
// state prints as nothing, which makes it visible between the commas.
std::string Printed(const VynValue& value) {
  std::string out;
  int counter = 0;
  value.GetData()->PrintElements(out, 0, 0, counter, nullptr, false);
  return out;
}

class EnumValueTest : public filetest::FileValueTest {};

TEST_F(EnumValueTest, SwitchVarStartsOffAndParsesOnlyItsStates) {
  VynSwitchVar* s = Make<VynSwitchVar>(&root_, "S");
  EXPECT_EQ(s->GetData()->GetNumberOfElements(), 1);
  EXPECT_EQ(s->GetData()->At(0), states_.off);
  EXPECT_EQ(s->GetValue(), 0);
  EXPECT_FALSE(s->IsOn());
  EXPECT_EQ(Printed(*s), "Off");

  struct Case {
    const char* text;
    bool accepted;
    const char* printed;
  };
  // The cases run in order on one value, so refused text must leave the last accepted state alone:
  // "on", "On " and "" still print On, and "Maybe" still prints Off. Case and blanks count in the
  // match.
  const Case cases[] = {{"On", true, "On"}, {"on", false, "On"},  {"On ", false, "On"},
                        {"", false, "On"},  {"Off", true, "Off"}, {"Maybe", false, "Off"}};
  for (const Case& c : cases) {
    EXPECT_EQ(s->SetElementFromText(c.text, 0, 4), c.accepted ? 1 : 0) << c.text;
    EXPECT_EQ(Printed(*s), c.printed) << c.text;
  }
  s->SetElementFromText("On", 0, 4);
  EXPECT_TRUE(s->IsOn());
  EXPECT_EQ(s->GetValue(), 1);
  EXPECT_EQ(s->GetStateName().Str(), "On");
  EXPECT_EQ(s->GetCodeInitialisationKind(), 4);
}

TEST_F(EnumValueTest, SwitchListsTheGlobalStates) {
  VynSwitchVar* s = Make<VynSwitchVar>(&root_, "S");
  std::string list = "stale";
  // The old content shows that the list text is replaced, not appended to.
  s->GetStateListText(list);
  EXPECT_EQ(list, "Off, On");
  EXPECT_EQ(s->GetData()->GetAllowedState(0), states_.off);
  EXPECT_EQ(s->GetData()->GetAllowedState(1), states_.on);
  // Asking past the last state gives null, so a caller can walk the states until then.
  EXPECT_EQ(s->GetData()->GetAllowedState(2), nullptr);
  // The empty list of an enumeration without states.
  VynEnumVar* e = Make<VynEnumVar>(&root_, "E");
  e->GetStateListText(list);
  EXPECT_EQ(list, "");
  EXPECT_FALSE(e->GetData()->ParseElement("Off", 0));
}

TEST_F(EnumValueTest, ElementsGrownByAReshapeAreEmptyAndSafe) {
  VynSwitch* s = Make<VynSwitch>(&root_, "S");
  EXPECT_EQ(s->GetData()->GetNumberOfElements(), 0);
  const int32_t three[] = {3, -2};
  s->GetData()->SetDimensions(three);
  EXPECT_EQ(s->GetData()->At(2), nullptr);
  EXPECT_EQ(Printed(*s), "{, , }");
  // An empty element reads as name "" and number 0. Off is also 0, so the number alone cannot tell
  // the two apart; the name or the pointer can. Index 7 lies beyond the three elements and reads
  // as "" as well.
  EXPECT_EQ(s->GetStateNameAt(1).Str(), "");
  EXPECT_EQ(s->GetStateValue(1), 0);
  EXPECT_EQ(s->GetStateNameAt(7).Str(), "");
  ASSERT_TRUE(s->GetData()->ParseElement("On", 0));
  ASSERT_TRUE(s->GetData()->ParseElement("Off", 1));
  ASSERT_TRUE(s->GetData()->ParseElement("On", 2));
  EXPECT_EQ(Printed(*s), "{On, Off, On}");
}

TEST_F(EnumValueTest, EqualityNeedsSameShapeAndStates) {
  VynSwitchVar* a = Make<VynSwitchVar>(&root_, "A");
  VynSwitchVar* b = Make<VynSwitchVar>(&root_, "B");
  a->SetElementFromText("On", 0, 4);
  b->SetElementFromText("On", 0, 4);
  EXPECT_TRUE(a->IsEqual(*b));
  EXPECT_TRUE(a->IsEqual(*states_.on));  // a state is a scalar holding itself
  EXPECT_FALSE(a->IsEqual(*states_.off));
  VynSwitch* vector = Make<VynSwitch>(&root_, "V");
  const int32_t one[] = {1, -2};
  vector->GetData()->SetDimensions(one);
  vector->GetData()->SetAt(states_.on, 0);
  // Both hold On, but one is a scalar and the other a vector of length one, and that difference in
  // shape is enough. The undefined switch below has no elements at all.
  EXPECT_FALSE(a->IsEqual(*vector));
  EXPECT_FALSE(a->IsEqual(*Make<VynSwitch>(&root_, "Undefined")));
}

TEST_F(EnumValueTest, StatesAreConstantsHoldingThemselves) {
  EXPECT_EQ(states_.on->GetOwner(), &global_);
  EXPECT_EQ(states_.on->GetValue(), 1);
  EXPECT_EQ(states_.off->GetValue(), 0);
  EXPECT_EQ(states_.on->GetName().Str(), "On");
  EXPECT_EQ(states_.on->GetData()->At(0), states_.on);
  EXPECT_EQ(states_.on->GetData()->GetEnumStates()[0], nullptr);
  const AMemberAttributes& attributes = states_.on->GetMemberAttributes();
  EXPECT_EQ(attributes.GetInitialisation(), AMemberAttributes::Denied);
  EXPECT_EQ(attributes.GetEvalMoment(), AMemberAttributes::Const);
  EXPECT_EQ(attributes.GetAppearance(), AMemberAttributes::Normal);
  EXPECT_TRUE(states_.on->IsKindOf(VynEnumVar::RuntimeClass()));
  // The class factory's form has the value -1.
  VynObject* made = VynEnumState::RuntimeClass()->CreateObject(&global_, ACollectedStr("Made"), filetest::Attrs());
  ASSERT_NE(dynamic_cast<VynEnumState*>(made), nullptr);
  EXPECT_EQ(static_cast<VynEnumState*>(made)->GetValue(), -1);
}

TEST_F(EnumValueTest, DataCopiesKeepOrDropTheStateList) {
  VynSwitchVar* s = Make<VynSwitchVar>(&root_, "S");
  // The first entry of the state list tells the two copies apart: Off where the list was kept,
  // null where it was dropped.
  EXPECT_EQ(s->GetData()->CreateEmpty()->GetEnumStates()[0], states_.off);
  EXPECT_EQ(s->GetData()->CreateForExpression(nullptr)->GetEnumStates()[0], nullptr);
  // SetAt does not check the list; a bad index changes nothing.
  VynEnumState* other = new VynEnumState(&global_, ACollectedStr("Other"), 7);
  EXPECT_EQ(s->GetData()->SetAt(other, 0), 0);
  EXPECT_EQ(s->GetValue(), 7);
  // The switch has one element, so index 1 is just past the end. Success is 0 and this refusal is
  // negative.
  EXPECT_EQ(s->GetData()->SetAt(states_.on, 1), -7);
}

}  // namespace
