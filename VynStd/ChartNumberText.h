#pragma once
/// Numbers of the chart's text outputs, written as the stream's number
/// format writes them: a classic stream gets the same characters from the
/// C++17 conversion without the stream's per-number formatting machinery,
/// which dominates the cost of a large table.

#include <charconv>
#include <locale>
#include <ostream>

namespace detail {

inline void WriteChartNumber(std::ostream& os, double value) {
  const std::ios::fmtflags flags = os.flags();
  const std::ios::fmtflags field = flags & std::ios::floatfield;
  const bool plain = os.width() == 0 && !(flags & (std::ios::showpos | std::ios::uppercase | std::ios::showpoint)) &&
                     field != (std::ios::fixed | std::ios::scientific) && os.getloc() == std::locale::classic();
  if (!plain) {
    os << value;
    return;
  }
  const std::chars_format format = field == std::ios::scientific ? std::chars_format::scientific
                                   : field == std::ios::fixed    ? std::chars_format::fixed
                                                                 : std::chars_format::general;
  char text[400];
  const std::to_chars_result end =
      std::to_chars(text, text + sizeof text, value, format, static_cast<int>(os.precision()));
  if (end.ec != std::errc()) {
    os << value;
    return;
  }
  os.write(text, end.ptr - text);
}

}  // namespace detail
