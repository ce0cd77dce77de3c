#include "base/FileLocationOf.h"

#include <ostream>

#include "base/TextCodec.h"

namespace ATex {

namespace {

// A name that cannot be converted is shown as it is stored rather than lost.
std::string PathText(const std::string& fileName) { return TextCodec::AnsiToUtf8(fileName).value_or(fileName); }

// The part after the last separator of either kind, or the whole path when
// that part is empty.
std::string LeafName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return path;
  std::string leaf = path.substr(slash + 1);
  return leaf.empty() ? path : leaf;
}

bool HasNonZero(std::optional<uint64_t> n) { return n && *n != 0; }

// POSIX paths are absolute from "/", so "file://" + path gives the URL.
const char* FileUrlPrefix(const std::string& path) { return path.starts_with('/') ? "file://" : "file:///"; }

}  // namespace

FileLocationOf::FileLocationOf(std::string_view fileName, std::optional<uint64_t> line, std::string_view label)
    : FileLocationOf(fileName, line, std::nullopt, label) {}

FileLocationOf::FileLocationOf(std::string_view fileName, std::optional<uint64_t> line, std::optional<uint64_t> column,
                               std::string_view label)
    : TextObject1Token("FileName(LineNo)"), fileName_(fileName), line_(line), column_(column), label_(label) {}

void FileLocationOf::Write(std::ostream& os, TOutputMode mode, int kindFlag) const {
  WriteLocation(os, mode, kindFlag, locationFlag_);
}

void FileLocationOf::WriteLocation(std::ostream& os, TOutputMode mode, int kindFlag, bool location) const {
  if (kindFlag == kKindFlagShowKind) {
    WriteKind(os, mode);
    return;
  }
  const std::string path = PathText(fileName_);
  std::string suffix;
  if (HasNonZero(line_)) {
    // Appended piecewise: GCC 12 warns falsely on "(" + std::to_string(...).
    suffix.append("(").append(std::to_string(*line_));
    if (HasNonZero(column_)) suffix.append(",").append(std::to_string(*column_));
    suffix.append(")");
  }
  const std::string content = label_.empty() ? LeafName(path) + suffix : label_;

  // Paths go into attributes and labels into element text, both escaped:
  // a file name may hold quotes, angle brackets and ampersands.
  if (mode == kModeTagged && location) {
    os << "<qv:edt file=\"";
    if (HasNonZero(line_)) {
      WriteAttrEscaped(os, path);
      os << "\" line=\"" << *line_ << "\">";
    } else {
      WriteAttrEscaped(os, fileName_);
      os << "\">";
    }
    WriteHtmlEscaped(os, content, " ");
    os << "</qv:edt>";
  } else if (mode == kModeTagged) {
    os << "<a href=\"";
    WriteAttrEscaped(os, path);
    os << "\">";
    WriteHtmlEscaped(os, content, " ");
    os << "</a>";
  } else if (mode == kModeHtmlLinks && location) {
    os << "<a href=\"about:Osmira -ed &quot;";
    WriteAttrEscaped(os, path);
    if (HasNonZero(line_)) os << ':' << *line_;
    os << "&quot;\">";
    WriteHtmlEscaped(os, content, " ");
    os << "</a>";
  } else if (mode == kModeHtmlLinks) {
    os << "<a href=\"" << FileUrlPrefix(path);
    WriteAttrEscaped(os, path);
    os << "\">";
    WriteHtmlEscaped(os, content, " ");
    os << "</a>";
  } else if (mode == kModeHtml) {
    WriteHtmlEscaped(os, path, " ");
    os << suffix;
  } else {
    os << path << suffix;
  }
}

void FileNameOf::Write(std::ostream& os, TOutputMode mode, int kindFlag) const {
  locationFlag_ = false;
  WriteLocation(os, mode, kindFlag, false);
}

}  // namespace ATex
