/*
 * Turns a tab-separated marker text file into the parameters, header values and point tracks of a
 * C3D record. ReadParameters must run first: it rewinds, parses the format line, keys and names in
 * file order, and leaves dataPosition at the first row, where ReadHeader and ReadData both seek.
 * ReadHeader then sets numPoints, by which ReadData sizes its tracks. All reading goes through
 * NextLine, whose fields are views into one shared buffer and last only until its next call.
 */
#include "math/dataio/TRCReader.h"

#include <sys/types.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "math/dataio/DataIOErrors.h"

namespace AMath::DataIO {

namespace {

// The first four names stand in for the key line when the version is neither 3 nor 4, so their
// order must match that of the values in such a file.
constexpr const char* kKeys[] = {"DataRate", "CameraRate",   "NumFrames",          "NumMarkers",
                                 "Units",    "OrigDataRate", "OrigDataStartFrame", "OrigNumFrames"};
// Bytes per stored name, the closing NUL included: ReadNames refuses names of 100 bytes or more,
// so a name of 99 still ends in a NUL.
constexpr size_t kNameSize = 100;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\r' || s.front() == '\n')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

// The whole trimmed field must be an integer, so "12.5" and "12a" fail. A plus sign is dropped
// first because from_chars does not accept one.
bool ParseInt(std::string_view s, int& value) {
  s = Trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

/// A decimal real; NaN in any case is accepted as NaN.
bool ParseReal(std::string_view s, float& value) {
  s = Trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // from_chars leaves value untouched when the number does not fit a float; strtof then supplies
  // infinity for 1e50 or zero for 1e-60.
  if (ec == std::errc::result_out_of_range) value = std::strtof(std::string(s).c_str(), nullptr), ec = {};
  return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

C3DParameter MakeParameter(int8_t group, const char* name, int8_t type, std::vector<uint8_t> dims,
                           const char* description) {
  C3DParameter p;
  p.locked = 1;
  p.name = name;
  p.group = group;
  p.type = type;
  p.numDimensions = static_cast<int8_t>(dims.size());
  p.dimensions = std::move(dims);
  p.description = description;
  return p;
}

C3DParameter Scalar(int8_t group, const char* name, float value, const char* description) {
  C3DParameter p = MakeParameter(group, name, 4, {}, description);
  p.reals = {value};
  return p;
}

C3DParameter Scalar(int8_t group, const char* name, int value, const char* description) {
  C3DParameter p = MakeParameter(group, name, 2, {}, description);
  p.integers = {static_cast<int16_t>(value)};
  return p;
}

/// A text in a NUL-padded buffer of the given size.
C3DParameter Text(int8_t group, const char* name, const std::string& text, size_t size, const char* description) {
  C3DParameter p = MakeParameter(group, name, -1, {static_cast<uint8_t>(size)}, description);
  p.bytes.assign(size, 0);
  // At most size - 1 bytes are copied, so the zero fill leaves a final NUL; size must be from 1 to
  // 255, as its dimension is one byte.
  std::memcpy(p.bytes.data(), text.data(), std::min(text.size(), size - 1));
  return p;
}

}  // namespace

c3dreader_trc::c3dreader_trc() { openMode = u"rt"; }

// getline allocates the buffer with malloc, so free is its counterpart; a null buffer is allowed.
c3dreader_trc::~c3dreader_trc() { std::free(buffer_); }

// getline may move the buffer as it grows, so a call invalidates the views of the call before.
// Empty fields are kept to preserve column positions: "1\t0.01\t\t5" gives four fields, the third
// empty. A blank line gives one empty field, so fields_[0] exists whenever the result is true.
bool c3dreader_trc::NextLine(FILE* f) {
  const ssize_t n = getline(&buffer_, &capacity_, f);
  fields_.clear();
  if (n < 0) return false;
  std::string_view line(buffer_, static_cast<size_t>(n));
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  for (size_t start = 0;;) {
    const size_t tab = line.find('\t', start);
    fields_.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  return true;
}

// Reads from the current position, so the caller must first seek to the start of the file, as
// ReadParameters does.
t_ErrVal c3dreader_trc::CheckFormat(FILE* f) {
  if (!NextLine(f)) return Err::FreadFailed();
  if (Trim(fields_[0]) != "PathFileType") return Err::NotTRC();
  int v = 0;
  if (fields_.size() < 3 || !ParseInt(fields_[1], v)) return Err::FreadFailed();
  version = static_cast<int16_t>(v);
  dataFormat = Trim(fields_[2]);
  if (dataFormat != "(X/Y/Z)") return Err::TRCUnsupportedFormat();
  comment = fields_.size() > 3 ? std::string(Trim(fields_[3])) : std::string();
  return {};
}

t_ErrVal c3dreader_trc::ReadKeys(FILE* f) {
  const size_t numKeys = version == 4 ? 8 : version == 3 ? 5 : 0;
  std::vector<std::string> keys;
  if (numKeys > 0) {
    if (!NextLine(f)) return Err::TRCNotCompliant();
    // The keys are copied because reading the value line below overwrites the buffer their views
    // point into.
    for (std::string_view k : fields_) keys.emplace_back(Trim(k));
  } else {
    keys.assign(kKeys, kKeys + 4);
  }
  if (!NextLine(f)) return Err::TRCNotCompliant();
  // Values sit under their keys, whatever order or padding the file uses.
  auto value = [&](const char* key) -> const std::string_view* {
    for (size_t i = 0; i < keys.size() && i < fields_.size(); ++i)
      if (keys[i] == key) return &fields_[i];
    return nullptr;
  };
  const std::string_view *rate = value("DataRate"), *camera = value("CameraRate"), *frames = value("NumFrames"),
                         *markers = value("NumMarkers");
  if (!rate || !camera || !frames || !markers || !ParseReal(*rate, dataRate) || !ParseReal(*camera, cameraRate) ||
      !ParseInt(*frames, numFrames) || !ParseInt(*markers, numMarkers) || numFrames < 0)
    return Err::TRCNotCompliant();
  if (numKeys >= 5)
    if (const std::string_view* u = value("Units")) units = Trim(*u);
  if (numKeys == 8) {
    if (const std::string_view* v = value("OrigDataRate")) ParseReal(*v, origDataRate);
    if (const std::string_view* v = value("OrigDataStartFrame")) ParseInt(*v, origDataStartFrame);
    if (const std::string_view* v = value("OrigNumFrames")) ParseInt(*v, origNumFrames);
  }
  return {};
}

t_ErrVal c3dreader_trc::ReadNames(FILE* f) {
  namesPosition = std::ftell(f);
  if (!NextLine(f) || fields_.size() < 2 || Trim(fields_[0]) != "Frame#" || Trim(fields_[1]) != "Time")
    return Err::TRCNotCompliant();
  markerNames.clear();
  for (size_t i = 2; i < fields_.size(); ++i) {
    const std::string_view name = Trim(fields_[i]);
    // A name heads three columns, X, Y and Z, and the blanks beside it are skipped. Names are tied
    // to columns by order alone: the second name owns fields 5 to 7 of a row.
    if (name.empty()) continue;
    if (name.size() >= kNameSize) return Err::TRCNotCompliant();
    markerNames.emplace_back(name);
  }
  // The coordinate names (X1 Y1 Z1 ...) are not needed; blank lines before
  // the first row are skipped.
  if (!NextLine(f)) return Err::TRCNotCompliant();
  for (;;) {
    // The offset is taken before each read, so the loop ends with the start of the first non-blank
    // line, and the seek below undoes having read it.
    dataPosition = std::ftell(f);
    if (!NextLine(f)) break;
    if (fields_.size() > 1 || !Trim(fields_[0]).empty()) break;
  }
  std::fseek(f, dataPosition, SEEK_SET);
  return {};
}

int c3dreader_trc::WidestRow(FILE* f) {
  size_t widest = 0;
  for (int row = 0; row < numFrames && NextLine(f); ++row) {
    size_t used = fields_.size();
    while (used > 2 && Trim(fields_[used - 1]).empty()) --used;
    // Two fields are frame and time; the + 2 rounds up, so a partly filled marker counts: 6 used
    // fields leave 4 coordinates, and (4 + 2) / 3 = 2 markers.
    widest = std::max(widest, used < 2 ? 0 : (used - 2 + 2) / 3);
  }
  std::fseek(f, dataPosition, SEEK_SET);
  return static_cast<int>(widest);
}

void c3dreader_trc::MakeFormatGroup() {
  groups.push_back({1, -1, "TRC_FORMAT", std::string("Parameters associated with the TRC data format.")});
  parameters.push_back(Scalar(1, "Version", int(version), "TRC-format version number."));
  parameters.push_back(Text(1, "DataTypeString", dataFormat, kNameSize, "Data format text of the TRC header line."));
  // The limit of 255 is what a one-byte dimension can hold: a comment of 300 characters keeps its
  // first 254 and a NUL.
  parameters.push_back(
      Text(1, "Comment", comment, std::min<size_t>(comment.size() + 1, 255), "Comment text of the TRC header line."));
  const size_t numKeys = version == 4 ? 8 : version == 3 ? 5 : 0;
  if (numKeys == 0) return;
  parameters.push_back(Scalar(1, "DataRate", dataRate, "TRC-format data rate."));
  parameters.push_back(Scalar(1, "CameraRate", cameraRate, "TRC-format camera rate."));
  parameters.push_back(Scalar(1, "NumFrames", numFrames, "The number of frames in the file."));
  parameters.push_back(Scalar(1, "NumMarkers", numMarkers, "The number of markers in the file."));
  parameters.push_back(Text(1, "Units", units, kNameSize, "Translation unit."));
  if (numKeys < 8) return;
  parameters.push_back(Scalar(1, "OrigDataRate", origDataRate,
                              "The original data rate. If different from DataRate, the file is resampled."));
  parameters.push_back(Scalar(1, "OrigDataStartFrame", origDataStartFrame,
                              "The original data rate. If different from 1, the file is resampled."));
  parameters.push_back(Scalar(1, "OrigNumFrames", origNumFrames,
                              "The original data rate. If different from NumFrames, the file is resampled."));
}

void c3dreader_trc::MakePointGroup() {
  groups.push_back({1, -2, "POINT", std::string("Group for 3D points")});
  // Blocks of 255 names, as LABELS, LABELS2, ... of a C3D file.
  for (size_t first = 0, block = 1; first < markerNames.size() || block == 1; first += 255, ++block) {
    // A dimension is one byte, so 300 names give LABELS with 255 and LABELS2 with 45. Without
    // names the first pass still runs with a count of 0, so LABELS exists in either case.
    const size_t count = std::min<size_t>(255, markerNames.size() - first);
    const std::string name = block == 1 ? std::string("LABELS") : "LABELS" + std::to_string(block);
    C3DParameter p =
        MakeParameter(2, "", -1, {uint8_t(kNameSize), uint8_t(count)}, "Point labels from original data file");
    p.name = name;
    p.bytes.assign(kNameSize * count, 0);
    for (size_t i = 0; i < count; ++i)
      std::memcpy(&p.bytes[i * kNameSize], markerNames[first + i].data(), markerNames[first + i].size());
    parameters.push_back(std::move(p));
  }
  parameters.push_back(Text(2, "UNITS", units, kNameSize, "Units from original data file"));
  parameters.push_back(Scalar(2, "USED", numMarkers, "Number of points used"));
  parameters.push_back(Scalar(2, "FRAMES", numFrames, "Number of video frames"));
  parameters.push_back(Scalar(2, "SCALE", 1.0f, "Point scale factor (always 1.0 for TRC files)"));
  parameters.push_back(Scalar(2, "DATA_START", 1, "First record of video/analog data (always 1 for TRC files)"));
  parameters.push_back(Scalar(2, "RATE", dataRate, "Data (video) frame rate"));
}

t_ErrVal c3dreader_trc::ReadParameters(FILE* f) {
  if (std::fseek(f, 0, SEEK_SET) != 0) return Err::FreadFailed();
  if (t_ErrVal e = CheckFormat(f); !e.IsEmpty()) return e;
  if (t_ErrVal e = ReadKeys(f); !e.IsEmpty()) return e;
  if (t_ErrVal e = ReadNames(f); !e.IsEmpty()) return e;
  // Rows, and samples per row, are checked against what the file can hold
  // before anything is sized by them.
  const int64_t left = BytesLeft(f);
  // A row takes at least two bytes, a character and its line end, which the last row may lack:
  // 1000 bytes left allow 501 rows.
  if (numFrames > left / 2 + 1) return Err::TRCNotCompliant();
  const int declared = numMarkers;
  if (markerNames.empty()) {
    numMarkers = WidestRow(f);
    for (int i = 0; i < numMarkers; ++i) markerNames.push_back("Unlabel#" + std::to_string(i + 1));
  } else {
    numMarkers = static_cast<int>(markerNames.size());
  }
  if (declared != numMarkers)
    PrintMessage("Warning: the TRC file declares %d markers but names %d; %d are read.\n", declared, numMarkers,
                 numMarkers);
  // The product is widened to 64 bits so that it cannot overflow. The bound limits what ReadData
  // allocates, yet leaves room for rows with omitted trailing fields.
  if (int64_t(numMarkers) * numFrames > 8 * left + 65536) return Err::TRCNotCompliant();
  MakeFormatGroup();
  MakePointGroup();
  return {};
}

t_ErrVal c3dreader_trc::ReadHeader(FILE* f) {
  if (dataPosition <= 0) return Err::TRCNotCompliant();
  if (std::fseek(f, dataPosition, SEEK_SET) != 0) return Err::TRCNotCompliant();
  if (numFrames > 0 && (!NextLine(f) || fields_.size() < 2 || !ParseInt(fields_[0], firstRowFrame) ||
                        !ParseReal(fields_[1], firstRowTime)))
    return Err::TRCNotCompliant();
  numPoints = numMarkers;
  frameRate = dataRate;
  const float product = dataRate * firstRowTime;
  // The first frame number comes from the first row's time: a rate of 100 and a time of 0.5 give
  // 50. A non-finite or huge product gives 0, since lround has no defined result beyond the range
  // of long.
  const long rounded = std::isfinite(product) && std::fabs(product) < 1e9f ? std::lround(product) : 0;
  firstFrame = static_cast<int16_t>(static_cast<uint16_t>(rounded & 0xFFFF));
  lastFrame = firstFrame + numFrames - 1;
  pointScale = -1.0f;
  realData = 1;
  analogSamplesPerFrame = 0;
  analogValuesPerFrame = 1;
  numAnalogChannels = 0;
  dataStartBlock = 0;
  numEvents = 0;
  events.clear();
  return {};
}

t_ErrVal c3dreader_trc::ReadRow(const std::vector<std::string_view>& fields, size_t frame) {
  for (size_t m = 0; m < pointTracks.size(); ++m) {
    C3DPointSample& s = pointTracks[m].samples[frame];
    float xyz[3];
    bool valid = true;
    for (size_t k = 0; k < 3; ++k) {
      const size_t i = 2 + 3 * m + k;
      const std::string_view field = i < fields.size() ? Trim(fields[i]) : std::string_view();
      if (field.empty()) {
        // The remaining coordinates are still parsed, so a malformed number rejects the file even
        // when the marker is already invalid; the unset xyz[k] is not read.
        valid = false;
        continue;
      }
      if (!ParseReal(field, xyz[k])) return Err::TRCNotCompliant();
      if (std::isnan(xyz[k])) valid = false;
    }
    // A marker with a blank, absent or NaN coordinate is kept as zeros with a residual of -1, the
    // C3D mark of an invalid point, so that each track has one sample per frame.
    if (valid)
      s = {xyz[0], xyz[1], xyz[2], 0.0f, 0};
    else
      s = {0.0f, 0.0f, 0.0f, -1.0f, 0};
  }
  return {};
}

t_ErrVal c3dreader_trc::ReadData(FILE* f) {
  pointTracks.assign(size_t(numPoints), C3DPointTrack{});
  for (size_t m = 0; m < pointTracks.size(); ++m) {
    pointTracks[m].label = m < markerNames.size() ? markerNames[m] : std::string();
    pointTracks[m].samples.resize(size_t(numFrames));
  }
  if (dataPosition <= 0 || std::fseek(f, dataPosition, SEEK_SET) != 0) return Err::TRCNotCompliant();
  for (size_t frame = 0; frame < size_t(numFrames);) {
    if (!NextLine(f)) return Err::TRCNotCompliant();
    // A blank line uses up no frame. Rows are stored in file order, whatever their frame number
    // says, and too few rows make the read fail.
    if (fields_.size() == 1 && Trim(fields_[0]).empty()) continue;
    if (t_ErrVal e = ReadRow(fields_, frame); !e.IsEmpty()) return e;
    ++frame;
  }
  return {};
}

}  // namespace AMath::DataIO
