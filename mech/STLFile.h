#pragma once
/// STL files, ASCII and binary: the type test, the triangle count and the
/// raw reader, plus the corner parser behind CVynSurfFile::ReadSTL.
///
/// Wide paths are UTF-16 and are opened as UTF-8. No routine here reports
/// anything; callers turn a failure into their own message.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mech/LargeArrayAllocator.h"

namespace AMech {

/// -1 when the file cannot be read, 0 for ASCII, 1 for binary. A file counts
/// as ASCII when it starts with "solid" after optional white space and its
/// last non-blank line contains "endsolid" (letter case ignored); of a file
/// longer than 2000 bytes only the first and last 1000 bytes are looked at.
int GetSTLFileType(const std::string& path);
int GetSTLFileType(std::u16string_view path);

/// The triangle count of a file of the given type: the 32-bit value at
/// byte 80 of a binary file (zeros past a short file), or the number of
/// lines of an ASCII file whose first word is "facet" in any letter case.
/// Nothing when the file cannot be opened.
std::optional<uint64_t> CountSTLTriangles(std::u16string_view path, bool binary);

/// Reads every facet: 9 doubles of corners and 3 of the stored normal per
/// triangle, as many triangles as the count. On a failure once the type is
/// known both arrays are released; when the file cannot be read at all they
/// stay as they were. A binary file must hold all counted records; a file
/// with more facets than counted, or a facet with other than three corners,
/// fails.
bool ReadSTLFile(std::u16string_view path, std::optional<uint64_t>& count, std::unique_ptr<double[]>& vertices,
                 std::unique_ptr<double[]>& normals);

namespace detail {

/// The file's path as the file system wants it; nothing for a name that
/// UTF-8 cannot hold exactly.
std::optional<std::string> NativePath(std::u16string_view path);

/// The whole file's bytes, unchanged; nothing when it cannot be read.
std::optional<std::string> ReadFileBytes(const std::string& path);

/// The type test on text already read: the whole text, or the matching
/// part of it, must have the ASCII shape.
bool LooksLikeASCIISTL(std::string_view text);
/// GetSTLFileType on the file's bytes (0 or 1).
int STLTypeOfBytes(std::string_view bytes);

/// What a read found wrong with a file, for the caller's message: an error
/// that failed the read (naming the line or record), and a warning about a
/// file that was read all the same.
struct STLReport {
  std::string error;
  std::string warning;
};

/// Facet parser of a file of known type and count: appends three corners
/// (x, y, z each) per facet to corners, normals (when given) likewise per
/// facet. Returns the number of facets, or nothing on a malformed file: a
/// corner whose coordinates are not three finite numbers fails, and so does
/// any other unreadable number. A binary record count that disagrees with
/// the file's size gets a warning. Both go to report when given.
std::optional<uint64_t> ParseSTLFacets(const std::string& bytes, bool binary, uint64_t count,
                                       LargeVector<double>& corners, LargeVector<double>* normals,
                                       STLReport* report = nullptr);

/// The corners of an STL file (x, y, z each), handed out a run at a time,
/// in file order, as many times over as asked. A binary file of more than
/// 2000 bytes is read record by record on every pass, so that its corners
/// are never all held at once; any other file is parsed once and kept.
class STLCornerReader {
 public:
  STLCornerReader();
  ~STLCornerReader();
  STLCornerReader(const STLCornerReader&) = delete;
  STLCornerReader& operator=(const STLCornerReader&) = delete;

  /// Opens and checks the file; false when it cannot be read, holds no
  /// facet or is malformed.
  bool Open(const std::string& path);
  uint64_t Facets() const { return facets_; }
  /// Starts a pass from the first corner.
  bool Rewind();
  /// The next run of corners, or 0 at the end of a pass and after a read
  /// error; Failed() tells them apart.
  size_t Next(const double*& corners);
  bool Failed() const { return failed_; }
  /// Why Open or a pass failed, and what was doubtful about the file.
  const STLReport& Report() const { return report_; }

 private:
  std::FILE* file_ = nullptr;  // streamed files only
  uint64_t facets_ = 0;
  uint64_t nextFacet_ = 0;
  bool failed_ = false;
  LargeVector<double> corners_;  // all corners of a parsed file, or one run of a streamed one
  std::vector<char> records_;
  STLReport report_;
};

/// The text part of a cache file: a number as printf's "%15.6e " and an
/// index as "%4d " would write them.
void AppendCacheNumber(std::string& out, double value);
void AppendCacheIndex(std::string& out, int32_t value);

/// The count of CountSTLTriangles, on bytes already read.
uint64_t CountSTLFacets(std::string_view bytes, bool binary);

}  // namespace detail
}  // namespace AMech
