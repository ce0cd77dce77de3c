// "Set Value" and "Reset Value".
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "VynScript/ObjectMessages.h"
#include "VynScript/ScriptMessages.h"
#include "VynScript/ValueSetting.h"
#include "VynScript/VynFolder.h"
#include "tests/VynScript/ValueTestSupport.h"
#include "tests/support/MessageTestSupport.h"

namespace {

using namespace valuetest;
using M = AMemberAttributes;

using osmira::test::ThrownHeader;

// Takes the extents without the terminator and adds it here: {} becomes {-2}, a scalar, and {2}
// becomes {2, -2}. The caller must pass as many numbers as the shape has elements, since nothing
// here compares the two.
std::unique_ptr<AData> FloatData(std::vector<int32_t> extents, std::vector<double> elements) {
  auto data = std::make_unique<AFloatData>();
  extents.push_back(-2);
  // The shape comes before the numbers, because the loop below writes into the elements that the
  // shape provides.
  data->SetDimensions(extents.data());
  for (size_t i = 0; i < elements.size(); ++i) data->SetDouble(elements[i], static_cast<int>(i));
  return data;
}

constexpr const char* kNotAllowed =
    "ERROR(OBJ1) :     :   'v'  :  'Set Value' operation on this value-object is not allowed\n";
// Unlike the text above, this one has no line end, so it is compared as the beginning of the
// output and not as the whole of it.
constexpr const char* kBrokenDependency =
    "WARNING(OBJ1) :     :   'v'  :  'Set Value' operation on this value-object has broken symbolic dependency. "
    "('Reset "
    "Value' to re-establish this dependency)";

class ValueSettingTest : public testing::Test {
 protected:
  // The tests compare messages character by character, which needs the plain output mode. The
  // callback given to the registration ignores the classes it receives.
  void SetUp() override {
    RegisterScriptMessageClasses([](MessageClass* (*)()) {});
    AUsrIO::SetMessageOutputMode(ATex::kModePlain);
  }
  // The output mode is static and outlives the fixture, so it is put back for the tests that
  // follow in the same process.
  void TearDown() override { AUsrIO::SetMessageOutputMode(ATex::kModeTagged); }

  // A DesignVar value "v" of 1.0; with an input, v = input + 0.5.
  VynFloat* MakeDesignValue(bool withInput) {
    // With an input, "v" declares no moment of its own; it comes from the expression, which
    // reports the latest moment of its sources, here the DesignVar of "input".
    VynFloat* value = MakeScalar(&main, "v", withInput ? M::NotDefinedDemand : M::DesignVar);
    value->GetData()->SetDouble(1.0, 0);
    if (withInput) {
      VynFloat* input = MakeScalar(&main, "input", M::DesignVar);
      input->GetData()->SetDouble(1.0, 0);
      expression = std::make_unique<SumExpr>(value, std::vector<VynValue*>{input});
      expression->offset = 0.5;
      // The value gets a bare pointer, while the fixture keeps the expression alive. It must be
      // set before the dependencies are looked up, since that step asks the expression for its
      // sources, and the moments are worked out last.
      value->SetExpression(expression.get());
      main.DoLoad_LookUpDependencies();
    }
    main.UpdateValidEvaluationMoment();
    return value;
  }

  VynFolder main{nullptr, ACollectedStr("Main"), Attrs(M::NotDefinedDemand)};
  // Members are destroyed in reverse order: the expression goes first, then main deletes its
  // values, so a value's destructor runs when its expression is already gone.
  std::unique_ptr<SumExpr> expression;
};

TEST_F(ValueSettingTest, SetKeepsTheFirstCopyAndResetRestoresIt) {
  VynFloat* value = MakeDesignValue(false);
  EXPECT_EQ(value->SetValue(FloatData({}, {2.5}).get(), false), 0);
  EXPECT_DOUBLE_EQ(Scalar(value), 2.5);
  EXPECT_TRUE(value->IsModified());
  value->Evaluate(M::DesignVar, false);  // a set value is not recomputed
  EXPECT_DOUBLE_EQ(Scalar(value), 2.5);

  // The second set must not replace the kept copy: the value goes from 1.0 over 2.5 to 3.0, and
  // the copy stays at 1.0. Otherwise a reset would only undo the last set.
  EXPECT_EQ(value->SetValue(FloatData({}, {3.0}).get(), false), 0);
  EXPECT_DOUBLE_EQ(Scalar(value), 3.0);
  double kept = 0.0;
  value->GetKeptCopy()->GetDouble(kept, 0);
  EXPECT_DOUBLE_EQ(kept, 1.0);  // the data before the first set
  testing::internal::CaptureStdout();
  value->DoResetValueOperation();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Main.v :  Resetting value.");
  EXPECT_DOUBLE_EQ(Scalar(value), 1.0);
  EXPECT_FALSE(value->IsModified());
}

TEST_F(ValueSettingTest, SetTakesTheShapeOfTheGivenData) {
  VynFloat* value = MakeDesignValue(false);
  // The scalar becomes a vector of two elements. The kept copy holds the shape along with the
  // numbers, so restoring it brings back one element and no dimensions.
  ASSERT_EQ(value->SetValue(FloatData({2}, {4.0, 5.0}).get(), true), 0);
  EXPECT_EQ(value->GetData()->GetNumberOfElements(), 2);
  value->RestoreKeptCopy();
  EXPECT_EQ(value->GetData()->GetNumberOfElements(), 1);
  EXPECT_EQ(value->GetData()->GetNumberOfDimensions(), 0);
}

TEST_F(ValueSettingTest, NullDataMarksTheValueSetWithoutChangingIt) {
  VynFloat* value = MakeDesignValue(false);
  // Null is accepted and returns 0 like a normal set: the value counts as modified while its data
  // stays at 1.0.
  EXPECT_EQ(value->SetValue(nullptr, false), 0);
  EXPECT_TRUE(value->IsModified());
  EXPECT_DOUBLE_EQ(Scalar(value), 1.0);
}

TEST_F(ValueSettingTest, LoadTimeValuesAreRefused) {
  VynFloat* value = MakeScalar(&main, "v", M::Const);
  main.UpdateValidEvaluationMoment();
  auto data = FloatData({}, {2.0});
  testing::internal::CaptureStdout();
  // The second argument chooses how a refusal is reported. With false the message is printed and a
  // negative code returned; with true the same text is thrown. In both cases the value is not
  // marked as modified.
  EXPECT_EQ(value->SetValue(data.get(), false), -9);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), kNotAllowed);
  EXPECT_EQ(ThrownHeader([&] { value->SetValue(data.get(), true); }), kNotAllowed);
  EXPECT_FALSE(value->IsModified());
  EXPECT_DOUBLE_EQ(Scalar(value), 0.0);
}

TEST_F(ValueSettingTest, DataOfAnotherTypeFailsWithoutHarm) {
  VynFloat* value = MakeDesignValue(false);
  AIntData ints;
  // A scalar shape like that of the value, so only the type of the data differs and causes the
  // failure.
  ints.SetDimensions(std::vector<int32_t>{-2}.data());
  testing::internal::CaptureStdout();
  // This failure has its own code, -1, while a refusal because of the moment gives -9.
  EXPECT_EQ(value->SetValue(&ints, false), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "ERROR(OBJ1) :     :   'v'  :  Unknown error when 'Set Value' operation.\n");
  EXPECT_DOUBLE_EQ(Scalar(value), 1.0);
  EXPECT_EQ(ThrownHeader([&] { value->SetValue(&ints, true); }),
            "ERROR(OBJ1) :     :   'v'  :  Unknown error when 'Set Value' operation.\n");
}

TEST_F(ValueSettingTest, SettingAComputedValueBreaksItsDependencyUntilReset) {
  VynFloat* value = MakeDesignValue(true);
  ASSERT_TRUE(value->HasSymbolicDependency());
  testing::internal::CaptureStdout();
  value->SetValue(FloatData({}, {7.0}).get(), false);
  value->SetValue(FloatData({}, {8.0}).get(), false);  // already set: no second warning
  const std::string printed = testing::internal::GetCapturedStdout();
  // The output has to begin with the warning. The second search starts at position 1, behind the
  // first letter of that warning, so it finds a further one if the second set printed it.
  EXPECT_EQ(printed.find(kBrokenDependency), 0u) << printed;
  EXPECT_EQ(printed.find("WARNING", 1), std::string::npos) << printed;

  value->Evaluate(M::DesignVar, false);
  EXPECT_DOUBLE_EQ(Scalar(value), 8.0);
  testing::internal::CaptureStdout();
  value->DoResetValueOperation();
  // The text differs from the reset of a plain value, because here the link to the expression is
  // restored as well.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Main.v :  Resetting value and symbolic dependency.");
  value->Evaluate(M::DesignVar, false);
  // Computed anew from the input, 1.0 + 0.5 = 1.5, and not the 1.0 that the data held before the
  // first set.
  EXPECT_DOUBLE_EQ(Scalar(value), 1.5);
}

TEST_F(ValueSettingTest, OperationHandlerUsesTheFirstArgument) {
  VynFloat* value = MakeDesignValue(false);
  // Without an argument there is nothing to set, so the handler reports false instead of reading a
  // first entry.
  EXPECT_FALSE(value->DoSetValueOperation({}));
  auto data = FloatData({}, {6.0});
  const AData* arguments[] = {data.get()};
  EXPECT_TRUE(value->DoSetValueOperation(arguments));
  EXPECT_DOUBLE_EQ(Scalar(value), 6.0);
}

TEST_F(ValueSettingTest, LoadedValueIsSetAndEvaluatedForConst) {
  VynFloat* value = MakeDesignValue(false);
  ConstExpr loaded(value, 9.0);
  value->ApplyLoadedValue(&loaded);
  EXPECT_TRUE(value->IsModified());
  // The expression is linked exactly once, and with the tolerant flag off.
  EXPECT_EQ(loaded.linkFlags, std::vector<bool>{false});
  EXPECT_DOUBLE_EQ(Scalar(value), 9.0);
  // The expression writes 9.0 straight into the value's data, so the copy must have been kept
  // before the evaluation for 1.0 to come back.
  value->RestoreKeptCopy();
  EXPECT_DOUBLE_EQ(Scalar(value), 1.0);
}

// ---- The interactive editor ----

// Answers the dialogs from a script of entries; a parse of "bad" throws a
// message, of "fail" fails without one.
class ScriptedHost : public AValueEditHost {
 public:
  explicit ScriptedHost(std::vector<std::string> entries) : entries_(std::move(entries)) {}
  // Notes what it was shown before it answers, so a cancelled dialog is listed too. It returns 1
  // with the next entry in text, or 0 for a cancel once the entries are used up; an editor that
  // keeps asking therefore still comes to an end.
  int EditDialog(const std::string& title, const std::string& prompt, const std::string& label,
                 const std::string& error, std::string& text) override {
    shown.push_back(title + "|" + prompt + "|" + label + "|" + error + "|" + text);
    if (next_ == entries_.size()) return 0;
    text = entries_[next_++];
    return 1;
  }
  void MessageDialog(const std::string& text, int kind) override {
    messages.push_back(text + "|" + std::to_string(kind));
  }
  // Gives the editor its three outcomes: a thrown message, a failure code without a message, or a
  // number parsed into element 0 of data.
  int ParseValueText(const std::string& text, const VynValue& value, AData& data) override {
    if (text == "fail") return -1;
    if (text == "bad") VynErrorInObject_IncompleteCppCodedError(&value, "unreadable", 5).Raise();
    return data.ParseElement(text, 0) ? 0 : -1;
  }

  std::vector<std::string> shown;
  std::vector<std::string> messages;

 private:
  std::vector<std::string> entries_;
  size_t next_ = 0;
};

TEST_F(ValueSettingTest, EditorAsksAgainAfterAMessageAndSets) {
  VynFloat* value = MakeDesignValue(false);
  ScriptedHost host({"bad", "4.5"});
  RunSetValueEditor(*value, host);
  ASSERT_EQ(host.shown.size(), 2u);
  EXPECT_EQ(host.shown[0], "Edit Value||v =||1.0");
  // The message of the failed parse moves into the error field of the next dialog, and the text
  // offered is again the current value 1.0, not the rejected "bad".
  EXPECT_EQ(host.shown[1], "Edit Value||v =|ERROR(OBJ1) :     :   'v'  :  unreadable\n|1.0");
  EXPECT_TRUE(host.messages.empty());
  EXPECT_DOUBLE_EQ(Scalar(value), 4.5);
}

TEST_F(ValueSettingTest, EditorEndsOnCancelFailureOrRefusal) {
  VynFloat* value = MakeDesignValue(false);
  // With no entries, the first dialog is already cancelled; that ends the editor without a message
  // and leaves the value unmodified.
  ScriptedHost cancelled({});
  RunSetValueEditor(*value, cancelled);
  EXPECT_TRUE(cancelled.messages.empty());
  EXPECT_FALSE(value->IsModified());

  ScriptedHost failed({"fail"});
  RunSetValueEditor(*value, failed);
  // A failure without a message has no text to show in another dialog, so it is reported in a
  // message box. Its wording, "Set value", differs from the "Setting value" of a refused set
  // below.
  EXPECT_EQ(failed.messages,
            std::vector<std::string>{"Error : Set value is not allowed for given model running state.|0"});

  VynFloat* constant = MakeScalar(&main, "c", M::Const);
  main.UpdateValidEvaluationMoment();
  ScriptedHost refused({"2"});
  // Here the entry parses but the Const value refuses to be set. Printed output is captured and
  // dropped, since only the message box is checked.
  testing::internal::CaptureStdout();
  RunSetValueEditor(*constant, refused);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(refused.messages,
            std::vector<std::string>{"Error : Setting value is not allowed for given model running state.|0"});
}

}  // namespace
