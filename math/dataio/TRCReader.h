#pragma once
/// Reader of TRC marker files (tab-separated text) into the C3D record: the
/// header keys become parameters of a group TRC_FORMAT, the marker names the
/// POINT:LABELS, and the rows point tracks without analog channels.

#include <string>
#include <string_view>
#include <vector>

#include "math/dataio/C3DReader.h"

namespace AMath::DataIO {

class c3dreader_trc : public c3dreader {
 public:
  c3dreader_trc();
  ~c3dreader_trc() override;

  t_ErrVal CheckFormat(FILE* f) override;
  t_ErrVal ReadHeader(FILE* f) override;
  t_ErrVal ReadParameters(FILE* f) override;
  t_ErrVal ReadData(FILE* f) override;

  int16_t version = 0;
  std::string dataFormat;
  std::string comment;
  long namesPosition = -1;
  long dataPosition = -1;
  int firstRowFrame = 0;
  float firstRowTime = 0.0f;
  float dataRate = 0.0f;
  float cameraRate = 0.0f;
  int numFrames = 0;
  int numMarkers = 0;
  std::string units;
  float origDataRate = 0.0f;
  int origDataStartFrame = 0;
  int origNumFrames = 0;
  std::vector<std::string> markerNames;

 private:
  t_ErrVal ReadKeys(FILE* f);
  t_ErrVal ReadNames(FILE* f);
  void MakeFormatGroup();
  void MakePointGroup();
  /// The number of markers of a file without names: that of its widest row.
  int WidestRow(FILE* f);
  t_ErrVal ReadRow(const std::vector<std::string_view>& fields, size_t frame);

  /// Reads the next line into fields_ (split at tabs, line end removed);
  /// false at the end of the file.
  bool NextLine(FILE* f);

  char* buffer_ = nullptr;
  size_t capacity_ = 0;
  std::vector<std::string_view> fields_;
};

}  // namespace AMath::DataIO
