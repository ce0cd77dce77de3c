#pragma once
/// How value data writes doubles as text. The number-format style classes of
/// the standard library implement ANumberStyle; data printing only sees this
/// interface, so the front end stays below the script classes.

#include <string>

/// A number format: turns a double into its text.
class ANumberStyle {
 public:
  virtual ~ANumberStyle() = default;
  virtual std::string NumberToString(double value) const = 0;
};

/// The general form: "%.*g" with the given significant digits ("%.g" when the
/// digit count is negative), zero without a sign, and ".0" appended when the
/// text holds only digits and minus signs, so that 3 reads back as a double.
class AGeneralNumberStyle : public ANumberStyle {
 public:
  explicit AGeneralNumberStyle(int digits) : digits_(digits) {}
  std::string NumberToString(double value) const override;
  /// Data printed without a style uses this form with 17 digits, enough to
  /// read every double back unchanged.
  static const AGeneralNumberStyle& Exact();

 private:
  int digits_;
};
