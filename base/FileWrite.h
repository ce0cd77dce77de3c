#pragma once
/// Replacing a file's contents so that a failure loses nothing.

#include <optional>
#include <string>
#include <string_view>

/// Writes text to a new file beside path and renames it over path, so that
/// a failed write (a full disk) or close leaves the old file as it was. The
/// new file takes the old file's permissions. A path naming a folder,
/// device, pipe or socket is refused. Nothing on success, else the reason.
std::optional<std::string> ReplaceFileContents(const std::string& path, std::string_view text);

/// Writes all of text to fd, again after an interrupted write; false with
/// errno set when a write fails. Safe in a signal handler.
bool WriteAllToFd(int fd, std::string_view text);
