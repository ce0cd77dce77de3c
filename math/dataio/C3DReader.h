#pragma once
/// Reader of C3D motion-capture files into the record of C3DRecord.h. Open
/// reads everything but the data section; ReadAllData reads the samples.
/// Every outcome is a returned t_ErrVal (empty on success); nothing throws,
/// and no file, however malformed, makes a step read outside its buffers or
/// allocate more than the file's own size can hold.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "math/ErrVal.h"
#include "math/dataio/C3DRecord.h"

namespace AMath::DataIO {

class c3dreader : public CMathDataObject {
 public:
  c3dreader();
  c3dreader(const c3dreader&) = delete;
  c3dreader& operator=(const c3dreader&) = delete;
  ~c3dreader() override;

  virtual t_ErrVal CheckFormat(FILE* f);
  virtual t_ErrVal ReadHeader(FILE* f);
  virtual t_ErrVal ReadParameters(FILE* f);
  virtual t_ErrVal ReadData(FILE* f);

  /// Opens the file (a UTF-16 path) and reads header, events and parameters.
  t_ErrVal Open(std::u16string_view fileName);
  /// Open on a stream the caller already opened (a memory stream, say); the
  /// reader takes it over and closes it on destruction.
  t_ErrVal OpenStream(FILE* stream);
  /// Reads the data section into pointTracks and analogChannels.
  t_ErrVal ReadAllData(bool checkLabels);
  /// After ReadAllData: a warning when the point scale, or a coordinate of
  /// a point not marked invalid (negative residual), is NaN or infinite,
  /// naming the scale or the first such frame and point; "" otherwise.
  std::string NonFiniteDataWarning() const;
  /// The parameter groupName:parameterName (case-sensitive).
  t_ErrVal FindParameter(const char* groupName, const char* parameterName, const C3DParameter*& result) const;

  /// Converts 16-bit integers and 32-bit reals of the file's processor type
  /// (84 PC, 85 DEC, 86 MIPS) to the host's, in place.
  t_ErrVal ConvertIntegers(int16_t* values, size_t n, uint8_t type);
  static t_ErrVal ConvertReals(float* values, size_t n, uint8_t type);

  FILE* file = nullptr;
  uint8_t processorType = 0;
  int analogUnsigned = 0;
  int fileOpen = 0;
  std::u16string openMode = u"rb";
  int numPoints = 0;
  int analogSamplesPerFrame = 0;
  int firstFrame = 0;
  int lastFrame = 0;
  float pointScale = 0.0f;
  int dataStartBlock = 0;
  int analogValuesPerFrame = 0;
  float frameRate = 0.0f;
  int numEvents = 0;
  std::vector<C3DEvent> events;
  int numAnalogChannels = 0;
  int realData = 0;
  std::vector<C3DParameter> parameters;
  std::vector<C3DGroup> groups;
  std::vector<C3DPointTrack> pointTracks;
  std::vector<C3DAnalogChannel> analogChannels;
  int numPointLabelParameters = 0;
  std::vector<const C3DParameter*> pointLabelParameters;
  int numAnalogLabelParameters = 0;
  std::vector<const C3DParameter*> analogLabelParameters;
  t_ErrVal lastError;
  std::vector<t_ErrVal> warnings;

 protected:
  /// Frames the header declares; 0 when lastFrame lies below firstFrame.
  int64_t FrameCount() const;
  /// Bytes from the current position to the end of the stream (0 on failure).
  static int64_t BytesLeft(FILE* f);
  /// Stores a failure of a reading step in lastError and returns it.
  t_ErrVal Fail(const t_ErrVal& error);

 private:
  t_ErrVal RunOpenSteps();
  t_ErrVal MakeNamesUnique();
  t_ErrVal CollectLabelParameters(const char* group, std::vector<const C3DParameter*>& list, int& count);
  t_ErrVal CheckLabelsUnique();
  void AddSuffix(std::string& name);

  // Parameter section reading.
  t_ErrVal ReadParameterRecords(FILE* f, int64_t fileSize, int64_t dataStart);
  t_ErrVal ReadGroupRecord(FILE* f, int8_t nameLength, int8_t id, int64_t end);
  t_ErrVal ReadParameterRecord(FILE* f, int8_t nameLength, int8_t group, int64_t end);
  t_ErrVal ReadDescription(FILE* f, int64_t end, std::optional<std::string>& description);
  t_ErrVal ReadOffsetWord(FILE* f, int64_t& next);

  // Data section reading.
  struct AnalogCalibration;
  t_ErrVal CalibrateAnalog(AnalogCalibration& cal);
  t_ErrVal CalibrateBlock(int block, int first, int count, AnalogCalibration& cal);
  t_ErrVal LabelChannels(const AnalogCalibration& cal);
  t_ErrVal LabelPoints();
  template <class T>
  t_ErrVal ReadFrames(FILE* f, const AnalogCalibration& cal);
};

}  // namespace AMath::DataIO
