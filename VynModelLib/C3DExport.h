#pragma once
/// The model text of a motion-capture file for "Save as VynScript": a Header
/// file (counts, frame numbers, events), a Groups file (every group and
/// parameter with its elements), the point and analog data, and with the
/// marker model one driven segment per point and a study over the frames. A
/// main file includes the parts inside a folder named like the input. Every
/// file lies in the folder of the export path, so the includes resolve
/// wherever the process runs.

#include <array>
#include <string>
#include <vector>

#include "VynModelLib/C3DImportNames.h"

namespace AMath::DataIO {
class c3dreader;
}

namespace c3dexport {

/// The files of an export to path. includeBase is the name the main and
/// study files include the others by (the final component of path without a
/// final ".vyn").
struct ExportFiles {
  std::string header;
  std::string groups;
  std::string main;
  std::string markers;
  std::string processed;
  std::string analog;
  std::string study;
  std::string markerList;
  std::string processedList;
  std::string markerMover;
  std::string includeBase;
};

ExportFiles ExportFileNames(const std::string& path);

/// What the export takes from the input object's settings and import.
struct ExportSettings {
  std::string inputName;
  c3dimport::ANameRules nameRules;
  double pointsScale = 1.0;
  bool readAllData = true;
  bool constructModel = true;
  bool markerDraw = true;
  std::array<double, 3> markerScale{0.025, 0.025, 0.025};
  std::array<double, 3> markerRGB{0.65, 0.65, 0.65};
  /// Per point, whether the import put it under Points.Markers.
  std::vector<bool> isMarker;
  /// Name of the interpolation type the import used, and its B-spline order.
  std::string interpolType = "Bspline";
  int bsplineOrder = 4;
};

/// Frames the header declares: lastFrame - firstFrame + 1, 0 when below 1.
int FrameCount(const AMath::DataIO::c3dreader& reader);

std::string HeaderFileText(const AMath::DataIO::c3dreader& reader, const c3dimport::ANameRules& names);
std::string GroupsFileText(const AMath::DataIO::c3dreader& reader, const c3dimport::ANameRules& names);
/// withData: the analog and point files are included; withModel: the marker
/// list is included in a Model folder.
std::string MainFileText(const std::string& inputName, const std::string& includeBase, bool withData, bool withModel);
/// One point folder of a point file: Pos (scaled), Residual, CamMask, Sign.
std::string PointText(const AMath::DataIO::c3dreader& reader, size_t point, const std::string& name, double scale);
std::string AnalogFileText(const AMath::DataIO::c3dreader& reader, const c3dimport::ANameRules& names);
std::string StudyFileText(const AMath::DataIO::c3dreader& reader, const std::string& inputName,
                          const std::string& includeBase);
/// One point folder of a list file, which includes the marker mover.
std::string ListPointText(const AMath::DataIO::c3dreader& reader, size_t point, const std::string& name, bool marker,
                          double scale, const std::string& includeBase);
std::string MarkerMoverText(const ExportSettings& settings);

/// The names the export writes for the points (analog channels): converted
/// labels, without the uniqueness suffixes of the import.
std::vector<std::string> PointNames(const AMath::DataIO::c3dreader& reader, const c3dimport::ANameRules& names);
std::vector<std::string> AnalogNames(const AMath::DataIO::c3dreader& reader, const c3dimport::ANameRules& names);

/// Writes the files of an export in order, reading the data section when
/// the data is exported. Empty on success, else the text of the failure:
/// the file that could not be opened, or the reader's error on the data
/// section (nothing is written after it). A file without frames writes no
/// point, analog, study or model files.
std::string WriteExportFiles(AMath::DataIO::c3dreader& reader, const ExportSettings& settings,
                             const ExportFiles& files);

}  // namespace c3dexport
