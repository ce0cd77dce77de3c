#pragma once
/// Small text functions of the script front end: number conversion of token
/// texts, formatting one character or two integers for messages, cutting texts
/// at delimiter characters, reading one line of a data file and recognising
/// numeric character references in names.

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

/// Base-10 conversion (optional sign, leading white space skipped) to a 32-bit
/// int. A value outside the 32-bit range gives the nearest bound and sets errno
/// to ERANGE; errno is cleared first, so the caller tests it afterwards. Answers
/// whether at least one character was taken.
bool ParseInt(int32_t& out, const char* text);
/// The same with conversion to double (ERANGE on overflow and underflow).
bool ParseDouble(double& out, const char* text);

/// One character formatted with a printf format; the character is widened as a
/// signed char, so "%#x" shows a byte of 128 to 255 as 0xffffff80..0xffffffff.
std::string FormatWithChar(const char* format, char c);
/// Two integers formatted with a printf format; the result is never cut.
std::string FormatWithTwoInts(const char* format, int first, int second);

/// Writes 2 x n blanks.
void WriteIndent(std::ostream& out, int n);
/// Appends 2 x n blanks.
void AppendIndent(std::string& s, int n);

/// Appends every maximal run of non-delimiters; answers the number appended.
int SplitTokens(std::string_view text, const char* delimiters, std::vector<std::string>& out);
/// Appends the text cut into alternating runs of delimiters and of other
/// characters (joining them gives the text back); answers the number of runs of
/// other characters.
int SplitKeepDelimiters(std::string_view text, const char* delimiters, std::vector<std::string>& out);
/// For each text, in order, appends its pieces (SplitTokens) at the positions
/// where not all texts agree, joined with the whole delimiter text.
void StripCommonParts(const std::vector<std::string>& texts, const char* delimiters, std::vector<std::string>& out);

/// Reads one line ended by "\n", "\r" or "\r\n" (consumed) into a buffer of
/// size bytes, always zero-terminated. A line longer than size - 1 characters
/// is not cut: reading stops before the first character that does not fit,
/// which stays in the stream, and the answer is false. Answers true when the
/// whole line was read. End of the stream before any character sets the
/// stream's end-of-file state, as getc does. The stream is locked meanwhile.
bool ReadLineInto(std::FILE* in, char* buffer, size_t size);

/// Whether the text holds "&#", one or more decimal digits and ";".
bool ContainsCharacterReference(std::string_view text);
