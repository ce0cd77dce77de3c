/*
 * Prints a double in printf's general form and adjusts the text so that it still reads as a
 * floating-point number.
 */
#include "VynScript/Parser/NumberStyle.h"

#include "base/StrUtil.h"

std::string AGeneralNumberStyle::NumberToString(double value) const {
  if (value == 0.0) value = 0.0;  // -0.0 prints as 0.0
  std::string text = digits_ < 0 ? StrUtil::Format("%.g", value) : StrUtil::Format("%.*g", digits_, value);
  // 3 becomes "3.0", while "2.5", "1e+20" and "inf" hold other characters and stay unchanged.
  if (text.find_first_not_of("0123456789-") == std::string::npos) text += ".0";
  return text;
}

const AGeneralNumberStyle& AGeneralNumberStyle::Exact() {
  static const AGeneralNumberStyle exact(17);
  return exact;
}
