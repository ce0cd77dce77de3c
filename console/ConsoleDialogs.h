#pragma once
/// The text frame console dialogs are drawn in.

#include <string>

namespace IOsmira {

/// "||" and "=" up to column 70 with the title centred (never before column
/// 10, cut at column 70); an empty title gives the closing line.
std::string FormatFramedTitle(const std::string& title);
/// The text with "||  " before each line and a final line end.
std::string FormatFramedText(const std::string& text);

}  // namespace IOsmira
