#pragma once
/// How the front end reaches model files on disk: reading a whole file and
/// asking whether a path exists. Model paths may carry numeric character
/// references ("&#N;"), which are decoded before the file system sees them.

#include <optional>
#include <string>

/// The file-system form of a model path: references decoded. None when a
/// reference is malformed.
std::optional<std::string> NativeModelPath(const std::string& path);
/// The whole text of a model file with "\r\n" turned into "\n"; none when the
/// file cannot be read.
std::optional<std::string> ReadModelFile(const std::string& path);
/// Whether anything (file, folder or other object) exists at the path.
bool ModelPathExists(const std::string& path);
/// Whether the path names a folder or a file that can be opened for reading.
/// Asks the file system only: the process's current folder never changes.
bool ModelFolderOrReadableFile(const std::string& path);
