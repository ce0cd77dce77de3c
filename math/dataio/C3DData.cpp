// The C3D data section: analog calibration from the ANALOG parameters, the
// labels of points and channels, and the samples frame after frame.
#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "math/dataio/C3DReader.h"
#include "math/dataio/DataIOErrors.h"

namespace AMath::DataIO {

/// Per channel: the offset as stored (integer or real), the scale and the label.
struct c3dreader::AnalogCalibration {
  std::vector<float> realOffset;
  std::vector<int16_t> intOffset;
  std::vector<uint8_t> offsetIsInt;
  std::vector<float> scale;
  std::vector<std::string> label;
  float genScale = 1.0f;
};

namespace {

std::string BlockName(const char* base, int block) {
  return block == 1 ? std::string(base) : base + std::to_string(block);
}

/// The strings of a LABELS parameter, or the error for numeric labels.
t_ErrVal CheckCharParameter(const C3DParameter& p) {
  if (!p.HasCharData() && !p.dimensions.empty() && p.dimensions[0] > 0) return Err::NonCharForChar();
  return {};
}

}  // namespace

t_ErrVal c3dreader::CalibrateBlock(int block, int first, int count, AnalogCalibration& cal) {
  const C3DParameter* p = nullptr;
  const std::string offsetName = BlockName("OFFSET", block);
  if (!FindParameter("ANALOG", offsetName.c_str(), p).IsEmpty() ||
      (p->HasNumericData() && p->ElementCount() < uint64_t(count))) {
    PrintMessage(
        "Warning: ANALOG:%s not found in the file, using a fallback OFFSET value of 0 for all analog channels.\n",
        offsetName.c_str());
  } else if (!p->HasNumericData()) {
    return Err::CharForNumeric();
  } else {
    for (int i = 0; i < count; ++i) {
      const size_t c = size_t(first + i);
      cal.offsetIsInt[c] = p->type == 2;
      if (p->type == 2)
        cal.intOffset[c] = p->integers[size_t(i)];
      else
        cal.realOffset[c] = p->reals[size_t(i)];
    }
  }
  if (!FindParameter("ANALOG", "GEN_SCALE", p).IsEmpty() || (p->HasNumericData() && p->ElementCount() == 0)) {
    PrintMessage("Warning: ANALOG:GEN_SCALE not found in the file, using a fallback GEN_SCALE value of 1.0.\n");
    cal.genScale = 1.0f;
  } else if (!p->HasNumericData()) {
    return Err::CharForNumeric();
  } else {
    cal.genScale = p->RealAt(0);
  }
  const std::string scaleName = BlockName("SCALE", block);
  if (!FindParameter("ANALOG", scaleName.c_str(), p).IsEmpty() ||
      (p->HasNumericData() && p->ElementCount() < uint64_t(count))) {
    PrintMessage(
        "Warning: ANALOG:%s not found in the file, using a fallback SCALE value of 1.0 for all analog channels.\n",
        scaleName.c_str());
  } else if (!p->HasNumericData()) {
    return Err::CharForNumeric();
  } else {
    for (int i = 0; i < count; ++i) cal.scale[size_t(first + i)] = p->RealAt(size_t(i));
  }
  if (FindParameter("ANALOG", "FORMAT", p).IsEmpty()) {
    if (!p->HasCharData() && !p->dimensions.empty() && p->dimensions[0] > 0) return Err::NonCharForChar();
    analogUnsigned = p->Entry(0) == "UNSIGNED" ? 1 : 0;
  } else {
    analogUnsigned = realData;
  }
  return {};
}

t_ErrVal c3dreader::CalibrateAnalog(AnalogCalibration& cal) {
  const size_t n = size_t(numAnalogChannels);
  cal.realOffset.assign(n, 0.0f);
  cal.intOffset.assign(n, 0);
  cal.offsetIsInt.assign(n, 0);
  cal.scale.assign(n, 1.0f);
  cal.label.assign(n, std::string());
  int first = 0;
  for (int b = 1; b <= numAnalogLabelParameters; ++b) {
    const C3DParameter& labels = *analogLabelParameters[size_t(b - 1)];
    if (t_ErrVal e = CheckCharParameter(labels); !e.IsEmpty()) return e;
    const int entries = labels.dimensions.size() >= 2 ? labels.dimensions[1] : int(labels.EntryCount());
    const int count = std::min(numAnalogChannels - first, entries);
    if (t_ErrVal e = CalibrateBlock(b, first, count, cal); !e.IsEmpty()) return e;
    for (int i = 0; i < count; ++i) cal.label[size_t(first + i)] = labels.Entry(size_t(i));
    first += count;
  }
  if (first < numAnalogChannels) {
    // Channels that no label block names keep offset 0 and scale 1.
    const std::string offsetName = BlockName("OFFSET", numAnalogLabelParameters + 1);
    const std::string scaleName = BlockName("SCALE", numAnalogLabelParameters + 1);
    PrintMessage(
        "Warning: ANALOG:%s not found in the file, using a fallback OFFSET value of 0 for all analog channels.\n",
        offsetName.c_str());
    PrintMessage(
        "Warning: ANALOG:%s not found in the file, using a fallback SCALE value of 1.0 for all analog channels.\n",
        scaleName.c_str());
  }
  return {};
}

t_ErrVal c3dreader::LabelPoints() {
  pointTracks.assign(size_t(numPoints), C3DPointTrack{});
  for (int p = 0; p < numPoints; ++p) {
    const size_t block = size_t(p / 255), entry = size_t(p % 255);
    if (block >= pointLabelParameters.size()) continue;
    const C3DParameter& labels = *pointLabelParameters[block];
    if (t_ErrVal e = CheckCharParameter(labels); !e.IsEmpty()) return e;
    if (entry < labels.EntryCount()) pointTracks[size_t(p)].label = labels.Entry(entry);
  }
  return {};
}

namespace {

/// Truncation toward zero; NaN and values outside 32 bits give INT_MIN.
int32_t TruncToInt(float w) {
  if (!(w > -2147483649.0f && w < 2147483648.0f)) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(w);
}

}  // namespace

namespace {

/// About this many bytes of the data section are decoded at a time. Frame by
/// frame, every sample went to another of a few hundred arrays, all written
/// at the same offset within their pages and so into the same few cache
/// sets; a block of frames gives each array a run of samples instead.
constexpr size_t kBlockBytes = size_t(1) << 16;

/// Has the kernel map the pages of an array's reserved storage in one call,
/// instead of one fault per page as the decode first writes them: for a
/// record of a few hundred megabytes the faults cost more than the decode.
/// A hint; where it is refused, pages come one fault at a time as before.
template <class T>
void MapReservedPages(std::vector<T>& v) {
  constexpr uintptr_t kPage = 4096;
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(v.data()) + kPage - 1) & ~(kPage - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(v.data() + v.capacity())) & ~(kPage - 1);
  if (end <= begin || end - begin < (size_t(1) << 18)) return;
  ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
}

}  // namespace

template <class T>
t_ErrVal c3dreader::ReadFrames(FILE* f, const AnalogCalibration& cal) {
  const size_t frames = size_t(FrameCount());
  const size_t channels = size_t(numAnalogChannels);
  const size_t samplesPerFrame = channels == 0 ? 0 : size_t(analogValuesPerFrame) / channels;
  const size_t points = size_t(numPoints);
  const size_t frameValues = points * 4 + samplesPerFrame * channels;
  if (frames == 0 || frameValues == 0) return {};
  const size_t blockFrames = std::clamp<size_t>(kBlockBytes / (frameValues * sizeof(T)), 1, frames);
  std::vector<T> block(blockFrames * frameValues);
  std::vector<C3DPointSample> pointRun(blockFrames);
  std::vector<float> analogRun(blockFrames * samplesPerFrame);
  std::vector<float> offset(channels);
  for (size_t c = 0; c < channels; ++c)
    offset[c] = !cal.offsetIsInt[c]   ? cal.realOffset[c]
                : analogUnsigned == 1 ? float(uint16_t(cal.intOffset[c]))
                                      : float(cal.intOffset[c]);
  const float scale = pointScale, residualScale = std::fabs(pointScale);
  const bool unsignedSamples = analogUnsigned == 1;
  auto decodePoint = [&](const T* v) {
    C3DPointSample s;
    uint32_t w;
    if constexpr (sizeof(T) == 2) {
      s.x = float(v[0]) * scale, s.y = float(v[1]) * scale, s.z = float(v[2]) * scale;
      w = uint16_t(v[3]);
    } else {
      s.x = v[0], s.y = v[1], s.z = v[2];
      w = uint32_t(TruncToInt(v[3]));
    }
    s.cameraMask = uint8_t(w >> 8);
    s.residual = float(w & 0xFF) * residualScale;
    if (s.cameraMask & 0x80) s.cameraMask = 0, s.residual = -1.0f;
    return s;
  };
  auto sampleValue = [unsignedSamples](T a) -> float {
    if constexpr (sizeof(T) == 2)
      return unsignedSamples ? float(uint16_t(a)) : float(a);
    else
      return a;
  };
  for (size_t done = 0; done < frames;) {
    const size_t wanted = std::min(blockFrames, frames - done);
    // Whole frames only: the frames before a short read are kept, as they
    // would have been frame by frame.
    const size_t got = std::fread(block.data(), sizeof(T) * frameValues, wanted, f);
    if constexpr (sizeof(T) == 2)
      ConvertIntegers(block.data(), got * frameValues, processorType);
    else
      ConvertReals(block.data(), got * frameValues, processorType);
    for (size_t p = 0; p < points; ++p) {
      const T* v = block.data() + 4 * p;
      for (size_t k = 0; k < got; ++k, v += frameValues) pointRun[k] = decodePoint(v);
      pointTracks[p].samples.insert(pointTracks[p].samples.end(), pointRun.begin(), pointRun.begin() + got);
    }
    for (size_t c = 0; c < channels; ++c) {
      const T* a = block.data() + 4 * points + c;
      const float o = offset[c], s = cal.scale[c], g = cal.genScale;
      float* out = analogRun.data();
      for (size_t k = 0; k < got; ++k, a += frameValues)
        for (size_t j = 0; j < samplesPerFrame; ++j) *out++ = ((sampleValue(a[j * channels]) - o) * s) * g;
      analogChannels[c].samples.insert(analogChannels[c].samples.end(), analogRun.data(), out);
    }
    if (got < wanted) return Err::DataReadFailed();
    done += got;
  }
  return {};
}

t_ErrVal c3dreader::ReadData(FILE* f) {
  if (dataStartBlock < 1) return Err::DataReadFailed();
  AnalogCalibration cal;
  if (t_ErrVal e = CalibrateAnalog(cal); !e.IsEmpty()) return e;
  analogChannels.assign(size_t(numAnalogChannels), C3DAnalogChannel{});
  for (size_t c = 0; c < analogChannels.size(); ++c) analogChannels[c].label = std::move(cal.label[c]);
  if (t_ErrVal e = LabelPoints(); !e.IsEmpty()) return e;
  if (pointScale == 0.0f) return Err::ZeroScale();
  const bool real = pointScale < 0.0f;
  // A file too short for the frames it declares fails before the samples
  // are allocated.
  const uint64_t frames = uint64_t(FrameCount());
  const uint64_t samplesPerFrame = numAnalogChannels == 0 ? 0 : uint64_t(analogValuesPerFrame / numAnalogChannels);
  const uint64_t values = uint64_t(numPoints) * 4 + samplesPerFrame * uint64_t(numAnalogChannels);
  if (frames * values * (real ? 4 : 2) > uint64_t(BytesLeft(f))) return Err::DataReadFailed();
  // Reserved, not sized: the samples are written once, as they are decoded.
  for (C3DPointTrack& t : pointTracks) t.samples.reserve(frames), MapReservedPages(t.samples);
  for (C3DAnalogChannel& c : analogChannels) c.samples.reserve(frames * samplesPerFrame), MapReservedPages(c.samples);
  return real ? ReadFrames<float>(f, cal) : ReadFrames<int16_t>(f, cal);
}

}  // namespace AMath::DataIO
