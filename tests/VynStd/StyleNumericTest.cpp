// Number formats: the general form, printf formats built from or read into
// Width/Digits/Style, the fixed form of chart labels, and the two tick
// label helpers.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "VynScript/ObjectDump.h"
#include "VynScript/Parser/AData.h"
#include "VynStd/FnParamSupport.h"
#include "VynStd/StyleEnum.h"
#include "VynStd/StyleNumeric.h"
#include "tests/VynStd/StyleTestSupport.h"

namespace {

using styletest::StyleTest;
using styletest::ThrownHeader;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Writes the number without marking the member as set by the model, so it still counts as a
// default.
void SetInt(VynValue* value, int32_t number) { value->GetData()->SetInt(number, 0); }

// No test expects -999, so it would show up as a mismatch if it came back.
int32_t IntOf(const VynValue* value) { return fnparam::IntOf(value, -999); }

class StyleNumeric : public StyleTest {};

struct GeneralCase {
  int32_t digits;
  double x;
  const char* text;
};

// A result that looks like an integer gets ".0" added, so 3 prints as "3.0". An exponent or "inf"
// gets no such ending, and negative zero loses its sign. Digits counts significant digits; at -1
// one digit is left, which turns 1234 into "1e+03".
TEST_F(StyleNumeric, GeneralFormKeepsANumberReadableAsDouble) {
  const GeneralCase cases[] = {
      {8, 3.0, "3.0"},
      {8, -12.0, "-12.0"},
      {8, 0.1, "0.1"},
      {8, 1e20, "1e+20"},
      {8, -0.0, "0.0"},
      {8, 1.0 / 3.0, "0.33333333"},
      {8, 123456789.0, "1.2345679e+08"},
      {8, kInf, "inf"},
      {3, 2.0 / 3.0, "0.667"},
      {-1, 1234.0, "1e+03"},
      {-1, 7.0, "7.0"},
  };
  // One style serves all cases, so Format has to follow Digits at each call.
  auto* style = Make<VynStyleNumeric1>("Floating_number_style");
  EXPECT_EQ(IntOf(style->GetDigits()), 8);
  for (const GeneralCase& c : cases) {
    SetInt(style->GetDigits(), c.digits);
    EXPECT_EQ(style->Format(c.x), c.text) << c.digits << " digits of " << c.x;
    // Value printing reaches the same text through the number-style interface.
    EXPECT_EQ(static_cast<const ANumberStyle*>(style)->NumberToString(c.x), c.text);
  }
}

// The inner block limits the life of the folder and of the style it owns. The check after it shows
// that the application no longer uses that style.
TEST_F(StyleNumeric, FloatingNumberStyleServesValuePrintingWhileItLives) {
  {
    VynFolder settings(
        nullptr, ACollectedStr::Get("Settings"),
        AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::Const, AMemberAttributes::Normal));
    // The call does two things: it adds the style to the folder and makes it the application's
    // number style.
    VynStyleNumeric1* style = CreateFloatingNumberStyle(&settings);
    ASSERT_EQ(settings.GetMembers().size(), 1u);
    EXPECT_EQ(settings.GetMembers()[0], style);
    EXPECT_STREQ(style->GetName().CStr(), "Floating_number_style");
    EXPECT_EQ(style->GetMemberAttributes().GetInitialisation(), AMemberAttributes::Obligatory);
    EXPECT_EQ(style->GetRuntimeClass(), VynStyleNumeric1::RuntimeClass());
    EXPECT_EQ(GetApplicationNumberStyle(), style);
    SetInt(style->GetDigits(), 3);
    // Digits applies at once to value printing. Three digits give 0.667, where the default form
    // gives 0.66666667.
    EXPECT_EQ(GetApplicationNumberStyle()->NumberToString(2.0 / 3.0), "0.667");
  }
  // Gone with its folder: printing is back at the default form.
  EXPECT_EQ(GetApplicationNumberStyle()->NumberToString(2.0 / 3.0), "0.66666667");
}

TEST_F(StyleNumeric, BaseFormatAnswersTheEmptyText) { EXPECT_EQ(Make<VynStyleNumeric>("Plain")->Format(2.5), ""); }

struct BuiltCase {
  int32_t digits;
  int32_t width;
  AFloatNumberStyle style;
  const char* format;
};

// Width and digits enter the format when they are positive: 10 and 3 give "%10.3f", while 0 or a
// negative number is left out, as in "%e" and "%f".
TEST_F(StyleNumeric, FormatIsBuiltFromWidthDigitsAndStyle) {
  const BuiltCase cases[] = {
      {8, 0, AFloatNumberStyle::CompactNumber, "%.8g"},         {3, 10, AFloatNumberStyle::DecimalNumber, "%10.3f"},
      {15, 23, AFloatNumberStyle::ScientificNumber, "%23.15e"}, {0, 0, AFloatNumberStyle::ScientificNumber, "%e"},
      {-2, -5, AFloatNumberStyle::DecimalNumber, "%f"},
  };
  auto* style = Make<VynStyleNumeric1f>("NumberFormat");
  for (const BuiltCase& c : cases) {
    // The same style takes all cases in turn. The text can be rebuilt each time because FormatStr
    // is not defined in the model.
    style->SetFormatDefaults(c.digits, c.width, c.style);
    style->ValidateObject();
    EXPECT_STREQ(style->GetFormatText(), c.format);
    // Defaults given in code leave the model free to set each member.
    EXPECT_FALSE(style->GetFormatStr()->IsDefinedInModel());
    EXPECT_FALSE(style->GetDigits()->IsDefinedInModel());
  }
  // The last case left "%f", for which printf uses six decimals. The sign of negative zero is
  // dropped here as well.
  EXPECT_EQ(style->Format(-0.0), "0.000000");
}

TEST_F(StyleNumeric, DefaultFormatFormatsAsTheGeneralFormWithoutSuffix) {
  auto* style = Make<VynStyleNumeric1f>("NumberFormat");
  style->ValidateObject();
  EXPECT_STREQ(style->GetFormatText(), "%.8g");
  EXPECT_EQ(style->Format(1.0 / 3.0), "0.33333333");
  // VynStyleNumeric1 would print "3.0"; a printf format adds no ending.
  EXPECT_EQ(style->Format(3.0), "3");
  EXPECT_EQ(style->Format(-0.0), "0");
  // The format follows Digits and Width.
  EXPECT_EQ(style->GetFormatStr()->GetDependencies().size(), 2u);
}

// A new Width does not reach the text by itself. The old "%.8g" stays through moment DesignVar and
// becomes "%7.8g" at Const.
TEST_F(StyleNumeric, ConstUpdateRebuildsTheFormat) {
  auto* style = Make<VynStyleNumeric1f>("NumberFormat");
  style->ValidateObject();
  SetInt(style->GetWidth(), 7);
  EXPECT_FALSE(style->OnEvaluationMoment(AMemberAttributes::DesignVar));
  EXPECT_STREQ(style->GetFormatText(), "%.8g");
  EXPECT_TRUE(style->OnEvaluationMoment(AMemberAttributes::Const));
  EXPECT_STREQ(style->GetFormatText(), "%7.8g");
}

struct ReadCase {
  const char* format;
  int32_t width;
  int32_t digits;
  AFloatNumberStyle style;
};

// A width or precision that is absent reads as 0, and so does the precision in "%.0f". Flags, text
// around the conversion and the "l" of "%lf" have no member of their own. Rebuilding from the
// members would lose them, so the model's text must stay as it is.
TEST_F(StyleNumeric, ModelFormatSetsWidthDigitsAndStyle) {
  const ReadCase cases[] = {
      {"%12.4e", 12, 4, AFloatNumberStyle::ScientificNumber},
      {"%f", 0, 0, AFloatNumberStyle::DecimalNumber},
      {"%-08.3f", 8, 3, AFloatNumberStyle::DecimalNumber},
      {"%.0f", 0, 0, AFloatNumberStyle::DecimalNumber},
      {"x = %10.2G units", 10, 2, AFloatNumberStyle::CompactNumber},
      {"%+.12E", 0, 12, AFloatNumberStyle::ScientificNumber},
      {"%lf", 0, 0, AFloatNumberStyle::DecimalNumber},
  };
  for (const ReadCase& c : cases) {
    // A new style for each case, because the model's mark and the dependencies stay on the object.
    auto* style = Make<VynStyleNumeric1f>("NumberFormat");
    style->GetFormatStr()->GetData()->SetString(c.format, 0);
    // This mark sets the direction: the members are now read from the format instead of the format
    // being built from them.
    SetByModel(style->GetFormatStr());
    EXPECT_EQ(ThrownHeader([&] { style->ValidateObject(); }), "") << c.format;
    EXPECT_EQ(IntOf(style->GetWidth()), c.width) << c.format;
    EXPECT_EQ(IntOf(style->GetDigits()), c.digits) << c.format;
    EXPECT_EQ(fnparam::EnumValueOf(style->GetStyle()), static_cast<int32_t>(c.style)) << c.format;
    EXPECT_STREQ(style->GetFormatText(), c.format);
    // The three members follow the model's format.
    EXPECT_EQ(style->GetWidth()->GetDependencies().size(), 1u);
    EXPECT_EQ(style->GetWidth()->GetDependencies()[0], style->GetFormatStr());
  }
}

// Width 8 and three decimals put three blanks before "2.500".
TEST_F(StyleNumeric, ModelFormatPrintsTheNumber) {
  auto* style = Make<VynStyleNumeric1f>("NumberFormat");
  style->GetFormatStr()->GetData()->SetString("%8.3f", 0);
  SetByModel(style->GetFormatStr());
  style->ValidateObject();
  EXPECT_EQ(style->Format(2.5), "   2.500");
  EXPECT_EQ(style->Format(-0.0), "   0.000");
  // A later update keeps the model's text.
  EXPECT_TRUE(style->OnEvaluationMoment(AMemberAttributes::Const));
  EXPECT_STREQ(style->GetFormatText(), "%8.3f");
}

struct RefusedCase {
  const char* format;
  const char* header;
};

// The number is handed to printf as one double, so a format must take exactly that. "%*f" and
// "%f%f" ask for further arguments, and "%Lf" reads a long double. "%F" is answered like a text
// without any conversion.
TEST_F(StyleNumeric, ModelFormatsThatPrintNoSingleFloatAreRefused) {
  const char* const kAllowed =
      "ERROR(OBJ1) :     :   'FormatStr'  :  Proper Style for floating point output could not be "
      "retrieved from FormatStr.\nAllowed formats are f, e, E, g, and G\n";
  const char* const kNoStyle = "ERROR(OBJ1) :     :   'Style'  :  Style could not be retrieved from FormatStr.\n";
  const char* const kOneConversion =
      "ERROR(OBJ1) :     :   'FormatStr'  :  FormatStr must hold exactly one floating point conversion "
      "(f, e, E, g or G) and no '*' width or precision.\n";
  const RefusedCase cases[] = {
      {"%d", kAllowed},
      {"%5.2s", kAllowed},
      {"%a", kAllowed},
      {"no conversion", kNoStyle},
      {"", kNoStyle},
      {"%F", kNoStyle},
      {"%f and %s", kOneConversion},
      {"%*f", kOneConversion},
      {"%f%f", kOneConversion},
      {"%Lf", kOneConversion},
  };
  // The refusal comes from ValidateObject, before any number is formatted.
  for (const RefusedCase& c : cases) {
    auto* style = Make<VynStyleNumeric1f>("NumberFormat");
    style->GetFormatStr()->GetData()->SetString(c.format, 0);
    SetByModel(style->GetFormatStr());
    EXPECT_EQ(ThrownHeader([&] { style->ValidateObject(); }), c.header) << c.format;
  }
}

// The three members are derived from a model's format, so a model that sets one of them too has
// given two sources. The message names that member, not FormatStr.
TEST_F(StyleNumeric, ModelFormatBesideAnotherMemberIsRefusedOnThatMember) {
  const char* const members[] = {"Digits", "Width", "Style"};
  for (const char* member : members) {
    auto* style = Make<VynStyleNumeric1f>("NumberFormat");
    style->GetFormatStr()->GetData()->SetString("%12.4e", 0);
    SetByModel(style->GetFormatStr());
    // Only the mark is set and the value stays at its default, so the refusal depends on who set
    // the member, not on a differing value.
    SetByModel(style->FindMember(member, std::char_traits<char>::length(member)));
    EXPECT_EQ(
        ThrownHeader([&] { style->ValidateObject(); }),
        std::string("ERROR(OBJ1) :     :   '") + member + "'  :  Cannot be initialized together with FormatStr.\n");
  }
}

TEST_F(StyleNumeric, AFormatChangedAfterTheCheckNeverReachesPrintfUnchecked) {
  auto* style = Make<VynStyleNumeric1f>("NumberFormat");
  style->ValidateObject();
  // printf would read two string pointers that were not passed and write through a third for "%n".
  // ValidateObject has already run, so Format has to look at the text again itself.
  style->GetFormatStr()->GetData()->SetString("%s%s%n", 0);
  // The general form of Digits (8) stands in for the refused text.
  EXPECT_EQ(style->Format(2.5), "2.5");
}

// Digits counts decimals here, not significant digits: 12340 at 2 gives "12340.00".
TEST_F(StyleNumeric, FixedFormScalesAndRefusesNegativeDigits) {
  auto* style = Make<VynStyleNumeric2>("NumberFormat");
  SetInt(style->GetDigits(), 2);
  EXPECT_EQ(style->Format(12340.0), "12340.00");
  // ScaleVal divides the number once Scale is on: 12340 / 1000 = 12.34.
  fnparam::SetSwitchOn(style->GetScale());
  style->GetScaleVal()->GetData()->SetDouble(1000.0, 0);
  EXPECT_EQ(style->Format(12340.0), "12.34");

  std::ostringstream os;
  // The digits passed in, 3, take the place of the member's 2; the scaling still applies.
  style->FormatNumber(12340.0, os, 3);
  os << ' ' << 0.5;  // precision and fixed notation stay on the stream
  EXPECT_EQ(os.str(), "12.340 0.500");

  EXPECT_EQ(ThrownHeader([&] { style->ValidateObject(); }), "");
  SetInt(style->GetDigits(), -1);
  // Negative digits format without decimals: 2600 / 1000 = 2.6 is rounded to "3". The object check
  // still refuses them.
  EXPECT_EQ(style->Format(2600.0), "3");
  EXPECT_EQ(ThrownHeader([&] { style->ValidateObject(); }),
            "ERROR(OBJ1) :     :   'Digits'  :  Number of digits for numerical output of number must be "
            "larger than zero.\n");
}

struct MantissaCase {
  double in;
  double value;
  double factor;
};

// The input is the product of mantissa and power of ten: 123 = 1.23 * 100 and -0.5 = -5 * 0.1.
// Exactly 10 is left whole with factor 1, so the upper bound belongs to the range. Zero stays
// zero, also with factor 1.
TEST(StyleNumberHelpers, SplitMantissaGivesAMantissaInOneToTen) {
  const MantissaCase cases[] = {
      {-0.5, -5.0, 0.1}, {0.0, 0.0, 1.0},     {10.0, 10.0, 1.0},     {123.0, 1.23, 100.0},
      {1.0, 1.0, 1.0},   {2.5e-7, 2.5, 1e-7}, {-7.5e12, -7.5, 1e12},
  };
  for (const MantissaCase& c : cases) {
    // SplitMantissa replaces its first argument by the mantissa, so it works on a copy and the
    // input stays available for the product check.
    double value = c.in;
    double factor = 0.0;
    SplitMantissa(value, factor);
    // The tolerances are relative, so they suit 1e-7 as well as 1e12. For an input of 0 they
    // shrink to 0 and demand the exact value.
    EXPECT_NEAR(value, c.value, 1e-12 * std::fabs(c.value)) << c.in;
    EXPECT_NEAR(factor, c.factor, 1e-12 * c.factor) << c.in;
    EXPECT_NEAR(value * factor, c.in, 1e-12 * std::fabs(c.in)) << c.in;
  }
  // Infinity has no mantissa: it must come back unchanged with factor 1. It is tested apart
  // because a relative tolerance means nothing for it.
  double inf = -kInf, factor = 0.0;
  SplitMantissa(inf, factor);
  EXPECT_EQ(inf, -kInf);
  EXPECT_EQ(factor, 1.0);
}

// The field power caps the count: 1.25 has two decimals at 2 and one at 1.
struct DecimalsCase {
  double x;
  int32_t power;
  int32_t count;
};

// The decimals are those of the mantissa, not of the number as written: 0.25 counts as 2.5 and
// gives 1. The sign plays no part, and zero, NaN and infinity give 0.
TEST(StyleNumberHelpers, CountSignificantDecimalsOfTickSteps) {
  const DecimalsCase cases[] = {
      {1.0, 4, 0},  {2.0, 4, 0},  {2.5, 4, 1}, {5.0, 4, 0},  {0.25, 4, 1}, {-2.5, 4, 1},
      {1.25, 2, 2}, {1.25, 1, 1}, {1.5, 4, 1}, {kNaN, 4, 0}, {kInf, 4, 0}, {0.0, 4, 0},
  };
  for (const DecimalsCase& c : cases)
    EXPECT_EQ(CountSignificantDecimals(c.x, c.power), c.count) << c.x << " at power " << c.power;
}

}  // namespace
