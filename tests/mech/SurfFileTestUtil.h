#pragma once
// Small file builders shared by the STL and surface file tests.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace mechtest {

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

inline std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

/// A binary STL of the facets (9 corner coordinates each, normal 0) with the
/// given header and count field.
inline std::string BinarySTL(const std::vector<std::vector<float>>& facets, const std::string& header, uint32_t count) {
  std::string bytes(84, '\0');
  std::memcpy(bytes.data(), header.data(), std::min<size_t>(header.size(), 80));
  std::memcpy(bytes.data() + 80, &count, 4);
  for (const auto& corners : facets) {
    float record[12] = {};
    for (int k = 0; k < 9; ++k) record[3 + k] = corners[k];
    bytes.append(reinterpret_cast<const char*>(record), sizeof record);
    bytes.append(2, '\0');
  }
  return bytes;
}

/// An ASCII STL of the facets (9 corner coordinates each).
inline std::string AsciiSTL(const std::vector<std::vector<double>>& facets) {
  std::string text = "solid test\n";
  for (const auto& c : facets) {
    text += "facet normal 0 0 1\n outer loop\n";
    for (int k = 0; k < 3; ++k) {
      char line[128];
      std::snprintf(line, sizeof line, "  vertex %.17g %.17g %.17g\n", c[3 * k], c[3 * k + 1], c[3 * k + 2]);
      text += line;
    }
    text += " endloop\nendfacet\n";
  }
  return text + "endsolid test\n";
}

/// The 12 facets of the unit cube [0,1]^3, outward by the right-hand rule.
inline std::vector<std::vector<double>> CubeFacets() {
  const double p[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
  std::vector<std::vector<double>> facets;
  for (const auto& q : quads) {
    for (const auto& tri : {std::vector<int>{q[0], q[1], q[2]}, std::vector<int>{q[0], q[2], q[3]}}) {
      std::vector<double> f;
      for (int v : tri) f.insert(f.end(), p[v], p[v] + 3);
      facets.push_back(f);
    }
  }
  return facets;
}

}  // namespace mechtest
