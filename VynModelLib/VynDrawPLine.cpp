/*
 * Flattens the geometry of the object a polyline is declared in into one list of position
 * pointers, which GetPoints hands out without copying coordinates. GatherPoints picks a route by
 * the owner's class, then records the owner's wrap-point signature and checks the shapes of RGB
 * and Thickness. RegatherIfStale compares that signature with the live owner and repeats the
 * gathering on a difference, so it has to run before the points are read whenever wrap points may
 * have moved. For a sheet the list is laid out twice, lengthwise and then crosswise, and the
 * start, end and node tables hold indices into it. The per-step paths lean on class records and a
 * memo of member frames to keep their cost low.
 */
#include "VynModelLib/VynDrawPLine.h"

#include <algorithm>

#include "VynModelLib/DrawNodeMakers.h"
#include "VynModelLib/VynKinMeasure.h"
#include "VynModelLib/VynKinSPLine.h"
#include "VynModelLib/VynKinSPSheet.h"
#include "VynModelLib/VynMuscle.h"
#include "VynModelLib/VynMusclePath.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/Parser/ADimensions.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnParamSupport.h"
#include "VynStd/StyleColour.h"

VYN_IMPLEMENT_CLASS(VynDrawPLine)
VYN_IMPLEMENT_CLASS(VynDrawViaPointMuscle)

namespace {

using M = AMemberAttributes;

// Serves twice: as the value written when the model gives no Thickness, and as the answer of
// ThicknessAt for an empty array.
constexpr double kDefaultThickness = 0.005;
constexpr std::array<double, 3> kDefaultColour{0.0, 0.0, 1.0};

// The tabs belong to the message as users have always seen it.
constexpr const char* kColourShape =
    "Color settings must be an array holding 3 values (one set of RGB values between 0 and 1) \t\t\tor an array of "
    "such RGB sets (several colors), \t\t\ti.e., a matrix with 3 columns";
constexpr const char* kThicknessShape =
    "Thickness settings must be a scalar value (one thickness) \t\t\tor an array (variable thickness for line "
    "segments)";

// The class record answers at the cost of one compare, and a record that
// is a frame's belongs to a frame: every class must derive from the parent
// its row names, or its record does not compile (VynMechObject::
// AsRefFrameOrNull relies on the same). A muscle's points are gathered at
// every step from dozens of members, and a type search per frame cost a
// third of the gathering.
const VynRefFrame* FrameOf(VynObject* object, const VynRuntimeClass* frameClass) {
  // One level of reference is followed before the class test, so a reference to a frame counts as
  // that frame. The static_cast relies on the IsKindOf test just above it.
  if (object == nullptr) return nullptr;
  if (VynObject* target = object->GetReferenceTarget()) object = target;
  if (!object->IsKindOf(frameClass)) return nullptr;
  return static_cast<const VynRefFrame*>(object);
}

}  // namespace

// Each member, references followed, that is a frame with a position. Only
// a reference's target changes without a change of the folder's member
// list: a member that is no reference answers null for good.
void VynDrawPLine::AppendMemberFrames(const VynFolder* folder, std::vector<const double*>& points) {
  // The memo is reused only if folder, change counter, list address and list length all agree with
  // the last gathering, and then only if each recorded reference still has the target it had.
  AMemberFrames& memo = memberFrames_;
  const std::vector<VynObject*>& members = folder->GetMembers();
  bool same = memo.folder == folder && memo.changes == folder->GetChangeCounter() && memo.list == members.data() &&
              memo.count == members.size();
  // The loop stops as soon as same is false. With a changed member list the recorded pointers may
  // belong to members that are gone, so they must not be followed then.
  for (size_t i = 0; same && i < memo.references.size(); ++i)
    same = memo.references[i].first->GetReferenceTarget() == memo.references[i].second;
  if (!same) {
    memo.folder = folder;
    memo.changes = folder->GetChangeCounter();
    memo.list = members.data();
    memo.count = members.size();
    memo.references.clear();
    memo.frames.clear();
    const VynRuntimeClass* frameClass = VynRefFrame::RuntimeClass();
    for (VynObject* member : members) {
      const VynObject* target = member->GetReferenceTarget();
      // A reference without a target is recorded too, with null. If it is bound later, the
      // comparison above sees null against the new target and rebuilds the memo.
      if (target || member->IsRefObject()) memo.references.emplace_back(member, target);
      if (const VynRefFrame* frame = FrameOf(member, frameClass)) memo.frames.push_back(frame);
    }
  }
  // Positions are asked for at every call, even when the memo holds, because only the frames are
  // remembered. A frame without a position adds no point, so the list can be shorter than the
  // number of frames.
  for (const VynRefFrame* frame : memo.frames)
    if (const double* p = frame->GetPosition()) points.push_back(p);
}

namespace {

// The frames of a measure's RefFrames in entry order.
std::vector<const VynRefFrame*> MeasureFrames(const VynKinMeasureBase* measure) {
  // Entries that are no frame stay in the list as null. The index of an entry is also the index of
  // the string that follows it, and dropping one would shift the wrap points of the later strings.
  std::vector<const VynRefFrame*> frames;
  const auto* data = measure->GetRefFramesMember()->GetData();
  for (int32_t i = 0; i < data->GetNumberOfElements(); ++i)
    frames.push_back(VynMechObject::AsRefFrameOrNull(data->At(i).object));
  return frames;
}

// Via points in order, each followed by the wrap points of its string.
void AppendLineWithWraps(const std::vector<const VynRefFrame*>& frames, const VynKinSPLine* line,
                         std::vector<const double*>& points) {
  // Two frames A and B with two wrap points on string 0 give A, w0, w1, B. A missing frame or
  // position is left out, but the wrap points of its string are still added; without a line only
  // the frames' positions remain.
  for (size_t i = 0; i < frames.size(); ++i) {
    if (frames[i] && frames[i]->GetPosition()) points.push_back(frames[i]->GetPosition());
    if (!line) continue;
    const int wraps = line->GetNumberOfWrapPoints(static_cast<int>(i));
    for (int j = 0; j < wraps; ++j)
      if (const double* p = line->GetWrapPointPos(static_cast<int>(i), j)) points.push_back(p);
  }
}

// Read from the shared shape in place: the counts are asked for at every
// step and per point.
int CountOf(const AData* data, bool colour) {
  // Gives the number of entries a shape stands for, or -1 for a shape that is not accepted. As
  // colour, extents 4 x 3 give 4 and a plain 3 gives 1; as thickness, a list of 5 gives 5 and a
  // scalar gives 1. Null data counts as rank 0, which is one thickness but no valid colour.
  const std::vector<int32_t>* list = data ? &data->GetDimensions()->GetExtents() : nullptr;
  // The list ends with its terminator; an undefined shape has none.
  const size_t rank = list && !list->empty() ? list->size() - 1 : 0;
  const int32_t* extents = list ? list->data() : nullptr;
  if (colour) {
    if (rank == 2 && extents[1] == 3) return extents[0];
    if (rank == 1 && extents[0] == 3) return 1;
    return -1;
  }
  if (rank == 1) return extents[0];
  if (rank == 0) return 1;
  return -1;
}

}  // namespace

namespace {

// The class record alone, as for the frames above: a type search costs
// more than the rest of a muscle's per-step reading.
template <class T>
const T* KindOf(const VynObject* object) {
  // Null in gives null out, so callers can pass an owner that may be missing.
  return object && object->IsKindOf(T::RuntimeClass()) ? static_cast<const T*>(object) : nullptr;
}

// Hands each entry of the owner's wrap-point signature to take.
template <class Take>
void VisitWrapSignature(const VynObject* owner, Take take) {
  // A line or sheet is found either as the owner itself or through the muscle that holds it. Each
  // string or part yields two entries, its count and the address of its first wrap point: two
  // strings with 3 and 0 wrap points give 3, address, 0, null. An owner of another kind yields
  // nothing.
  const VynKinSPLine* line = KindOf<VynKinSPLine>(owner);
  if (const auto* muscle = KindOf<VynMuscleShortestPath>(owner)) line = muscle->GetSPLine();
  const VynKinSPSheet* sheet = KindOf<VynKinSPSheet>(owner);
  if (const auto* muscle = KindOf<VynMuscleSheet>(owner)) sheet = muscle->GetSheet();
  if (line) {
    // Three via points span two strings. The lower bound keeps a line without via points from
    // giving -1.
    const int strings = std::max(0, line->GetViaPointCount() - 1);
    for (int i = 0; i < strings; ++i) {
      const int n = line->GetNumberOfWrapPoints(i);
      // The count travels as a pointer value so that counts and addresses fit one list. It is only
      // compared, and must never be dereferenced.
      take(reinterpret_cast<const void*>(static_cast<intptr_t>(n)));
      take(n > 0 ? static_cast<const void*>(line->GetWrapPointPos(i, 0)) : nullptr);
    }
  }
  if (sheet) {
    for (int part = 0; part < sheet->GetPartCount(); ++part) {
      const int n = sheet->GetPartPointCount(part);
      take(reinterpret_cast<const void*>(static_cast<intptr_t>(n)));
      take(n > 0 ? static_cast<const void*>(sheet->GetPartMeshPoint(part, 0)) : nullptr);
    }
  }
}

}  // namespace

std::vector<const void*> WrapSignatureOf(const VynObject* owner) {
  std::vector<const void*> signature;
  ReadWrapSignature(owner, signature);
  return signature;
}

void ReadWrapSignature(const VynObject* owner, std::vector<const void*>& signature) {
  signature.clear();
  VisitWrapSignature(owner, [&](const void* entry) { signature.push_back(entry); });
}

// The visit cannot be cut short, so next goes on counting after a mismatch. The final size test
// catches an owner that now yields fewer entries than were stored, and the bound inside the lambda
// one that yields more. An owner without wrap points matches an empty signature.
bool WrapSignatureHolds(const VynObject* owner, const std::vector<const void*>& signature) {
  size_t next = 0;
  bool holds = true;
  VisitWrapSignature(owner, [&](const void* entry) {
    holds = holds && next < signature.size() && signature[next] == entry;
    ++next;
  });
  return holds && next == signature.size();
}

VynDrawPLine::VynDrawPLine(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynDrawObject(owner, name, std::move(attributes)),
      thickness_(NewMember<VynFloat>({this, "Thickness", M::Optional, M::ModelSceneVar, M::Normal})),
      rgb_(NewMember<VynRGBs>({this, "RGB", M::Optional, M::ModelSceneVar, M::Normal})) {}

VynDrawPLine::~VynDrawPLine() = default;

// The defaults go in at the moment the two members are evaluated, and only where the model left
// them undefined. Their shapes, a scalar and a list of 3, are ones CountOf reads as a single
// entry.
bool VynDrawPLine::OnEvaluationMomentStart(TEvaluationMoment moment) {
  if (moment != M::ModelSceneVar) return VynDrawObject::OnEvaluationMomentStart(moment);
  if (!thickness_->IsDefinedInModel()) fnparam::SetFloats(*thickness_->GetData(), {}, std::array{kDefaultThickness});
  if (!rgb_->IsDefinedInModel()) fnparam::SetFloats(*rgb_->GetData(), {3}, kDefaultColour);
  return true;
}

// The drawing's own node is made first because it becomes the parent of the member nodes. Without
// a registered maker the base class decides.
asg::ASGCompositeObject* VynDrawPLine::CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                                       bool flag) {
  if (const auto make = GetDrawNodeMakers().pline) {
    asg::ASGCompositeObject* node = make(*this, container, parent, flag);
    CreateMemberSceneNodes(container, node);
    return node;
  }
  return VynDrawObject::CreateSceneNode(container, parent, flag);
}

// Every table is emptied first, since a regathering runs on the same object and the branches only
// append. The first matching owner kind wins. A shortest-path muscle that has no line yet yields
// no points.
void VynDrawPLine::GatherPoints() {
  points_.clear();
  lineCount_ = {0, 0};
  nodeIndex_.clear();
  for (int g = 0; g < 2; ++g) {
    lineStart_[g].clear();
    lineEnd_[g].clear();
  }
  nodeRows_ = 0;
  sheet_ = false;
  VynFolder* owner = GetOwner();
  if (KindOf<VynKinSPSheet>(owner)) {
    sheet_ = true;
    GatherSheet();
  } else if (const auto* muscle = KindOf<VynMuscle>(owner)) {
    if (const auto* wrapping = KindOf<VynMuscleShortestPath>(muscle)) {
      const VynKinSPLine* line = wrapping->GetSPLine();
      if (line) AppendLineWithWraps(MeasureFrames(line), line, points_);
    } else {
      AppendMemberFrames(muscle, points_);
    }
  } else if (const auto* measure = KindOf<VynKinMeasure>(owner)) {
    AppendLineWithWraps(MeasureFrames(measure), KindOf<VynKinSPLine>(measure), points_);
  } else if (owner) {
    AppendMemberFrames(owner, points_);
  }
  // Read straight after the points and from the same owner, so the signature describes the storage
  // that points_ now refers to.
  ReadWrapSignature(GetOwner(), signature_);
  CheckShapes();
}

// A regathering goes through the virtual GatherPoints and therefore repeats the shape checks as
// well. Point indices and counts taken before a true result are out of date.
bool VynDrawPLine::RegatherIfStale() {
  if (WrapSignatureHolds(GetOwner(), signature_)) return false;
  GatherPoints();
  return true;
}

// The cast is valid because GatherPoints calls this only for a sheet owner. Frames are numbered s
// * C + c for part s and column c, and the mesh points of a part run level by level with C to a
// level.
void VynDrawPLine::GatherSheet() {
  const auto* sheet = static_cast<const VynKinSPSheet*>(GetOwner());
  const int parts = sheet->GetPartCount();
  const int C = sheet->GetStringCount();
  if (parts < 1 || C < 1) return;
  // Two parts share the node row between them, so 2 parts have 3 rows. A sheet without parts or
  // strings returned above with 0 rows and no points.
  nodeRows_ = parts + 1;
  const auto position = [](const VynRefFrame* frame) { return frame ? frame->GetPosition() : nullptr; };
  // A null position is stored as well. Skipping it would shift the following points against the
  // lines' start and end indices.
  const auto append = [&](const double* p) {
    points_.push_back(p);
    return static_cast<uint64_t>(points_.size() - 1);
  };
  // Longitudinal lines, one per column: node, the column's wrap points of
  // each group, down to the end node.
  for (int c = 0; c < C; ++c) {
    for (int s = 0; s < parts; ++s) {
      // With one part, 3 columns and 6 mesh points, column 0 fills indices 0 to 3: start node,
      // mesh points 0 and 3, end node. Column 1 starts at 4, column 2 at 8, and the node table
      // receives 0, 3, 4, 7, 8, 11.
      const uint64_t index = append(position(sheet->GetPartStartFrame(s * C + c)));
      // Only the first part opens a line. Inner node rows come from the start frames of the next
      // part, so end frames are read for the last part alone.
      if (s == 0) lineStart_[0].push_back(index);
      nodeIndex_.push_back(index);
      const int count = sheet->GetPartPointCount(s);
      for (int k = c; k < count; k += C) append(sheet->GetPartMeshPoint(s, k));
    }
    const uint64_t index = append(position(sheet->GetPartEndFrame((parts - 1) * C + c)));
    lineEnd_[0].push_back(index);
    nodeIndex_.push_back(index);
    ++lineCount_[0];
  }
  // Lateral lines: each node row, then each wrap level of its group.
  const auto nodeRow = [&](bool end, int s) {
    // The same example goes on with the start nodes at 12 to 14, the two wrap levels at 15 to 17
    // and 18 to 20, and the end nodes at 21 to 23. That makes 4 lateral lines. The node table
    // grows by the first index of each node row only, here 12 and 21.
    for (int c = 0; c < C; ++c) {
      const int i = s * C + c;
      const uint64_t index = append(position(end ? sheet->GetPartEndFrame(i) : sheet->GetPartStartFrame(i)));
      if (c == 0) {
        lineStart_[1].push_back(index);
        nodeIndex_.push_back(index);
      }
      // A lateral line needs two columns. With a single one the row leaves a start but neither an
      // end nor a count, so GetLineCount is the number to loop over.
      if (c == C - 1 && C > 1) {
        lineEnd_[1].push_back(index);
        ++lineCount_[1];
      }
    }
  };
  for (int s = 0; s < parts; ++s) {
    nodeRow(false, s);
    const int count = sheet->GetPartPointCount(s);
    for (int k = 0; k < count; ++k) {
      const uint64_t index = append(sheet->GetPartMeshPoint(s, k));
      if (k % C == 0) lineStart_[1].push_back(index);
      if (k % C == C - 1 && C > 1) {
        lineEnd_[1].push_back(index);
        ++lineCount_[1];
      }
    }
  }
  nodeRow(true, parts - 1);
}

// An array of length zero passes, since its count is 0 and not -1; ThicknessAt and ColourAt answer
// it with the defaults.
void VynDrawPLine::CheckShapes() {
  if (CountOf(rgb_->GetData(), true) < 0) VynErrorInObject_IncompleteCppCodedError(this, kColourShape, 5).Raise();
  if (CountOf(thickness_->GetData(), false) < 0)
    VynErrorInObject_IncompleteCppCodedError(this, kThicknessShape, 5).Raise();
}

int VynDrawPLine::GetThicknessCount() const { return std::max(0, CountOf(thickness_->GetData(), false)); }

int VynDrawPLine::GetColourCount() const { return std::max(0, CountOf(rgb_->GetData(), true)); }

// The number of entries is the smaller of what the shape promises and what the data holds, so an
// index cannot run past the data. With 3 entries, i = 7 reads entry 2.
double VynDrawPLine::ThicknessAt(uint64_t i) const {
  const std::span<const double> v = fnparam::FloatsOf(thickness_);
  const uint64_t n = std::min<uint64_t>(v.size(), static_cast<uint64_t>(GetThicknessCount()));
  // An empty array draws with the default rather than reading before it.
  if (n == 0) return kDefaultThickness;
  return v[std::min(i, n - 1)];
}

// Rows lie one after another with three values each: with 2 rows, i = 5 is held to row 1 and reads
// values 3 to 5.
std::array<double, 3> VynDrawPLine::ColourAt(uint64_t i) const {
  const std::span<const double> v = fnparam::FloatsOf(rgb_);
  const uint64_t n = std::min<uint64_t>(v.size() / 3, static_cast<uint64_t>(GetColourCount()));
  if (n == 0) return kDefaultColour;
  const uint64_t row = std::min(i, n - 1);
  return {v[3 * row], v[3 * row + 1], v[3 * row + 2]};
}

// The caller's values are overwritten, not widened. If there is no usable point the box stays
// inverted, with min above max.
void VynDrawPLine::GetBoundingBox(double min[3], double max[3]) {
  for (int k = 0; k < 3; ++k) {
    min[k] = 1e10;
    max[k] = -1e10;
  }
  for (const double* p : points_) {
    if (!p) continue;
    for (int k = 0; k < 3; ++k) {
      min[k] = std::min(min[k], p[k]);
      max[k] = std::max(max[k], p[k]);
    }
  }
}

// On a bad group or line the answer is false and out keeps its value. The group is tested first
// because it indexes the array of tables.
bool VynDrawPLine::GetLineStart(uint64_t& out, int group, uint64_t line) const {
  if (group < 0 || group > 1 || line >= lineStart_[group].size()) return false;
  out = lineStart_[group][line];
  return true;
}

bool VynDrawPLine::GetLineEnd(uint64_t& out, int group, uint64_t line) const {
  if (group < 0 || group > 1 || line >= lineEnd_[group].size()) return false;
  out = lineEnd_[group][line];
  return true;
}

// For a sheet of C columns and R node rows, the first C * R entries are the nodes column by
// column, and the last R are the starts of the lateral node rows.
bool VynDrawPLine::GetNodeIndex(uint64_t& out, uint64_t i) const {
  if (i >= nodeIndex_.size()) return false;
  out = nodeIndex_[i];
  return true;
}

VynDrawViaPointMuscle::VynDrawViaPointMuscle(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynDrawPLine(owner, name, std::move(attributes)) {}

VynDrawViaPointMuscle::~VynDrawViaPointMuscle() = default;
