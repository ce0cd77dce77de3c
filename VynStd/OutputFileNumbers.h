#pragma once
/// The number format of output files ("NumberFormat"): its creation with
/// the output defaults and the texts it gives numbers. Kept apart so that
/// the writers see numbers only through these functions.

#include <string>

class ANumberStyle;
class VynFolder;
class VynStyleNumeric1f;

/// "NumberFormat" of an output file: Optional, Const, Digits 15, Width 23,
/// scientific notation.
VynStyleNumeric1f* NewOutputNumberFormat(VynFolder* owner);
/// The printf format text the number format gives ("%23.15e" by default).
std::string GetNumberFormatText(const VynStyleNumeric1f* format);
/// The number as the format writes it; negative zero is written as zero.
std::string FormatOutputNumber(const VynStyleNumeric1f* format, double value);
/// The format as the number style of value texts (never null).
const ANumberStyle* GetOutputNumberStyle(const VynStyleNumeric1f* format);
