#pragma once
/// printf-style formatting appended to a text, for the writers of model text
/// that put out many numbers: no temporary string per number.

#include <algorithm>
#include <cstdio>
#include <string>

template <class T>
void AppendFormatted(std::string& out, const char* format, T value) {
  char buffer[128];
  const int n = std::snprintf(buffer, sizeof buffer, format, value);
  if (n >= 0 && size_t(n) < sizeof buffer) {
    out.append(buffer, size_t(n));
    return;
  }
  // Only far-off magnitudes need more room than the buffer gives.
  std::string large(size_t(std::max(n, 0)) + 1, '\0');
  std::snprintf(large.data(), large.size(), format, value);
  out.append(large.data(), size_t(std::max(n, 0)));
}
