// Reading a VYNSURF cache file. Every count and index is checked against
// the file before anything is allocated or indexed with it.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "mech/VynSurfFile.h"

namespace AMech {
namespace {
uint64_t BlockSize(int32_t format, uint64_t nV, uint64_t nT) { return (format == 3 ? 64 : 56) * nT + 48 * nV + 64; }

}  // namespace

namespace detail {

/// A cache file read through a small window, one text token at a time;
/// the binary block goes straight into its arrays. Nothing is mapped: a
/// file cut short while it is read only ends the read early.
class CacheText {
 public:
  /// size: the bytes the file held when opened; no more are read.
  CacheText(int fd, uint64_t size)
      : fd_(fd), size_(size), window_(size_t(std::clamp<uint64_t>(size, 64, kWindow)), '\0') {}
  static bool IsSeparator(char c) { return c == ' ' || c == '\r' || c == '\n'; }
  uint64_t Size() const { return size_; }
  /// The offset of the cursor in the file.
  uint64_t Pos() const { return start_ + pos_; }
  bool AtEnd() { return Available(1) == 0; }
  /// Up to n bytes at the cursor, fewer only at the end of the file.
  std::string_view Peek(size_t n) {
    const size_t available = Available(n);  // may move the window first
    return std::string_view(window_).substr(pos_, available);
  }
  void Advance(size_t n) { pos_ += std::min(n, end_ - pos_); }
  std::string_view Token() {
    for (;;) {
      while (pos_ < end_ && IsSeparator(window_[pos_])) ++pos_;
      if (pos_ < end_ || !Refill()) break;
    }
    size_t length = 0;
    for (;;) {
      while (pos_ + length < end_ && !IsSeparator(window_[pos_ + length])) ++length;
      if (pos_ + length < end_ || Available(length + 1) <= length) break;
    }
    const std::string_view token = std::string_view(window_).substr(pos_, length);
    pos_ += length;
    return token;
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
    if (Peek(word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }
  /// Moves past the given number of line feeds; false at the end of the text.
  bool SkipLineEnds(uint64_t count) {
    for (uint64_t i = 0; i < count;) {
      const void* next = std::memchr(window_.data() + pos_, '\n', end_ - pos_);
      if (next) {
        pos_ = static_cast<const char*>(next) - window_.data() + 1;
        ++i;
      } else {
        pos_ = end_;
        if (!Refill()) return false;
      }
    }
    return true;
  }
  /// The next bytes of the file into to; false when the file ends first.
  bool Read(void* to, size_t n) {
    const size_t buffered = std::min(n, end_ - pos_);
    if (buffered) std::memcpy(to, window_.data() + pos_, buffered);
    pos_ += buffered;
    n -= buffered;
    char* rest = static_cast<char*>(to) + buffered;
    while (n > 0) {
      const size_t got = ReadFile(rest, n);
      if (got == 0) return false;
      start_ += got;
      rest += got;
      n -= got;
    }
    return true;
  }

 private:
  static constexpr size_t kWindow = size_t(1) << 20;
  /// What the window holds at the cursor, after reading up to n bytes more.
  size_t Available(size_t n) {
    while (end_ - pos_ < n && Refill()) {
    }
    return std::min(n, end_ - pos_);
  }
  /// Keeps the bytes from the cursor on and reads more behind them; the
  /// window grows for a token longer than itself.
  bool Refill() {
    if (pos_ > 0) {
      window_.erase(0, pos_);
      window_.resize(window_.size() + pos_, '\0');
      start_ += pos_;
      end_ -= pos_;
      pos_ = 0;
    }
    if (end_ == window_.size()) window_.resize(2 * window_.size(), '\0');
    const size_t got = ReadFile(window_.data() + end_, window_.size() - end_);
    end_ += got;
    return got > 0;
  }
  size_t ReadFile(char* to, size_t n) {
    const uint64_t left = size_ - std::min(size_, read_);
    n = size_t(std::min<uint64_t>(n, left));
    for (;;) {
      const ssize_t got = n ? ::read(fd_, to, n) : 0;
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return 0;
      read_ += uint64_t(got);
      return size_t(got);
    }
  }

  int fd_;
  uint64_t size_;
  uint64_t read_ = 0;   // bytes taken from the file
  uint64_t start_ = 0;  // file offset of window_[0]
  std::string window_;
  size_t pos_ = 0, end_ = 0;
};

}  // namespace detail

namespace {

using detail::CacheText;

template <class T>
bool Take(CacheText& text, LargeVector<T>& to) {
  return to.empty() || text.Read(to.data(), to.size() * sizeof(T));
}

bool AllIn(const LargeVector<int32_t>& values, int32_t lo, int32_t hi) {
  for (int32_t v : values)
    if (v < lo || v >= hi) return false;
  return true;
}

}  // namespace

bool CVynSurfFile_Implementation::ReadCacheFrom(int fd, uint64_t fileSize) {
  format_ = -1;
  CacheText text(fd, fileSize);
  if (!text.SkipLineEnds(1) || !text.Literal("FORMAT")) return false;
  while (text.Peek(1) == " ") text.Advance(1);
  char digits[24] = {};
  text.Peek(sizeof digits - 1).copy(digits, sizeof digits - 1);
  format_ = int32_t(std::clamp<long>(std::strtol(digits, nullptr, 10), INT32_MIN, INT32_MAX));
  if (!text.SkipLineEnds(1)) text.Advance(SIZE_MAX);
  if (format_ < 1 || format_ > 3) return false;
  int64_t nV = 0, nT = 0;
  if (!text.Integer(0, INT32_MAX / 3, nV) || !text.Integer(0, INT32_MAX / 3, nT)) return false;
  if (format_ == 1) return ReadCacheText(text, nV, nT);
  // The character that ends nT, with a CR LF pair taken as one line end.
  if (!text.AtEnd()) text.Advance(text.Peek(2) == "\r\n" ? 2 : 1);
  if (uint64_t(nV + nT) > text.Size() || !text.SkipLineEnds(uint64_t(nV + nT))) return false;
  if (!text.Literal("BINARY_BLOCK_SIZE")) return false;
  int64_t size = 0;
  if (!text.Integer(0, INT64_MAX, size) || !text.SkipLineEnds(1)) return false;
  if (uint64_t(size) != BlockSize(format_, nV, nT) || uint64_t(size) > text.Size() - text.Pos()) return false;
  char head[64];
  if (!text.Read(head, sizeof head)) return false;
  int32_t blockCounts[2];
  std::memcpy(blockCounts, head, sizeof blockCounts);
  if (blockCounts[0] != nV || blockCounts[1] != nT) return false;
  Allocate(int32_t(nV), int32_t(nT), false);
  Arrays& a = *arrays_;
  double boxLo[3], boxHi[3];
  std::memcpy(boxLo, head + 8, sizeof boxLo);
  std::memcpy(boxHi, head + 32, sizeof boxHi);
  std::memcpy(&meshScale_, head + 56, sizeof meshScale_);
  if (!Take(text, a.vertices) || !Take(text, a.vertexNormals) || !Take(text, a.triangles) ||
      !Take(text, a.triangleNormals) || !Take(text, a.triangleValues) || !Take(text, a.neighbours) ||
      (format_ == 3 && !Take(text, a.areas))) {
    ReleaseArrays();  // the file was cut while it was read
    return false;
  }
  if (!AllIn(a.triangles, 0, nV_) || !AllIn(a.neighbours, -1, nT_)) {
    // What a failed read leaves: the file's arrays, nothing derived.
    std::fill(a.areas.begin(), a.areas.end(), 0.0);
    std::fill(a.angles.begin(), a.angles.end(), 0.0);
    return false;
  }
  if (format_ == 3) {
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

bool CVynSurfFile_Implementation::ReadCacheText(CacheText& text, int64_t nV, int64_t nT) {
  // Every number takes at least one byte and a separator.
  if (uint64_t(6 * nV + 7 * nT) > text.Size()) return false;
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
  ComputeAnglesAndIncidence(true);  // ComputeNeighbours built the lists
  return true;
}

}  // namespace AMech
