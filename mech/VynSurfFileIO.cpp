// Writing a surface file as STL, and reading and writing it as a VYNSURF
// cache file (text part for people, binary block with the exact values).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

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

/// The most bytes one number and one index of the text part take.
constexpr size_t kNumberMax = 32, kIndexMax = 16;

// Writes a finite, nonzero value as printf's "%15.6e " would, when one
// scaling by a power of ten decides the digits: the scaled value lies
// within a few units in its last place (under 3e-9 below 1e7) of the exact
// one, so its rounding gives the exact value's digits unless it lies that
// close to a tie, which is left to the exact conversion. Returns the end of
// the text, or nullptr when the caller must convert.
char* PutScaledNumber(char* to, double value) {
  static constexpr double kTens[] = {1e-22, 1e-21, 1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11,
                                     1e-10, 1e-9,  1e-8,  1e-7,  1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,
                                     1e2,   1e3,   1e4,   1e5,   1e6,   1e7,   1e8,   1e9,   1e10,  1e11,  1e12,  1e13,
                                     1e14,  1e15,  1e16,  1e17,  1e18,  1e19,  1e20,  1e21,  1e22};
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  const double a = std::fabs(value);
  uint64_t bits;
  std::memcpy(&bits, &a, sizeof bits);
  const int biased = int(bits >> 52);
  if (biased == 0) return nullptr;  // subnormal
  // floor(log10(a)) or one off (78913 / 2^18 is log10(2) from below);
  // corrected from the scaled value.
  int exponent = ((biased - 1023) * 78913) >> 18;
  double scaled = 0;
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int shift = 6 - exponent;
    if (shift > 22 || shift < -22) return nullptr;
    scaled = a * kTens[shift + 22];
    if (scaled < 1e6) {
      --exponent;
    } else if (scaled >= 1e7) {
      ++exponent;
    } else {
      break;
    }
  }
  if (scaled < 1e6 || scaled >= 1e7) return nullptr;
  auto digits = uint32_t(scaled);
  const double fraction = scaled - double(digits);
  if (std::fabs(fraction - 0.5) < 1e-8) return nullptr;
  if (fraction > 0.5) ++digits;
  if (digits == 10000000u) {
    digits = 1000000u;
    ++exponent;
  }
  const bool negative = std::signbit(value);
  const int power = exponent < 0 ? -exponent : exponent;
  // Sign, "d.dddddd", "e+" and two or three exponent digits, padded to 15.
  const int length = int(negative) + 10 + (power >= 100 ? 3 : 2);
  std::memset(to, ' ', 4);
  char* at = to + (15 - length);
  if (negative) *at++ = '-';
  const uint32_t first = digits / 1000000u, rest = digits % 1000000u;
  *at++ = char('0' + first);
  *at++ = '.';
  std::memcpy(at, kPairs + 2 * (rest / 10000u), 2);
  std::memcpy(at + 2, kPairs + 2 * (rest / 100u % 100u), 2);
  std::memcpy(at + 4, kPairs + 2 * (rest % 100u), 2);
  at += 6;
  *at++ = 'e';
  *at++ = exponent < 0 ? '-' : '+';
  if (power >= 100) *at++ = char('0' + power / 100);
  std::memcpy(at, kPairs + 2 * (power % 100), 2);
  at += 2;
  *at++ = ' ';
  return at;
}

// printf is several times slower than the rest of a conversion put
// together; to_chars writes the same digits (both round exactly), and the
// scaling above the same again, several times faster, for the numbers a
// mesh holds. Every double takes 12 to 14 characters, so with its padding
// and separator it is always 16.
char* PutCacheNumber(char* to, double value) {
  if (value != 0 && std::isfinite(value)) {
    if (char* end = PutScaledNumber(to, value)) return end;
  }
  char buffer[64];
  size_t length = 0;
  if (value == 0) {
    const char* zero = std::signbit(value) ? "-0.000000e+00" : "0.000000e+00";
    length = std::strlen(zero);
    std::memcpy(buffer, zero, length);
  } else if (std::isfinite(value)) {
    length =
        size_t(std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 6).ptr - buffer);
  } else {
    length = size_t(std::max(std::snprintf(buffer, sizeof buffer, "%15.6e", value), 0));
  }
  length = std::min<size_t>(length, kNumberMax - 1);
  const size_t pad = length < 15 ? 15 - length : 0;
  std::memset(to, ' ', pad);
  std::memcpy(to + pad, buffer, length);
  to[pad + length] = ' ';
  return to + pad + length + 1;
}

char* PutCacheIndex(char* to, int32_t value) {
  char buffer[16];
  const size_t length = size_t(std::to_chars(buffer, buffer + sizeof buffer, value).ptr - buffer);
  const size_t pad = length < 4 ? 4 - length : 0;
  std::memset(to, ' ', pad);
  std::memcpy(to + pad, buffer, length);
  to[pad + length] = ' ';
  return to + pad + length + 1;
}

/// A file written through one small buffer that is used again and again:
/// the text is formatted straight into it, and large binary runs go from
/// their arrays to the file without a copy. Building the whole file in
/// memory first cost more than the conversion itself, most of it the first
/// touch of tens of megabytes of fresh pages.
class CacheWriter {
 public:
  CacheWriter() : buffer_(new char[kBuffer]) {}
  ~CacheWriter() {
    if (fd_ >= 0) ::close(fd_);
  }
  CacheWriter(const CacheWriter&) = delete;
  CacheWriter& operator=(const CacheWriter&) = delete;

  bool Open(const std::string& path) {
    path_ = path;
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    return fd_ >= 0;
  }
  /// At least n bytes (n at most the buffer) to format into; Commit(end)
  /// keeps what was written up to end.
  char* Space(size_t n) {
    if (kBuffer - used_ < n) Flush();
    return buffer_.get() + used_;
  }
  void Commit(const char* end) { used_ = size_t(end - buffer_.get()); }
  void Write(const void* data, size_t n) {
    if (n >= kBuffer / 2) {
      Flush();
      Send(static_cast<const char*>(data), n);
      return;
    }
    std::memcpy(Space(n), data, n);
    used_ += n;
  }
  /// False when any byte failed to reach the file. A cut-off cache file is
  /// removed: left behind, it would look newer than its STL file, and every
  /// later load would fail on it instead of converting again. Only a regular
  /// file goes; a device named as the path stays.
  bool Close() {
    Flush();
    struct stat info {};
    const bool regular = ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (closed && !failed_) return true;
    if (regular) ::unlink(path_.c_str());
    return false;
  }

 private:
  static constexpr size_t kBuffer = size_t(256) << 10;
  void Flush() {
    Send(buffer_.get(), used_);
    used_ = 0;
  }
  void Send(const char* data, size_t n) {
    while (n > 0 && !failed_) {
      const ssize_t sent = ::write(fd_, data, n);
      if (sent < 0 && errno == EINTR) continue;
      if (sent <= 0) {
        failed_ = true;
        break;
      }
      data += sent;
      n -= size_t(sent);
    }
  }

  std::string path_;
  int fd_ = -1;
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
  bool failed_ = false;
};

template <class T>
void WriteRaw(CacheWriter& out, const T* values, size_t count) {
  if (count) out.Write(values, count * sizeof(T));
}

}  // namespace

namespace detail {

void AppendCacheNumber(std::string& out, double value) {
  char buffer[kNumberMax];
  out.append(buffer, PutCacheNumber(buffer, value));
}

void AppendCacheIndex(std::string& out, int32_t value) {
  char buffer[kIndexMax];
  out.append(buffer, PutCacheIndex(buffer, value));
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
  CacheWriter out;
  if (!out.Open(*native)) return false;
  const std::string counts = std::to_string(nV_) + "  " + std::to_string(nT_) + "\n";
  out.Write("VYNSURF\nFORMAT 3\n", 17);
  out.Write(counts.data(), counts.size());
  constexpr size_t kLineMax = 7 * kNumberMax + 3 * kIndexMax + 1;
  for (int32_t v = 0; v < nV_; ++v) {
    char* at = out.Space(kLineMax);
    for (int k = 0; k < 3; ++k) at = PutCacheNumber(at, arrays_->vertices[3 * v + k]);
    for (int k = 0; k < 3; ++k) at = PutCacheNumber(at, arrays_->vertexNormals[3 * v + k]);
    *at++ = '\n';
    out.Commit(at);
  }
  for (int32_t t = 0; t < nT_; ++t) {
    char* at = out.Space(kLineMax);
    for (int k = 0; k < 3; ++k) at = PutCacheIndex(at, arrays_->triangles[3 * t + k]);
    for (int k = 0; k < 3; ++k) at = PutCacheNumber(at, arrays_->triangleNormals[3 * t + k]);
    at = PutCacheNumber(at, arrays_->triangleValues[t]);
    *at++ = '\n';
    out.Commit(at);
  }
  const uint64_t size = 64 * uint64_t(nT_) + 48 * uint64_t(nV_) + 64;
  const std::string blockLine = "BINARY_BLOCK_SIZE " + std::to_string(size) + "\n";
  out.Write(blockLine.data(), blockLine.size());
  WriteRaw(out, &nV_, 1);
  WriteRaw(out, &nT_, 1);
  WriteRaw(out, boxMin_, 3);
  WriteRaw(out, boxMax_, 3);
  WriteRaw(out, &meshScale_, 1);
  if (arrays_) {
    const Arrays& a = *arrays_;
    WriteRaw(out, a.vertices.data(), a.vertices.size());
    WriteRaw(out, a.vertexNormals.data(), a.vertexNormals.size());
    WriteRaw(out, a.triangles.data(), a.triangles.size());
    WriteRaw(out, a.triangleNormals.data(), a.triangleNormals.size());
    WriteRaw(out, a.triangleValues.data(), a.triangleValues.size());
    WriteRaw(out, a.neighbours.data(), a.neighbours.size());
    WriteRaw(out, a.areas.data(), a.areas.size());
  }
  return out.Close();
}

}  // namespace AMech
