#include "math/InterpolDataFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>

#include "base/FileRead.h"

namespace AMath {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

/// Reads a decimal number ([sign] digits [. digits] [exponent]) at pos and
/// moves pos past it; false, with pos unchanged, when none starts there.
bool ReadNumber(std::string_view line, size_t& pos, double& value) {
  size_t i = pos;
  const bool negative = i < line.size() && line[i] == '-';
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) ++i;
  const size_t mantissa = i;
  size_t digits = 0;
  for (; i < line.size() && IsDigit(line[i]); ++i) ++digits;
  if (i < line.size() && line[i] == '.')
    for (++i; i < line.size() && IsDigit(line[i]); ++i) ++digits;
  if (digits == 0) return false;
  bool negativeExponent = false;
  if (i < line.size() && (line[i] == 'e' || line[i] == 'E')) {
    size_t e = i + 1;
    if (e < line.size() && (line[e] == '+' || line[e] == '-')) negativeExponent = line[e++] == '-';
    if (e < line.size() && IsDigit(line[e])) {
      while (e < line.size() && IsDigit(line[e])) ++e;
      i = e;
    }
  }
  double magnitude = 0.0;
  const auto [end, ec] = std::from_chars(line.data() + mantissa, line.data() + i, magnitude);
  if (ec == std::errc::result_out_of_range)
    magnitude = negativeExponent ? 0.0 : std::numeric_limits<double>::infinity();
  else if (ec != std::errc() || end != line.data() + i)
    return false;
  value = negative ? -magnitude : magnitude;
  pos = i;
  return true;
}

/// The first line feed or carriage return from start on.
size_t FindLineEnd(std::string_view text, size_t start) {
  for (size_t i = start; i < text.size(); ++i)
    if (text[i] == '\n' || text[i] == '\r') return i;
  return std::string_view::npos;
}

/// The number of lines, the last one counted even when empty.
size_t CountLines(std::string_view text, bool loneCrEndsLine) {
  size_t lines = 1;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' || (loneCrEndsLine && text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
      ++lines;
  return lines;
}

/// The reading state across lines.
class Parser {
 public:
  Parser(bool continueOnErrors, int valuesPerLine)
      : reportType_(continueOnErrors ? kFunMsgReported : kFunMsgError), perLine_(valuesPerLine) {}

  /// With the values per line fixed, the points go straight to their
  /// places in T and the data, sized for at most lines points, instead of
  /// through one list of all values: a file of tens of megabytes then needs
  /// one buffer less.
  void PlaceDirectly(size_t lines) {
    capacity_ = lines;
    line_.assign(static_cast<size_t>(perLine_), 0.0);
    file_.T.resize(lines);
    file_.data.resize(lines * static_cast<size_t>(perLine_ - 1));
  }

  /// Reads one line; false once an error ended the reading.
  bool ReadLine(std::string_view line, int64_t lineNumber) {
    if (!FixValuesPerLine(lineNumber)) return false;
    int count = 0;
    size_t pos = 0;
    while (true) {
      SkipBlanks(line, pos);
      while (pos < line.size() && line[pos] == ',') ++pos;
      SkipBlanks(line, pos);
      double value = 0.0;
      if (!ReadNumber(line, pos, value)) break;
      ++count;
      if (perLine_ > 0 && count > perLine_) {
        count = perLine_;
        if (!Report(tooMany_, FunMsgId::FileTooManyValues, FunMsgId::FileTooManyValuesAgain, lineNumber)) return false;
        break;
      }
      Store(value, count - 1);
    }
    if (perLine_ > 0 && count >= 1 && count < perLine_) {
      if (!Report(tooFew_, FunMsgId::FileLineEnds, FunMsgId::FileLineEndsAgain, lineNumber)) return false;
      for (int k = count; k < perLine_; ++k) Store(std::numeric_limits<double>::max(), k);
    }
    if (capacity_ > 0 && count > 0) PlaceLine();
    previousCount_ = count;
    return true;
  }

  /// Splits the values into points; lineNumber is that of the line after
  /// the last.
  InterpolDataFile Finish(int64_t lineNumber) {
    if (capacity_ > 0) return FinishPlaced();
    // A file whose only data line is its last, without a line feed after
    // it, still gets its values per line from that line.
    if (!FixValuesPerLine(lineNumber)) return Failed();
    const std::vector<double> values = std::move(file_.T);
    const size_t points = perLine_ > 0 ? values.size() / perLine_ : 0;
    if (points == 0) {
      file_.messages.push_back(MakeFunMsg(FunMsgId::FileNoPoints));
      return Failed();
    }
    file_.components = perLine_ - 1;
    file_.T.resize(points);
    file_.data.resize(points * file_.components);
    for (size_t i = 0; i < points; ++i) {
      file_.T[i] = values[i * perLine_];
      for (int k = 0; k < file_.components; ++k) file_.data[k * points + i] = values[i * perLine_ + k + 1];
    }
    return std::move(file_);
  }

  InterpolDataFile Failed() {
    file_.T.clear();
    file_.data.clear();
    file_.components = 0;
    return std::move(file_);
  }

 private:
  /// Value index of the current line: to the list of all values in file
  /// order (split into points by Finish), or to the line's own buffer.
  void Store(double value, int index) {
    if (capacity_ > 0)
      line_[static_cast<size_t>(index)] = value;
    else
      file_.T.push_back(value);
  }

  void PlaceLine() {
    file_.T[placed_] = line_[0];
    for (size_t k = 1; k < line_.size(); ++k) file_.data[(k - 1) * capacity_ + placed_] = line_[k];
    ++placed_;
  }

  /// Moves each component's points together (row k from k·capacity to
  /// k·points, never onto a row not yet moved) and trims.
  InterpolDataFile FinishPlaced() {
    if (placed_ == 0) {
      file_.messages.push_back(MakeFunMsg(FunMsgId::FileNoPoints));
      return Failed();
    }
    file_.components = perLine_ - 1;
    for (size_t k = 1; k < static_cast<size_t>(file_.components); ++k)
      std::copy(file_.data.begin() + static_cast<std::ptrdiff_t>(k * capacity_),
                file_.data.begin() + static_cast<std::ptrdiff_t>(k * capacity_ + placed_),
                file_.data.begin() + static_cast<std::ptrdiff_t>(k * placed_));
    file_.T.resize(placed_);
    file_.data.resize(placed_ * static_cast<size_t>(file_.components));
    return std::move(file_);
  }

  static void SkipBlanks(std::string_view line, size_t& pos) {
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
  }

  /// Fixes V from the previous line when that held the first numbers.
  bool FixValuesPerLine(int64_t lineNumber) {
    if (perLine_ > 0 || previousCount_ == 0) return true;
    perLine_ = previousCount_;
    if (perLine_ >= 2) return true;
    file_.messages.push_back(MakeFunMsg(FunMsgId::FileNoComponents, kFunMsgError, lineNumber));
    return false;
  }

  /// The first occurrence with its line, the second without, later ones
  /// silently; false when the message ends the reading.
  bool Report(int& occurrences, FunMsgId first, FunMsgId again, int64_t lineNumber) {
    ++occurrences;
    if (occurrences == 1) file_.messages.push_back(MakeFunMsg(first, reportType_, lineNumber));
    if (occurrences == 2) file_.messages.push_back(MakeFunMsg(again, reportType_));
    return reportType_ < kFunMsgError;
  }

  int32_t reportType_;
  int perLine_ = 0;  // V; 0 until fixed
  int previousCount_ = 0;
  int tooMany_ = 0;
  int tooFew_ = 0;
  size_t capacity_ = 0;  // points room when placing directly, else 0
  size_t placed_ = 0;
  std::vector<double> line_;
  InterpolDataFile file_;
};

}  // namespace

InterpolDataFile ParseInterpolDataFile(std::string_view text, bool continueOnErrors, const InterpolFileLayout& layout) {
  Parser parser(continueOnErrors, std::max(layout.valuesPerLine, 0));
  if (layout.valuesPerLine > 0) parser.PlaceDirectly(CountLines(text, layout.loneCrEndsLine));
  int64_t lineNumber = 0;
  size_t start = 0;
  while (true) {
    const size_t end = layout.loneCrEndsLine ? FindLineEnd(text, start) : text.find('\n', start);
    const std::string_view line =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!parser.ReadLine(line, ++lineNumber)) return parser.Failed();
    if (end == std::string_view::npos) break;
    start = end + 1;
    // CR LF is one line end.
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
  return parser.Finish(lineNumber + 1);
}

InterpolDataFile ReadInterpolDataFile(const std::string& path, bool continueOnErrors,
                                      const InterpolFileLayout& layout) {
  const int descriptor = NonRegularFileReason(path) ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat status {};
  if (descriptor < 0 || ::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    if (descriptor >= 0) ::close(descriptor);
    InterpolDataFile file;
    file.messages.push_back(MakeFunMsg(FunMsgId::FileMissing));
    return file;
  }
  // The file's pages are parsed where the system keeps them: a copy of tens
  // of megabytes costs more than the parsing.
  const size_t size = static_cast<size_t>(status.st_size);
  void* mapped = size > 0 ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, descriptor, 0) : MAP_FAILED;
  if (mapped != MAP_FAILED) {
    InterpolDataFile file =
        ParseInterpolDataFile(std::string_view(static_cast<const char*>(mapped), size), continueOnErrors, layout);
    ::munmap(mapped, size);
    ::close(descriptor);
    return file;
  }
  std::string text;
  char buffer[1 << 16];
  for (ssize_t got; (got = ::read(descriptor, buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<size_t>(got));
  ::close(descriptor);
  return ParseInterpolDataFile(text, continueOnErrors, layout);
}

}  // namespace AMath
