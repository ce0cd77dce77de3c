// The wrapping line: members and their defaults, the set-up after loading
// with its checks, the accessors and the dispatch of the updates by solver
// version.
#include "VynModelLib/VynKinSPLine.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "VynModelLib/ModelLibEnums.h"
#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/SPSheetPos.h"
#include "VynModelLib/SPSheetVel.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynModelLib/VynSurface.h"
#include "VynModelLib/WrapAnalysisModes.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/ObjectPtrValue.h"
#include "VynScript/ScriptTreeRoots.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/OperationSettings.h"
#include "base/ScopeTimer.h"

// Turns the script members of a wrapping line into the flat arrays and solver problems that its
// analyses work on, and routes each update to one of two solver families. The constructor creates
// the members and gives them defaults. AfterLoad then reads mesh counts and the surface map and
// sizes the work arrays from them, so the updates rely on it having run. Mesh points of all
// segments share one global numbering, in which firstMesh_[k] is where segment k starts. Pairs of
// segment or mesh point with surface are stored row by row with the surface index running fastest.
VYN_IMPLEMENT_CLASS(VynKinSPLine)

namespace {

using M = AMemberAttributes;

// The compatibility value at the dotted path, as a double; fallback when the
// global root does not hold it.
double CompatibilityValue(const char* path, double fallback) {
  VynFolder* global = GetGlobalRoot();
  // A dynamic_cast of null gives null, so a missing root, an unknown path and an object of another
  // class all end at the fallback, as does a value without elements.
  auto* value = dynamic_cast<VynValue*>(global ? global->FindObject(path) : nullptr);
  double number = fallback;
  if (value && value->GetData()->GetNumberOfElements() > 0) value->GetData()->GetDouble(number, 0);
  return number;
}

constexpr const char* kVersionPath = "System.Compatibility.ShortestPathSolverVersion";
constexpr const char* kAnglePath = "System.Compatibility.ShortestPathMaxAngle";

// Callers pass type 5 where the input is refused and type 3 where the set-up can go on with what
// it has.
void Report(const VynObject* owner, const std::string& text, int type) {
  VynErrorInObject_IncompleteCppCodedError(owner, text.c_str(), type).Report();
}

}  // namespace

VynKinSPLine::VynKinSPLine(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynKinPLine(owner, name, std::move(attributes)) {
  surfacePick_ = new VynPick<VynSurface, VynPick_PickPolicy<VynSurface>>(this);
  stringMesh_ = NewMember<VynFloat>({this, "StringMesh", M::Obligatory, M::Const});
  surfaceMap_ = NewMember<VynSwitch>({this, "StringSurfaceMap", M::Optional, M::Const});
  stringRadius_ = NewVarMember({this, "StringRadius", M::Optional, M::Const});
  initVectors_ = NewMember<VynMatrix>({this, "InitWrapPosVectors", M::Optional, M::Const});
  initArray_ = NewMember<VynObjectPtr>({this, "InitWrapPosVecArr", M::Optional, M::Const});
  // Entries of the array may be the None object or a VynFloat, so a segment can be left without
  // initial vectors of its own.
  initArray_->AddAllowedClass(RuntimeClassOf(VynTypeTag<VynObjectPtrNone>{}));
  initArray_->AddAllowedClass(VynFloat::RuntimeClass());
  initOnly_ = NewSwitchVarMember({this, "InitWrapPosOnlyOnOff", M::Optional, M::DesignVar});
  initEachStep_ = NewSwitchVarMember({this, "InitWrapPosForEachStepOnOff", M::Optional, M::DesignVar});
  solverVersion_ = NewVarMember({this, "SolverVersion", M::Optional, M::Const});
  contactStiffness_ = NewVarMember({this, "ContactStiffness", M::Optional, M::DesignVar});
  writeDebugLog_ = NewIntVarMember({this, "WriteDebugLog", M::Optional, M::DesignVar});
  relTol_ = NewVarMember({this, "RelTol", M::Optional, M::Const});
  absTol_ = NewVarMember({this, "AbsTol", M::Optional, M::Const});
  absSurfDistTol_ = NewVarMember({this, "AbsSurfDistTol", M::Optional, M::Const});
  augLagCoef_ = NewVarMember({this, "AugLagCoef", M::Optional, M::Const});
  maxIteration_ = NewIntVarMember({this, "MaxIteration", M::Optional, M::Const});
  maxRelStepSize_ = NewVarMember({this, "MaxRelStepSize", M::Optional, M::Const});
  solverType_ = NewMember<VynKinSPSheetSolverType>({this, "SolverType", M::Optional, M::Const});
  p_ = NewMember<VynMatrix>({this, "P", M::Denied, M::Const});
  maxAngle_ = NewVarMember({this, "MaxAngle", M::Optional, M::DesignVar, M::Hidden});

  stringRadius_->SetAllElements(0.0);
  contactStiffness_->SetAllElements(10.0);
  writeDebugLog_->GetData()->SetInt(0, 0);
  relTol_->SetAllElements(1e-8);
  absTol_->SetAllElements(1e-6);
  absSurfDistTol_->SetAllElements(1e-7);
  augLagCoef_->SetAllElements(1000.0);
  maxIteration_->GetData()->SetInt(500, 0);
  maxRelStepSize_->SetAllElements(1.0);
  SetStateDefault(initOnly_, FindGlobalState("Off"));
  SetStateDefault(initEachStep_, FindGlobalState("Off"));
  SetStateDefault(solverType_, FindGlobalState("SPSolverModes"));
  // Truncated to a whole version: a compatibility value of 3.7 gives 3. Without such a value the
  // default is 4.
  solverVersion_->SetAllElements(std::trunc(CompatibilityValue(kVersionPath, 4.0)));
  maxAngle_->SetAllElements(CompatibilityValue(kAnglePath, 3.141592653589793));
  // The compatibility values are evaluated before the line's own.
  VynFolder* global = GetGlobalRoot();
  // The lookup is the one CompatibilityValue makes. When the path is not found there is nothing to
  // depend on and the fallback stands.
  if (auto* version = dynamic_cast<VynValue*>(global ? global->FindObject(kVersionPath) : nullptr))
    solverVersion_->AddDependency(version);
  if (auto* angle = dynamic_cast<VynValue*>(global ? global->FindObject(kAnglePath) : nullptr))
    maxAngle_->AddDependency(angle);
}

VynKinSPLine::~VynKinSPLine() = default;

// Reads the first element without a check, so it is meant for scalar members that hold a value.
double VynKinSPLine::Member(VynVar* v) const { return v->GetData()->GetDoubleData()[0]; }

bool VynKinSPLine::IsOn(VynSwitchVar* v) const { return v->IsOn(); }

double VynKinSPLine::Time() const { return GetTimeVariable()->GetData()->GetDoubleData()[0]; }

// A version above 4 would run no solver step and still report its lengths
// as valid: it is refused wherever the version is read.
int VynKinSPLine::SolverVersion() const {
  const double value = Member(solverVersion_);
  // Converting a NaN or a double beyond the range of int is undefined in C++, so such values
  // become 5, which the next test refuses. A value of 3.9 is read as 3.
  const int version = std::isfinite(value) && std::fabs(value) < 1e9 ? static_cast<int>(value) : 5;
  if (version > 4)
    Report(this, "SolverVersion " + std::to_string(version) + " is not a shortest-path solver version; use 2, 3 or 4.",
           5);
  return version;
}

// A value set in the model is left alone. Otherwise the default is fetched again, so that a
// compatibility value changed after construction still reaches the line.
void VynKinSPLine::RefreshCompatibilityDefaults() {
  if (!solverVersion_->IsDefinedInModel())
    solverVersion_->SetAllElements(std::trunc(CompatibilityValue(kVersionPath, 4.0)));
  if (!maxAngle_->IsDefinedInModel()) maxAngle_->SetAllElements(CompatibilityValue(kAnglePath, 3.141592653589793));
}

void VynKinSPLine::UpdateOutput() {
  // Refreshed ahead of the base class's update, so that a solver version read during that update
  // is the current one.
  RefreshCompatibilityDefaults();
  VynKinPLine::UpdateOutput();
}

void VynKinSPLine::AfterLoad() {
  VynKinPLine::AfterLoad();
  // The state flags are put back to their starting values, so that loading again does not carry
  // over those of an earlier run.
  wrapPosInitialised_ = positionsUpdated_ = true;
  fallbackNoticeGiven_ = false;
  RefreshCompatibilityDefaults();
  const int version = SolverVersion();

  surfaces_.clear();
  // The order of the pick fixes the surface index s used in the map, the pair arrays and the
  // contact records.
  for (size_t s = 0; s < surfacePick_->Size(); ++s) surfaces_.push_back(surfacePick_->GetAt(s));
  if (surfaces_.empty())
    Report(this,
           "There must be a least one surface to wrap about defined in this object. Alternatively, use VynKinPLine for "
           "defining a polyline without wrapping capailities.",
           5);
  for (VynSurface* surface : surfaces_) {
    // Each surface is configured before its frame is asked for. A surface may have no frame, and
    // then no frame dependency is added.
    VynConfigFolder::Configure(surface);
    AddConfigDependency(surface);
    if (VynRefFrame* frame = surface->GetRefFrame()) AddDependentFrame(frame);
  }
  // The order matters: the map needs the number of surfaces, the work arrays need the mesh counts
  // and the number of surfaces, and the problems need the largest mesh count.
  ReadMeshCounts(version);
  ReadSurfaceMap();
  AllocateWorkArrays();
  CheckInitMembers();
  MakeProblems();
  // P has one row of three coordinates per mesh point of the whole line. Segments with 3 and 5
  // points give 8 rows.
  const int32_t shape[] = {firstMesh_.back(), 3, -2};
  p_->GetData()->SetDimensions(shape);
  p_->AddDependency(GetTimeVariable());
  SetUpJacobianLayout();
  // Set last, when the arrays, the problems and P are in place.
  configured_ = true;
}

// Every mesh point costs some kilobytes of work arrays and solver storage:
// a count beyond any line's need is refused before anything is sized by it.
void VynKinSPLine::RefuseMeshCount(double count) const {
  // The negated test lets NaN through, which both callers turn into 0 themselves. Positive
  // infinity compares greater and is refused.
  if (!(count > kMaxMeshPoints)) return;
  Report(stringMesh_,
         "StringMesh asks for more mesh points on a line segment than the " + std::to_string(kMaxMeshPoints) +
             " a wrapping line can hold.",
         5);
}

// Fills meshCount_, maxMesh_ and firstMesh_ together; array sizes and global indices derive from
// them, so they must stay consistent. A single number applies to every segment, while a list gives
// one count per segment.
void VynKinSPLine::ReadMeshCounts(int version) {
  const AData* data = stringMesh_->GetData();
  const int nSeg = GetSegmentCount();
  meshCount_.assign(static_cast<size_t>(nSeg), 0);
  const int dims = data->GetNumberOfDimensions();
  if (dims >= 2) Report(stringMesh_, "StringMesh has more than 1 dimension", 5);
  const double* values = data->GetDoubleData();
  if (dims == 1) {
    const int c = data->GetNumberOfElements();
    if (version > 2 && c > 1 && c < nSeg)
      Report(stringMesh_,
             std::to_string(nSeg) + " line segments defined, but it has only got " + std::to_string(c) +
                 ". The value of last entry is used for the missing entries.",
             3);
    if (version <= 2 && c > 1)
      Report(stringMesh_,
             "More than one value define, but the selected SolverVersion (2) is only supporting one value. The highest "
             "value is used for all line segments.",
             3);
    maxMesh_ = 0;
    for (int k = 0; k < nSeg; ++k) {
      // A segment beyond the list repeats the count before it. With 4 segments and the list {4,
      // 6}, versions 3 and 4 get 4, 6, 6, 6 and version 2 gets 6 for all. An empty list gives 0
      // throughout.
      double m = k < c ? std::trunc(values[k]) : (k > 0 ? meshCount_[k - 1] : 0);
      // Catches NaN as well as negative numbers, since both fail the comparison.
      if (!(m > 0)) m = 0;
      RefuseMeshCount(m);
      meshCount_[k] = static_cast<int>(m);
      maxMesh_ = std::max(maxMesh_, meshCount_[k]);
    }
    // Version 2 solves every segment with the same number of points, as its
    // arrays and the warning say.
    if (version <= 2) std::fill(meshCount_.begin(), meshCount_.end(), maxMesh_);
  } else {
    const double m = data->GetNumberOfElements() > 0 ? std::trunc(values[0]) : 0.0;
    RefuseMeshCount(m);
    // The lower bound of -1 keeps the conversion to int defined for hugely negative input, and
    // still leaves a value that the check for at least one point refuses.
    maxMesh_ = static_cast<int>(std::max(std::isfinite(m) ? m : 0.0, -1.0));
    std::fill(meshCount_.begin(), meshCount_.end(), maxMesh_);
  }
  // Running sums with one extra entry: counts 4, 6, 6, 6 give 0, 4, 10, 16, 22. The last entry is
  // the total number of mesh points.
  firstMesh_.assign(static_cast<size_t>(nSeg) + 1, 0);
  for (int k = 1; k <= nSeg; ++k) firstMesh_[k] = firstMesh_[k - 1] + meshCount_[k - 1];
  // The largest count is tested, so with a list in versions 3 and 4 single segments may have no
  // mesh point as long as another has one.
  if (maxMesh_ < 1)
    Report(stringMesh_, "At least one point of contact must specified to enable wrapping (i.e. nContacts>0)", 5);
}

void VynKinSPLine::ReadSurfaceMap() {
  const int nSeg = GetSegmentCount();
  const size_t S = surfaces_.size();
  // Every surface starts active for every segment, which is what stands when no map is given.
  active_.assign(static_cast<size_t>(nSeg) * S, 1);
  const AData* data = surfaceMap_->GetData();
  if (!surfaceMap_->IsDefinedInModel() || data->GetNumberOfDimensions() < 1) return;
  const int dims = data->GetNumberOfDimensions();
  // A map with one dimension is read as a single row, so it fits a line with one segment only.
  const int rows = dims == 1 ? 1 : data->GetDimension(0);
  const int cols = dims == 1 ? data->GetDimension(0) : data->GetDimension(1);
  if (rows != nSeg)
    Report(surfaceMap_,
           std::to_string(nSeg) + " line segments defined, but " + std::to_string(rows) +
               " entries defined for line segments in the StringSurfaceMap.",
           5);
  for (int k = 0; k < nSeg; ++k) {
    if (cols != static_cast<int>(S))
      Report(surfaceMap_,
             std::to_string(S) + " surfaces defined, but it has only got " + std::to_string(cols) +
                 " entries in the StringSurfaceMap for line segment " + std::to_string(k) + ".",
             5);
    // Only state value 1 makes the surface active for the segment.
    for (size_t s = 0; s < S; ++s)
      active_[k * S + s] = surfaceMap_->GetStateValue(static_cast<int32_t>(k * S + s)) == 1;
  }
}

void VynKinSPLine::CheckInitMembers() {
  const AData* data = initVectors_->GetData();
  if (initVectors_->IsDefinedInModel() && data->GetNumberOfDimensions() == 2) {
    // At most two rows per segment are accepted. Fewer pass this check.
    if (data->GetDimension(0) > 2 * GetSegmentCount())
      Report(initVectors_, "Too many initial points are specified in 'InitWrapPosVectors'.", 5);
    if (data->GetDimension(1) != 3) Report(initVectors_, "Input only 3-D vectors in 'InitWrapPosVectors'", 5);
  }
  if (initArray_->IsDefinedInModel() && initArray_->GetData()->GetNumberOfElements() != GetSegmentCount())
    Report(initArray_, "One array of 3D vector is expected for each segment of the string in VynKinSPLine.", 3);
}

void VynKinSPLine::AllocateWorkArrays() {
  // Z is the number of mesh points on the whole line, S the number of surfaces and N the number of
  // segments.
  const size_t Z = static_cast<size_t>(firstMesh_.back()), S = surfaces_.size(), N = meshCount_.size();
  for (auto* list : {&meshPos_, &meshPosPrev_, &meshVel_, &meshAtUpdate_, &meshLocal_}) list->assign(3 * Z, 0.0);
  meshStep_.assign(Z, 0.0);
  angles_.assign(Z, 0.0);
  // The value -1 means attached to no surface, because 0 is a valid surface index.
  pointSurface_.assign(Z, -1);
  hints_.assign(4 * S * Z, 0.0);
  pairKeep_.assign(S * Z, 0);
  contactSurface_.assign(S * Z, 0);
  contactPoint_.assign(S * Z, 0);
  contactNormal_.assign(3 * S * Z, 0.0);
  contactRate_.assign(3 * S * Z, 0.0);
  // A segment with n mesh points has n + 1 straight pieces between its two via points, hence N + Z
  // in all: counts 3 and 5 give 4 + 6 = 10.
  subVec_.assign(3 * (N + Z), 0.0);
  subVelDiff_.assign(3 * (N + Z), 0.0);
  subLen_.assign(N + Z, 0.0);
  subRate_.assign(N + Z, 0.0);
  segSpacing_.assign(N, 1000.0);
  segLength_.assign(N, 0.0);
  segRate_.assign(N, 0.0);
  segmentRowStart_.assign(N + 1, 0);
  surfaceCandidate_.assign(N * S, -1);
  // Sized for the longest segment, not for the whole line, so its contents belong to one segment
  // at a time.
  elevation_.assign(static_cast<size_t>(maxMesh_) * S, 100.0);
  scratch_.assign(3 * static_cast<size_t>(maxMesh_ + 2), 0.0);
  AllocateContactArrays();
}

void VynKinSPLine::MakeProblems() {
  posProblems_.clear();
  velProblems_.clear();
  // Any state other than SPSolverFull falls back to SPSolverModes.
  const int code = solverType_->GetValue() == SPSolverFull ? SPSolverFull : SPSolverModes;
  // The stricter of the two tolerances governs both problems, which solve tighter still. The
  // defaults 1e-6 and 1e-8 give 1e-8, so 1e-11 for positions and 1e-10 for velocities.
  const double tol = std::min(Member(absTol_), Member(relTol_));
  for (size_t k = 0; k < meshCount_.size(); ++k) {
    // Each problem is sized for the largest mesh count, even where its own segment has fewer
    // points.
    auto pos = std::make_unique<SPSheetPos>(static_cast<uint64_t>(maxMesh_), 1, 1.0, 1.0, surfaces_.size(), code,
                                            nullptr, nullptr);
    pos->Tolerance = tol / 1000.0;
    // The velocity problem is built from the position problem, so that one must exist first.
    // Moving the owning pointer into the list afterwards does not move the problem itself.
    auto vel = std::make_unique<SPSheetVel>(*pos, Member(augLagCoef_));
    vel->Tolerance = tol / 100.0;
    posProblems_.push_back(std::move(pos));
    velProblems_.push_back(std::move(vel));
  }
}

// Returns a pointer into P's own data, not a copy, so resizing P can invalidate it. If segment 1
// starts at mesh point 4, its point 2 is row 6, at offset 18.
const double* VynKinSPLine::GetWrapPointPos(int segment, int point) const {
  if (segment < 0 || segment >= GetSegmentCount() || point < 0 || point >= meshCount_[segment]) return nullptr;
  return p_->GetData()->GetDoubleData() + 3 * (firstMesh_[segment] + point);
}

int VynKinSPLine::GetNumberOfWrapPoints(int segment) const {
  // An unknown segment gives -1, which callers can tell from a segment with 0 points.
  return segment < 0 || segment >= GetSegmentCount() ? -1 : meshCount_[segment];
}

void VynKinSPLine::UpdatePos() {
  static ScopeTimer timer("VynKinSPLine::UpdatePos::1954");
  ScopeTimer::Scope scope(timer);
  // The version is read at each update, not stored at load. Versions 3 and 4 go to the contact
  // solution, lower ones to the quadratic programs.
  if (SolverVersion() > 2)
    ContactAnalysis();
  else
    PositionAnalysis();
}

void VynKinSPLine::UpdateVel() {
  static ScopeTimer timer("VynKinSPLine::UpdateVel::3145");
  ScopeTimer::Scope scope(timer);
  // The threshold must match the one in UpdatePos, because the velocities build on the state which
  // that position solution left.
  if (SolverVersion() > 2)
    UpdateVelVersion3();
  else
    VelocityAnalysis();
}

void VynKinSPLine::UpdateAcc() {
  static ScopeTimer timer("VynKinSPLine::UpdateAcc::4075");
  ScopeTimer::Scope scope(timer);
  AccelerationAnalysis();
}

void VynKinSPLine::AccelerationAnalysis() {
  // Calls the update of VynMechObject directly, past VynKinPLine's own. The zero is written
  // afterwards so that it is the value that stands.
  VynMechObject::UpdateAcc();
  acc_[0] = 0.0;
}

// The velocity is linear in the frames' velocities at a fixed pose; the
// unit steps must not consume the position solution the next velocity
// update needs.
void VynKinSPLine::EvaluateFrameJacobians() {
  // The flags, mesh velocities and rates are copied by value before the base class runs its unit
  // steps, and put back afterwards. State that the velocity update newly changes has to be added
  // to both halves.
  const bool updated = positionsUpdated_, initialised = wrapPosInitialised_;
  const std::vector<double> velocities = meshVel_, rates = segRate_;
  // Without a velocity buffer the saved 0 is a placeholder that is not written back.
  const double rate = vel_ ? vel_[0] : 0.0;
  VynKinMeasureReal::EvaluateFrameJacobians();
  positionsUpdated_ = updated;
  wrapPosInitialised_ = initialised;
  meshVel_ = velocities;
  segRate_ = rates;
  if (vel_) vel_[0] = rate;
}
