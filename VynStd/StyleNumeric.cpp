/*
 * Turns doubles into text through number style folders and works out scale and decimals for tick
 * labels. In the printf style, ReconcileFormat decides whether FormatStr or the members Digits,
 * Width and Style are the source and fills in the other side; it runs from validation and at the
 * Const moment. Format then works from the FormatStr text alone and falls back to the general form
 * when that text is not usable. The fixed-notation style reads its members at each call, so it has
 * nothing to reconcile. A style can also be installed as the application's number style, and its
 * destructor takes it out again.
 */
#include "VynStd/StyleNumeric.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <ios>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectDump.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/Parser/AData.h"
#include "VynStd/FnParamSupport.h"
#include "VynStd/FnString.h"
#include "VynStd/StyleEnum.h"
#include "VynStd/StyleMembers.h"
#include "base/StrUtil.h"

VYN_IMPLEMENT_CLASS(VynStyleNumeric)
VYN_IMPLEMENT_CLASS(VynStyleNumeric1)
VYN_IMPLEMENT_CLASS(VynStyleNumeric1f)
VYN_IMPLEMENT_CLASS(VynStyleNumeric2)

namespace {

using M = AMemberAttributes;
using stylemember::NewStyleMember;

constexpr const char* kTogetherWithFormat = "Cannot be initialized together with FormatStr.";
constexpr const char* kNoFloatConversion =
    "Proper Style for floating point output could not be retrieved from FormatStr.\n"
    "Allowed formats are f, e, E, g, and G";
constexpr const char* kNoStyle = "Style could not be retrieved from FormatStr.";
// The format reaches printf with one double: a second conversion or a '*'
// would read an argument that is not there.
constexpr const char* kNotOneConversion =
    "FormatStr must hold exactly one floating point conversion (f, e, E, g or G) and no '*' width or precision.";
constexpr const char* kNegativeDigits = "Number of digits for numerical output of number must be larger than zero.";

// Conversion letters that print something other than a floating number.
constexpr std::string_view kForeignConversions = "ACSXacdinopsux";

/// A decimal integer read from text onward, clamped to the int range.
int32_t ReadInteger(const char* text) {
  // The call stops at the first character that is not a digit, so "12.4f" gives 12. Text beyond
  // the long long range comes back as its largest or smallest value, which the two checks below
  // clamp to int.
  errno = 0;
  const long long number = std::strtoll(text, nullptr, 10);
  if (number > INT_MAX) return INT_MAX;
  if (number < INT_MIN) return INT_MIN;
  return static_cast<int32_t>(number);
}

// CompactNumber and a number outside the enum both end at 'g', so a format built with this letter
// has a valid conversion.
char ConversionLetter(int32_t style) {
  switch (static_cast<AFloatNumberStyle>(style)) {
    case AFloatNumberStyle::DecimalNumber:
      return 'f';
    case AFloatNumberStyle::ScientificNumber:
      return 'e';
    case AFloatNumberStyle::CompactNumber:
      break;
  }
  return 'g';
}

/// The printf rule of "strval" for one floating conversion, which also
/// lets through the length modifier 'l' before the conversion letter: C
/// defines it to change nothing for f, e and g, and models write "%lf".
bool IsOneFloatConversion(std::string_view format) {
  std::string checked(format);
  // Only the copy loses its 'l'; printf later gets the text as it was written. After an erase the
  // position stays, because the next character has moved into it. "%lf" is checked as "%f".
  for (size_t at = checked.find('l'); at != std::string::npos; at = checked.find('l', at))
    if (at + 1 < checked.size() && std::string_view("eEfFgGaA").find(checked[at + 1]) != std::string_view::npos)
      checked.erase(at, 1);
    else
      ++at;
  return IsSingleConversionFormat(checked, false);
}

/// x with a negative zero turned into +0.
double Unsigned0(double x) { return x == 0.0 ? 0.0 : x; }

}  // namespace

// ---- VynStyleNumeric ----

VynStyleNumeric::VynStyleNumeric(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynStyle(owner, name, std::move(attributes)) {}
VynStyleNumeric::~VynStyleNumeric() {
  // The comparison keeps the destructor of any other style from removing the one in use. Without
  // the reset, value printing would be left with a pointer to a destroyed object.
  if (GetApplicationNumberStyle() == this) SetApplicationNumberStyle(nullptr);
}

std::string VynStyleNumeric::Format(double) const { return {}; }

// ---- VynStyleNumeric1 ----

VynStyleNumeric1::VynStyleNumeric1(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynStyleNumeric(owner, name, std::move(attributes)),
      digits_(NewStyleMember<VynIntVar>(this, "Digits", M::Const)) {
  digits_->GetData()->SetInt(8, 0);
}
VynStyleNumeric1::~VynStyleNumeric1() = default;

int32_t VynStyleNumeric1::GetDigitCount() const { return fnparam::IntOf(digits_, 0); }

std::string VynStyleNumeric1::Format(double x) const {
  // The general form of the front end: "%.*g" (or "%.g"), +0, ".0" added.
  return AGeneralNumberStyle(GetDigitCount()).NumberToString(x);
}

// ---- VynStyleNumeric1f ----

VynStyleNumeric1f::VynStyleNumeric1f(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynStyleNumeric1(owner, name, std::move(attributes)),
      width_(NewStyleMember<VynIntVar>(this, "Width", M::Const)),
      style_(NewStyleMember<VynEnumFloatNumberStyle>(this, "Style", M::Const)),
      formatStr_(NewStyleMember<VynStringVar>(this, "FormatStr", M::Const)) {
  width_->GetData()->SetInt(0, 0);
  fnparam::SetEnumValue(style_, static_cast<int32_t>(AFloatNumberStyle::CompactNumber));
}
VynStyleNumeric1f::~VynStyleNumeric1f() = default;

// This changes the three members only. FormatStr follows at the next ReconcileFormat, and only if
// the model gives no FormatStr of its own.
void VynStyleNumeric1f::SetFormatDefaults(int32_t digits, int32_t width, AFloatNumberStyle style) {
  GetDigits()->GetData()->SetInt(digits, 0);
  width_->GetData()->SetInt(width, 0);
  fnparam::SetEnumValue(style_, static_cast<int32_t>(style));
  for (VynObject* member :
       {static_cast<VynObject*>(GetDigits()), static_cast<VynObject*>(width_), static_cast<VynObject*>(style_)})
    member->SetCodeInitialisationKind(1);
}

const char* VynStyleNumeric1f::GetFormatText() const {
  const char* text = nullptr;
  // A status other than 0 counts as no text. Callers therefore get a string they can scan without
  // a null check.
  if (formatStr_->GetData()->GetString(text, 0) != 0 || text == nullptr) return "";
  return text;
}

// The format comes first, so an error thrown there ends the validation before the style check
// runs.
void VynStyleNumeric1f::ValidateObject() {
  ReconcileFormat();
  VynStyle::ValidateObject();
}

bool VynStyleNumeric1f::OnEvaluationMoment(TEvaluationMoment moment) {
  if (moment != M::Const) return false;
  ReconcileFormat();
  return true;
}

// The two branches set dependencies in opposite directions: a built FormatStr depends on Digits
// and Width, while members read from a format depend on FormatStr. Running both for one object
// would make a cycle.
void VynStyleNumeric1f::ReconcileFormat() {
  if (formatStr_->IsDefinedInModel())
    ReadMembersFromFormat();
  else
    BuildFormatFromMembers();
}

void VynStyleNumeric1f::BuildFormatFromMembers() {
  std::string format = "%";
  // Zero and negative numbers are left out, since a minus sign here would be read by printf as the
  // left-align flag. Width 23, Digits 15 and ScientificNumber give "%23.15e"; the defaults give
  // "%.8g". With Digits 0 there is no precision in the text, and printf then uses 6.
  if (const int32_t width = fnparam::IntOf(width_, 0); width > 0) format += std::to_string(width);
  if (const int32_t digits = GetDigitCount(); digits > 0) format += "." + std::to_string(digits);
  format += ConversionLetter(fnparam::EnumValueOf(style_));
  formatStr_->GetData()->SetString(format.c_str(), 0);
  formatStr_->SetCodeInitialisationKind(1);
  formatStr_->AddDependency(GetDigits());
  formatStr_->AddDependency(width_);
}

void VynStyleNumeric1f::ReadMembersFromFormat() {
  // These checks stand before the scan because the scan overwrites the same three members.
  if (GetDigits()->IsDefinedInModel()) RaiseObjectError(GetDigits(), kTogetherWithFormat);
  if (width_->IsDefinedInModel()) RaiseObjectError(width_, kTogetherWithFormat);
  if (style_->IsDefinedInModel()) RaiseObjectError(style_, kTogetherWithFormat);

  const char* text = GetFormatText();
  // The scan follows the first conversion only. For "%12.4lf" the '1' reads Width 12 and sets
  // widthSet, so the '2' is passed over; the point switches to the precision, '4' reads Digits 4,
  // 'l' matches nothing and 'f' sets DecimalNumber.
  bool inSpec = false, styleFound = false, widthSet = false, afterPoint = false, digitsSet = false;
  for (const char* at = text; *at != '\0'; ++at) {
    const char c = *at;
    if (!inSpec) {
      inSpec = c == '%';
      continue;
    }
    // Text behind the conversion is not looked at, so the 's' in "%.3f sec" is not taken for a
    // foreign conversion.
    if (styleFound) continue;
    if (c == '.') afterPoint = true;
    if (kForeignConversions.find(c) != std::string_view::npos) RaiseObjectError(formatStr_, kNoFloatConversion);
    AFloatNumberStyle style{};
    if (c == 'e' || c == 'E') style = AFloatNumberStyle::ScientificNumber, styleFound = true;
    if (c == 'g' || c == 'G') style = AFloatNumberStyle::CompactNumber, styleFound = true;
    if (c == 'f') style = AFloatNumberStyle::DecimalNumber, styleFound = true;
    if (styleFound) fnparam::SetEnumValue(style_, static_cast<int32_t>(style));
    // A '0' does not start a number: "%08.3f" gives Width 8, with the zero as a flag, and "%.0f"
    // leaves digitsSet false, so Digits becomes 0 below.
    const bool startsNumber = c >= '1' && c <= '9';
    if (!afterPoint && !widthSet && startsNumber) {
      width_->GetData()->SetInt(ReadInteger(at), 0);
      widthSet = true;
    } else if (afterPoint && !digitsSet && startsNumber) {
      GetDigits()->GetData()->SetInt(ReadInteger(at), 0);
      digitsSet = true;
    }
  }
  if (!styleFound) RaiseObjectError(style_, kNoStyle);
  // The scan ignores a '*' and everything after the first conversion letter, so this check has to
  // refuse "%*f" and "%f %f".
  if (!IsOneFloatConversion(text)) RaiseObjectError(formatStr_, kNotOneConversion);
  // Without these resets a number from earlier, such as the default 8 in Digits, would stay beside
  // a format that does not name it.
  if (!widthSet) width_->GetData()->SetInt(0, 0);
  if (!digitsSet) GetDigits()->GetData()->SetInt(0, 0);
  for (VynValue* member :
       {static_cast<VynValue*>(GetDigits()), static_cast<VynValue*>(width_), static_cast<VynValue*>(style_)})
    member->AddDependency(formatStr_);
}

std::string VynStyleNumeric1f::Format(double x) const {
  const char* format = GetFormatText();
  // The check is repeated at each call because a number may be printed before ReconcileFormat has
  // run, when FormatStr may still have no text.
  if (!IsOneFloatConversion(format)) return VynStyleNumeric1::Format(x);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  return StrUtil::Format(format, Unsigned0(x));
#pragma GCC diagnostic pop
}

// ---- VynStyleNumeric2 ----

VynStyleNumeric2::VynStyleNumeric2(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynStyleNumeric1(owner, name, std::move(attributes)),
      style_(NewStyleMember<VynIntVar>(this, "Style", M::Const)),
      scale_(NewStyleMember<VynSwitchVar>(this, "Scale", M::Const)),
      scaleVal_(NewStyleMember<VynVar>(this, "ScaleVal", M::Const)) {
  // With 1.0 as the start value, turning Scale on without giving ScaleVal leaves the numbers
  // unchanged.
  scaleVal_->GetData()->SetDouble(1.0, 0);
}
VynStyleNumeric2::~VynStyleNumeric2() = default;

void VynStyleNumeric2::ValidateObject() {
  if (GetDigitCount() < 0) RaiseObjectError(GetDigits(), kNegativeDigits);
  VynStyle::ValidateObject();
}

double VynStyleNumeric2::Scaled(double x) const { return scale_->IsOn() ? x / fnparam::FloatOf(scaleVal_, 1.0) : x; }

std::string VynStyleNumeric2::Format(double x) const {
  std::ostringstream out;
  // The clamp covers a call on a style that ValidateObject has not checked yet. With Scale on,
  // ScaleVal 1000 and Digits 2, the number 2500 prints as "2.50".
  out.precision(std::max(GetDigitCount(), 0));
  out << std::fixed << Scaled(x);
  return out.str();
}

void VynStyleNumeric2::FormatNumber(double x, std::ostream& os, int32_t minimumDigits) const {
  os.precision(std::max(minimumDigits, GetDigitCount()));
  // The mask clears a scientific setting already on the caller's stream; setting the fixed flag
  // alone would leave both on.
  os.setf(std::ios_base::fixed, std::ios_base::floatfield);
  os << Scaled(x);
}

VynStyleNumeric1* CreateFloatingNumberStyle(VynFolder* settingsRoot) {
  auto* style = NewMember<VynStyleNumeric1>({settingsRoot, "Floating_number_style", M::Obligatory, M::Const});
  SetApplicationNumberStyle(style);
  return style;
}

// ---- Tick label helpers ----

void SplitMantissa(double& value, double& factor) {
  factor = 1.0;
  // Zero would stay below 1 and infinity above 10 however often they are scaled, so the loops
  // below would not end.
  if (value == 0.0 || !std::isfinite(value)) return;
  const bool negative = value < 0.0;
  // The loops compare magnitudes, so the sign is taken off here and put back at the end. 0.25
  // becomes 2.5 with factor 0.1, and 2500 becomes 2.5 with factor 1000; exactly 10 stays 10 with
  // factor 1.
  if (negative) value = -value;
  while (value < 1.0) value *= 10.0, factor /= 10.0;
  while (value > 10.0) value /= 10.0, factor *= 10.0;
  if (negative) value = -value;
}

// The factor from SplitMantissa is dropped, so for a fraction the count belongs to the mantissa.
// With power 2, 0.25 becomes 2.5, t is 250, c returns to 2.5, and the remaining 0.5 takes one pass
// of the loop: the result is 1.
int32_t CountSignificantDecimals(double x, int32_t power) {
  double a = std::fabs(x);
  if (a > 0.0 && a < 1.0) {
    double factor = 1.0;
    SplitMantissa(a, factor);
  }
  const double s = power == 2 ? 100.0 : std::pow(10.0, power);
  const double t = s * a;
  double c = std::floor(t);
  if (t >= c + 0.5) c = std::ceil(t);
  c /= s;
  int32_t count = 0;
  double r = c - std::floor(c);
  // A NaN fails every comparison and ends here with 0.
  while (r >= 0.1) {
    r *= 10.0;
    ++count;
    r -= std::floor(r);
  }
  return count;
}
