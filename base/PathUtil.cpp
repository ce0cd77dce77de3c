#include "base/PathUtil.h"

#include <cstring>
#include <filesystem>

#include "base/StrUtil.h"
#include "base/TextCodec.h"

namespace PathUtil {

namespace {

namespace fs = std::filesystem;

// Model texts written on Windows separate with "\"; here both count.
fs::path ToPath(const std::string& text) {
  std::string posix = text;
  StrUtil::ReplaceChar(posix, '\\', '/');
  return fs::path(posix);
}

}  // namespace

std::string FileName(const std::string& path) { return ToPath(path).filename().generic_string(); }

std::string ParentPath(const std::string& path) { return ToPath(path).parent_path().generic_string(); }

std::string Join(const std::string& folder, const std::string& path) {
  return (ToPath(folder) / ToPath(path)).lexically_normal().generic_string();
}

std::string RelativeTo(const std::string& base, const std::string& target) {
  if (base.empty()) return target;
  const fs::path relative = ToPath(target).lexically_relative(ToPath(base));
  return relative.empty() ? target : relative.generic_string();
}

std::string ReplaceExtension(const std::string& path, const std::string& extension) {
  if (extension.empty()) return path;
  return ToPath(path).replace_extension(extension).generic_string();
}

const char* Extension(const char* text) {
  if (!text || !*text) return nullptr;
  const char* dot = std::strrchr(text, '.');
  return dot ? dot + 1 : nullptr;
}

std::optional<std::string> EncodePathText(const std::string& path) {
  auto encoded = TextCodec::EncodeNonAscii(path, TextCodec::ESCAPE_REFERENCE);
  if (encoded) StrUtil::ReplaceAll(*encoded, "\\\\", "\\");
  return encoded;
}

}  // namespace PathUtil
