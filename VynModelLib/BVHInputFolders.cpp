// The read of a BVH file by the input object: the reader's messages, the
// frame range, the Header folder and the Data folder with one folder per
// joint, and the copy of the motion into it.
#include <algorithm>
#include <optional>
#include <string>

#include "VynModelLib/InputBVHExport.h"
#include "VynModelLib/InputBVHMotion.h"
#include "VynModelLib/InputBVHPose.h"
#include "VynModelLib/VynInputBVH.h"
#include "VynModelLib/VynVirtualMarkerBVH.h"
#include "VynScript/ConfigFolder.h"
#include "VynScript/FileMessages.h"
#include "VynScript/FileValue.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnInterpol.h"
#include "VynStd/OperationSettings.h"
#include "VynStd/OutputFloat.h"
#include "VynStd/OutputFolder.h"
#include "base/TextCodec.h"
#include "math/dataio/BVHReader.h"

namespace {

using AMath::DataIO::CBVHJoint;
using AMath::DataIO::CBVHReader;
using M = AMemberAttributes;

// Does nothing when the header has no member of that name or the member is not a value, so a
// header without an entry is tolerated. The callers pass 64-bit counts, which are narrowed to 32
// bits here.
void SetHeaderInt(VynFolder* header, const char* name, int64_t value) {
  auto* member = dynamic_cast<VynValue*>(header->FindMemberByName(ACollectedStr::Get(name)));
  if (member) member->GetData()->SetInt(static_cast<int32_t>(value), 0);
}

void SetHeaderReal(VynFolder* header, const char* name, double value) {
  auto* member = dynamic_cast<VynValue*>(header->FindMemberByName(ACollectedStr::Get(name)));
  if (member) member->GetData()->SetDouble(value, 0);
}

/// The first joint with channels whose motion lacks frames, or null.
const CBVHJoint* JointWithoutFrames(const CBVHJoint& joint, uint64_t frames) {
  // The joint itself is tested before its children, depth first, so the joint reported is the
  // first one in hierarchy order. An end site is passed over, but its children are still searched.
  if (!joint.IsEndSite() && joint.motion.size() < frames) return &joint;
  for (const CBVHJoint* child : joint.children)
    if (const CBVHJoint* found = JointWithoutFrames(*child, frames)) return found;
  return nullptr;
}

// This is more than a lookup: a member that is found is also marked as supplied by the import.
// Returns null when the function has no such member or the member is not a value.
VynValue* FunctionMember(VynFunInterpol* function, const char* name) {
  auto* value = dynamic_cast<VynValue*>(function->FindMemberByName(ACollectedStr::Get(name)));
  if (value) {
    // The import supplies every member; the model gives none of them.
    value->SetCodeInitialisationKind(4);
    value->GetMemberAttributes().SetInitialisation(M::Denied);
  }
  return value;
}

}  // namespace

// Reports what the reader collected, in order: its own error, the errors of single lines, then the
// checks on the hierarchy, the frame time and the motion rows. The reader's error is reported with
// 4 when the file still loaded and with 5 when it did not; line errors and a frame count message
// use 4.
void VynInputBVH::ReportReaderMessages(const CBVHReader& reader, bool loaded) {
  if (reader.errorText) AErrorInFile(GetFileName(), reader.errorText, 0, int32_t{loaded ? 4 : 5}).Report();
  for (const AMath::DataIO::CBVHLineError& error : reader.lineErrors)
    AErrorInFile(GetFileName(), error.text, error.line, int32_t{4}).Report();
  if (!reader.root) AErrorInFile(GetFileName(), "The file holds no ROOT joint.", 0, int32_t{5}).Report();
  // The comparison is negated so that a frame time that is not a number is caught too: NaN > 0.0
  // is false, as it is for zero and negative values.
  if (!(reader.frameTime > 0.0))
    AErrorInFile(GetFileName(), "The frame time of the file is missing or not positive.", 0, int32_t{5}).Report();
  // At least one row is demanded even when the file counts no frames. With a frame count of 0, a
  // joint with channels and an empty motion is still found, because 0 < 1. This agrees with
  // framesInFile_, which is never below 1 either.
  if (const CBVHJoint* joint = JointWithoutFrames(*reader.root, std::max<uint64_t>(reader.frameCount, 1))) {
    const std::string text = "Joint '" + joint->name + "' has no complete row of data in the MOTION section.";
    AErrorInFile(GetFileName(), text.c_str(), 0, int32_t{5}).Report();
  }
  const std::string frames = bvhinput::FrameCountMessage(reader.declaredFrameCount, reader.dataLineCount);
  if (!frames.empty()) AErrorInFile(GetFileName(), frames.c_str(), 0, int32_t{4}).Report();
}

// Turns the start and end frame settings into the range that is imported. It must run before
// BuildDataFolder, which sizes everything by frameCount_ and hands usedInterpolType_ and
// usedBsplineOrder_ to the interpolation functions. Both warnings are attached to the setting
// concerned rather than to the file.
void VynInputBVH::ComputeFrameRange(const CBVHReader& reader) {
  const bvhinput::FrameRange range =
      bvhinput::ComputeFrameRange(reader.frameCount, IntOf64(startFrame_), IntOf64(endFrame_));
  if (range.startWarning)
    VynErrorInObject_IncompleteCppCodedError(
        startFrame_, "Start-frame value is larger than the number of frames. The last frame is selected.", 3)
        .Report();
  if (range.endWarning)
    VynErrorInObject_IncompleteCppCodedError(
        endFrame_, "End-frame value is larger than the number of frames. The last frame is selected.", 3)
        .Report();
  framesInFile_ = std::max<uint64_t>(reader.frameCount, 1);
  firstFrame_ = range.first;
  lastFrame_ = range.last;
  frameCount_ = range.count;
  // A single frame leaves nothing to interpolate between, so the function type becomes constant.
  // With more frames the order is capped at their number: order 8 with 5 frames is used as 5. The
  // inner max matters because a negative order cast to unsigned would be huge and would pass for
  // one that is too large.
  if (frameCount_ == 1) {
    usedInterpolType_ = FindGlobalState("ConstantValue");
  } else if (frameCount_ < uint64_t(std::max(usedBsplineOrder_, 0))) {
    VynErrorInObject_IncompleteCppCodedError(bsplineOrder_,
                                             "The order of the B-spline interpolation cannot exceed the number of data "
                                             "points. The order used internally has been decreased to the amount of "
                                             "data points.",
                                             3)
        .Report();
    usedBsplineOrder_ = static_cast<int32_t>(frameCount_);
  }
}

// Mode 0 rebuilds the Header and Data folders and, if asked for, the model; any other mode writes
// the export files instead. Messages, frame range and hierarchy text are handled in both. The
// result is false only when writing the export files failed.
bool VynInputBVH::ReadFile(int mode, const std::string& exportPath) {
  const AData* rgbs = modelDrawRGBs_->GetData();
  const int dims = rgbs->GetNumberOfDimensions();
  // Accepted are a matrix with three columns, one colour per row, or a plain vector of three
  // numbers as one colour. A 4 by 3 matrix gives 4 colours. Any other shape, such as a vector of
  // two, is replaced by a single row of 0.65 for all three parts.
  if (dims == 2 && rgbs->GetDimension(1) == 3) {
    colourCount_ = rgbs->GetDimension(0);
  } else if (dims == 1 && rgbs->GetNumberOfElements() == 3) {
    colourCount_ = 1;
  } else {
    const int32_t shape[] = {1, 3, ADimensions::kTerminator};
    modelDrawRGBs_->GetData()->SetDimensions(shape);
    for (int i = 0; i < 3; ++i) modelDrawRGBs_->GetData()->SetDouble(0.65, i);
    colourCount_ = 1;
  }
  AFileData* file = GetFileName()->GetData();
  // The path stays empty when there is no file name or when its UTF-8 text cannot be converted;
  // the reader is then given an empty path.
  const std::u16string path = file && file->GetNumberOfElements() > 0
                                  ? TextCodec::Utf8ToWide(file->GetFileName(0).CStr()).value_or(std::u16string())
                                  : std::u16string();
  CBVHReader reader(1, 1);
  const bool loaded = reader.Load(path);
  ReportReaderMessages(reader, loaded);
  ComputeFrameRange(reader);
  bool written = true;
  if (mode == 0) {
    // The records must start empty because BuildJointFolders appends to them and to readJoints_ in
    // step, and FillMotion pairs the two lists by index.
    records_.clear();
    frameTime_ = reader.frameTime;
    SetHeaderInt(header_, "BVHJointsNo", int64_t(reader.jointCount));
    SetHeaderInt(header_, "FramesNo", int64_t(frameCount_));
    SetHeaderInt(header_, "FramesNoInFile", int64_t(framesInFile_));
    SetHeaderReal(header_, "FrameTime", reader.frameTime);
    SetHeaderInt(header_, "FirstFrameNo", int64_t(firstFrame_));
    SetHeaderInt(header_, "LastFrameNo", int64_t(lastFrame_));
    SetHeaderReal(header_, "VideoFrameRate", 1.0 / reader.frameTime);
    BuildDataFolder(reader);
    if (constructModel_->IsOn()) {
      ConstructModel(*reader.root, nullptr, model_, 0);
      if (!compatibility_ && markerNames_->GetData()->GetNumberOfElements() > 0) CreateMarkersFromNames();
    }
    // These pointers lead into the joints of the local reader, which is gone once this method
    // returns, so they are dropped here. FillMotion can therefore run only within BuildDataFolder.
    readJoints_.clear();
  } else {
    const bvhinput::ExportFiles files = bvhinput::ExportFileNames(exportPath);
    // A null result means success; otherwise it is the text of the failure, which is reported and
    // turned into the false return value.
    if (const char* failure = bvhinput::WriteExportFiles(reader, GetName().CStr(), files)) {
      AErrorInFile(GetFileName(), failure, 0, int32_t{4}).Report();
      written = false;
    }
  }
  hierarchyText_ = reader.hierarchyText;
  return written;
}

void VynInputBVH::BuildDataFolder(const CBVHReader& reader) {
  const auto n = static_cast<int32_t>(frameCount_);
  // Frames keep their numbers from the file, and times are counted from those numbers, not from
  // the first imported frame. Cutting off the beginning thus does not shift the motion in time:
  // with first frame 10, a frame time of 0.01 and a start time of 0.5, the first time is 10 * 0.01
  // + 0.5 = 0.6 and the next 0.61.
  frameNumbers_.resize(frameCount_);
  times_.resize(frameCount_);
  double startTime = 0.0;
  startTime_->GetData()->GetDouble(startTime, 0);
  for (uint64_t i = 0; i < frameCount_; ++i) {
    frameNumbers_[i] = double(firstFrame_ + i);
    times_[i] = frameNumbers_[i] * reader.frameTime + startTime;
  }
  data_->GetAbscissa()->AddOutputFloat(sample_.get(), nullptr);
  data_->SelectAbscissa(sample_.get());
  data_->GetAbscissa()->SetStepCountAt(0, n);
  BuildJointFolders(*reader.root, data_);
  // The order matters: the joint folders must have attached their outputs before the steps are
  // allocated, and FillMotion must come after, since it skips a joint whose motion does not
  // already have frames times channels elements.
  data_->AllocateSteps();
  data_->GetAbscissa()->SetStepCounter(0, n - 1);
  VynOutputFloat* abscissa = data_->GetAbscissa()->GetAbscissaOutputs().front();
  // The abscissa of the folder carries frame numbers, not seconds. The times go into the T member
  // of the interpolation functions.
  for (int32_t k = 0; k < n; ++k) {
    data_->StoreAbscissaStep(k);
    abscissa->GetData()->SetDouble(frameNumbers_[size_t(k)], k);
  }
  FillMotion(reader);
}

// Gives 0 if GetInt leaves the result untouched.
int64_t VynInputBVH::IntOf64(const VynIntVar* value) const {
  int result = 0;
  value->GetData()->GetInt(result, 0);
  return result;
}

// Walks the hierarchy parent first and places each child's folder inside its parent's. Every
// joint, end sites included, gets a record, so that records_ and readJoints_ keep the same length
// and order. An end site gets only its OFFSET; FillMotion passes over records without motion.
void VynInputBVH::BuildJointFolders(const CBVHJoint& joint, VynFolder* parent) {
  records_.emplace_back();
  readJoints_.push_back(&joint);
  const size_t index = records_.size() - 1;
  const AMemberAttributes constant(M::Denied, M::Const, M::Normal);
  const AMemberAttributes design(M::Denied, M::DesignVar, M::Normal);
  auto* folder =
      NewMember<VynFolder>(parent, ACollectedStr::Get(bvhinput::JointFolderName(joint.name).c_str()), constant);
  auto* offset = NewMember<VynVec3>(folder, ACollectedStr::Get("OFFSET"), constant);
  for (int k = 0; k < 3; ++k) offset->GetData()->SetDouble(joint.offset[k], k);
  if (!joint.IsEndSite()) {
    // This reference is good only until the recursion at the end: the children append to records_,
    // which may move its elements. Do not use it after that loop.
    BVHJointRecord& record = records_[index];
    record.channels = joint.channels;
    record.rotationBits = bvhinput::ClassifyChannels(joint.channels);
    const auto c = static_cast<int32_t>(joint.channels.size());
    const auto n = static_cast<int32_t>(frameCount_);
    const int32_t channels[] = {c, ADimensions::kTerminator};
    record.channelNames = NewMember<VynString>(folder, ACollectedStr::Get("CHANNELS"), constant, channels);
    for (int32_t i = 0; i < c; ++i) record.channelNames->GetData()->SetString(joint.channels[size_t(i)].c_str(), i);
    if (compatibility_) {
      // Here the arrays are whole matrices with channels first: 6 channels over 100 frames give 6
      // by 100. FillMotion sets channelMajor from the same flag, so the layout and the fill must
      // change together. No processed motion is created in this branch.
      const int32_t shape[] = {c, n, ADimensions::kTerminator};
      record.motion = NewMember<VynFloat>(folder, ACollectedStr::Get("Motion"), constant, shape);
      record.filteredMotion = NewMember<VynFloat>(folder, ACollectedStr::Get("FilteredMotion"), design, shape);
    } else {
      auto* dummy = NewMember<VynFloat>(folder, ACollectedStr::Get("MotionDUMMY"), constant, channels);
      dummy->GetMemberAttributes().SetAppearance(
          M::Hidden,
          "This is a hidden dummy variable that only functions to define size of output containers "
          "(VynOutputFloat) such as 'Motion'");
      // Each output is attached to the dummy, whose length is the number of channels, so one step
      // holds one value per channel.
      const auto output = [&](const char* name, const AMemberAttributes& attributes, const char* description) {
        auto* value = NewMember<VynOutputFloat>(folder, ACollectedStr::Get(name), attributes);
        data_->AttachOutput(value, dummy);
        value->SetDescription(description);
        return value;
      };
      record.motion = output("Motion", constant,
                             "Motion data imported from BVH file and scaled with 'TranslationScale' and "
                             "'RotationScale' depending on the channel type.");
      record.processedMotion = output("ProcessedMotion", design,
                                      "Motion data from 'Motion' processed by the BVH model to improve angle values.");
      // The dependencies form a chain: Motion, then ProcessedMotion, then FilteredMotion, which in
      // turn feeds the Data of the motion function. The last two also depend on the object's
      // update operation.
      record.processedMotion->AddDependency(record.motion);
      record.processedMotion->AddDependencyAndUpdateSource(GetUpdData());
      record.filteredMotion = output("FilteredMotion", design,
                                     "Filtered motion data from 'ProcessedMotion'. Filters are given by "
                                     "'TranslationDataFilter' and 'RotationDataFilter' depending on the channel "
                                     "type.");
      record.filteredMotion->AddDependency(record.processedMotion);
    }
    if (record.filteredMotion != record.motion) record.filteredMotion->AddDependencyAndUpdateSource(GetUpdData());
    BuildMotionFunction(folder, record);
  }
  for (const CBVHJoint* child : joint.children) BuildJointFolders(*child, folder);
}

// Needs record.filteredMotion to exist already, because the function's Data is made dependent on
// it; BuildJointFolders therefore calls this after creating the motion members.
void VynInputBVH::BuildMotionFunction(VynFolder* folder, BVHJointRecord& record) {
  record.motionFunction = NewMember<VynFunInterpol>(folder, ACollectedStr::Get("MotionFunction"),
                                                    AMemberAttributes(M::Denied, M::DesignVar, M::Normal));
  VynValue* type = FunctionMember(record.motionFunction, "Type");
  type->GetData()->GetEnumData()[0] = usedInterpolType_;
  if (usedInterpolType_ == FindGlobalState("Bspline")) {
    VynValue* order = FunctionMember(record.motionFunction, "BsplineOrder");
    for (int i = 0; i < order->GetData()->GetNumberOfElements(); ++i) order->GetData()->SetInt(usedBsplineOrder_, i);
  }
  const auto n = static_cast<int32_t>(frameCount_);
  VynValue* t = FunctionMember(record.motionFunction, "T");
  const int32_t vector[] = {n, ADimensions::kTerminator};
  t->GetData()->SetDimensions(vector);
  for (int32_t k = 0; k < n; ++k) t->GetData()->SetDouble(times_[size_t(k)], k);
  VynValue* data = FunctionMember(record.motionFunction, "Data");
  // One row per channel and one column per frame, matching the n entries of T. Data is only sized
  // here; no values are written.
  const int32_t matrix[] = {static_cast<int32_t>(record.channels.size()), n, ADimensions::kTerminator};
  data->GetData()->SetDimensions(matrix);
  data->AddDependencyAndUpdateSource(GetUpdData());
  data->AddDependency(record.filteredMotion);
}

void VynInputBVH::FillMotion(const CBVHReader&) {
  bvhinput::MotionSettings settings;
  translationScale_->GetData()->GetDouble(settings.translationScale, 0);
  rotationScale_->GetData()->GetDouble(settings.rotationScale, 0);
  settings.fix2Pi = rotation2PiFix_->IsOn();
  settings.fix1Pi = rotation1PiFix_->IsOn();
  settings.channelMajor = compatibility_;
  // The range is put together again from the stored members. Its warning flags are false because
  // ComputeFrameRange has already reported them.
  const bvhinput::FrameRange range{firstFrame_, lastFrame_, frameCount_, false, false};
  std::optional<bvhinput::JumpMismatch> mismatch;
  uint64_t column = 0;
  for (size_t r = 0; r < records_.size() && r < readJoints_.size(); ++r) {
    BVHJointRecord& record = records_[r];
    if (!record.motion) continue;
    AData* motion = record.motion->GetData();
    // The element count is checked before the raw buffer is written, as the fill and the copies
    // below work through plain pointers. For 100 frames and 6 channels it must be 600.
    if (uint64_t(motion->GetNumberOfElements()) != frameCount_ * record.channels.size()) continue;
    bvhinput::FillJointMotion(*readJoints_[r], range, settings, column, motion->GetDoubleData(), &mismatch);
    const size_t count = size_t(motion->GetNumberOfElements());
    // The filtered and, where present, processed motion start out as copies of the imported
    // motion.
    std::copy_n(motion->GetDoubleData(), count, record.filteredMotion->GetData()->GetDoubleData());
    if (record.processedMotion)
      std::copy_n(motion->GetDoubleData(), count, record.processedMotion->GetData()->GetDoubleData());
    // Counts the channels of the joints filled so far, giving each joint its first column: a root
    // with 6 channels starts at 0 and a following joint with 3 channels at 6.
    column += record.channels.size();
  }
  // All joints share one mismatch, so at most one message appears per read, however many joints
  // have such jumps.
  if (mismatch)
    AErrorInFile(GetFileName(),
                 "Error in Euler angle discontinuity filtering. Jumps in third angle do not match jumps in first "
                 "angle. (line# refers to the data section of BHV file)",
                 mismatch->frame, int32_t{4}, mismatch->column)
        .Report();
}

// Gives the marker folder the same frames, times and interpolation as the joint data. It relies on
// the results of an earlier read: frameNumbers_, times_, usedInterpolType_ and usedBsplineOrder_.
void VynInputBVH::SetUpMarkers() {
  // Without a read file there is no time base to give the markers.
  if (!sample_ || frameCount_ == 0) return;
  const auto n = static_cast<int32_t>(frameCount_);
  // The sample output is added only when the abscissa has none, so calling this again does not add
  // a second one.
  if (markers_->GetAbscissa()->GetAbscissaOutputs().empty()) {
    markers_->GetAbscissa()->AddOutputFloat(sample_.get(), nullptr);
    markers_->SelectAbscissa(sample_.get());
  }
  markers_->GetAbscissa()->SetStepCountAt(0, n);
  markerRecords_.clear();
  const bool bspline = usedInterpolType_ == FindGlobalState("Bspline");
  for (VynObject* object : CollectObjectsOfClass(markers_, VynVirtualMarkerBVH::RuntimeClass())) {
    auto* marker = static_cast<VynVirtualMarkerBVH*>(object);
    markerRecords_.push_back({marker->GetName().CStr(), marker, nullptr, nullptr});
    marker->GetPos()->SetDescription("Marker motion generated by the BVH model.");
    marker->GetPosFiltered()->SetDescription("Filtered marker motion. The filter is given by 'MarkerFilter'.");
    VynFunInterpol* function = marker->GetPosInterpol();
    VynValue* type = FunctionMember(function, "Type");
    if (type) type->GetData()->GetEnumData()[0] = usedInterpolType_;
    // Looking a member up marks it given by the import, and an order given
    // with any other type is refused by the function.
    if (VynValue* order = bspline ? FunctionMember(function, "BsplineOrder") : nullptr)
      for (int i = 0; i < order->GetData()->GetNumberOfElements(); ++i) order->GetData()->SetInt(usedBsplineOrder_, i);
    if (VynValue* t = FunctionMember(function, "T")) {
      const int32_t vector[] = {n, ADimensions::kTerminator};
      t->GetData()->SetDimensions(vector);
      for (int32_t k = 0; k < n; ++k) t->GetData()->SetDouble(times_[size_t(k)], k);
    }
    if (VynValue* data = FunctionMember(function, "Data")) {
      // Three rows for the coordinates of the marker position and one column per frame. As with
      // the joints, the matrix is only sized here.
      const int32_t matrix[] = {3, n, ADimensions::kTerminator};
      data->GetData()->SetDimensions(matrix);
    }
  }
  markers_->AllocateSteps();
  markers_->GetAbscissa()->SetStepCounter(0, n - 1);
  VynOutputFloat* abscissa = markers_->GetAbscissa()->GetAbscissaOutputs().front();
  for (int32_t k = 0; k < n; ++k) {
    markers_->StoreAbscissaStep(k);
    abscissa->GetData()->SetDouble(frameNumbers_[size_t(k)], k);
  }
  // Copied after the loop has stored all steps, so that the data count takes the state count
  // reached by then.
  int32_t current = 0;
  markers_->GetAbscissa()->GetStateCountCurrent()->GetData()->GetInt(current, 0);
  markers_->GetAbscissa()->GetStateCountData()->GetData()->SetInt(current, 0);
}
