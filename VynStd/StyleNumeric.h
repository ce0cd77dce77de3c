#pragma once
/// Number formats: style folders that turn a double into text. The
/// application prints its numbers with a VynStyleNumeric1
/// ("Floating_number_style"), output files with a VynStyleNumeric1f whose
/// printf format the model may give or build from Width, Digits and Style,
/// chart axes label their ticks with a VynStyleNumeric2. Every format is an
/// ANumberStyle, so value printing can use it directly.

#include <cstdint>
#include <ostream>
#include <string>

#include "VynScript/Parser/NumberStyle.h"
#include "VynStd/StyleFolder.h"

/// The integer values of the states of VynEnumFloatNumberStyle.
enum class AFloatNumberStyle : int32_t { DecimalNumber = 0, ScientificNumber = 1, CompactNumber = 2 };

/// The base of the number formats; formats every number as the empty text.
class VynStyleNumeric : public VynStyle, public ANumberStyle {
  VYN_RUNTIME_CLASS(VynStyleNumeric)

  VynStyleNumeric(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  /// Uninstalls the style from value printing when it is installed there.
  ~VynStyleNumeric() override;

  /// The text of x in this format.
  virtual std::string Format(double x) const;
  /// Format(value): what value printing calls.
  std::string NumberToString(double value) const override { return Format(value); }
};

/// The general form with Digits significant digits (8): "%.*g", ".0"
/// appended to a text of only digits and minus signs, zero without sign.
class VynStyleNumeric1 : public VynStyleNumeric {
  VYN_RUNTIME_CLASS(VynStyleNumeric1)

  VynStyleNumeric1(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynStyleNumeric1() override;

  std::string Format(double x) const override;

  VynIntVar* GetDigits() const { return digits_; }
  /// The integer in Digits (0 without an element).
  int32_t GetDigitCount() const;

 private:
  VynIntVar* digits_;
};

/// A printf format: FormatStr as the model gives it, or built from Width,
/// Digits and Style. ReconcileFormat keeps the two forms consistent.
class VynStyleNumeric1f : public VynStyleNumeric1 {
  VYN_RUNTIME_CLASS(VynStyleNumeric1f)

  /// Defaults: Digits 8, Width 0, Style CompactNumber, FormatStr unset.
  VynStyleNumeric1f(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynStyleNumeric1f() override;

  /// Reconciles the format, then the style check.
  void ValidateObject() override;
  /// At Const the update reconciles the format again (true); false at the
  /// other moments.
  bool OnEvaluationMoment(TEvaluationMoment moment) override;
  /// x formatted by FormatStr (zero without sign). A format that is not one
  /// floating-point conversion never reaches printf: the general form of
  /// Digits is used instead.
  std::string Format(double x) const override;

  /// Without a FormatStr from the model: builds it from Width, Digits and
  /// Style. With one: refuses Digits, Width or Style set beside it and
  /// reads them from it. Errors are type-5 messages (thrown).
  void ReconcileFormat();

  /// Owner defaults (output files: 15, 23, ScientificNumber), marked as
  /// given by the system so that the model may still set each.
  void SetFormatDefaults(int32_t digits, int32_t width, AFloatNumberStyle style);

  VynIntVar* GetWidth() const { return width_; }
  VynEnumFloatNumberStyle* GetStyle() const { return style_; }
  VynStringVar* GetFormatStr() const { return formatStr_; }
  /// The text of FormatStr ("" without an element).
  const char* GetFormatText() const;

 private:
  void BuildFormatFromMembers();
  void ReadMembersFromFormat();

  VynIntVar* width_;
  VynEnumFloatNumberStyle* style_;
  VynStringVar* formatStr_;
};

/// Fixed notation with Digits decimals, optionally divided by ScaleVal
/// (chart axes, measure drawings).
class VynStyleNumeric2 : public VynStyleNumeric1 {
  VYN_RUNTIME_CLASS(VynStyleNumeric2)

  VynStyleNumeric2(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynStyleNumeric2() override;

  /// Refuses a negative Digits, then the style check.
  void ValidateObject() override;
  std::string Format(double x) const override;

  /// Writes x to the stream with precision max(minimumDigits, Digits) in
  /// fixed notation; both settings stay on the stream.
  void FormatNumber(double x, std::ostream& os, int32_t minimumDigits) const;

  VynIntVar* GetStyle() const { return style_; }
  VynSwitchVar* GetScale() const { return scale_; }
  VynVar* GetScaleVal() const { return scaleVal_; }

 private:
  /// x divided by ScaleVal when Scale is On.
  double Scaled(double x) const;

  VynIntVar* style_;
  VynSwitchVar* scale_;
  VynVar* scaleVal_;
};

/// Creates the application's "Floating_number_style" (Obligatory, Const) in
/// the settings root and installs it as the number style of value printing
/// (SetApplicationNumberStyle); deleting the style uninstalls it again.
VynStyleNumeric1* CreateFloatingNumberStyle(VynFolder* settingsRoot);

/// Splits value into a mantissa of magnitude in [1, 10] (left in value) and
/// a power of ten (factor); zero and non-finite values keep factor 1.
void SplitMantissa(double& value, double& factor);

/// The decimals a tick label of x needs, x rounded half up at 10^power
/// (100 for power 2) after bringing a fraction into [1, 10].
int32_t CountSignificantDecimals(double x, int32_t power);
