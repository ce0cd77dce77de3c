#pragma once
/// Text formatting and the small set of text edits the system applies to its
/// byte strings. Texts are UTF-8; positions are zero-based and a failed search
/// gives -1.

#include <cstdarg>
#include <string>

namespace StrUtil {

/// printf-style formatting; the result is always the whole text, never cut.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// Format with an argument list, for other variadic routines.
std::string VFormat(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

int CompareC(const std::string& s, const char* text);
int CompareNoCase(const std::string& s, const char* text);
int Find(const std::string& s, const char* text);
int ReverseFindChar(const std::string& s, char c);
std::string Left(const std::string& s, int n);
std::string Right(const std::string& s, int n);
std::string SpanIncluding(const std::string& s, const char* set);

void TrimLeft(std::string& s, char c);
void TrimLeft(std::string& s, const char* set);
void TrimRight(std::string& s, char c);
void RemoveChar(std::string& s, char c);
void ReplaceChar(std::string& s, char find, char replacement);
void ReplaceAll(std::string& s, const char* find, const char* replacement);
void FromChar(std::string& s, char c);
std::string Repeat(char c, int n);
std::string FromCString(const char* text, int n);

/// Buffer access for code that lets a C routine write into a string and then
/// fixes its length with Truncate.
char* GrowBuffer(std::string& s, int n);
char* SetLengthBuffer(std::string& s, int n);
/// Sets the length to n; a negative n cuts at the first zero byte.
void Truncate(std::string& s, int n);

}  // namespace StrUtil

/// Local time as "%Y-%m-%d_%H-%M-%S", for file names.
std::string LocalTimeStampText();

/// Number of decimal digits of |value|; 0 for 0.
int CountDecimalDigits(int value);
