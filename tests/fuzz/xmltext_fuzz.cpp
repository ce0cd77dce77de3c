// libFuzzer harness of the XML input's text rules: the first byte picks the
// separation pattern's length, the rest is split into that pattern and a
// text. Number texts are read, indexing patterns checked and, when accepted,
// formatted; numbers written back must read back to the same double.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "VynModelLib/XMLInputText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t split = std::min<size_t>(data[0] % 4, bytes.size());
  const std::string_view separation = bytes.substr(0, split);
  const std::string_view text = bytes.substr(split);
  const xmlinput::ANumbers numbers = xmlinput::ReadNumbers(text, separation);
  if (numbers.count != static_cast<int32_t>(numbers.doubles.size()) && numbers.count != 0) std::abort();
  for (double number : numbers.doubles) {
    const std::string written = xmlinput::ShortestDoubleText(number);
    const double back = std::strtod(written.c_str(), nullptr);
    if (back != number && !(back != back && number != number)) std::abort();
  }
  if (xmlinput::IsIntegerFormatPattern(text)) {
    const std::string formatted = xmlinput::FormatIndex(text, static_cast<int32_t>(size) - 7);
    if (formatted.size() > text.size() + 110) std::abort();
  }
  std::string copy(text);
  xmlinput::ReplaceAll(copy, separation, " ");
  return 0;
}
