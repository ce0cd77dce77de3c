// Writing a surface file as STL, and reading and writing it as a VYNSURF
// cache file (text part for people, binary block with the exact values).
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "mech/STLFile.h"
#include "mech/VynSurfFile.h"

namespace AMech {
namespace {

constexpr char kDefaultNumberFormat[] = "%25.15e";
constexpr char kDefaultHeader[] = "Binary STL file exported from Osmira";

/// True for a text with exactly one floating conversion and nothing else a
/// printf could act on, so a caller's format cannot read past its argument.
bool IsOneNumberFormat(const char* format) {
  int conversions = 0;
  for (const char* c = format; *c; ++c) {
    if (*c != '%') continue;
    if (*++c == '%') continue;
    while (*c && std::strchr("-+ #0", *c)) ++c;
    while (*c >= '0' && *c <= '9') ++c;
    if (*c == '.') {
      ++c;
      while (*c >= '0' && *c <= '9') ++c;
    }
    if (!*c || !std::strchr("eEfFgGaA", *c)) return false;
    ++conversions;
  }
  return conversions == 1;
}

void AppendNumber(std::string& out, const char* format, double value) {
  char buffer[128];
  int length = std::snprintf(buffer, sizeof buffer, format, value);
  if (length < 0) return;
  if (size_t(length) < sizeof buffer) {
    out.append(buffer, length);
  } else {
    std::string wide(size_t(length) + 1, '\0');
    std::snprintf(wide.data(), wide.size(), format, value);
    out.append(wide.data(), length);
  }
}

template <class T>
void AppendRaw(std::string& out, const T* values, size_t count) {
  if (count) out.append(reinterpret_cast<const char*>(values), count * sizeof(T));
}

}  // namespace

namespace detail {

// printf is several times slower than the rest of a conversion put
// together; to_chars writes the same digits (both round exactly).
void AppendCacheNumber(std::string& out, double value) {
  char buffer[64];
  if (!std::isfinite(value)) return AppendNumber(out, "%15.6e ", value);
  const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 6);
  const size_t length = size_t(r.ptr - buffer);
  if (length < 15) out.append(15 - length, ' ');
  out.append(buffer, length);
  out += ' ';
}

void AppendCacheIndex(std::string& out, int32_t value) {
  char buffer[16];
  const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
  const size_t length = size_t(r.ptr - buffer);
  if (length < 4) out.append(4 - length, ' ');
  out.append(buffer, length);
  out += ' ';
}

}  // namespace detail

void CVynSurfFile_Implementation::WriteASCIISTL(std::ostream& out, const char* solidName,
                                                const char* numberFormat) const {
  const char* format = numberFormat && IsOneNumberFormat(numberFormat) ? numberFormat : kDefaultNumberFormat;
  std::string text = "solid";
  if (solidName) text.append(" ").append(solidName);
  text += '\n';
  for (int32_t t = 0; t < nT_; ++t) {
    text += "facet normal";
    for (int k = 0; k < 3; ++k) AppendNumber(text, format, arrays_->triangleNormals[3 * t + k]);
    text += "\n  outer loop\n";
    for (int c = 0; c < 3; ++c) {
      const int32_t v = arrays_->triangles[3 * t + (orientation_ ? c : 2 - c)];
      text += "    vertex";
      for (int k = 0; k < 3; ++k) AppendNumber(text, format, arrays_->vertices[3 * v + k]);
      text += '\n';
    }
    text += "  endloop\nendfacet\n";
  }
  text += "endsolid";
  if (solidName) text.append(" ").append(solidName);
  text += '\n';
  out.write(text.data(), std::streamsize(text.size()));
}

void CVynSurfFile_Implementation::WriteBinarySTL(std::ostream& out, const char* header) const {
  char head[84] = {};
  const char* title = header ? header : kDefaultHeader;
  std::memcpy(head, title, std::min<size_t>(std::strlen(title), 80));
  const uint32_t count = uint32_t(nT_);
  std::memcpy(head + 80, &count, 4);
  std::string bytes(head, sizeof head);
  bytes.reserve(84 + 50 * size_t(nT_));
  for (int32_t t = 0; t < nT_; ++t) {
    float record[12];
    for (int k = 0; k < 3; ++k) record[k] = float(arrays_->triangleNormals[3 * t + k]);
    for (int c = 0; c < 3; ++c) {
      const int32_t v = arrays_->triangles[3 * t + (orientation_ ? c : 2 - c)];
      for (int k = 0; k < 3; ++k) record[3 + 3 * c + k] = float(arrays_->vertices[3 * v + k]);
    }
    AppendRaw(bytes, record, 12);
    bytes.append(2, '\0');
  }
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

bool CVynSurfFile_Implementation::WriteCacheFile(const std::u16string* path) const {
  std::optional<std::string> native = detail::NativePath(path ? *path : fileName_);
  if (!native) return false;
  std::string text = "VYNSURF\nFORMAT 3\n";
  text += std::to_string(nV_) + "  " + std::to_string(nT_) + "\n";
  text.reserve(size_t(nV_) * 97 + size_t(nT_) * 86 + 64 * size_t(nT_) + 48 * size_t(nV_) + 256);
  auto number = [&](double v) { detail::AppendCacheNumber(text, v); };
  for (int32_t v = 0; v < nV_; ++v) {
    for (int k = 0; k < 3; ++k) number(arrays_->vertices[3 * v + k]);
    for (int k = 0; k < 3; ++k) number(arrays_->vertexNormals[3 * v + k]);
    text += '\n';
  }
  for (int32_t t = 0; t < nT_; ++t) {
    for (int k = 0; k < 3; ++k) detail::AppendCacheIndex(text, arrays_->triangles[3 * t + k]);
    for (int k = 0; k < 3; ++k) number(arrays_->triangleNormals[3 * t + k]);
    number(arrays_->triangleValues[t]);
    text += '\n';
  }
  const uint64_t size = 64 * uint64_t(nT_) + 48 * uint64_t(nV_) + 64;
  text += "BINARY_BLOCK_SIZE " + std::to_string(size) + "\n";
  AppendRaw(text, &nV_, 1);
  AppendRaw(text, &nT_, 1);
  AppendRaw(text, boxMin_, 3);
  AppendRaw(text, boxMax_, 3);
  AppendRaw(text, &meshScale_, 1);
  if (arrays_) {
    const Arrays& a = *arrays_;
    AppendRaw(text, a.vertices.data(), a.vertices.size());
    AppendRaw(text, a.vertexNormals.data(), a.vertexNormals.size());
    AppendRaw(text, a.triangles.data(), a.triangles.size());
    AppendRaw(text, a.triangleNormals.data(), a.triangleNormals.size());
    AppendRaw(text, a.triangleValues.data(), a.triangleValues.size());
    AppendRaw(text, a.neighbours.data(), a.neighbours.size());
    AppendRaw(text, a.areas.data(), a.areas.size());
  }
  std::FILE* file = std::fopen(native->c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace AMech
