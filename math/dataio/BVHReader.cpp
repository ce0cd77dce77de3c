/*
 * Reads BVH motion text into a tree of joints, each with its own channel values per frame.
 * LoadStream cuts the stream into lines and ParseLine grows the tree at currentJoint, keeping
 * motion rows as text. Once the input ends, DistributeMotion walks the tree in file order and each
 * joint takes the next columns of every row. That walk shares columnOffset, so its order decides
 * which values a joint gets.
 */
#include "math/dataio/BVHReader.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <limits>

#include "base/FileRead.h"
#include "base/TextCodec.h"

namespace AMath::DataIO {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

/// Length of the longest prefix of s, from pos, made of digits.
size_t Digits(std::string_view s, size_t pos) {
  size_t n = 0;
  while (pos + n < s.size() && IsDigit(s[pos + n])) ++n;
  return n;
}

}  // namespace

// The tokens are views into line, so they are valid only while its buffer is unchanged; whatever
// must outlive the line is copied.
void TokenizeLine(std::string_view line, std::vector<std::string_view>& tokens) {
  tokens.clear();
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) tokens.push_back(line.substr(start, i - start));
  }
}

// Reads the longest numeric prefix and ignores the rest: "12.5abc" gives 12.5, and a token without
// digits gives 0. The sign is handled here because std::from_chars rejects a leading '+'.
double ParseBVHNumber(std::string_view token) {
  size_t pos = 0;
  bool negative = false;
  if (pos < token.size() && (token[pos] == '+' || token[pos] == '-')) negative = token[pos++] == '-';
  const size_t start = pos;
  const size_t whole = Digits(token, pos);
  pos += whole;
  size_t fraction = 0;
  if (pos < token.size() && token[pos] == '.') {
    fraction = Digits(token, pos + 1);
    // A point needs a digit on at least one side: "5." and ".5" are numbers, "." is not.
    if (whole + fraction > 0) pos += 1 + fraction;
  }
  if (whole + fraction == 0) return 0.0;
  // An exponent counts only when digits follow its optional sign.
  if (pos < token.size() && (token[pos] == 'e' || token[pos] == 'E')) {
    // pos moves only once exponent digits are found, so "2e+" still ends after the 2.
    size_t e = pos + 1;
    if (e < token.size() && (token[e] == '+' || token[e] == '-')) ++e;
    if (const size_t n = Digits(token, e); n > 0) pos = e + n;
  }
  double value = 0.0;
  const char* first = token.data() + start;
  const char* last = token.data() + pos;
  const auto [end, ec] = std::from_chars(first, last, value);
  // std::from_chars leaves value untouched when out of range; strtod supplies infinity for "1e999"
  // and zero or a tiny value on underflow.
  if (ec == std::errc::result_out_of_range) value = std::strtod(std::string(first, last).c_str(), nullptr);
  (void)end;
  return negative ? -value : value;
}

int64_t ParseBVHInteger(std::string_view token) {
  size_t pos = 0;
  bool negative = false;
  if (pos < token.size() && (token[pos] == '+' || token[pos] == '-')) negative = token[pos++] == '-';
  const size_t n = Digits(token, pos);
  if (n == 0) return 0;
  // The minus sign stays in the text, since the magnitude of the smallest int64_t does not fit a
  // positive one. Larger magnitudes clamp to the nearest limit.
  std::string digits(negative ? "-" : "");
  digits.append(token.substr(pos, n));
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  (void)end;
  if (ec == std::errc::result_out_of_range)
    return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  return value;
}

CBVHReader::CBVHReader(uint64_t minimumFrameCount, int endSiteSeparator)
    : minimumFrameCount(minimumFrameCount), endSiteSeparator(endSiteSeparator) {}

CBVHReader::~CBVHReader() {
  DeleteJointTree(root);
  // Trees superseded by a later ROOT line are no longer reachable from root and are freed
  // separately.
  for (CBVHJoint* old : replacedRoots_) DeleteJointTree(old);
}

void CBVHReader::DeleteJointTree(CBVHJoint* joint) {
  // Children before their joint, without recursion, since a file decides the
  // depth, and without a list of pending joints: the destructor runs while an
  // out-of-memory error unwinds, so it must not allocate. The walk goes down
  // the last child and back up by the parent links.
  CBVHJoint* j = joint;
  while (j) {
    if (!j->children.empty()) {
      CBVHJoint* child = j->children.back();
      // Unlinking the child before going down lets the walk find the remaining siblings when it
      // comes back up.
      j->children.pop_back();
      j = child;
      continue;
    }
    CBVHJoint* up = j == joint ? nullptr : j->parent;
    delete j;
    j = up;
  }
}

// Returns true once the file could be opened and read through; problems in its content show only
// in errorText.
bool CBVHReader::Load(std::u16string_view fileName) {
  // LoadStream resets these too, but a failed open never gets that far.
  dataLineCount = 0;
  jointCount = 0;
  errorText = nullptr;
  const std::optional<std::string> path = TextCodec::detail::WideToUtf8Exact(fileName);
  FILE* f = path && !NonRegularFileReason(*path) ? std::fopen(path->c_str(), "r") : nullptr;
  if (!f) {
    errorText = kCannotOpen;
    return false;
  }
  LoadStream(f);
  std::fclose(f);
  return true;
}

void CBVHReader::LoadStream(FILE* f) {
  dataLineCount = 0;
  jointCount = 0;
  errorText = nullptr;
  hierarchyText.clear();
  lineNumber_ = 0;
  // Holds the start of a line cut by a block boundary: "OFF" at the end of one block waits for
  // "SET 0 0 0" in the next.
  std::string pending;
  std::vector<char> block(1 << 16);
  auto line = [&](std::string_view s) {
    // Empty lines count as well, so the number matches the position in the file.
    ++lineNumber_;
    if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
    if (!s.empty()) ParseLine(s);
  };
  for (size_t got; (got = std::fread(block.data(), 1, block.size(), f)) > 0;) {
    std::string_view chunk(block.data(), got);
    for (size_t nl; (nl = chunk.find('\n')) != std::string_view::npos; chunk.remove_prefix(nl + 1)) {
      if (pending.empty()) {
        line(chunk.substr(0, nl));
      } else {
        pending.append(chunk.substr(0, nl));
        line(pending);
        pending.clear();
      }
    }
    pending.append(chunk);
  }
  // The last line may lack a newline.
  if (!pending.empty()) line(pending);
  columnOffset = 0;
  DistributeMotion(root);
  const uint64_t declared = static_cast<uint64_t>(declaredFrameCount);
  // With 8 rows and 10 declared frames the count is 8; a minimum of 12 raises it to 12. A negative
  // declaration turns into a huge unsigned value, leaving the row count to decide.
  frameCount = std::max(std::min(dataLineCount, declared), minimumFrameCount);
}

size_t CBVHReader::Depth(const CBVHJoint* joint) const {
  size_t depth = 0;
  for (; joint; joint = joint->parent) ++depth;
  return depth;
}

// Needs a non-null currentJoint, which ParseLine ensures by skipping joint lines before ROOT. The
// new joint becomes current until its "}" and is owned by the tree.
CBVHJoint* CBVHReader::OpenJoint(const std::string& name, int64_t index, std::string_view line) {
  if (Depth(currentJoint) >= kMaxDepth) {
    SkipLine(kTooDeep);
    return nullptr;
  }
  auto* joint = new CBVHJoint;
  joint->name = name;
  joint->index = index;
  joint->parent = currentJoint;
  currentJoint->children.push_back(joint);
  currentJoint = joint;
  AppendHierarchyLine(line);
  return joint;
}

void CBVHReader::ParseLine(std::string_view line) {
  TokenizeLine(line, tokens_);
  const std::vector<std::string_view>& t = tokens_;
  if (t.empty()) return;
  const std::string_view key = t[0];
  const bool jointLine = key == "JOINT" || key == "End";
  const bool hierarchyLine = jointLine || key == "ROOT" || key == "OFFSET" || key == "CHANNELS";
  if (hierarchyLine || key == "Frames:" || key == "Frame") {
    // Counts the keyword itself: OFFSET needs three numbers after it, "Frame Time: 0.03" has three
    // tokens. The unchecked t[...] reads below rely on this.
    const size_t needed = key == "OFFSET" ? 4 : key == "Frame" ? 3 : 2;
    if (t.size() < needed) return SkipLine(kTooFewTokens);
    if (hierarchyLine && key != "ROOT" && !currentJoint) return SkipLine(kBeforeRoot);
  }
  if (key == "ROOT") {
    if (root) replacedRoots_.push_back(root);
    root = new CBVHJoint;
    root->name = std::string(t[1]);
    root->index = static_cast<int64_t>(jointCount++);
    currentJoint = root;
    AppendHierarchyLine(line);
  } else if (key == "JOINT") {
    // The count grows only when the joint was opened, so indices stay consecutive after a skipped
    // line.
    if (OpenJoint(std::string(t[1]), static_cast<int64_t>(jointCount), line)) ++jointCount;
  } else if (key == "End") {
    // End sites get index -1 and leave jointCount alone.
    OpenJoint(std::string(t[0]) + (endSiteSeparator ? "_" : " ") + std::string(t[1]), -1, line);
  } else if (key == "OFFSET") {
    for (int k = 0; k < 3; ++k) currentJoint->offset[k] = ParseBVHNumber(t[1 + k]);
    AppendHierarchyLine(line);
  } else if (key == "CHANNELS") {
    // The declared channel count in t[1] is not used; the names that follow decide how many
    // columns the joint takes.
    for (size_t k = 2; k < t.size(); ++k) currentJoint->channels.emplace_back(t[k]);
    AppendHierarchyLine(line);
  } else if (key == "}") {
    // The root's own "}" leaves it current, so extra closing braces never make currentJoint null.
    if (currentJoint && currentJoint != root) currentJoint = currentJoint->parent;
    AppendHierarchyLine(line);
  } else if (key == "HIERARCHY" || key == "{") {
    AppendHierarchyLine(line);
  } else if (key == "MOTION") {
  } else if (key == "Frames:") {
    declaredFrameCount = ParseBVHInteger(t[1]);
  } else if (key == "Frame") {
    frameTime = ParseBVHNumber(t.back());
  } else {
    // Every line without a known keyword is a motion row, kept as text until the tree is complete.
    ++dataLineCount;
    std::vector<std::string>& row = dataRows.emplace_back();
    row.reserve(t.size());
    for (std::string_view token : t) row.emplace_back(token);
  }
}

void CBVHReader::AppendHierarchyLine(std::string_view line) {
  hierarchyText.append(line);
  if (line.empty() || line.back() != '\n') hierarchyText.push_back('\n');
}

void CBVHReader::DistributeJoint(CBVHJoint* joint) {
  const size_t c = joint->channels.size();
  joint->motion.reserve(std::max<uint64_t>(dataRows.size(), minimumFrameCount));
  for (const std::vector<std::string>& row : dataRows) {
    // The first test keeps the unsigned subtraction in the second from wrapping around.
    if (row.size() < columnOffset || row.size() - columnOffset < c) {
      errorText = kDataError;
      break;
    }
    std::vector<double>& frame = joint->motion.emplace_back(c);
    for (size_t j = 0; j < c; ++j) frame[j] = ParseBVHNumber(row[columnOffset + j]);
  }
  // Advances even after a short row, so later joints keep their own columns: 6 root channels take
  // columns 0 to 5, the next joint starts at 6.
  columnOffset += c;
  // A joint without one complete frame has none to copy; the caller reports it.
  const uint64_t wanted = std::max<uint64_t>(dataRows.size(), minimumFrameCount);
  // Repeats the last frame up to the wanted length: 2 rows and a minimum of 5 add three copies.
  if (!joint->motion.empty())
    while (joint->motion.size() < wanted) joint->motion.push_back(joint->motion.back());
}

void CBVHReader::DistributeMotion(CBVHJoint* joint) {
  // Pre-order with an explicit stack, children pushed in reverse so they
  // come out in file order.
  std::vector<CBVHJoint*> pending;
  if (joint) pending.push_back(joint);
  while (!pending.empty()) {
    CBVHJoint* j = pending.back();
    pending.pop_back();
    // End sites take no columns, so they do not shift the joints after them.
    if (!j->IsEndSite()) DistributeJoint(j);
    for (auto it = j->children.rbegin(); it != j->children.rend(); ++it) {
      (*it)->indentation += j->indentation + "  ";
      pending.push_back(*it);
    }
  }
}

}  // namespace AMath::DataIO
