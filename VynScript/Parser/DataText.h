#pragma once
/// The text rules of data elements that more than one reader and writer share:
/// quoted texts, and the lenient number readers of element
/// parsing.

#include <cstdint>
#include <string>
#include <string_view>

/// Appends text between double quotes, as it is: a quoted text has no escape
/// sequences, so backslashes (Windows paths) are written and read unchanged.
/// A text that CanQuoteText refuses does not read back as one string token.
void AppendQuotedText(std::string& out, std::string_view text);

/// Whether the text can be written as one quoted text that reads back
/// unchanged: it holds no double quote, tab or line break.
bool CanQuoteText(std::string_view text);

/// Reads a quoted text: quoted must begin and end with a double quote and hold
/// none in between; the text between them is taken as it is. Returns false
/// (out unchanged) otherwise.
bool ReadQuotedText(std::string_view quoted, std::string& out);

/// The pattern of one quoted text for pattern-table lexers: a double quote,
/// characters other than quote, tab and line feed, and a closing double quote.
extern const char* const kQuotedTextPattern;

/// Element parsing of int data: a decimal integer after optional white space
/// and sign, clamped to 32 bits; a non-zero result is taken whatever follows,
/// a zero only when nothing but blanks and tabs follows. False when refused.
bool ReadIntElementText(std::string_view text, int32_t& value);
/// The same rule for a decimal floating-point number (infinities and NaN
/// included; hexadecimal forms are not decimal and read as their leading 0).
bool ReadDoubleElementText(std::string_view text, double& value);
