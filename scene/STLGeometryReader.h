#pragma once
/// The STL reader of the scene's STL geometry primitive, free of
/// OpenSceneGraph: the scaled triangles of an ASCII or binary file, or the
/// short normal lines of an ASCII file's facets. Tokens and lines may be of
/// any length; a binary count the file cannot hold fails before anything
/// is reserved.

#include <cstdint>
#include <string>
#include <vector>

namespace asg::detail {

struct STLReadResult {
  enum class Status {
    kRead,
    kUnreadable,   ///< the file cannot be opened
    kShortBinary,  ///< a binary file holds fewer records than it declares
    kNoHeader,     ///< a binary file too short for its 84-byte header
  };
  Status status = Status::kUnreadable;
  uint64_t declared = 0;  ///< binary: the triangle count of the header
  uint64_t held = 0;      ///< binary: the whole records the file holds
  /// x, y, z per vertex; surface: three vertices per triangle.
  std::vector<float> vertices;
  /// Surface only: the facet's normal divided by the scale, per vertex.
  std::vector<float> normals;
};

/// Surface mode: each vertex times the scale, in reverse order within each
/// triangle when the scale mirrors (a negative product). ASCII keywords are
/// compared without regard to case.
STLReadResult ReadSTLSurface(const std::string& path, bool binary, const float scale[3]);

/// Normals mode, ASCII only and case-sensitive: per facet its centroid m
/// and m + 0.003 n (n its normal as written), each times the scale.
STLReadResult ReadSTLNormalLines(const std::string& path, const float scale[3]);

}  // namespace asg::detail
