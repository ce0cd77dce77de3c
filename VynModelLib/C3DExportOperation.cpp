// "Save as VynScript" of the motion-capture input: the file is read again by
// a reader of its own and written as model text; the object's folders stay
// as the import built them.
#include <filesystem>
#include <string>

#include "VynModelLib/C3DExport.h"
#include "VynModelLib/VynInputC3D.h"
#include "VynScript/FileMessages.h"
#include "VynScript/FileValue.h"
#include "VynScript/ObjectDumpHost.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "base/LogStream.h"
#include "math/dataio/C3DReader.h"

bool VynInputC3D::SaveAsVynScript(const std::string& argument) {
  LogLine(LogChan::SYSTEM.Info, GetCompleteName(this) + " :  Saving C3D data as VynScript...");
  std::string path = argument;
  if (path.empty())
    GetScriptDialogHost().ShowOpenFileDialog(path, "Saving C3D data as VynScript...", false, "vyn", "*.vyn",
                                             "Saving C3D data as VynScript...", 6,
                                             "VynScript (*.vyn)|*.vyn| All Files (*.*)|*.*||");
  if (path.empty()) {
    LogLine(LogChan::SYSTEM.Info, "...saving canceled");
    return false;
  }
  // A folder without a file name (an empty argument joined to the base
  // folder) names nothing to write.
  if (std::filesystem::path(path).filename().empty()) return false;
  const c3dexport::ExportFiles files = c3dexport::ExportFileNames(path);

  // The settings are those the import evaluated; the split into markers is
  // the import's.
  c3dexport::ExportSettings settings;
  settings.inputName = GetName().CStr();
  settings.nameRules = nameRules_;
  pointsScaleFactor_->GetData()->GetDouble(settings.pointsScale, 0);
  settings.readAllData = readAllData_->IsOn();
  settings.constructModel = constructModel_->IsOn();
  settings.markerDraw = markerDraw_->IsOn();
  for (int i = 0; i < 3; ++i) {
    markerScale_->GetData()->GetDouble(settings.markerScale[size_t(i)], i);
    markerRGB_->GetData()->GetDouble(settings.markerRGB[size_t(i)], i);
  }
  for (const APointSeries& series : pointSeries_) settings.isMarker.push_back(series.marker);
  if (usedInterpolType_) settings.interpolType = usedInterpolType_->GetName().CStr();
  settings.bsplineOrder = usedBsplineOrder_;

  const std::unique_ptr<AMath::DataIO::c3dreader> reader = OpenReader();
  const std::string failure = c3dexport::WriteExportFiles(*reader, settings, files);
  if (!failure.empty()) AErrorInFile(GetFileName(), failure.c_str(), 0, int32_t{5}).Report();
  return true;
}
