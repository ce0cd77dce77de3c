#pragma once
/// Reader of BVH motion files: the joint tree of the HIERARCHY section with
/// offsets and channel names, and the rows of the MOTION section split into
/// each joint's own columns. Names and numbers stay as written; the reader
/// knows nothing of channel meanings, units or scales.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "math/dataio/C3DRecord.h"

namespace AMath::DataIO {

/// One ROOT, JOINT or end site. The children are owned by the tree and
/// deleted by the reader.
class CBVHJoint : public CMathDataObject {
 public:
  ~CBVHJoint() override = default;

  bool IsEndSite() const { return index < 0; }

  std::string name;
  int64_t index = -1;
  double offset[3] = {0.0, 0.0, 0.0};
  CBVHJoint* parent = nullptr;
  std::vector<CBVHJoint*> children;
  std::vector<std::string> channels;
  /// One vector per frame of one value per channel; empty for end sites.
  std::vector<std::vector<double>> motion;
  std::string indentation;
};

/// A line the reader skipped, with the reason; lines count from 1.
struct CBVHLineError {
  uint64_t line = 0;
  const char* text = nullptr;
};

class CBVHReader : public CMathDataObject {
 public:
  CBVHReader(uint64_t minimumFrameCount, int endSiteSeparator);
  ~CBVHReader() override;
  CBVHReader(const CBVHReader&) = delete;
  CBVHReader& operator=(const CBVHReader&) = delete;

  /// Reads the whole file; false only when it cannot be opened.
  bool Load(std::u16string_view fileName);
  /// Load on an open stream, which the caller closes.
  void LoadStream(FILE* f);

  const char* errorText = nullptr;
  CBVHJoint* root = nullptr;
  CBVHJoint* currentJoint = nullptr;
  std::string hierarchyText;
  std::vector<std::vector<std::string>> dataRows;
  double frameTime = 0.0;
  int64_t declaredFrameCount = 0;
  uint64_t dataLineCount = 0;
  uint64_t frameCount = 0;
  uint64_t jointCount = 0;
  uint64_t columnOffset = 0;
  uint64_t minimumFrameCount = 1;
  int endSiteSeparator = 1;
  /// Lines skipped as malformed (too few tokens, joint data before the first
  /// ROOT, nesting too deep), in file order.
  std::vector<CBVHLineError> lineErrors;

  static constexpr const char* kCannotOpen = "Cannot find or open BVH file";
  static constexpr const char* kDataError = "Error in data section of BVH file";
  static constexpr const char* kTooFewTokens = "Line with too few items skipped";
  static constexpr const char* kBeforeRoot = "Line before the first ROOT skipped";
  static constexpr const char* kTooDeep = "Joint nested too deeply; line skipped";
  /// Deeper nesting is refused: every level costs its joints an indentation
  /// string, and no skeleton comes near it.
  static constexpr size_t kMaxDepth = 1000;

  void ParseLine(std::string_view line);
  void AppendHierarchyLine(std::string_view line);
  /// Distributes the data rows over the joint tree below joint, pre-order.
  void DistributeMotion(CBVHJoint* joint);
  static void DeleteJointTree(CBVHJoint* joint);

 private:
  CBVHJoint* OpenJoint(const std::string& name, int64_t index, std::string_view line);
  void DistributeJoint(CBVHJoint* joint);
  void SkipLine(const char* text) { lineErrors.push_back({lineNumber_, text}); }
  size_t Depth(const CBVHJoint* joint) const;

  uint64_t lineNumber_ = 0;
  std::vector<CBVHJoint*> replacedRoots_;
  std::vector<std::string_view> tokens_;
};

/// Splits a line at blanks and tabs.
void TokenizeLine(std::string_view line, std::vector<std::string_view>& tokens);

/// The number of the longest prefix of token that forms one (optional sign,
/// digits, decimal point, exponent); 0 without such a prefix.
double ParseBVHNumber(std::string_view token);
/// The integer of the longest prefix of sign and digits; 0 without one,
/// clamped to the 64-bit range.
int64_t ParseBVHInteger(std::string_view token);

}  // namespace AMath::DataIO
