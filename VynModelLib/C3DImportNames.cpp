// Identifiers, labels and gap filling of a motion-capture import.
#include "VynModelLib/C3DImportNames.h"

#include <algorithm>

namespace c3dimport {

// Turns texts read from a file into distinct identifiers, cuts labels out of parameter bytes and
// fills dropouts in point tracks. A search-and-replace table goes through FindEndlessRow first,
// because a row such as "a" to "ba" would make the replacement loop lengthen the text forever.
// ConvertName then gives an identifier, and MakeUnique or AUniqueNames::Take keeps it apart from
// the names before it. LabelTexts and FillGaps stand apart from that path and keep no state
// between calls.
std::optional<size_t> FindEndlessRow(const std::vector<std::pair<std::string, std::string>>& rows) {
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& [search, replacement] = rows[i];
    if (search.empty() || replacement.find(search, 1) != std::string::npos) return i;
  }
  return std::nullopt;
}

namespace {

void ApplyRow(std::string& text, const std::string& search, const std::string& replacement) {
  // The search resumes one past the start of the replaced text, so a
  // replacement that begins with the search text is not found again.
  size_t at = text.find(search, 0);
  while (at != std::string::npos) {
    text.replace(at, search.size(), replacement);
    at = text.find(search, at + 1);
  }
}

bool IsIdentifierChar(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

}  // namespace

std::string ConvertName(const std::string& text, const ANameRules& rules) {
  std::string work = text;
  for (const auto& [search, replacement] : rules.searchAndReplace) {
    if (!search.empty()) ApplyRow(work, search, replacement);
  }
  if (rules.truncateTrailingBlanks) {
    const size_t end = work.find_last_not_of(' ');
    // A text of blanks only becomes empty here and so ends as "NoName".
    work.erase(end == std::string::npos ? 0 : end + 1);
  }
  std::string out;
  // The digit is looked for after replacement and trimming. With the default map "1 a#" gives
  // "_1_a_35_".
  if (!work.empty() && work[0] >= '0' && work[0] <= '9') out = "_";
  for (const char ch : work) {
    // Without the unsigned type a byte above 127 could be negative and print a negative code.
    const auto c = static_cast<unsigned char>(ch);
    if (IsIdentifierChar(c)) {
      out += ch;
    } else if (const auto mapped = rules.characterMap.find(c); mapped != rules.characterMap.end()) {
      out += mapped->second;
    } else {
      out += "_" + std::to_string(static_cast<unsigned>(c)) + "_";
    }
  }
  return out.empty() ? "NoName" : out;
}

std::string MakeUnique(const std::string& converted, const std::vector<std::string>& earlier,
                       const std::string& separator) {
  AUniqueNames names(separator);
  for (const std::string& name : earlier) names.Add(name);
  return names.Take(converted);
}

std::string AUniqueNames::Take(const std::string& converted) {
  if (taken_.insert(converted).second) return converted;
  int& counter = nextCounter_.try_emplace(converted, 1).first->second;
  for (;; ++counter) {
    std::string name = converted + separator_ + std::to_string(counter);
    // The insert is test and reservation in one. With separator "_", taking "A" three times gives
    // "A", "A_1" and "A_2".
    if (taken_.insert(name).second) {
      ++counter;
      return name;
    }
  }
}

std::vector<std::string> LabelTexts(const std::vector<const AMath::DataIO::C3DParameter*>& parameters, size_t count) {
  std::vector<std::string> labels(count);
  size_t j = 0;
  for (const AMath::DataIO::C3DParameter* p : parameters) {
    // A null parameter ends the list; parameters after it are not read.
    if (!p || j >= count) break;
    const size_t n = p->dimensions.empty() ? 1 : p->dimensions[0];
    size_t m = 1;
    for (size_t d = 1; d < p->dimensions.size(); ++d) m *= p->dimensions[d];
    // The remaining room caps the last parameter, so j never passes count.
    const size_t c = std::min(count - j, m);
    for (size_t t = 0; t < c; ++t, ++j) {
      // Both ends are clamped, so bytes shorter than the dimensions promise give a cut or empty
      // label, not a read past the end.
      const size_t begin = std::min(t * n, p->bytes.size());
      const size_t end = std::min(begin + n, p->bytes.size());
      std::string text(p->bytes.begin() + static_cast<std::ptrdiff_t>(begin),
                       p->bytes.begin() + static_cast<std::ptrdiff_t>(end));
      if (const size_t nul = text.find('\0'); nul != std::string::npos) text.erase(nul);
      labels[j] = std::move(text);
    }
  }
  return labels;
}

namespace {

void FillRun(std::vector<AMath::DataIO::C3DPointSample>& s, size_t a, size_t b,
             const AMath::DataIO::C3DPointSample& start, const AMath::DataIO::C3DPointSample& end) {
  // n missing samples lie in n + 1 intervals: between 0 and 4 three samples become 1, 2 and 3.
  const size_t n = b - a + 1;
  for (size_t d = 1; d <= n; ++d) {
    const auto fd = static_cast<float>(d);
    const auto fn = static_cast<float>(n + 1);
    auto& p = s[a + d - 1];
    p.x = start.x + (end.x - start.x) * fd / fn;
    p.y = start.y + (end.y - start.y) * fd / fn;
    p.z = start.z + (end.z - start.z) * fd / fn;
  }
}

}  // namespace

void FillGaps(std::vector<AMath::DataIO::C3DPointSample>& samples) {
  const size_t count = samples.size();
  size_t k = 0;
  while (k < count) {
    if (samples[k].residual >= 0.0f) {
      ++k;
      continue;
    }
    const size_t a = k;
    size_t b = a;
    while (b + 1 < count && samples[b + 1].residual < 0.0f) ++b;
    // These are copies because a run over the whole track overwrites its own first and last
    // samples.
    AMath::DataIO::C3DPointSample start = samples[a > 0 ? a - 1 : 0];
    AMath::DataIO::C3DPointSample end = samples[b + 1 < count ? b + 1 : count - 1];
    // With both ends equal the interpolation yields a constant, so a run at the start or end holds
    // its neighbour's position.
    if (a == 0 && b + 1 < count) start = end;
    if (b + 1 == count && a > 0) end = start;
    FillRun(samples, a, b, start, end);
    k = b + 1;
  }
}

}  // namespace c3dimport
