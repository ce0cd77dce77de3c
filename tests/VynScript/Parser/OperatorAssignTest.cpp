/*
 * Checks CalcAssignment, which stores a source datum into a target, and CalcCompatibility, which
 * only rates how well a value fits a declared one. The fixture wraps the target in a node, runs
 * the assignment and turns a thrown message into text, so a test sees either a return code or a
 * message. Shape mismatches come back as a code, while illegal enumeration values throw. The
 * fixture also owns the enumeration states that the data point to.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "VynScript/Parser/FileData.h"
#include "VynScript/Parser/ObjectData.h"
#include "VynScript/Parser/OperatorKernels.h"
#include "VynScript/Parser/TypedData.h"
#include "VynScript/PlaceholderClasses.h"
#include "tests/VynScript/Parser/DataTestSupport.h"
#include "tests/VynScript/Parser/ExpressionTestSupport.h"

using exprtest::ResultNode;
using exprtest::ThrownText;
using osmira::test::ElementsText;
using osmira::test::MakeData;
using osmira::test::ShapeText;

namespace {

// An empty extent list means a scalar. This differs from std::nullopt, which is a shape not yet
// defined, and from an extent of -1, which is open.
const std::vector<int32_t> kScalarShape;

class OperatorAssign : public testing::Test {
 protected:
  void SetUp() override {
    exprtest::SetUpMessages();
    VynEnumState::RuntimeClass();
  }
  // The output mode is set through a static function and outlives the test, so it is put back for
  // the tests that follow.
  void TearDown() override { AUsrIO::SetMessageOutputMode(ATex::kModeTagged); }

  // Assigns source into target through a node whose result is the target.
  class TargetNode : public ResultNode {
   public:
    // The target is linked and not handed over: the tests read it after this node has been
    // destroyed.
    TargetNode(AData* target, const AToken* token) : ResultNode(nullptr, token) { SetLinkedResult(target); }
  };
  // When the assignment throws, *code is not written and keeps its former value, so the code means
  // something only when the returned text is empty.
  std::string Assign(AData& target, const AData& source, int32_t* code) {
    TargetNode node(&target, &token);
    return ThrownText([&] { *code = CalcAssignment(&node, source); });
  }
  // Puts the same state into each element. The data refer to the fixture's states, so they must
  // not outlive the fixture.
  std::unique_ptr<AEnumData> Enum(const osmira::test::Shape& shape, VynEnumState* state) {
    auto data = MakeData<AEnumData>(shape);
    data->SetAllowedStates(states);
    for (int i = 0; i < data->GetNumberOfElements(); ++i) static_cast<VynEnumState**>(data->GetElements())[i] = state;
    return data;
  }
  // The Int sample is 1 because it is also assigned to an enumeration, where it must be a valid
  // state number. File and object samples carry no value.
  std::unique_ptr<AData> Sample(int code) {
    switch (code) {
      case kAFloatDataCode:
        return MakeData<AFloatData>(kScalarShape, {"2.5"});
      case kAIntDataCode:
        return MakeData<AIntData>(kScalarShape, {"1"});
      case kAEnumDataCode:
        return Enum(kScalarShape, &a);
      case kAStringDataCode:
        return MakeData<AStringData>(kScalarShape, {"leg.stl"});
      case kAFileDataCode:
        return MakeData<AFileData>(kScalarShape);
      default:
        return MakeData<AObjectPtrData>(kScalarShape);
    }
  }

  // Messages begin with the text of this token, and the folder of its file is the base for
  // assigned file names.
  AToken token{261, "x", &ACollectedStr::Get("/models/arm/main.vyn"), 4};
  VynEnumState a{
      nullptr, ACollectedStr("A"),
      AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::SysConst, AMemberAttributes::Normal)};
  VynEnumState b{
      nullptr, ACollectedStr("B"),
      AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::SysConst, AMemberAttributes::Normal)};
  VynEnumState c{
      nullptr, ACollectedStr("C"),
      AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::SysConst, AMemberAttributes::Normal)};
  // Left out of the states list below, so it serves as a state that the enumeration does not
  // allow.
  VynEnumState other{
      nullptr, ACollectedStr("D"),
      AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::SysConst, AMemberAttributes::Normal)};
  // The list ends at the null pointer, and a state's position is the integer that stands for it: 0
  // is a, 1 is b, 2 is c.
  VynEnumState* states[4] = {&a, &b, &c, nullptr};
};

TEST_F(OperatorAssign, TableCodesOfEveryTypePair) {
  // target x 6 + source: 3 copy, 2 conversion, 0 none.
  const int expected[6][6] = {
      {3, 2, 0, 0, 0, 0}, {0, 3, 0, 0, 0, 0}, {0, 2, 2, 0, 0, 0},
      {0, 0, 0, 3, 0, 0}, {0, 0, 0, 2, 3, 0}, {0, 0, 0, 0, 0, 3},
  };
  // Both loops use the data type codes as table indices, so rows and columns must follow the code
  // order.
  for (int target = 0; target < kValueTypeCount; ++target) {
    for (int source = 0; source < kValueTypeCount; ++source) {
      SCOPED_TRACE(testing::Message() << "target " << target << " source " << source);
      // Built anew for each pair, because the assignment changes the target's value.
      auto t = Sample(target);
      auto s = Sample(source);
      int32_t code = -1;
      EXPECT_EQ(Assign(*t, *s, &code), "");
      EXPECT_EQ(code, expected[target][source]);
      // Same type is 3 even where the assignment converts (states).
      EXPECT_EQ(CalcCompatibility(*t, *s), expected[target][source] == 0 ? 0 : target == source ? 3 : 2);
    }
  }
}

// A fixed extent must match exactly, an open extent takes the size of the source, and an undefined
// shape takes the source's whole shape, including its rank.
TEST_F(OperatorAssign, ShapesMustMatchTheTarget) {
  auto target = MakeData<AFloatData>({{3}}, {"9", "9", "9"});
  int32_t code = -1;
  // The refusal comes back as a code without a message, and the target keeps its old elements.
  ASSERT_EQ(Assign(*target, *MakeData<AIntData>({{2}}, {"1", "2"}), &code), "");
  EXPECT_EQ(code, kAssignRefused);
  EXPECT_EQ(ElementsText(*target), "9.0 9.0 9.0");
  auto open = MakeData<AFloatData>({{-1}});
  ASSERT_EQ(Assign(*open, *MakeData<AIntData>({{2}}, {"1", "2"}), &code), "");
  EXPECT_EQ(code, kAssignConverted);
  EXPECT_EQ(ShapeText(*open), "[2]");
  EXPECT_EQ(ElementsText(*open), "1.0 2.0");
  auto undefined = MakeData<AStringData>(std::nullopt);
  ASSERT_EQ(Assign(*undefined, *MakeData<AStringData>({{2, 1}}, {"p", "q"}), &code), "");
  EXPECT_EQ(code, kAssignCopied);
  EXPECT_EQ(ShapeText(*undefined), "[2][1]");
}

// Both ways into an enumeration are checked against the allowed states: a number by its position,
// a state by its presence in the list.
TEST_F(OperatorAssign, EnumerationsTakeAllowedStatesOnly) {
  auto target = Enum(kScalarShape, &a);
  int32_t code = -1;
  ASSERT_EQ(Assign(*target, *MakeData<AIntData>(kScalarShape, {"2"}), &code), "");
  EXPECT_EQ(code, kAssignConverted);
  EXPECT_EQ(static_cast<VynEnumState**>(target->GetElements())[0], &c);
  // Position 3 holds the terminating null, so the largest valid number is 2. The data were given
  // no class, which is why the message has a substitute for its name.
  EXPECT_EQ(Assign(*target, *MakeData<AIntData>(kScalarShape, {"3"}), &code),
            "'x'  :  Illegal use of VynInt. State value 3 is out of range of valid states while converting to "
            "''No Class Information''. Allowed values  :  ");
  EXPECT_EQ(Assign(*target, *Enum(kScalarShape, &other), &code),
            "'x'  :  Illegal state value (D) in assignment of ''No Class Information''. Allowed values  :  ");
  // Neither refused assignment touched the element: it still holds the state set by the number 2.
  EXPECT_EQ(static_cast<VynEnumState**>(target->GetElements())[0], &c);
}

// Each element gets its own record. The name is kept as written, and the base folder is that of
// the file holding the assignment, so "/models/arm/main.vyn" gives "/models/arm".
TEST_F(OperatorAssign, FileNamesResolveAgainstTheAssigningFile) {
  auto target = MakeData<AFileData>({{2}});
  int32_t code = -1;
  ASSERT_EQ(Assign(*target, *MakeData<AStringData>({{2}}, {"leg.stl", "arm.stl"}), &code), "");
  EXPECT_EQ(code, kAssignConverted);
  EXPECT_EQ(target->UpdRecord(0).localName.Str(), "leg.stl");
  EXPECT_EQ(target->UpdRecord(1).baseFolder.Str(), "/models/arm");
}

// The codes are 3 for the same type with a fitting shape, 2 for a value that needs conversion, 1
// for the same type with a wrong shape, and 0 for types that do not go together. For example,
// [-1][3] accepts [7][3], but [3] against [4] gives 1. The last case shows that differing allowed
// states do not lower the rating.
TEST_F(OperatorAssign, CompatibilityOfDeclaredArguments) {
  struct Case {
    std::unique_ptr<AData> declared;
    std::unique_ptr<AData> actual;
    int32_t code;
  };
  // A plain array, because the unique_ptr members cannot be copied out of the initializer list
  // that a vector would need.
  Case cases[] = {
      {MakeData<AFloatData>(kScalarShape), MakeData<AIntData>(kScalarShape), 2},
      {MakeData<AFloatData>(kScalarShape), MakeData<AFloatData>(kScalarShape), 3},
      {MakeData<AFloatData>({{3}}), MakeData<AFloatData>({{4}}), 1},
      {MakeData<AFloatData>({{-1, 3}}), MakeData<AFloatData>({{7, 3}}), 3},
      {MakeData<AFloatData>(std::nullopt), MakeData<AIntData>({{2, 2, 2}}), 2},
      {MakeData<AIntData>(kScalarShape), MakeData<AFloatData>(kScalarShape), 0},
      {Enum(kScalarShape, &a), MakeData<AEnumData>(kScalarShape), 3},
  };
  for (const Case& c : cases) EXPECT_EQ(CalcCompatibility(*c.declared, *c.actual), c.code);
}

}  // namespace
