/*
 * Reads triangle surfaces from STL files, text or binary, as nine corner doubles per facet. The
 * type is judged from the content, then the facets are counted, and that count sizes the arrays
 * and bounds the parse. ReadSTLFile works on the whole file in memory; STLCornerReader streams a
 * large binary file in runs of records and parses other files completely in Open. Where a report
 * is passed, it collects a size warning and the first error.
 */
#include "mech/STLFile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/FileRead.h"
#include "base/TextCodec.h"

namespace AMech {
namespace detail {
namespace {

// Lines are taken in pieces of at most this many bytes, as a fixed line
// buffer would give them; a longer line continues in the next piece.
constexpr size_t kPieceLength = 255;
// The head is 80 bytes of free text and a 4-byte facet count. A record is a normal (12 bytes),
// three corners (36 bytes) and 2 bytes that are skipped here.
constexpr size_t kBinaryHead = 84;
constexpr size_t kBinaryRecord = 50;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The casts matter: tolower is undefined for a negative char, which bytes above 127 can be.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

bool StartsWithNoCase(std::string_view text, size_t at, std::string_view word) {
  // The length test comes first because substr throws when at lies beyond the end.
  return at + word.size() <= text.size() && EqualsNoCase(text.substr(at, word.size()), word);
}

/// Walks a text in the pieces a fixed line buffer reads.
class PieceReader {
 public:
  explicit PieceReader(std::string_view text) : text_(text) {}
  /// The next piece, zero-terminated in the reader's own buffer.
  const char* Next() {
    if (pos_ >= text_.size()) return nullptr;
    // Only a piece that begins a line advances the number: a line of 300 bytes comes as pieces of
    // 255 and 45 but counts once.
    if (pos_ == 0 || text_[pos_ - 1] == '\n') ++line_;
    size_t end = std::min(pos_ + kPieceLength, text_.size());
    const void* lineEnd = std::memchr(text_.data() + pos_, '\n', end - pos_);
    // The line end stays in the piece. Without one, the piece stops at 255 bytes, which leaves
    // room in the buffer for the terminating zero.
    if (lineEnd) end = static_cast<const char*>(lineEnd) - text_.data() + 1;
    std::memcpy(buffer_, text_.data() + pos_, end - pos_);
    buffer_[end - pos_] = '\0';
    pos_ = end;
    return buffer_;
  }
  /// The line, from 1, of the piece Next gave last.
  uint64_t Line() const { return line_; }

 private:
  std::string_view text_;
  size_t pos_ = 0;
  uint64_t line_ = 0;
  char buffer_[kPieceLength + 1];
};

/// The word starting at or after *cursor; the cursor moves past it.
std::string_view NextWord(const char*& cursor) {
  while (*cursor && IsBlank(*cursor)) ++cursor;
  const char* start = cursor;
  while (*cursor && !IsBlank(*cursor)) ++cursor;
  // Empty at the end of the piece. The view points into the caller's text, so a word from a
  // PieceReader lasts only until its next Next call.
  return std::string_view(start, cursor - start);
}

/// The three numbers after the cursor; false when one is missing, is not a
/// number or is not finite ("1e999"), since a corner read as 0 or infinity
/// would be a wrong surface.
bool ReadThree(const char* cursor, double* target) {
  for (int k = 0; k < 3; ++k) {
    char* end = nullptr;
    const double value = std::strtod(cursor, &end);
    // A number must end at a blank or at the end of the piece, so "1.5x" is refused. Numbers
    // before the bad one have already been written to target by then.
    if (end == cursor || (*end && !IsBlank(*end)) || !std::isfinite(value)) return false;
    target[k] = value;
    cursor = end;
  }
  return true;
}

void Fail(STLReport* report, const std::string& text) {
  // The first error wins, so a later, more general one cannot hide the cause. A null report drops
  // the text.
  if (report && report->error.empty()) report->error = text;
}

/// A binary file's size against its counted records; the warning, or "".
std::string CountWarning(uint64_t size, uint64_t count) {
  const uint64_t records = size >= kBinaryHead ? (size - kBinaryHead) / kBinaryRecord : 0;
  // The size must match exactly: 584 bytes are 84 + 50 * 10, so a count of 10 passes, while 590
  // bytes with the same count give a warning although all ten records are there.
  if (size >= kBinaryHead && size - kBinaryHead == kBinaryRecord * count) return std::string();
  return "The header counts " + std::to_string(count) + " triangles, but the file's size holds " +
         std::to_string(records) + " records; " + std::to_string(std::min(records, count)) + " are read.";
}

/// The first record, from 1, of a run whose corners are not all finite; 0
/// when all are.
uint64_t FirstNonFiniteRecord(const double* corners, uint64_t records) {
  for (uint64_t r = 0; r < records; ++r)
    for (int k = 0; k < 9; ++k)
      if (!std::isfinite(corners[9 * r + k])) return r + 1;
  return 0;
}

std::string NonFiniteRecordText(uint64_t record) {
  return "Record " + std::to_string(record) + ": a corner coordinate is not a finite number.";
}

float FloatAt(const char* bytes) {
  float value;
  // Copied bytewise because records of 50 bytes leave most floats unaligned.
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

std::optional<uint64_t> ParseBinary(const std::string& bytes, uint64_t count, LargeVector<double>& corners,
                                    LargeVector<double>* normals, STLReport* report) {
  if (report) report->warning = CountWarning(bytes.size(), count);
  // Tested before the resize, so a header count cannot request memory the file has no data for:
  // 584 bytes hold 10 records, and a count of 11 fails here. Surplus bytes only lead to the
  // warning above.
  if (bytes.size() < kBinaryHead || (bytes.size() - kBinaryHead) / kBinaryRecord < count) {
    Fail(report, "The file ends before the triangles its header counts.");
    return std::nullopt;
  }
  // The resize leaves the numbers unset; the loop below writes every one of them.
  corners.resize(9 * count);
  if (normals) normals->resize(3 * count);
  const char* record = bytes.data() + kBinaryHead;
  for (uint64_t t = 0; t < count; ++t, record += kBinaryRecord) {
    if (normals) {
      for (int k = 0; k < 3; ++k) (*normals)[3 * t + k] = FloatAt(record + 4 * k);
    }
    // The offset of 12 steps over the normal, and the stride of 50 over the two bytes after the
    // last corner.
    for (int k = 0; k < 9; ++k) corners[9 * t + k] = FloatAt(record + 12 + 4 * k);
  }
  if (const uint64_t bad = FirstNonFiniteRecord(corners.data(), count)) {
    Fail(report, NonFiniteRecordText(bad));
    return std::nullopt;
  }
  return count;
}

/// Reads the corner lines of one facet up to its "endloop" line. False when
/// the facet holds more than three corners or the file ends inside it.
bool ReadFacetCorners(PieceReader& reader, double* corners, int& cornerCount, STLReport* report) {
  while (const char* piece = reader.Next()) {
    const char* cursor = piece;
    std::string_view word = NextWord(cursor);
    if (EqualsNoCase(word, "endloop")) return true;
    // Other lines, such as "outer loop", are passed over.
    if (!EqualsNoCase(word, "vertex")) continue;
    // Checked before reading, since a fourth corner would be written beyond the nine doubles of
    // this facet.
    if (cornerCount >= 3) {
      Fail(report, "Line " + std::to_string(reader.Line()) + ": a facet has more than three corners.");
      return false;
    }
    if (!ReadThree(cursor, corners + 3 * cornerCount)) {
      Fail(report, "Line " + std::to_string(reader.Line()) + ": the vertex is not three finite numbers.");
      return false;
    }
    ++cornerCount;
  }
  Fail(report, "The file ends inside a facet.");
  return false;
}

std::optional<uint64_t> ParseASCII(const std::string& bytes, uint64_t count, LargeVector<double>& corners,
                                   LargeVector<double>* normals, STLReport* report) {
  // Filled with zeros because the parse may complete fewer facets than were counted.
  corners.assign(9 * count, 0.0);
  if (normals) normals->assign(3 * count, 0.0);
  PieceReader reader(bytes);
  const char* piece = reader.Next();
  const char* cursor = piece;
  if (!piece || !EqualsNoCase(NextWord(cursor), "solid")) return std::nullopt;
  uint64_t facets = 0;
  int cornerCount = 0;
  while ((piece = reader.Next())) {
    cursor = piece;
    std::string_view first = NextWord(cursor);
    if (EqualsNoCase(first, "facet")) {
      // CountSTLFacets walks the same pieces, so count normally suffices; the test keeps the
      // writes inside the arrays for any smaller count.
      if (facets >= count) return std::nullopt;
      // A stored normal is not used for the surface; an unreadable one is
      // read as zero, as a missing one is.
      double normal[3] = {0.0, 0.0, 0.0};
      // Read into a local first, because ReadThree may fail after writing one or two numbers; the
      // stored normal then stays zero.
      if (EqualsNoCase(NextWord(cursor), "normal") && normals && ReadThree(cursor, normal))
        std::copy(normal, normal + 3, normals->data() + 3 * facets);
      // cornerCount carries over to the "endfacet" line, which checks it and resets it. If that
      // line is missing, the count stays at 3 and the next facet's first vertex is refused.
      if (!ReadFacetCorners(reader, corners.data() + 9 * facets, cornerCount, report)) return std::nullopt;
    } else if (EqualsNoCase(first, "endfacet")) {
      // An "endfacet" without a facet before it also ends here, with a count of 0.
      if (cornerCount != 3) {
        Fail(report, "Line " + std::to_string(reader.Line()) + ": a facet has fewer than three corners.");
        return std::nullopt;
      }
      cornerCount = 0;
      ++facets;
    }
  }
  // The number of facets closed by "endfacet", which can be below count or even 0.
  return facets;
}

}  // namespace

std::optional<std::string> NativePath(std::u16string_view path) { return TextCodec::detail::WideToUtf8Exact(path); }

std::optional<std::string> ReadFileBytes(const std::string& path) {
  if (NonRegularFileReason(path)) return std::nullopt;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return std::nullopt;
  // One allocation of the file's size, then whatever more it turns out to hold.
  std::string bytes;
  // The size is only a first guess: if seeking fails, the chunk loop below reads everything, and
  // if fewer bytes arrive, the string is cut to what was read.
  if (std::fseek(file, 0, SEEK_END) == 0) {
    const long size = std::ftell(file);
    if (size > 0) bytes.resize(size_t(size));
    std::rewind(file);
  }
  size_t filled = std::fread(bytes.data(), 1, bytes.size(), file);
  bytes.resize(filled);
  char chunk[1 << 16];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
  // Asked before fclose, after which the stream may no longer be used.
  const bool failed = std::ferror(file);
  std::fclose(file);
  if (failed) return std::nullopt;
  return bytes;
}

bool LooksLikeASCIISTL(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && IsBlank(text[start])) ++start;
  // The opening word alone does not settle it, since the free text of a binary head may also begin
  // with "solid"; a fitting "endsolid" is required too.
  if (!StartsWithNoCase(text, start, "solid")) return false;
  // Of all "endsolid" after the opening word the last one fits best: whatever
  // follows an earlier one also follows it.
  const std::string_view closing = "endsolid";
  // Scans backwards from the last place the word fits down to the one right after "solid". In
  // "solid a\nendsolid a" (18 bytes) at starts as 11, the first place tried is 10, and the match
  // is at 8. A text shorter than the word starts at 0 and never enters the loop.
  for (size_t at = text.size() >= closing.size() ? text.size() - closing.size() + 1 : 0; at-- > start + 5;) {
    if (!StartsWithNoCase(text, at, closing)) continue;
    size_t rest = at + closing.size();
    while (rest < text.size() && !IsLineEnd(text[rest])) ++rest;
    while (rest < text.size() && IsBlank(text[rest])) ++rest;
    // The rest of the closing line may hold a name, but after it only blanks may follow.
    return rest == text.size();
  }
  return false;
}

namespace {
constexpr size_t kRunRecords = 1024;
}  // namespace

STLCornerReader::STLCornerReader() = default;

STLCornerReader::~STLCornerReader() {
  if (file_) std::fclose(file_);
}

bool STLCornerReader::Open(const std::string& path) {
  if (NonRegularFileReason(path)) return false;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  long size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  std::string ends(2000, '\0');
  // The first and last 1000 bytes are enough to judge the type without loading the file. If the
  // file is small or one of these steps fails, it is read whole below.
  const bool large = size > 2000 && std::fseek(file, 0, SEEK_SET) == 0 &&
                     std::fread(ends.data(), 1, 1000, file) == 1000 && std::fseek(file, size - 1000, SEEK_SET) == 0 &&
                     std::fread(ends.data() + 1000, 1, 1000, file) == 1000;
  if (large && !LooksLikeASCIISTL(ends)) {
    // A large binary file: only its size is checked now; its records are
    // read on every pass.
    facets_ = CountSTLFacets(ends, true);
    // The count could be taken from ends because its first 1000 bytes are the file's own, head
    // included.
    report_.warning = CountWarning(uint64_t(size), facets_);
    // The subtraction cannot wrap, as size is above 2000 here.
    if (facets_ == 0 || (uint64_t(size) - kBinaryHead) / kBinaryRecord < facets_) {
      Fail(&report_,
           facets_ == 0 ? "The header counts no triangle." : "The file ends before the triangles its header counts.");
      // Closed by hand because file_ is not set yet; from the assignment below on, the destructor
      // closes it.
      std::fclose(file);
      return false;
    }
    file_ = file;
    records_.resize(kBinaryRecord * kRunRecords);
    corners_.resize(9 * kRunRecords);
    return Rewind();
  }
  std::fclose(file);
  std::optional<std::string> bytes = ReadFileBytes(path);
  if (!bytes) return false;
  const bool binary = STLTypeOfBytes(*bytes) == 1;
  const uint64_t count = CountSTLFacets(*bytes, binary);
  if (count == 0) return false;
  std::optional<uint64_t> facets = ParseSTLFacets(*bytes, binary, count, corners_, nullptr, &report_);
  if (!facets || *facets == 0) return false;
  facets_ = *facets;
  // A text file may have yielded fewer facets than counted; the zero-filled tail is cut off.
  corners_.resize(9 * facets_);
  return Rewind();
}

bool STLCornerReader::Rewind() {
  nextFacet_ = 0;
  // Without a file the corners are in memory and rewinding cannot fail. With one, a successful
  // seek also clears an earlier failure, so a new pass can be tried.
  failed_ = file_ && std::fseek(file_, long(kBinaryHead), SEEK_SET) != 0;
  return !failed_;
}

// Returns the number of corner points, three per facet. 0 means the end or a failure, and failed_
// tells the two apart. A streamed file of 2500 facets gives 3072, 3072, 1356 and then 0. Each run
// overwrites the same buffer, so the caller must finish with the corners before calling again.
size_t STLCornerReader::Next(const double*& corners) {
  if (failed_ || nextFacet_ >= facets_) return 0;
  corners = corners_.data();
  if (!file_) {
    nextFacet_ = facets_;
    return 3 * facets_;
  }
  const size_t records = size_t(std::min<uint64_t>(facets_ - nextFacet_, kRunRecords));
  if (std::fread(records_.data(), kBinaryRecord, records, file_) != records) {
    failed_ = true;
    return 0;
  }
  for (size_t r = 0; r < records; ++r)
    for (int k = 0; k < 9; ++k) corners_[9 * r + k] = FloatAt(records_.data() + r * kBinaryRecord + 12 + 4 * k);
  if (const uint64_t bad = FirstNonFiniteRecord(corners_.data(), records)) {
    // The position within the run becomes the one in the file: the fifth record of the third run
    // is 2048 + 5 = 2053.
    Fail(&report_, NonFiniteRecordText(nextFacet_ + bad));
    failed_ = true;
    return 0;
  }
  nextFacet_ += records;
  return 3 * records;
}

int STLTypeOfBytes(std::string_view text) {
  // Uses the same limit and the same two ends as STLCornerReader::Open, so both judge a file
  // alike; change them together. Whatever is not recognised as text counts as binary, an empty
  // file included.
  if (text.size() <= 2000) return LooksLikeASCIISTL(text) ? 0 : 1;
  std::string ends(text.substr(0, 1000));
  ends.append(text.substr(text.size() - 1000));
  return LooksLikeASCIISTL(ends) ? 0 : 1;
}

uint64_t CountSTLFacets(std::string_view bytes, bool binary) {
  if (binary) {
    // Zeroed first, so that input shorter than the head reads its missing bytes as 0.
    unsigned char head[kBinaryHead] = {};
    std::memcpy(head, bytes.data(), std::min(bytes.size(), kBinaryHead));
    // Lowest byte first: the bytes 44, 1, 0, 0 give 44 + 256 = 300.
    return uint64_t(head[80]) | uint64_t(head[81]) << 8 | uint64_t(head[82]) << 16 | uint64_t(head[83]) << 24;
  }
  uint64_t count = 0;
  PieceReader reader(bytes);
  while (const char* piece = reader.Next()) {
    const char* cursor = piece;
    // The whole word is compared, so "endfacet" does not count the facet a second time.
    if (EqualsNoCase(NextWord(cursor), "facet")) ++count;
  }
  return count;
}

std::optional<uint64_t> ParseSTLFacets(const std::string& bytes, bool binary, uint64_t count,
                                       LargeVector<double>& corners, LargeVector<double>* normals, STLReport* report) {
  return binary ? ParseBinary(bytes, count, corners, normals, report)
                : ParseASCII(bytes, count, corners, normals, report);
}

}  // namespace detail

int GetSTLFileType(const std::string& path) {
  std::optional<std::string> bytes = detail::ReadFileBytes(path);
  return bytes ? detail::STLTypeOfBytes(*bytes) : -1;
}

int GetSTLFileType(std::u16string_view path) { return GetSTLFileType(TextCodec::WideToAnsi(path)); }

std::optional<uint64_t> CountSTLTriangles(std::u16string_view path, bool binary) {
  std::optional<std::string> native = detail::NativePath(path);
  std::optional<std::string> bytes = native ? detail::ReadFileBytes(*native) : std::nullopt;
  if (!bytes) return std::nullopt;
  // The type is the caller's word and is not checked against the content.
  return detail::CountSTLFacets(*bytes, binary);
}

bool ReadSTLFile(std::u16string_view path, std::optional<uint64_t>& count, std::unique_ptr<double[]>& vertices,
                 std::unique_ptr<double[]>& normals) {
  std::optional<std::string> native = detail::NativePath(path);
  std::optional<std::string> bytes = native ? detail::ReadFileBytes(*native) : std::nullopt;
  // An unreadable file leaves all three outputs as they were. Later failures leave count set and
  // both arrays null.
  if (!bytes) return false;
  const bool binary = detail::STLTypeOfBytes(*bytes) == 1;
  count = detail::CountSTLFacets(*bytes, binary);
  vertices.reset();
  normals.reset();
  if (*count == 0) return false;
  LargeVector<double> corners, facetNormals;
  if (!detail::ParseSTLFacets(*bytes, binary, *count, corners, &facetNormals)) return false;
  // Copied because a unique_ptr to an array frees with delete[], which does not fit the vectors'
  // own allocator. Both parsers size the vectors by the same count, so the copies fill the arrays
  // exactly.
  vertices = std::make_unique<double[]>(9 * *count);
  normals = std::make_unique<double[]>(3 * *count);
  std::copy(corners.begin(), corners.end(), vertices.get());
  std::copy(facetNormals.begin(), facetNormals.end(), normals.get());
  return true;
}

}  // namespace AMech
