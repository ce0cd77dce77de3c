#pragma once
/// The in-memory record of one motion-capture file: header values, events,
/// parameter groups and parameters, point tracks and analog channels. The C3D
/// and TRC readers fill it; the C3D input object reads it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "math/MathObject.h"

namespace AMath {

/// Common base of the data readers.
class CMathDataObject : public CMathObject {
 public:
  ~CMathDataObject() override = default;
};

}  // namespace AMath

namespace AMath::DataIO {

/// One header event: its time in seconds and a label of at most four characters.
struct C3DEvent {
  float time = 0.0f;
  std::string label;
  uint8_t displayOn = 0;
};

/// One parameter group; id is negative as stored in the file.
struct C3DGroup {
  uint8_t locked = 0;
  int8_t id = 0;
  std::string name;
  std::optional<std::string> description;
};

/// One parameter. Exactly one of bytes, integers and reals holds the elements
/// for types -1 and 1, 2 and 4; character data is stored column-wise, so
/// dimensions (n, m) hold m strings of n characters.
struct C3DParameter {
  uint8_t locked = 0;
  std::string name;
  int8_t group = 0;
  int8_t type = 0;
  int8_t numDimensions = 0;
  std::vector<uint8_t> dimensions;
  std::vector<uint8_t> bytes;
  std::vector<int16_t> integers;
  std::vector<float> reals;
  std::optional<std::string> description;

  /// Product of the dimensions, 1 for a scalar.
  uint64_t ElementCount() const;
  bool HasCharData() const { return type == -1 || type == 1; }
  bool HasNumericData() const { return type == 2 || type == 4; }
  /// Element i as a real (integers converted); 0 past the end.
  float RealAt(size_t i) const;
  /// Number of strings of a character parameter: elements / first dimension.
  size_t EntryCount() const;
  /// String j of a character parameter with NUL characters left out.
  std::string Entry(size_t j) const;
};

/// One point sample; residual -1 marks an invalid sample.
struct C3DPointSample {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float residual = 0.0f;
  uint8_t cameraMask = 0;
};

struct C3DPointTrack {
  std::string label;
  std::vector<C3DPointSample> samples;
};

/// Offset- and scale-corrected samples, samplesPerFrame per 3-D frame.
struct C3DAnalogChannel {
  std::string label;
  std::vector<float> samples;
};

}  // namespace AMath::DataIO
