// The FORMAT 2 cache file of a triangulated surface: the readable text part
// and the binary block holding the exact values.

#include <cstdio>
#include <string>

#include "mech/STLSurface.h"

namespace AMech {

namespace {

template <class T>
void AppendRaw(std::string& out, const T* values, size_t n) {
  if (values && n) out.append(reinterpret_cast<const char*>(values), n * sizeof(T));
}

// Keeps the layout of the block fixed: a null array still takes up n values, written as fill, so
// whatever follows it stays at the same offset.
template <class T>
void AppendFilled(std::string& out, const T* values, size_t n, T fill) {
  if (values)
    AppendRaw(out, values, n);
  else
    for (size_t i = 0; i < n; ++i) AppendRaw(out, &fill, 1);
}

void AppendNumber(std::string& out, double value) {
  char buffer[64];
  const int length = std::snprintf(buffer, sizeof buffer, "%15.6e ", value);
  out.append(buffer, size_t(length));
}

}  // namespace

// Counts the bytes WriteCacheBlock writes after its text line. A triangle takes 12 for its
// corners, 24 for its normal, 8 for its value and 12 for its neighbours, together 56; a vertex
// takes 24 for its position and 24 for its normal; the counts, box corners and scale take 64. With
// 4 vertices and 4 triangles that is 224 + 192 + 64 = 480. A field added to the block must be
// added here too.
uint64_t STLSurface::GetCacheBlockSize() const { return 56 * nT_ + 48 * nV_ + 64; }

void STLSurface::WriteCacheText(std::string& text) const {
  text += std::to_string(nV_) + "  " + std::to_string(nT_) + "\n";
  for (uint64_t v = 0; v < nV_; ++v) {
    for (int k = 0; k < 3; ++k) AppendNumber(text, m_.vertices[3 * v + k]);
    for (int k = 0; k < 3; ++k) AppendNumber(text, m_.vertexNormals ? m_.vertexNormals[3 * v + k] : 0.0);
    text += '\n';
  }
  for (uint64_t t = 0; t < nT_; ++t) {
    char index[32];
    // The arguments are evaluated before the call, so snprintf has filled index by the time append
    // reads it.
    for (int k = 0; k < 3; ++k)
      text.append(index, size_t(std::snprintf(index, sizeof index, "%4d ", m_.triangles[3 * t + k])));
    for (int k = 0; k < 3; ++k) AppendNumber(text, m_.triangleNormals ? m_.triangleNormals[3 * t + k] : 0.0);
    // A refined surface holds no triangle values: they are written as 0.
    AppendNumber(text, m_.triangleValues ? m_.triangleValues[t] : 0.0);
    text += '\n';
  }
}

void STLSurface::WriteCacheBlock(std::string& text) const {
  char line[64];
  text.append(line, size_t(std::snprintf(line, sizeof line, "BINARY_BLOCK_SIZE %zi\n", ssize_t(GetCacheBlockSize()))));
  const int32_t counts[2] = {int32_t(nV_), int32_t(nT_)};
  AppendRaw(text, counts, 2);
  AppendRaw(text, cornerMin_, 3);
  AppendRaw(text, cornerMax_, 3);
  AppendRaw(text, &m_.meshScale, 1);
  AppendRaw(text, m_.vertices, 3 * nV_);
  AppendFilled(text, m_.vertexNormals, 3 * nV_, 0.0);
  AppendRaw(text, m_.triangles, 3 * nT_);
  AppendFilled(text, m_.triangleNormals, 3 * nT_, 0.0);
  AppendFilled(text, m_.triangleValues, nT_, 0.0);
  AppendFilled(text, m_.neighbours, 3 * nT_, int32_t(-1));
}

void STLSurface::WriteCacheFile(const std::string& path) {
  std::string text = "VYNSURF\nFORMAT 2\n";
  WriteCacheText(text);
  WriteCacheBlock(text);
  // Binary mode keeps the bytes of the block as they are; text mode would expand newline bytes on
  // platforms that translate line ends.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return;
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
}

}  // namespace AMech
