#pragma once
/// Lexical path routines over path texts. Input texts may separate their
/// elements with "/" or "\"; results are written with "/". Nothing here
/// touches the file system.

#include <optional>
#include <string>

namespace PathUtil {

/// The last element; empty when the path ends with a separator.
std::string FileName(const std::string& path);
/// The path without its last element and the separators before it; the
/// root stays, a bare file name gives the empty text.
std::string ParentPath(const std::string& path);
/// The folder joined with the path (a rooted path replaces the folder),
/// with "." elements and every element followed by ".." dropped.
std::string Join(const std::string& folder, const std::string& path);
/// The target relative to the base, element by element; the target text
/// unchanged when the base is empty or no relative form exists.
std::string RelativeTo(const std::string& base, const std::string& target);
/// The path with its file name's extension replaced ("." added in front
/// when missing); unchanged when the extension text is empty.
std::string ReplaceExtension(const std::string& path, const std::string& extension);
/// Points just behind the last "." of the text, separators or not; null for
/// a null or empty text or one without ".".
const char* Extension(const char* text);
/// Writes every character of code 128 or above as a character reference
/// and then every doubled backslash as one, for paths that model text reads
/// back. Empty when the text holds a malformed reference.
std::optional<std::string> EncodePathText(const std::string& path);

}  // namespace PathUtil
