/*
 * Writes the channel values of a BVH input's joints, as a mechanical study moves them, in BVH
 * form, and hands over to the general output file when the format switch is off or no BVH input is
 * set. BuildValueList must run first: it collects the columns, prepares the inverse scaling and
 * clears the counters. Each recorded step then passes through WriteRow, which writes one frame and
 * updates the counters. WriteHeader prints those same counters, so a header written before the
 * rows is out of date, and HeaderNeedsRewrite reports that.
 */
#include "VynModelLib/VynOutputBVH.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynInputBVH.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/ObjectPtrValue.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/OperationSettings.h"
#include "VynStd/OutputFileNumbers.h"

VYN_IMPLEMENT_CLASS(VynOutputBVH)

namespace {

using M = AMemberAttributes;

constexpr const char* kVaryingStep =
    "Varying time step size in data cannot be saved into in a BVH formatted file. The BVH file will not be "
    "well-formatted";
constexpr const char* kIllFormed =
    "ERROR - this file does not store data with constant frame time. All frame times are saved below, making this "
    "an ill-formed BVH file.";

// Reads element 0; a null value or one without data gives 0.0.
double First(const VynValue* value) {
  double number = 0.0;
  if (value && value->GetData()) value->GetData()->GetDouble(number, 0);
  return number;
}

// The cast gives null for a member that was not found or is no switch, so callers may pass the
// result of a name lookup unchecked.
void SetOff(VynObject* member) {
  if (auto* value = dynamic_cast<VynSwitchVar*>(member)) SetStateDefault(value, FindGlobalState("Off"));
}

}  // namespace

VynOutputBVH::VynOutputBVH(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynOutputFile(owner, name, std::move(attributes)) {
  bvhReader_ = NewMember<VynObjectPtrVar>({this, "BVHReader", M::Obligatory, M::Const});
  bvhReader_->AddAllowedClass(VynInputBVH::RuntimeClass());
  bvhFormat_ = NewSwitchVarMember({this, "BVHFormatOnOff", M::Optional, M::Const});
  SetStateDefault(bvhFormat_, FindGlobalState("On"));
  // The columns come from the BVH input alone.
  GetValues()->GetMemberAttributes().SetInitialisation(M::Denied);
  GetSearch()->GetMemberAttributes().SetInitialisation(M::Denied);
  SetOff(FindMemberByName(ACollectedStr::Get("ConstSectionSaveOptionsOnOff")));
  SetOff(GetSuppressTimeColumn());
  GetExpectedMembers().Remove(VynValue::RuntimeClass());
}

VynOutputBVH::~VynOutputBVH() = default;

void VynOutputBVH::BuildValueList(VynStudy* study, VynOperation*) {
  // An empty pointer or a target of another class leaves input_ null, which makes the other
  // methods fall back to the plain output format.
  VynObject* target = bvhReader_->GetData()->GetNumberOfElements() > 0 ? bvhReader_->GetData()->At(0).object : nullptr;
  input_ = target && target->IsKindOf(VynInputBVH::RuntimeClass()) ? static_cast<VynInputBVH*>(target) : nullptr;
  std::vector<const BVHJointRecord*> joints;
  if (input_) {
    for (const BVHJointRecord& record : input_->GetJointRecords()) {
      // A joint without a channel value gets neither a column nor an entry in joints, so both
      // lists stay in step and position c means the same joint in the transforms below.
      if (!record.channelValue) continue;
      AddColumn(record.channelValue);
      joints.push_back(&record);
    }
  }
  mechStudy_ =
      study && study->IsKindOf(VynMechStudyBase::RuntimeClass()) ? static_cast<VynMechStudyBase*>(study) : nullptr;
  bvhMode_ = bvhFormat_->IsOn();
  if (bvhMode_ && input_) {
    // Undo the scaling the input applied to the file's numbers.
    const double rotation = First(input_->GetRotationScale());
    const double translation = First(input_->GetTranslationScale());
    auto& transforms = UpdTransforms();
    transforms.assign(joints.size(), {});
    for (size_t c = 0; c < joints.size(); ++c) {
      for (size_t k = 0; k < joints[c]->channels.size(); ++k) {
        // A channel beyond the end of rotationBits counts as a translation.
        const bool isRotation = k < joints[c]->rotationBits.size() && joints[c]->rotationBits[k];
        const double scale = isRotation ? rotation : translation;
        // The scale is captured by value because the function runs when rows are written, long
        // after this local is gone.
        transforms[c].push_back([scale](double value) { return value / scale; });
      }
    }
  }
  runFrames_ = 0;
  framesWritten_ = 0;
  frameTime_ = 0.0;
  lastTime_ = 0.0;
  finishedRuns_.clear();
}

bool VynOutputBVH::HeaderNeedsRewrite() const { return bvhMode_ && input_ && mechStudy_ && framesWritten_ > 0; }

void VynOutputBVH::WriteHeader(std::ostream& os) {
  if (!bvhMode_ || !input_) {
    VynOutputFile::WriteHeader(os);
    return;
  }
  auto frames = [&](int64_t count, double time) {
    os << "Frames: " << count << '\n' << "Frame Time: " << FormatOutputNumber(GetNumberFormat(), time) << '\n';
  };
  os << input_->GetHierarchyText() << "MOTION\n";
  // Each finished run gets its own pair of Frames and Frame Time lines, oldest first, and the run
  // still in progress comes last. With equal steps throughout, that last pair is the only one.
  if (!finishedRuns_.empty()) {
    os << kIllFormed << '\n';
    for (const auto& [time, count] : finishedRuns_) frames(count, time);
  }
  frames(runFrames_, frameTime_);
}

void VynOutputBVH::WriteRow(std::ostream& os) {
  if (!bvhMode_ || !input_) {
    VynOutputFile::WriteRow(os);
    return;
  }
  // Counted before CountFrame, which expects runFrames_ to include the frame just written.
  ++runFrames_;
  WriteFrame(os);
  CountFrame();
}

void VynOutputBVH::WriteFrame(std::ostream& os) const {
  // One blank between values, none before the first, whatever the file's
  // separators say: BVH readers split frames at blanks.
  bool first = true;
  const auto& transforms = const_cast<VynOutputBVH*>(this)->UpdTransforms();
  for (size_t c = 0; c < GetColumns().size(); ++c) {
    const AData* data = GetColumns()[c]->GetData();
    const int32_t count = data ? data->GetNumberOfElements() : 0;
    for (int32_t i = 0; i < count; ++i) {
      double number = 0.0;
      data->GetDouble(number, i);
      // Values without a matching transform are written unscaled.
      if (c < transforms.size() && static_cast<size_t>(i) < transforms[c].size()) number = transforms[c][i](number);
      std::string text = FormatOutputNumber(GetNumberFormat(), number);
      // Leading padding from the number format would add blanks between the values, so it is cut
      // off.
      text.erase(0, text.find_first_not_of(' '));
      os << (first ? "" : " ") << text;
      first = false;
    }
  }
  os << '\n';
}

// Times 0, 0.01, 0.02 and 0.05 show the steps: the second frame sets the frame time to 0.01, the
// third confirms it, and the fourth has d = 0.03, so the run (0.01, 3 frames) is closed and a new
// one starts with one frame and frame time 0.03.
void VynOutputBVH::CountFrame() {
  const double a = mechStudy_ ? First(mechStudy_->GetTime()) : 0.0;
  if (framesWritten_ == 0 && finishedRuns_.empty()) {
    lastTime_ = a;
    frameTime_ = 0.0;
  }
  const double d = a - lastTime_;
  // The first two frames cannot disagree, as they only establish the step. The tolerance is
  // relative to the longer step: at 0.01 a difference of up to 1e-8 passes as equal.
  if (runFrames_ > 1 && framesWritten_ > 1 && std::fabs(d - frameTime_) > std::max(d, frameTime_) * 1e-6) {
    VynErrorInObject_IncompleteCppCodedError(this, kVaryingStep, 4).Report();
    // The current frame is already counted but belongs to the new run, hence the minus one here
    // and the restart at 1.
    finishedRuns_.emplace_back(frameTime_, runFrames_ - 1);
    runFrames_ = 1;
  }
  lastTime_ = a;
  frameTime_ = d;
  ++framesWritten_;
}

void VynOutputBVH::WriteEnd(std::ostream& os) {
  if (!bvhMode_ || !input_) VynOutputFile::WriteEnd(os);
}
