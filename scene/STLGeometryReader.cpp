#include "scene/STLGeometryReader.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string_view>

namespace asg::detail {

namespace {

constexpr uint64_t kBinaryHead = 84;
constexpr uint64_t kBinaryRecord = 50;

using Vec = std::array<float, 3>;

// Whitespace-separated tokens and the rest of a line, of any length, over
// the whole text of a file.
class TokenReader {
 public:
  explicit TokenReader(std::string_view text) : text_(text) {}

  /// The next token; empty at the end of the text.
  std::string_view Next() {
    while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
    const size_t start = pos_;
    while (pos_ < text_.size() && !IsSpace(text_[pos_])) ++pos_;
    return text_.substr(start, pos_ - start);
  }

  /// What follows the last token up to the end of its line; the reader goes
  /// on after the line break.
  std::string_view RestOfLine() {
    const size_t start = pos_;
    const size_t end = std::min(text_.find('\n', pos_), text_.size());
    pos_ = end == text_.size() ? end : end + 1;
    return text_.substr(start, end - start);
  }

 private:
  static bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
  std::string_view text_;
  size_t pos_ = 0;
};

bool StartsWith(std::string_view token, std::string_view keyword, bool ignoreCase) {
  if (token.size() < keyword.size()) return false;
  for (size_t k = 0; k < keyword.size(); ++k) {
    const unsigned char a = static_cast<unsigned char>(token[k]);
    const unsigned char b = static_cast<unsigned char>(keyword[k]);
    if (ignoreCase ? std::tolower(a) != std::tolower(b) : a != b) return false;
  }
  return true;
}

// Up to three numbers at the start of a line, as "%f%f%f" reads them; those
// missing stay 0.
Vec ParseThree(std::string_view line) {
  const std::string text(line);
  Vec v{0, 0, 0};
  const char* cursor = text.c_str();
  for (float& x : v) {
    char* end = nullptr;
    const float value = std::strtof(cursor, &end);
    if (end == cursor) break;
    x = value;
    cursor = end;
  }
  return v;
}

std::optional<std::string> ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size > 0) {
    text.resize(static_cast<size_t>(size));
    in.seekg(0);
    in.read(text.data(), size);
    text.resize(static_cast<size_t>(in.gcount()));
  }
  return text;
}

float LittleFloat(const unsigned char* p) {
  const uint32_t bits = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void Append(std::vector<float>& out, const Vec& v) { out.insert(out.end(), v.begin(), v.end()); }

Vec Times(const Vec& a, const float s[3]) { return {a[0] * s[0], a[1] * s[1], a[2] * s[2]}; }

struct SurfaceOut {
  STLReadResult& result;
  const float* scale;
  bool mirrored;

  void Emit(const Vec corner[3], const Vec& normal) {
    // Normals are divided by the scale, so that they stay perpendicular to
    // the scaled facets (and turn with a mirror); GL_NORMALIZE restores
    // their length.
    const Vec n{normal[0] / scale[0], normal[1] / scale[1], normal[2] / scale[2]};
    for (int k = 0; k < 3; ++k) {
      Append(result.vertices, Times(corner[mirrored ? 2 - k : k], scale));
      Append(result.normals, n);
    }
  }
};

void ReadBinary(const std::string& bytes, SurfaceOut& out) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  STLReadResult& r = out.result;
  if (bytes.size() < kBinaryHead) {
    r.status = STLReadResult::Status::kNoHeader;
    return;
  }
  r.declared = uint64_t(data[80]) | uint64_t(data[81]) << 8 | uint64_t(data[82]) << 16 | uint64_t(data[83]) << 24;
  r.held = (bytes.size() - kBinaryHead) / kBinaryRecord;
  if (r.held < r.declared) {
    r.status = STLReadResult::Status::kShortBinary;
    return;
  }
  r.vertices.reserve(9 * r.declared);
  r.normals.reserve(9 * r.declared);
  for (uint64_t t = 0; t < r.declared; ++t) {
    const unsigned char* record = data + kBinaryHead + t * kBinaryRecord;
    const Vec normal{LittleFloat(record), LittleFloat(record + 4), LittleFloat(record + 8)};
    Vec corner[3];
    for (int k = 0; k < 3; ++k)
      corner[k] = {LittleFloat(record + 12 + 12 * k), LittleFloat(record + 16 + 12 * k),
                   LittleFloat(record + 20 + 12 * k)};
    out.Emit(corner, normal);
  }
  r.status = STLReadResult::Status::kRead;
}

// Calls facet(corners, normal) for every three vertices after a facet's
// normal; a facet cut short is dropped, a fourth vertex starts a new one.
template <class Facet>
void ReadASCII(std::string_view text, bool ignoreCase, Facet&& facet) {
  TokenReader reader(text);
  Vec normal{0, 0, 0};
  Vec corner[3];
  int corners = 0;
  for (std::string_view token = reader.Next(); !token.empty(); token = reader.Next()) {
    if (StartsWith(token, "facet", ignoreCase)) {
      if (StartsWith(reader.Next(), "normal", ignoreCase)) {
        normal = ParseThree(reader.RestOfLine());
        corners = 0;
      }
    } else if (StartsWith(token, "vertex", ignoreCase)) {
      corner[corners++] = ParseThree(reader.RestOfLine());
      if (corners == 3) {
        facet(corner, normal);
        corners = 0;
      }
    }
  }
}

}  // namespace

STLReadResult ReadSTLSurface(const std::string& path, bool binary, const float scale[3]) {
  STLReadResult result;
  const std::optional<std::string> bytes = ReadWhole(path);
  if (!bytes) return result;
  SurfaceOut out{result, scale, double(scale[0]) * scale[1] * scale[2] < 0};
  if (binary) {
    ReadBinary(*bytes, out);
    return result;
  }
  ReadASCII(*bytes, true, [&](const Vec corner[3], const Vec& normal) { out.Emit(corner, normal); });
  result.status = STLReadResult::Status::kRead;
  return result;
}

STLReadResult ReadSTLNormalLines(const std::string& path, const float scale[3]) {
  STLReadResult result;
  const std::optional<std::string> bytes = ReadWhole(path);
  if (!bytes) return result;
  ReadASCII(*bytes, false, [&](const Vec c[3], const Vec& n) {
    Vec m;
    for (int k = 0; k < 3; ++k) m[k] = (c[0][k] + c[1][k] + c[2][k]) / 3.0f;
    Append(result.vertices, Times(m, scale));
    Append(result.vertices, Times({m[0] + n[0] * 0.003f, m[1] + n[1] * 0.003f, m[2] + n[2] * 0.003f}, scale));
  });
  result.status = STLReadResult::Status::kRead;
  return result;
}

}  // namespace asg::detail
