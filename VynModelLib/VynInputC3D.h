#pragma once
/// A model's input of a motion-capture file (C3D, or TRC by its ".trc"
/// ending): while the model tree is constructed the file is read once and
/// its header, events, parameter groups, labels, point tracks and analog
/// channels become folders of constant values below the object, so the rest
/// of the model can refer to them by name.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "VynModelLib/C3DImportNames.h"
#include "VynModelLib/ModelLibClasses.h"
#include "VynStd/DataFileBase.h"

namespace AMath::DataIO {
class c3dreader;
}
class AData;
class VynEnumState;
class VynFile;
class VynFloat;
class VynFunButterworthFilter;
class VynFunLinFilterBase;
class VynIntArray;
class VynIntVar;
class VynOutputFloat;
class VynOutputFolder;
class VynChart;
class VynRefFrame;
class VynString;
class VynStringArray;
class VynStringVar;
class VynSwitchVar;
class VynVar;

class VynInputC3D : public VynDataFileBase {
  VYN_RUNTIME_CLASS(VynInputC3D)

  VynInputC3D(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynInputC3D() override;

  /// The settings that shape the import are evaluated now and the file read.
  void AfterCreate() override;

  /// The identifier of a text from the file under the object's settings.
  std::string ConvertName(const std::string& text) const;

  /// Before the filter's values are evaluated: its sample frequency is the
  /// file's frame rate, its cut-off 10 Hz unless the model gives one.
  bool OnEvaluationMomentStart(TEvaluationMoment moment) override;
  /// After the DesignVar values: the imported data is filtered. At Const
  /// the filter indices are checked against the filters present.
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;

  /// The filters of the object: Filter first, then those declared or
  /// referenced inside it, in member order.
  std::vector<VynFunLinFilterBase*> GetFilters() const;
  /// Filters every imported series into its filtered counterpart.
  bool ApplyFilters();

  /// "Save as VynScript": the file read again and written as model text
  /// beside path (a save dialog asks when path is empty); false when
  /// cancelled. A file that cannot be written or read stops with a message
  /// on FileName.
  bool SaveAsVynScript(const std::string& path);

 private:
  /// Reads the file and builds the folders; a file that cannot be read stops
  /// the load with the reader's text.
  void Load();
  /// A reader of the file, opened; its warnings are reported, a failure to
  /// open stops with the reader's text.
  std::unique_ptr<AMath::DataIO::c3dreader> OpenReader();
  void EvaluateEarlyMembers();
  /// The search-and-replace rows; a row that would never end is an error on
  /// SearchAndReplace naming it.
  void ReadNameRules();
  void SetUpFilter();
  /// source filtered along its frames by the filter the index member picks
  /// (none when negative) into target; unfiltered when the filter changes
  /// the sample count.
  void FilterData(VynFloat* source, VynFloat* target, VynIntVar* indexMember);
  /// Raises a message on the index member when the source has too few
  /// samples for a forward-backward filter.
  void CheckFilterLength(VynFunLinFilterBase& filter, const VynFloat& source, const VynIntVar* indexMember);
  int32_t IndexOf(const VynIntVar* member) const;

  // Folder builders (C3DImportFolders.cpp).
  void BuildHeader(const AMath::DataIO::c3dreader& reader);
  void BuildLabels(const AMath::DataIO::c3dreader& reader);
  void BuildGroups(const AMath::DataIO::c3dreader& reader);
  /// Both builders hand the reader's samples back once their folders hold
  /// them, so the record and the folders are not both whole at one time.
  void BuildPoints(AMath::DataIO::c3dreader& reader);
  void BuildAnalog(AMath::DataIO::c3dreader& reader);
  /// The point's interpolation function over the frame times; its Data
  /// (3 x frames) is answered for the filtered positions.
  VynValue* BuildInterpolation(VynFolder* folder, const AMath::DataIO::c3dreader& reader, int32_t frames);
  /// The point's weight function over its residuals.
  void BuildWeight(VynFolder* folder, const std::vector<AMath::DataIO::C3DPointSample>& samples,
                   const AMath::DataIO::c3dreader& reader, int32_t frames);
  bool IsMarker(const AMath::DataIO::c3dreader& reader, size_t i) const;
  /// name made unique among the members of folder.
  std::string UniqueMemberName(VynFolder* folder, const std::string& converted) const;

  VynSwitchVar* readAllData_;
  VynSwitchVar* truncateNames_;
  VynStringVar* makeNameUnique_;
  VynVar* pointsScaleFactor_;
  VynSwitchVar* constructModel_;
  VynSwitchVar* constructChart_;
  VynSwitchVar* constructWeightFun_;
  VynSwitchVar* gapFill_;
  VynSwitchVar* useAllPoints_;
  VynSwitchVar* useCamMask_;
  VynIntArray* markerIndices_;
  VynStringArray* markerLabels_;
  VynStringArray* pointLabels_;
  VynStringArray* pointLabelsOriginal_;
  VynStringArray* analogLabels_;
  VynStringArray* analogLabelsOriginal_;
  VynIntVar* markerFilterIndex_;
  VynIntVar* processedFilterIndex_;
  VynIntVar* analogFilterIndex_;
  VynFunButterworthFilter* filter_;
  VynVar* weightThreshold_;
  VynFloat* weightOutput_;
  VynVar* weightTransitionTime_;
  VynString* searchAndReplace_;
  VynSwitchVar* writeMarkerData_;
  VynFloat* markerScale_;
  VynFloat* markerRGB_;
  VynSwitchVar* markerDraw_;
  VynValue* markerInterPolType_;
  VynIntVar* markerBsplineOrder_;

  c3dimport::ANameRules nameRules_;
  std::string separator_ = "_";
  VynEnumState* usedInterpolType_ = nullptr;
  int usedBsplineOrder_ = 4;
  // The sources the imported outputs record; they fix the outputs' shapes.
  std::unique_ptr<VynVar> pointSample_;
  std::unique_ptr<VynVar> analogSample_;
  std::unique_ptr<VynVar> dummyVar_;
  std::unique_ptr<VynFloat> dummyVec3_;
  std::unique_ptr<VynFloat> dummyVector_;
  std::vector<VynFolder*> pointFolders_;
  struct APointSeries {
    VynOutputFloat* pos;
    VynOutputFloat* posFiltered;
    VynValue* interpolData;
    bool marker;
  };
  std::vector<APointSeries> pointSeries_;
  std::vector<VynOutputFloat*> analogFiltered_;
  std::vector<VynOutputFloat*> analogOutputs_;

  // ---- Marker model and trajectory chart (C3DMarkerModel.cpp) ----
 public:
  /// When a study re-evaluates its design values the data is filtered
  /// again before the marker drivers rebuild their interpolation from it.
  bool OnEvaluationMoment(TEvaluationMoment moment) override;

 private:
  /// Evaluates every member of the picked filters at moment.
  void EvaluateFilterSettings(TEvaluationMoment moment);
  /// One driven segment per marker below Model, fixed to Model.GlobalRef.
  void BuildMarkerModel(const AMath::DataIO::c3dreader& reader);
  /// The marker's positions come from its Pos: the reader's samples are
  /// gone by then.
  void BuildMarkerModelOfMarker(VynFolder* folder, const AData& pos, const char* name,
                                const AMath::DataIO::c3dreader& reader);
  /// One series per marker of the filtered positions.
  void BuildChart();
  void AddMarkerSerie(VynChart* chart, VynOutputFloat* posFiltered);
  /// Every marker segment's Axes0 takes the orientation of Model.GlobalRef.
  void SetMarkerAxes();
  void CopyToMarkerDriver(size_t marker, const AData& filtered);
  /// The marker output files resolve next to the model file defining the object.
  void PlaceMarkerFiles();

  VynRefFrame* globalRef_ = nullptr;
  std::vector<VynValue*> markerDriverData_;
  std::vector<VynValue*> markerSegmentAxes_;
  std::vector<VynFile*> markerFiles_;
  // Set when the study's pre-hook has filtered, so the post-hook of the
  // same moment does not filter twice.
  bool filteredBeforeMoment_ = false;
};
