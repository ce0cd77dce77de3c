/*
 * Exports the motion of chosen segments and the forces acting on them as a text or XML stream.
 * Evaluation at Const turns segments and a frame declared the deprecated way into the regular
 * members; Prepare then fixes the study, the segment list and the export frame for a run.
 * WriteHeader must come next, because it sets the format, gravity mode, name cache and sample
 * counter that WriteRow and WriteEnd rely on. In each row, positions, directions and axes pass
 * through the three frame helpers, which copy their input unchanged when no export frame is set.
 */
#include "VynModelLib/VynMechOutputFile.h"

#include <algorithm>
#include <memory>
#include <string>

#include "VynModelLib/ForceExportWriter.h"
#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/ObjectPtrValue.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/SystemFolderPick.h"
#include "VynStd/OperationSettings.h"
#include "base/StrUtil.h"
#include "math/Rotation3x3.h"

VYN_IMPLEMENT_CLASS(VynMechOutputFileBase)
VYN_IMPLEMENT_CLASS(VynMechOutputFileEquilEqExport)
VYN_IMPLEMENT_CLASS(VynMechOutputFileForceExport)

namespace {

using M = AMemberAttributes;

// WriteEnd spells this tag out again in its closing line, so the two must be changed together.
constexpr const char* kRoot = "OsmiraForceExport";
constexpr const char* kImplicitSegments =
    "Implicit definition of segments (as Expected Members) is deprecated, please use pointer array objects: Segments "
    "and MeshRefFrames.";
constexpr const char* kImplicitFrame =
    "Implicit definition of target ref. frame is deprecated (as Expected Member), please use a pointer object: "
    "RefFrame.";
constexpr const char* kLengths = "MeshRefFrames and Segments should have the same length";
// Filled with the mesh frame's complete name first, then the segment's.
constexpr const char* kNotSubnode = "\"%s\" is not a subnode of \"%s\".";
constexpr const char* kNoRefFrame =
    "RefFrame member was not initialized. Global reference frame will be used for outputting forces.";
constexpr const char* kNoStudy =
    "VynMechOutputFileForceExport does only export data associated with VynMechStudy. No data was outputted in this "
    "case. \nThis file was either written before a mechnical study has been active during an operation. The output "
    "file will contain data from the latest active mechanical study.\n";
constexpr const char* kGravityMoved =
    "\nGravity vector is moved to the time sample section \nbecause a user-defined coordinate system, which may be "
    "moving, is used as reference.\nThis can either the export frame of reference or the inertial frame of the "
    "study.";
constexpr const char* kStepStart = "===================== Start of time-step =====================";
constexpr const char* kStepEnd = "====================== End of time-step ======================";
constexpr double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// The switch counts as Off until the model sets it, so each feature built on it has to be asked
// for.
VynSwitchVar* NewOffSwitch(VynFolder* owner, const char* name) {
  VynSwitchVar* member = NewSwitchVarMember({owner, name, M::Optional, M::Const});
  SetStateDefault(member, FindGlobalState("Off"));
  return member;
}

// A null class adds no restriction on what the array may point to; the two force filters use it
// that way.
VynObjectPtrArray* NewPointers(VynFolder* owner, const char* name, const VynRuntimeClass* accepted) {
  VynObjectPtrArray* member = NewObjectPtrArrayMember({owner, name, M::Optional, M::Const});
  if (accepted) member->AddAllowedClass(accepted);
  return member;
}

// Missing data counts as zero elements and a negative count is clamped to zero, so loops over the
// result simply do not run.
int32_t CountOf(const VynValue* value) {
  const AData* data = value->GetData();
  return data ? std::max(data->GetDimensions()->GetElementCount(), 0) : 0;
}

// An index outside the array gives null instead of an error. WriteSegmentHeader depends on this
// when there are fewer mesh frames than segments.
VynObject* PointerAt(const VynValue* value, int32_t i) {
  if (i < 0 || i >= CountOf(value)) return nullptr;
  return static_cast<const AObjectPtrData*>(value->GetData())->At(i).object;
}

// Unlike PointerAt this checks no range: the value must already have data sized to hold index i,
// which is why callers set the count first.
void SetPointer(VynValue* value, int i, VynObject* object) {
  TObjectPtrData element;
  element.object = object;
  static_cast<AObjectPtrData*>(value->GetData())->SetAt(element, i);
}

bool HoldsPointerTo(const VynValue* value, const VynObject* object) {
  for (int32_t i = 0; i < CountOf(value); ++i) {
    if (PointerAt(value, i) == object) return true;
  }
  return false;
}

// The walk starts at the object itself, so an object counts as owned by itself and a segment can
// serve as its own mesh frame. A null object gives false.
bool IsOwnedBy(const VynObject* object, const VynObject* ancestor) {
  for (const VynObject* o = object; o != nullptr; o = o->GetOwner()) {
    if (o == ancestor) return true;
  }
  return false;
}

// Written for every force of every step: the class names are gathered
// first so that the path is built in one allocation, not one per owner.
std::string ClassPath(const VynObject* object) {
  static const std::string kNone;
  std::vector<const std::string*> names;
  size_t length = 0;
  for (const VynObject* o = object; o != nullptr; o = o->GetOwner()) {
    const VynRuntimeClass* record = o->GetRuntimeClass();
    names.push_back(record ? &record->ClassName : &kNone);
    // The extra one is room for the dot. Names of 4 and 3 characters reserve 9, and the joined
    // path takes 8.
    length += names.back()->size() + 1;
  }
  std::string path;
  path.reserve(length);
  // Owners were gathered from the inside out; the reverse walk puts the outermost class first.
  for (auto name = names.rbegin(); name != names.rend(); ++name) {
    if (name != names.rbegin()) path += '.';
    path += **name;
  }
  return path;
}

}  // namespace

VynMechOutputFileBase::VynMechOutputFileBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynOutputFileBase(owner, name, std::move(attributes), int32_t{kCFileWriter}) {}

VynMechOutputFileBase::~VynMechOutputFileBase() = default;

VynMechOutputFileForceExport::VynMechOutputFileForceExport(VynFolder* owner, ACollectedStr name,
                                                           AMemberAttributes attributes, bool)
    : VynMechOutputFileBase(owner, name, std::move(attributes)) {
  useRefFrame_ = NewOffSwitch(this, "UseRefFrameOnOff");
  allSegments_ = NewOffSwitch(this, "AllSegmentsInStudyOnOff");
  xmlFormat_ = NewOffSwitch(this, "XMLformatOnOff");
  refFrame_ = NewMember<VynObjectPtrVar>({this, "RefFrame", M::Optional, M::Const});
  segmentsMember_ = NewPointers(this, "Segments", VynSeg::RuntimeClass());
  meshRefFrames_ = NewPointers(this, "MeshRefFrames", VynRefFrame::RuntimeClass());
  forceExclude_ = NewPointers(this, "ForceObjectExclude", nullptr);
  forceList_ = NewPointers(this, "ForceObjectList", nullptr);
  // Segments are evaluated after the switch, the mesh frames after them.
  segmentsMember_->AddDependency(useRefFrame_);
  meshRefFrames_->AddDependency(segmentsMember_);
  // These two entries keep the deprecated form usable, where segments and a frame are declared
  // inside the export. The picks created below find them, and OnEvaluationMomentStart moves them
  // into the pointer members.
  GetExpectedMembers().Add(VynRefFrame::RuntimeClass(), 0, 0, 0);
  GetExpectedMembers().Add(VynSeg::RuntimeClass(), 0, 0, 0);
  framePick_ = new VynPick<VynRefFrame, VynPick_PickPolicy<VynRefFrame>>(this);
  segmentPick_ = new VynPick<VynSeg, VynPick_PickPolicy<VynSeg>>(this);
}

VynMechOutputFileForceExport::~VynMechOutputFileForceExport() = default;

// The base class runs first and its result is returned unchanged, whatever the conversion below
// does.
bool VynMechOutputFileForceExport::OnEvaluationMomentStart(TEvaluationMoment moment) {
  const bool handled = VynMechOutputFileBase::OnEvaluationMomentStart(moment);
  if (moment != M::Const) return handled;
  segmentPick_->Refresh();
  const size_t picked = segmentPick_->Size();
  // An explicit Segments member wins: segments declared inside the export are then ignored, and
  // implicitSegments_ is not filled.
  if (picked > 0 && !segmentsMember_->IsDefinedInModel()) {
    VynErrorInObject_IncompleteCppCodedError(this, kImplicitSegments, 3).Report();
    // Both arrays are sized before the loop because SetPointer writes by index without growing
    // them.
    segmentsMember_->GetData()->SetScalarCount(static_cast<int32_t>(picked));
    meshRefFrames_->GetData()->SetScalarCount(static_cast<int32_t>(picked));
    implicitSegments_.clear();
    for (size_t i = 0; i < picked; ++i) {
      VynSeg* segment = segmentPick_->GetAt(i);
      implicitSegments_.push_back(segment);
      SetPointer(segmentsMember_, static_cast<int>(i), segment);
      // Each segment becomes its own mesh frame, which stands for no offset and no rotation
      // between mesh and segment.
      SetPointer(meshRefFrames_, static_cast<int>(i), segment);
    }
    segments_ = implicitSegments_;
  }
  if (!refFrame_->IsDefinedInModel()) {
    framePick_->Refresh();
    if (framePick_->Size() > 0) {
      VynErrorInObject_IncompleteCppCodedError(this, kImplicitFrame, 3).Report();
      refFrame_->GetData()->SetScalarCount(1);
      // Just the first frame found is used; any further ones are ignored.
      SetPointer(refFrame_, 0, framePick_->GetAt(0));
    }
  }
  return handled;
}

// Mesh frames and segments are paired by index, so the lengths must agree before the pairs are
// compared. Each mesh frame must be its segment or lie somewhere below it in the ownership chain.
void VynMechOutputFileForceExport::CheckMeshFrames() const {
  if (CountOf(meshRefFrames_) != CountOf(segmentsMember_)) {
    VynErrorInObject_IncompleteCppCodedError(meshRefFrames_, kLengths, 5).Raise();
  }
  for (int32_t i = 0; i < CountOf(segmentsMember_); ++i) {
    const VynObject* mesh = PointerAt(meshRefFrames_, i);
    const VynObject* segment = PointerAt(segmentsMember_, i);
    if (IsOwnedBy(mesh, segment)) continue;
    const std::string text =
        StrUtil::Format(kNotSubnode, GetCompleteName(mesh).c_str(), GetCompleteName(segment).c_str());
    VynErrorInObject_IncompleteCppCodedError(meshRefFrames_, text.c_str(), 5).Raise();
  }
}

// Rebuilds everything that depends on the study or the switches, so an object can be run
// repeatedly. A study that is not a mechanical one leaves mechStudy_ null, and the write methods
// then produce no samples.
void VynMechOutputFileForceExport::Prepare(VynStudy* study, VynOperation* operation) {
  VynMechOutputFileBase::Prepare(study, operation);
  mechStudy_ =
      study && study->IsKindOf(VynMechStudyBase::RuntimeClass()) ? static_cast<VynMechStudyBase*>(study) : nullptr;
  // A second run after one load must not export its segments twice.
  segments_ = implicitSegments_;
  // The switch takes precedence over the Segments member, whose entries are not read while it is
  // on. The pairing check is skipped too, so the mesh frame list may be shorter here.
  if (allSegments_->IsOn()) {
    if (mechStudy_)
      segments_.insert(segments_.end(), mechStudy_->GetSegments().begin(), mechStudy_->GetSegments().end());
  } else if (segmentsMember_->IsDefinedInModel()) {
    if (meshRefFrames_->IsDefinedInModel()) CheckMeshFrames();
    for (int32_t i = 0; i < CountOf(segmentsMember_); ++i) {
      VynObject* entry = PointerAt(segmentsMember_, i);
      // An entry that is not a segment is kept as null instead of being dropped. Dropping it would
      // shift later segments away from their mesh frames and change their numbers in the file.
      segments_.push_back(entry && entry->IsKindOf(VynSeg::RuntimeClass()) ? static_cast<VynSeg*>(entry) : nullptr);
    }
  }
  // Cleared first so that a frame from an earlier run does not survive once the switch is off.
  exportFrame_ = nullptr;
  if (useRefFrame_->IsOn()) {
    exportFrame_ = VynMechObject::AsRefFrameOrNull(PointerAt(refFrame_, 0));
    if (PointerAt(refFrame_, 0) == nullptr) {
      // Reported without stopping the run: exportFrame_ stays null, which the helpers below treat
      // as the global frame.
      VynErrorInObject_IncompleteCppCodedError(refFrame_, kNoRefFrame, 3).Report();
    }
  }
}

// ---- The export frame ----

void VynMechOutputFileForceExport::Position(const double p[3], double out[3]) const {
  if (!exportFrame_) {
    std::copy(p, p + 3, out);
    return;
  }
  const double* r = exportFrame_->GetPosition();
  const double d[3] = {p[0] - r[0], p[1] - r[1], p[2] - r[2]};
  Direction(d, out);
}

// Multiplies by the transpose of the axes matrix, which is stored row by row with the axes as
// columns; for nine values A, out[0] uses A[0], A[3] and A[6]. No origin is involved, so this
// suits forces, moments and velocities. With a frame set, v and out must be different arrays,
// since out is written while v is still being read.
void VynMechOutputFileForceExport::Direction(const double v[3], double out[3]) const {
  if (!exportFrame_) {
    std::copy(v, v + 3, out);
    return;
  }
  const double* A = exportFrame_->GetAxes();
  for (int j = 0; j < 3; ++j) out[j] = A[j] * v[0] + A[3 + j] * v[1] + A[6 + j] * v[2];
}

void VynMechOutputFileForceExport::Rotation(const double a[9], double out[9]) const {
  if (!exportFrame_) {
    std::copy(a, a + 9, out);
    return;
  }
  AMath::MultiplyTransposed3x3(out, exportFrame_->GetAxes(), a);
}

// ---- Writing ----

const VynMechOutputFileForceExport::ANames& VynMechOutputFileForceExport::NamesOf(const VynObject* object) const {
  auto [at, added] = names_.try_emplace(object);
  if (added) at->second = {GetCompleteName(object), ClassPath(object)};
  return at->second;
}

void VynMechOutputFileForceExport::WriteHeader(Aostream& os) {
  // Read once per run, so that rows and the end use the same format as the header even if the
  // switch changes meanwhile.
  xml_ = xmlFormat_->IsOn();
  names_.clear();
  // Must be reset before the early return below; otherwise WriteEnd could close a TimeSamples
  // element this run never opened.
  timeSamplesOpen_ = false;
  AForceExportWriter out(os.GetFile(), os.GetFormatText(), xml_);
  out.Declaration();
  if (xml_) out.Open(kRoot);
  // Without a mechanical study the file holds just this notice. WriteRow returns at once for the
  // same reason, and WriteEnd still closes the root element in XML.
  if (!mechStudy_) {
    out.Comment(kNoStudy);
    return;
  }
  // Gravity goes into the header only when neither the export nor the study uses a frame of its
  // own. With either one set, it is written per sample, expressed in the export frame.
  gravityPerSample_ = exportFrame_ != nullptr || mechStudy_->GetReferenceFrame() != nullptr;
  sampleCounter_ = 0;
  out.Open("Environment");
  out.String("ReferenceFrame", exportFrame_ ? GetCompleteName(exportFrame_) : std::string("Global Model Frame"));
  if (gravityPerSample_) {
    out.Comment(kGravityMoved);
  } else {
    double g[3];
    mechStudy_->GetGravity(g);
    out.Vector("Gravity", g);
  }
  out.Close("Environment");
  // Null entries are counted and written as well, so the position in this list equals the segment
  // number used in the rows.
  out.OpenCounted("Segments", segments_.size());
  for (size_t i = 0; i < segments_.size(); ++i) WriteSegmentHeader(out, i);
  out.Close("Segments");
  out.Open("TimeSamples");
  // The element stays open across all WriteRow calls; this flag tells WriteEnd to close it.
  timeSamplesOpen_ = true;
}

// Writes where the segment sits as seen from its mesh frame. Without a usable frame or segment,
// the identity matrix and a zero vector are written.
void VynMechOutputFileForceExport::WriteSegmentHeader(AForceExportWriter& out, size_t i) const {
  const VynSeg* segment = segments_[i];
  out.NamedItem("Segment", i, segment ? GetCompleteName(segment) : std::string());
  double mesh[9];
  double rMesh[3] = {0.0, 0.0, 0.0};
  std::copy(kIdentity, kIdentity + 9, mesh);
  // A mesh frame list shorter than the segment list (all segments of the
  // study) leaves the others at their own frame.
  const VynRefFrame* frame = meshRefFrames_->IsDefinedInModel()
                                 ? VynMechObject::AsRefFrameOrNull(PointerAt(meshRefFrames_, static_cast<int32_t>(i)))
                                 : nullptr;
  if (frame && segment) {
    AMath::MultiplyTransposed3x3(mesh, frame->GetAxes(), segment->GetAxes());
    const double* rM = frame->GetPosition();
    const double* rS = segment->GetPosition();
    const double d[3] = {rS[0] - rM[0], rS[1] - rM[1], rS[2] - rM[2]};
    const double* A = frame->GetAxes();
    // The same transposed product as in Direction, but with the mesh frame's axes. A mesh frame at
    // (0,0,1) with unrotated axes and a segment at (0,0,3) give (0,0,2).
    for (int j = 0; j < 3; ++j) rMesh[j] = A[j] * d[0] + A[3 + j] * d[1] + A[6 + j] * d[2];
  }
  out.Matrix("AMesh", mesh);
  out.Vector("rMesh", rMesh);
  out.Close("Segment");
}

void VynMechOutputFileForceExport::WriteRow(Aostream& os) {
  if (!mechStudy_) return;
  AForceExportWriter out(os.GetFile(), os.GetFormatText(), xml_);
  out.Comment(kStepStart);
  out.Item("TimeSample", sampleCounter_);
  // Stays zero if the study has no time value.
  double t = 0.0;
  if (mechStudy_->GetTime()) mechStudy_->GetTime()->GetData()->GetDouble(t, 0);
  out.Float("t", t);
  if (gravityPerSample_) {
    double g[3], shown[3];
    mechStudy_->GetGravity(g);
    Direction(g, shown);
    out.Vector("Gravity", shown);
  }
  // Numbers the forces through the whole step and is not reset per segment: if the first segment
  // has 3 forces, the next one starts at 3.
  size_t k = 0;
  for (size_t g = 0; g < segments_.size(); ++g) {
    // Skipped without renumbering: with the second of three entries null, the rows show segments 0
    // and 2, matching the header's list.
    if (!segments_[g]) continue;
    const std::string& name = NamesOf(segments_[g]).complete;
    WriteSegmentState(out, *segments_[g], name, g);
    WriteSegmentForces(out, segments_[g], name, g, k);
  }
  out.Close("TimeSample");
  out.Comment(kStepEnd);
  ++sampleCounter_;
}

// Everything here is expressed in the export frame except the mass and Jmatrix, which are written
// just as the segment supplies them.
void VynMechOutputFileForceExport::WriteSegmentState(AForceExportWriter& out, const VynSeg& segment,
                                                     const std::string& name, size_t g) const {
  double v[3], a[9];
  out.Item("Segment", g);
  out.String("Name", name);
  out.Float("m", segment.GetMass());
  out.Matrix("Jmatrix", segment.GetJmatrix());
  double com[3];
  segment.GetCoMPos(com);
  Position(com, v);
  out.Vector("rCoM", v);
  Position(segment.GetPosition(), v);
  out.Vector("r", v);
  Rotation(segment.GetAxes(), a);
  out.Matrix("Axes", a);
  // These four are only rotated into the export axes; the frame's own motion is not subtracted.
  // Inside the loop, name is the output tag and hides the parameter holding the segment's name.
  const std::pair<const char*, const double*> directions[] = {{"rDot", segment.GetVelocity()},
                                                              {"Omega", segment.GetOmega()},
                                                              {"rDDot", segment.GetAcceleration()},
                                                              {"OmegaDot", segment.GetOmegaDot()}};
  for (const auto& [name, vector] : directions) {
    Direction(vector, v);
    out.Vector(name, v);
  }
  out.Close("Segment");
}

// Exclusion wins over inclusion: a force in both lists is left out. A ForceObjectList defined but
// empty lets nothing through, while an undefined one admits every force that is not excluded.
bool VynMechOutputFileForceExport::IsExported(const VynObject* force) const {
  if (forceList_->IsDefinedInModel() && !HoldsPointerTo(forceList_, force)) return false;
  return !HoldsPointerTo(forceExclude_, force);
}

void VynMechOutputFileForceExport::WriteSegmentForces(AForceExportWriter& out, VynSeg* segment,
                                                      const std::string& segmentName, size_t g, size_t& k) const {
  std::vector<std::unique_ptr<AForceAtPointMeasure>>& entries = forceEntries_;
  // Destroys the measures of the previous segment but keeps the vector's capacity for this one.
  entries.clear();
  auto collect = [&](VynForceBase* force) {
    if (IsExported(force)) force->CollectForceAtPoint(entries, segment);
  };
  // Applied forces come before reactions, and this order fixes the numbers the forces get. All are
  // collected before writing starts because the count goes into the opening of the list, and one
  // force may add any number of entries.
  for (VynAppliedForce* force : mechStudy_->GetAppliedForces()) collect(force);
  for (VynReacForce* force : mechStudy_->GetReactions()) collect(force);
  out.OpenCounted("Forces", entries.size());
  double v[3];
  for (const auto& entry : entries) {
    out.Item("Force", k);
    const ANames& names = NamesOf(entry->measure);
    out.String("Name", names.complete);
    out.String("Class", names.classPath);
    out.String("SegmentName", segmentName);
    out.Int("SegmentID", static_cast<long long>(g));
    Position(entry->point, v);
    out.Vector("Pos", v);
    // An entry without a frame gets the literal word nullptr, so the field is always present.
    out.String("RefFrame", entry->frame ? NamesOf(entry->frame).complete : std::string("nullptr"));
    out.OpenCounted("Components", static_cast<size_t>(entry->componentCount));
    for (int32_t l = 0; l < entry->componentCount; ++l) {
      // Components are packed three numbers each, so component 2 starts at index 6. Both force and
      // moment must therefore hold three times componentCount values.
      Direction(&entry->force[3 * static_cast<size_t>(l)], v);
      out.Vector("F", static_cast<size_t>(l), v);
      Direction(&entry->moment[3 * static_cast<size_t>(l)], v);
      out.Vector("M", static_cast<size_t>(l), v);
    }
    out.Close("Components");
    out.Close("Force");
    ++k;
  }
  out.Close("Forces");
}

// Plain text has no elements to close and just ends with blank lines. In XML the inner element is
// closed before the root, and only if WriteHeader got as far as opening it.
void VynMechOutputFileForceExport::WriteEnd(Aostream& os) {
  if (!xml_) {
    std::fputs("\n\n", os.GetFile());
    return;
  }
  if (timeSamplesOpen_) std::fputs("</TimeSamples>\n", os.GetFile());
  std::fputs("</OsmiraForceExport>\n", os.GetFile());
}
