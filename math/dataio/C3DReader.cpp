/*
 * Opens a C3D stream, runs the reading steps in their fixed order and answers lookups in the
 * records they leave behind. OpenStream empties the record lists and RunOpenSteps fills them and
 * the header fields; ReadAllData later uses the same stream and fields to read the samples.
 * Parameters come before the header because they yield the processor type its numbers need. The
 * first error stops a sequence of steps and is returned, while the stream remains with the reader.
 */
#include "math/dataio/C3DReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

#include "base/FileRead.h"
#include "base/TextCodec.h"
#include "math/dataio/DataIOErrors.h"

namespace AMath::DataIO {

// No dimensions give 1, a single value; a dimension of 0 gives 0.
uint64_t C3DParameter::ElementCount() const {
  uint64_t count = 1;
  for (uint8_t d : dimensions) count *= d;
  return count;
}

// Byte data and indexes past the end give 0, so callers that need real values must check type and
// count first.
float C3DParameter::RealAt(size_t i) const {
  if (type == 2) return i < integers.size() ? static_cast<float>(integers[i]) : 0.0f;
  if (type == 4) return i < reals.size() ? reals[i] : 0.0f;
  return 0.0f;
}

// The first dimension is the length of each string: 480 bytes with a first dimension of 16 are 30
// entries. The test for 0 also guards the division.
size_t C3DParameter::EntryCount() const {
  if (dimensions.empty()) return bytes.empty() ? 0 : 1;
  return dimensions[0] == 0 ? 0 : bytes.size() / dimensions[0];
}

// Takes the j-th run of n bytes, for n = 4 and j = 2 bytes 8 to 11. Zero bytes are dropped, blanks
// stay, and an index past the end gives an empty string.
std::string C3DParameter::Entry(size_t j) const {
  const size_t n = dimensions.empty() ? 1 : dimensions[0];
  std::string text;
  for (size_t k = j * n; k < (j + 1) * n && k < bytes.size(); ++k)
    if (bytes[k] != 0) text.push_back(static_cast<char>(bytes[k]));
  return text;
}

c3dreader::c3dreader() = default;

c3dreader::~c3dreader() {
  if (fileOpen == 1 && file) std::fclose(file);
}

t_ErrVal c3dreader::Fail(const t_ErrVal& error) {
  lastError = error;
  return error;
}

// Both ends count, so frames 1 to 100 are 100. A last frame before the first can give no negative
// count.
int64_t c3dreader::FrameCount() const { return std::max<int64_t>(int64_t(lastFrame) - firstFrame + 1, 0); }

// Failure gives 0, so that size checks against the result refuse the data instead of allocating
// for it. The position is restored.
int64_t c3dreader::BytesLeft(FILE* f) {
  const long here = std::ftell(f);
  if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return 0;
  const long end = std::ftell(f);
  std::fseek(f, here, SEEK_SET);
  return end > here ? end - here : 0;
}

t_ErrVal c3dreader::Open(std::u16string_view fileName) {
  if (fileOpen == 1) return Err::FileAlreadyOpened();
  const std::optional<std::string> path = TextCodec::detail::WideToUtf8Exact(fileName);
  std::string mode;
  for (char16_t c : openMode) mode.push_back(static_cast<char>(c));
  // A name that cannot be converted, a path with a NonRegularFileReason and a failed fopen all
  // leave stream null and end in OpenFailed.
  FILE* stream = path && !NonRegularFileReason(*path) ? std::fopen(path->c_str(), mode.c_str()) : nullptr;
  if (!stream) return Fail(Err::OpenFailed());
  return OpenStream(stream);
}

// Takes over the stream in every case: when another is already open, the new one is closed here,
// so the caller must not use it again.
t_ErrVal c3dreader::OpenStream(FILE* stream) {
  if (fileOpen == 1) {
    if (stream) std::fclose(stream);
    return Err::FileAlreadyOpened();
  }
  if (!stream) return Fail(Err::OpenFailed());
  groups.clear();
  parameters.clear();
  events.clear();
  file = stream;
  fileOpen = 1;
  t_ErrVal e = RunOpenSteps();
  if (!e.IsEmpty()) lastError = e;
  return e;
}

// The order matters: the header tells whether there are points and channels to look up labels for,
// and names must be unique before FindParameter searches them.
t_ErrVal c3dreader::RunOpenSteps() {
  if (t_ErrVal e = CheckFormat(file); !e.IsEmpty()) return e;
  if (t_ErrVal e = ReadParameters(file); !e.IsEmpty()) return e;
  if (t_ErrVal e = ReadHeader(file); !e.IsEmpty()) return e;
  if (t_ErrVal e = MakeNamesUnique(); !e.IsEmpty()) return e;
  if (numPoints > 0)
    if (t_ErrVal e = CollectLabelParameters("POINT", pointLabelParameters, numPointLabelParameters); !e.IsEmpty())
      return e;
  if (numAnalogChannels > 0)
    if (t_ErrVal e = CollectLabelParameters("ANALOG", analogLabelParameters, numAnalogLabelParameters); !e.IsEmpty())
      return e;
  // The analog sign is known once the parameters are: the caller's header
  // and export need it before the samples are read.
  if (numAnalogChannels > 0) {
    // A FORMAT with numeric data leaves analogUnsigned alone here; CalibrateBlock reports it as an
    // error when the samples are read.
    const C3DParameter* format = nullptr;
    if (!FindParameter("ANALOG", "FORMAT", format).IsEmpty())
      analogUnsigned = realData;
    else if (format->HasCharData() || format->dimensions.empty() || format->dimensions[0] == 0)
      analogUnsigned = format->Entry(0) == "UNSIGNED" ? 1 : 0;
  }
  return {};
}

// Numbers by the warnings so far, so the caller must push its warning after each call or two names
// get the same number. With no warnings yet, the suffix ends in 1.
void c3dreader::AddSuffix(std::string& name) { name += "_DUPLICATE_ERR" + std::to_string(warnings.size() + 1); }

// Every later instance of a name gets a suffix, numbered in the order of the
// first instances and then of the later ones, in one pass instead of a
// search that restarts after each renaming.
t_ErrVal c3dreader::MakeNamesUnique() {
  std::vector<std::pair<size_t, size_t>> renames;  // (first instance, later instance)
  std::unordered_map<std::string, size_t> firstGroup;
  for (size_t j = 0; j < groups.size(); ++j) {
    auto [it, inserted] = firstGroup.emplace(groups[j].name, j);
    if (!inserted) renames.emplace_back(it->second, j);
  }
  // For the names A, B, B, A the pairs arrive as (1, 2), (0, 3) and are sorted to (0, 3), (1, 2).
  // The stable sort keeps later instances of one name in file order.
  std::stable_sort(renames.begin(), renames.end(), [](auto& a, auto& b) { return a.first < b.first; });
  for (auto [first, j] : renames) {
    PrintMessage("Error: group name %s found twice \n", groups[j].name.c_str());
    AddSuffix(groups[j].name);
    warnings.push_back(Err::GroupNamesRenamed());
  }
  // A repeated id is an error and not renamed, because parameters refer to their group by this
  // number alone.
  std::set<int8_t> ids;
  for (const C3DGroup& g : groups)
    if (!ids.insert(g.id).second) return Err::GroupIdsNotUnique();
  renames.clear();
  // Keyed by group and name, since the same parameter name may occur in different groups.
  std::map<std::pair<int8_t, std::string>, size_t> firstParameter;
  for (size_t j = 0; j < parameters.size(); ++j) {
    auto [it, inserted] = firstParameter.emplace(std::make_pair(parameters[j].group, parameters[j].name), j);
    if (!inserted) renames.emplace_back(it->second, j);
  }
  std::stable_sort(renames.begin(), renames.end(), [](auto& a, auto& b) { return a.first < b.first; });
  for (auto [first, j] : renames) {
    AddSuffix(parameters[j].name);
    warnings.push_back(Err::ParameterNamesRenamed());
  }
  return {};
}

// Collects LABELS, LABELS2, LABELS3 and so on up to the first gap; only a missing LABELS is an
// error. The list points into parameters, so that vector must not grow or be cleared while the
// list is in use.
t_ErrVal c3dreader::CollectLabelParameters(const char* group, std::vector<const C3DParameter*>& list, int& count) {
  for (size_t n = 0;; ++n) {
    const std::string name = n == 0 ? std::string("LABELS") : "LABELS" + std::to_string(n + 1);
    const C3DParameter* found = nullptr;
    t_ErrVal e = FindParameter(group, name.c_str(), found);
    if (!e.IsEmpty()) {
      if (n > 0) return {};
      PrintMessage("%s:LABELS not found in the C3D file.\n", group);
      return e;
    }
    list.push_back(found);
    ++count;
  }
}

// Returns the first match and leaves result untouched on failure. Group ids are stored negative: a
// group with id -3 owns the parameters with group 3.
t_ErrVal c3dreader::FindParameter(const char* groupName, const char* parameterName, const C3DParameter*& result) const {
  auto group = std::find_if(groups.begin(), groups.end(), [&](const C3DGroup& g) { return g.name == groupName; });
  if (group == groups.end()) return Err::GroupNotFound();
  for (const C3DParameter& p : parameters) {
    if (p.group == -group->id && p.name == parameterName) {
      result = &p;
      return {};
    }
  }
  return Err::ParameterNotFound();
}

t_ErrVal c3dreader::ReadAllData(bool checkLabels) {
  if (fileOpen != 1 || !file) return Err::DataReadFailed();
  // Blocks count from 1, so block 11 starts at byte 5120. A start block of 0 skips the seek and is
  // refused by ReadData.
  if (dataStartBlock >= 1 && std::fseek(file, (long(dataStartBlock) - 1) * 512, SEEK_SET) != 0)
    return Err::DataReadFailed();
  if (t_ErrVal e = ReadData(file); !e.IsEmpty()) return e;
  return checkLabels ? CheckLabelsUnique() : t_ErrVal();
}

std::string c3dreader::NonFiniteDataWarning() const {
  if (pointTracks.empty()) return std::string();
  if (!std::isfinite(pointScale))
    return "The point scale (POINT:SCALE) of the file is not a finite number: no marker position is.";
  const size_t frames = pointTracks.front().samples.size();
  // Frames form the outer loop so that the earliest affected frame is reported, whichever point it
  // belongs to. Points with a negative residual are marked invalid and are passed over.
  for (size_t f = 0; f < frames; ++f)
    for (const C3DPointTrack& track : pointTracks) {
      if (f >= track.samples.size()) continue;
      const C3DPointSample& s = track.samples[f];
      if (s.residual < 0.0f || (std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.z))) continue;
      return "Frame " + std::to_string(int64_t(firstFrame) + int64_t(f)) + ", point '" + track.label +
             "': a coordinate is not a finite number, and the point is not marked invalid.";
    }
  return std::string();
}

namespace {
template <class Items>
const std::string* FirstRepeatedLabel(const Items& items) {
  // The keys are views of the labels in items, which must stay unchanged meanwhile. The second
  // pass finds the first repeated label in item order; two empty labels count as a repeat.
  std::unordered_map<std::string_view, int> count;
  for (const auto& item : items) ++count[item.label];
  for (const auto& item : items)
    if (count[item.label] > 1) return &item.label;
  return nullptr;
}
}  // namespace

// Points are checked first, so a file with repeats in both sections reports only the point label.
t_ErrVal c3dreader::CheckLabelsUnique() {
  if (const std::string* label = FirstRepeatedLabel(pointTracks)) {
    PrintMessage("Error: label %s found twice in the 3D point data section\n", label->c_str());
    return Err::PointLabelsNotUnique();
  }
  if (const std::string* label = FirstRepeatedLabel(analogChannels)) {
    PrintMessage("Error: label %s found twice in the analog data section\n", label->c_str());
    return Err::AnalogLabelsNotUnique();
  }
  return {};
}

}  // namespace AMath::DataIO
