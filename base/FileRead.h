#pragma once
/// Whole-file reading for model files, macros and file-type checks. Both
/// routines give the file's bytes with every "\r\n" turned into "\n". Only
/// regular files are read: a folder, device, pipe or socket is refused at
/// once, before anything is read from it.

#include <optional>
#include <string>

/// The reason given for a path that names a device, pipe or socket.
const char* NotRegularFileReason();

/// Every reader asks this before it opens a file: opening a pipe waits for a
/// writer, a device such as /dev/zero never ends and a folder has no size.
/// Nothing when path names a regular file (links followed) or nothing at
/// all, which the reader's open then reports; else why it is not read:
/// "Is a directory" or NotRegularFileReason(). Does not open the path.
std::optional<std::string> NonRegularFileReason(const std::string& path);

/// The file's bytes; one blank for an empty file. A file that cannot be
/// opened writes "Failed to open file: <reason>" to SYSTEM at ERROR and
/// gives nothing. Throws std::system_error when reading fails after opening.
std::optional<std::string> ReadWholeFile(const std::string& path);

/// As ReadWholeFile, but a path holding "&#" is first decoded (character
/// references, see TextCodec) and its file is read without a message on
/// failure; an empty file then gives the empty text. Nothing when the path
/// cannot be decoded or the file cannot be opened.
std::optional<std::string> ReadTextFile(const std::string& path);
