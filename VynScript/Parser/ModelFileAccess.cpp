/*
 * Existence and readability are asked of the converted path, so a path that cannot be converted
 * counts as absent, while whole-file reading passes the path on as given.
 */
#include "VynScript/Parser/ModelFileAccess.h"

#include <sys/stat.h>
#include <unistd.h>

#include "base/FileRead.h"
#include "base/TextCodec.h"

std::optional<std::string> NativeModelPath(const std::string& path) {
  if (path.find("&#") == std::string::npos) return path;
  const auto wide = TextCodec::AnsiToWide(path);
  if (!wide) return std::nullopt;
  return TextCodec::detail::WideToUtf8Exact(*wide);
}

std::optional<std::string> ReadModelFile(const std::string& path) { return ReadTextFile(path); }

bool ModelPathExists(const std::string& path) {
  const std::optional<std::string> native = NativeModelPath(path);
  struct stat st {};
  return native && ::stat(native->c_str(), &st) == 0;
}

bool ModelFolderOrReadableFile(const std::string& path) {
  const std::optional<std::string> native = NativeModelPath(path);
  struct stat st {};
  if (!native || ::stat(native->c_str(), &st) != 0) return false;
  // A folder is accepted by its type alone; the R_OK test decides for everything else.
  return S_ISDIR(st.st_mode) || ::access(native->c_str(), R_OK) == 0;
}
