#pragma once
/// A model's input of a BVH motion file: while the model tree is constructed
/// the file is read once; its counts become the Header folder and every joint
/// a folder of Data with its offset, channel names, scaled motion, processed
/// and filtered copies and an interpolation function over time. Each data
/// update refilters the motion.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "VynModelLib/InputBVHPose.h"
#include "VynModelLib/ModelLibClasses.h"
#include "VynStd/DataFileBase.h"

namespace AMath::DataIO {
class CBVHReader;
class CBVHJoint;
}  // namespace AMath::DataIO
class VynEnumState;
class VynFloat;
class VynFunButterworthFilter;
class VynFunInterpol;
class VynFunLinFilterBase;
class VynIntVar;
class VynObjectPtrVar;
class VynOutputFloat;
class VynOutputFolder;
class VynString;
class VynStringArray;
class VynSwitchVar;
class VynVar;
class VynRefNode;
class VynSeg;
class VynKinLinear;
class VynKinRotational;
class VynKinMeasureOrg;
class VynKinEq;
class VynKinEqDriver;

class VynVirtualMarkerBVH;
class VynRefFrame;

/// What the input keeps of one virtual marker; frame and segment stay null
/// until resolved.
struct BVHMarkerRecord {
  std::string name;
  VynVirtualMarkerBVH* marker = nullptr;
  VynRefFrame* frame = nullptr;
  VynSeg* segment = nullptr;
};

/// What the input keeps of one BVH joint (end sites included).
struct BVHJointRecord {
  std::vector<std::string> channels;
  VynString* channelNames = nullptr;
  VynFloat* motion = nullptr;
  VynFloat* processedMotion = nullptr;
  VynFloat* filteredMotion = nullptr;
  VynFunInterpol* motionFunction = nullptr;
  /// One flag per channel, set for rotations.
  std::vector<bool> rotationBits;
  /// The float value of the joint's model object holding its current
  /// channel values (one per channel, model units); null while the input
  /// has built no model for the joint.
  VynFloat* channelValue = nullptr;
  // The stick-figure model's objects of the joint; null without a model.
  // End sites get the parent segment and their node only, the root no node.
  VynSeg* parentSegment = nullptr;
  VynRefNode* node = nullptr;
  VynSeg* segment = nullptr;
  VynKinLinear* linear = nullptr;
  VynKinRotational* orientation = nullptr;
  VynKinMeasureOrg* dof = nullptr;
  VynKinEqDriver* driver = nullptr;
  /// Degree of freedom per channel (0-2 translations, 3-5 angle slots).
  std::vector<int32_t> dofs;
  int32_t axes[3] = {0, 1, 2};
};

class VynInputBVH : public VynDataFileBase {
  VYN_RUNTIME_CLASS(VynInputBVH)

  VynInputBVH(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynInputBVH() override;

  /// The load options are evaluated now and the file read.
  void AfterCreate() override;
  /// Before the filter's values are evaluated: its sample frequency is the
  /// file's, its cut-off 10 Hz unless the model gives one.
  bool OnEvaluationMomentStart(TEvaluationMoment moment) override;
  /// With the model, the data update waits for the design of every model
  /// object but the segments (their poses are what the update moves).
  void DoLoad_LookUpDependencies() override;
  /// Reprocesses the motion by the model when there is one, refilters it,
  /// then counts the update.
  void UpdateData() override;

  /// Writes the file as three model-text files beside path; false when the
  /// file could not be read or written (reported).
  bool SaveAsVynScript(const std::string& path);

  const std::vector<BVHJointRecord>& GetJointRecords() const { return records_; }
  const std::vector<BVHMarkerRecord>& GetMarkerRecords() const { return markerRecords_; }
  /// For the model construction, which binds the channel values.
  std::vector<BVHJointRecord>& UpdJointRecords() { return records_; }
  VynVar* GetTranslationScale() const { return translationScale_; }
  VynVar* GetRotationScale() const { return rotationScale_; }
  const std::string& GetHierarchyText() const { return hierarchyText_; }
  bool IsCompatibilityMode() const { return compatibility_; }

  /// The filters the indices choose from: Filter first, then the linear
  /// filters declared inside the input, in member order.
  std::vector<VynFunLinFilterBase*> GetFilters() const;

 private:
  void EvaluateLoadOptions();
  /// Reads the file; mode 0 builds the folders, mode 1 writes the export
  /// files named by exportPath. False when an export could not be written.
  bool ReadFile(int mode, const std::string& exportPath = {});
  void ReportReaderMessages(const AMath::DataIO::CBVHReader& reader, bool loaded);
  void ComputeFrameRange(const AMath::DataIO::CBVHReader& reader);
  void FillHeader(const AMath::DataIO::CBVHReader& reader);
  void BuildDataFolder(const AMath::DataIO::CBVHReader& reader);
  void BuildJointFolders(const AMath::DataIO::CBVHJoint& joint, VynFolder* parent);
  void BuildMotionFunction(VynFolder* folder, BVHJointRecord& record);
  int64_t IntOf64(const VynIntVar* value) const;
  void FillMotion(const AMath::DataIO::CBVHReader& reader);
  void FilterData();
  void FilterValue(const VynFloat* source, VynFloat* target, VynFunLinFilterBase* filter, int32_t dimension);
  VynFunLinFilterBase* GetFilterByIndex(int32_t index);
  VynFunLinFilterBase* FilterOf(const VynObjectPtrVar* pointer) const;
  void SetUpFilter();
  // The stick-figure model (BVHInputModel.cpp).
  void ConstructModel(const AMath::DataIO::CBVHJoint& joint, VynSeg* parent, VynFolder* parentFolder, int32_t colour);
  void ConstructDriver(VynFolder* folder, BVHJointRecord& record);
  /// Whether the joint's translation starts at its node (the scaled OFFSET).
  bool TranslatesFromNode(const BVHJointRecord& record) const;
  /// The update of UpdInitialPos: every segment at one frame of the
  /// filtered motion.
  void UpdateInitialPositions();
  /// The pose of the record's segment at imported frame k of source (one
  /// of the record's motion values), on the parent's pose.
  bvhinput::Pose PoseAtFrame(const BVHJointRecord& record, const bvhinput::Pose& parent, uint64_t k,
                             const VynFloat* source) const;
  /// Poses the model frame by frame from Motion: the angles the model
  /// measures, each the solution nearest the previous frame's, become
  /// ProcessedMotion (with RotationFixByModelOnOff On), and the markers'
  /// frames give their Pos. The model keeps the pose it had
  /// (BVHInputProcess.cpp).
  void ProcessByModel();
  /// Resolves each marker's frame and segment once; the markers of each
  /// joint record's segment, by record index.
  std::vector<std::vector<size_t>> MapMarkersToRecords();
  /// One marker in Markers per distinct name of MarkerNames.
  void CreateMarkersFromNames();
  /// At the start of Const: a record per marker of Markers, their time
  /// bases and the folder's frame-number abscissa.
  void SetUpMarkers();

  VynSwitchVar* compatibilityMode_;
  VynVar* translationScale_;
  VynVar* rotationScale_;
  VynIntVar* startFrame_;
  VynIntVar* endFrame_;
  VynVar* startTime_;
  VynSwitchVar* constructModel_;
  VynStringArray* markerNames_;
  VynObjectPtrVar* markerFilter_;
  VynObjectPtrVar* translationalFilter_;
  VynObjectPtrVar* rotationalFilter_;
  VynSwitchVar* addTranslationsToOffset_;
  VynSwitchVar* modelDraw_;
  VynFloat* modelDrawRGBs_;
  VynVar* modelDrawScale_;
  VynValue* interPolType_;
  VynIntVar* bsplineOrder_;
  VynIntVar* initialPosFrameNo_;
  VynIntVar* translationalFilterIndex_;
  VynIntVar* rotationalFilterIndex_;
  VynFunButterworthFilter* filter_;
  VynSwitchVar* rotation2PiFix_;
  VynSwitchVar* rotation1PiFix_;
  VynSwitchVar* rotationFixByModel_;
  VynIntVar* updInitialPos_;
  VynFolder* header_;
  VynOutputFolder* data_;
  VynFolder* model_;
  VynOutputFolder* markers_;

  bool compatibility_ = false;
  int32_t colourCount_ = 1;
  uint64_t framesInFile_ = 0;
  uint64_t firstFrame_ = 0;
  uint64_t lastFrame_ = 0;
  uint64_t frameCount_ = 0;
  double frameTime_ = 0.0;
  std::vector<double> frameNumbers_;
  std::vector<double> times_;
  int32_t usedBsplineOrder_ = 4;
  VynEnumState* usedInterpolType_ = nullptr;
  std::string hierarchyText_;
  std::vector<BVHJointRecord> records_;
  std::vector<BVHMarkerRecord> markerRecords_;
  // The reader's joints of the records, only while the file is read.
  std::vector<const AMath::DataIO::CBVHJoint*> readJoints_;
  // The sources the outputs record; they fix the outputs' per-step shapes.
  std::unique_ptr<VynVar> sample_;
};
