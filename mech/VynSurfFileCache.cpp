// Reading a VYNSURF cache file. Every count and index is checked against
// the file before anything is allocated or indexed with it.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "mech/VynSurfFile.h"

namespace AMech {
namespace {

uint64_t BlockSize(int32_t format, uint64_t nV, uint64_t nT) { return (format == 3 ? 64 : 56) * nT + 48 * nV + 64; }

/// Reads one text token at a time from the text part of a cache file.
class CacheText {
 public:
  explicit CacheText(std::string_view bytes) : b_(bytes) {}
  static bool IsSeparator(char c) { return c == ' ' || c == '\r' || c == '\n'; }
  std::string_view Token() {
    while (pos_ < b_.size() && IsSeparator(b_[pos_])) ++pos_;
    const size_t start = pos_;
    while (pos_ < b_.size() && !IsSeparator(b_[pos_])) ++pos_;
    return std::string_view(b_).substr(start, pos_ - start);
  }
  /// A whole-token integer in [lo, hi].
  bool Integer(int64_t lo, int64_t hi, int64_t& value) {
    std::string_view token = Token();
    if (token.empty() || token.size() > 20) return false;
    char text[24];
    std::memcpy(text, token.data(), token.size());
    text[token.size()] = '\0';
    char* end = nullptr;
    long long parsed = std::strtoll(text, &end, 10);
    if (*end != '\0' || parsed < lo || parsed > hi) return false;
    value = parsed;
    return true;
  }
  bool Number(double& value) {
    std::string_view token = Token();
    if (token.empty()) return false;
    value = std::strtod(std::string(token).c_str(), nullptr);
    return true;
  }
  bool Literal(std::string_view word) {
    if (b_.compare(pos_, word.size(), word) != 0) return false;
    pos_ += word.size();
    return true;
  }
  /// Moves past the given number of line feeds; false at the end of the text.
  bool SkipLineEnds(uint64_t count) {
    for (uint64_t i = 0; i < count; ++i) {
      const size_t next = b_.find('\n', pos_);
      if (next == std::string::npos) return false;
      pos_ = next + 1;
    }
    return true;
  }
  size_t& Pos() { return pos_; }

 private:
  std::string_view b_;
  size_t pos_ = 0;
};

template <class T>
void Take(const char*& from, LargeVector<T>& to) {
  if (!to.empty()) std::memcpy(to.data(), from, to.size() * sizeof(T));
  from += to.size() * sizeof(T);
}

bool AllIn(const LargeVector<int32_t>& values, int32_t lo, int32_t hi) {
  for (int32_t v : values)
    if (v < lo || v >= hi) return false;
  return true;
}

}  // namespace

bool CVynSurfFile_Implementation::ReadCacheBytes(std::string_view bytes) {
  format_ = -1;
  CacheText text(bytes);
  if (!text.SkipLineEnds(1) || !text.Literal("FORMAT")) return false;
  size_t& pos = text.Pos();
  while (pos < bytes.size() && bytes[pos] == ' ') ++pos;
  char digits[24] = {};
  bytes.copy(digits, std::min<size_t>(bytes.size() - pos, sizeof digits - 1), pos);
  format_ = int32_t(std::clamp<long>(std::strtol(digits, nullptr, 10), INT32_MIN, INT32_MAX));
  if (!text.SkipLineEnds(1)) pos = bytes.size();
  if (format_ < 1 || format_ > 3) return false;
  int64_t nV = 0, nT = 0;
  if (!text.Integer(0, INT32_MAX / 3, nV) || !text.Integer(0, INT32_MAX / 3, nT)) return false;
  if (format_ == 1) {
    // Every number takes at least one byte and a separator.
    if (uint64_t(6 * nV + 7 * nT) > bytes.size()) return false;
    Allocate(int32_t(nV), int32_t(nT));
    Arrays& a = *arrays_;
    for (int64_t v = 0; v < nV; ++v) {
      for (int k = 0; k < 3; ++k)
        if (!text.Number(a.vertices[3 * v + k])) return false;
      for (int k = 0; k < 3; ++k)
        if (!text.Number(a.vertexNormals[3 * v + k])) return false;
    }
    for (int64_t t = 0; t < nT; ++t) {
      for (int k = 0; k < 3; ++k) {
        int64_t index;
        if (!text.Integer(0, nV - 1, index)) return false;
        a.triangles[3 * t + k] = int32_t(index);
      }
      for (int k = 0; k < 3; ++k)
        if (!text.Number(a.triangleNormals[3 * t + k])) return false;
      if (!text.Number(a.triangleValues[t])) return false;
    }
    ComputeNeighbours();
    ComputeMeshScaleAreasBox();
    ComputeAnglesAndIncidence();
    return true;
  }
  // The character that ends nT, with a CR LF pair taken as one line end.
  if (pos < bytes.size()) pos += bytes.compare(pos, 2, "\r\n") == 0 ? 2 : 1;
  if (uint64_t(nV + nT) > bytes.size() || !text.SkipLineEnds(uint64_t(nV + nT))) return false;
  if (!text.Literal("BINARY_BLOCK_SIZE")) return false;
  int64_t size = 0;
  if (!text.Integer(0, INT64_MAX, size) || !text.SkipLineEnds(1)) return false;
  if (uint64_t(size) != BlockSize(format_, nV, nT) || uint64_t(size) > bytes.size() - pos) return false;
  const char* block = bytes.data() + pos;
  int32_t blockCounts[2];
  std::memcpy(blockCounts, block, sizeof blockCounts);
  if (blockCounts[0] != nV || blockCounts[1] != nT) return false;
  Allocate(int32_t(nV), int32_t(nT));
  Arrays& a = *arrays_;
  double boxLo[3], boxHi[3];
  std::memcpy(boxLo, block + 8, sizeof boxLo);
  std::memcpy(boxHi, block + 32, sizeof boxHi);
  std::memcpy(&meshScale_, block + 56, sizeof meshScale_);
  const char* from = block + 64;
  Take(from, a.vertices);
  Take(from, a.vertexNormals);
  Take(from, a.triangles);
  Take(from, a.triangleNormals);
  Take(from, a.triangleValues);
  Take(from, a.neighbours);
  if (!AllIn(a.triangles, 0, nV_) || !AllIn(a.neighbours, -1, nT_)) return false;
  if (format_ == 3) {
    Take(from, a.areas);
    std::copy(boxLo, boxLo + 3, boxMin_);
    std::copy(boxHi, boxHi + 3, boxMax_);
  } else {
    const double scale = meshScale_;
    ComputeMeshScaleAreasBox();
    meshScale_ = scale;
  }
  ComputeAnglesAndIncidence();
  return true;
}

}  // namespace AMech
