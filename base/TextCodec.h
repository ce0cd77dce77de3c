#pragma once
/// Conversions between narrow (UTF-8), UTF-8 and wide (UTF-16) text, and the
/// numeric character references "&#N;" that carry one UTF-16 code unit each
/// inside narrow texts, file names and identifiers.
///
/// A routine that can fail returns an empty optional: the narrow texts here
/// are UTF-8, so an invalid UTF-8 sequence fails like a malformed reference.

#include <optional>
#include <string>
#include <string_view>

namespace TextCodec {

/// Escape modes of the encoding routines: 0 "&#N;", 1 "__N_", any other the
/// bare decimal value N.
enum EscapeMode : int { ESCAPE_REFERENCE = 0, ESCAPE_UNDERSCORES = 1, ESCAPE_BARE = 2 };

/// Wide to narrow; a lone surrogate, which UTF-8 cannot hold, becomes "?".
std::string WideToAnsi(std::u16string_view wide);
/// Narrow to wide with every character reference decoded; empty when a
/// reference is malformed or the text is not valid UTF-8.
std::optional<std::u16string> AnsiToWide(std::string_view narrow);
/// UTF-8 to wide; references stay as they are. Empty on invalid UTF-8.
std::optional<std::u16string> Utf8ToWide(std::string_view utf8);
/// UTF-8 to narrow, through wide text.
std::optional<std::string> Utf8ToAnsi(std::string_view utf8);
/// Narrow to UTF-8, through wide text; references stay as they are.
std::optional<std::string> AnsiToUtf8(std::string_view narrow);

/// Replaces every reference by its character. The narrow form writes the
/// character in UTF-8 (a surrogate pair given as two adjacent references
/// becomes one character; a lone surrogate becomes "?"). Empty when a
/// reference is malformed: no number, more than six characters, a value of
/// 0 or above 65535, or a text that ends inside a reference.
std::optional<std::string> DecodeEntities(std::string_view narrow);
std::optional<std::u16string> DecodeEntities(std::u16string_view wide);
/// target = WideToAnsi(AnsiToWide(narrow)); false, target untouched, when
/// the text cannot be decoded.
bool DecodeEntitiesToAnsi(std::string_view narrow, std::string& target);

/// Writes "#", "&" and ";" as their references, so that a name holding them
/// survives a later decoding.
std::string EncodeEntityChars(std::string_view narrow);
/// Decodes the text, then writes every UTF-16 code unit of 128 or above in
/// the escape mode. Empty when the decoding fails.
std::optional<std::string> EncodeNonAscii(std::string_view narrow, int mode);

/// Makes an identifier of the model language: leading digits, and every
/// character other than an ASCII letter, digit or "_", are escaped in the
/// mode; a well-formed reference already in the text is kept as it is.
std::u16string EscapeWide(std::u16string_view wide, int mode);
std::string EscapeWideToAnsi(std::u16string_view wide, int mode);
/// AnsiToWide, EscapeWide, WideToAnsi. Empty when the decoding fails.
std::optional<std::string> EscapeIdentifier(std::string_view narrow, int mode);

namespace detail {
/// Wide to UTF-8 without any replacement: empty when the text holds a lone
/// surrogate. For file names, which must not change on the way.
std::optional<std::string> WideToUtf8Exact(std::u16string_view wide);
}  // namespace detail

}  // namespace TextCodec
