#pragma once
/// The text rules of data elements that more than one reader and writer share:
/// quoted texts with escapes, and the lenient number readers of element
/// parsing.

#include <cstdint>
#include <string>
#include <string_view>

/// Appends text between double quotes, writing a double quote as \", a
/// backslash as \\, a line feed as \n, a carriage return as \r and a tab as \t,
/// so that the result is one string token of the scanners and reads back
/// unchanged.
void AppendQuotedText(std::string& out, std::string_view text);

/// Reads a text written by AppendQuotedText: quoted must be exactly one
/// quoted text. The five escapes are undone; a backslash before any other
/// character stays as it is, so hand-written paths such as "..\Data" keep
/// their backslashes. Returns false (out unchanged) when quoted does not begin
/// and end with an unescaped double quote or holds one in between.
bool ReadQuotedText(std::string_view quoted, std::string& out);

/// The pattern of one quoted text for pattern-table lexers: a double quote,
/// characters other than quote, backslash, tab and line feed or a backslash
/// and the character after it, and a closing double quote.
extern const char* const kQuotedTextPattern;

/// Element parsing of int data: a decimal integer after optional white space
/// and sign, clamped to 32 bits; a non-zero result is taken whatever follows,
/// a zero only when nothing but blanks and tabs follows. False when refused.
bool ReadIntElementText(std::string_view text, int32_t& value);
/// The same rule for a decimal floating-point number (infinities and NaN
/// included; hexadecimal forms are not decimal and read as their leading 0).
bool ReadDoubleElementText(std::string_view text, double& value);
