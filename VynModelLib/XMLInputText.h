#pragma once
/// The text rules of the XML input: which texts are numbers (and whether
/// integers), the indexing pattern that numbers same-named siblings, and the
/// number texts written back into documents.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xmlinput {

/// ReplaceAll of every occurrence of pattern by replacement, searched
/// onward from just after each inserted replacement; an empty pattern
/// changes nothing.
void ReplaceAll(std::string& text, std::string_view pattern, std::string_view replacement);

/// The numbers of one text. A text is numeric when, once the separation
/// pattern is read as white space, it is a non-empty list of number tokens
/// that does not end in white space. An integer token beyond 32 bits counts
/// as a float token; a lone sign is no number.
struct ANumbers {
  /// 0 when the text is not numeric.
  int32_t count = 0;
  /// Every token an integer token.
  bool integer = false;
  /// The tokens as doubles, and as ints when integer holds.
  std::vector<double> doubles;
  std::vector<int32_t> ints;
};
ANumbers ReadNumbers(std::string_view text, std::string_view separation);

/// True when the pattern holds exactly one integer specifier ("%d", or with
/// a width of at most 99, "0" first for zero padding) besides literal text
/// and "%%".
bool IsIntegerFormatPattern(std::string_view pattern);
/// The pattern with its specifier replaced by number and "%%" by "%"; the
/// pattern must pass IsIntegerFormatPattern.
std::string FormatIndex(std::string_view pattern, int32_t number);

/// The shortest text that reads back to the same double; an integral number
/// gets ".0", so that it reads back as a float.
std::string ShortestDoubleText(double number);

}  // namespace xmlinput
