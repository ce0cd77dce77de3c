// The wrapping sheet: members and their defaults, the set-up after loading
// with its checks, the mesh accessors, the straight seeding, the initial
// wrap positions and the check of the frames against the surfaces.
#include "VynModelLib/VynKinSPSheet.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "VynModelLib/ModelLibEnums.h"
#include "VynModelLib/ModelLibMessages.h"
#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/SPSheetPos.h"
#include "VynModelLib/SPSheetVel.h"
#include "VynModelLib/Vec3Ops.h"
#include "VynModelLib/VynKinSPLine.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynModelLib/VynSurface.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ConfigFolder.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/ObjectPtrValue.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/DataFileBase.h"
#include "VynStd/OperationSettings.h"
#include "base/LogSystem.h"

// Turns the loaded members into the sizes, index tables and part problems that the position and
// velocity updates work with, and gives the mesh its first positions. AfterLoad drives the set-up
// in a fixed order: the frames give rows, strings and parts, the surfaces and mesh counts follow,
// and then the point numbering, the working arrays, the constraints and the problems are built on
// those sizes. The flag configured_ goes up last, and the seeding routines do nothing before that.
// Seeding writes meshPos_ and the string lengths in pos_, and CopyToP then publishes the mesh in
// the member P.
VYN_IMPLEMENT_CLASS(VynKinSPSheet)

namespace {

using M = AMemberAttributes;

// Type 5 is used where the work cannot go on: ReadMeshCounts, for one, reads values[0] right after
// such a report. After types 3 and 4 the callers carry on.
void Report(const VynObject* owner, const std::string& text, int type) {
  VynErrorInObject_IncompleteCppCodedError(owner, text.c_str(), type).Report();
}

// Extents of a value's data; 0 for an extent the data does not have.
int Rows(const VynValue* value) {
  const AData* d = value->GetData();
  // An extent that is still open is negative, and the clamp turns it into 0 so that it can be
  // compared and used as a size.
  return d->GetNumberOfDimensions() >= 1 ? std::max(0, d->GetDimension(0)) : 0;
}

// A plain list has rows but no columns: six entries in one dimension give Rows 6 and Cols 0, while
// a 2 by 3 matrix gives Rows 2, Cols 3 and Entries 6.
int Cols(const VynValue* value) {
  const AData* d = value->GetData();
  return d->GetNumberOfDimensions() >= 2 ? std::max(0, d->GetDimension(1)) : 0;
}

int Entries(const VynValue* value) { return value->GetData()->GetNumberOfElements(); }

// The most mesh points a sheet holds, over all its strings: each costs
// kilobytes of work arrays and solver storage, as a line's do.
constexpr int64_t kMaxSheetPoints = 100000;

constexpr const char* kMeshLongText =
    "At least two points of contact in axial direction must specified to enable wrapping (i.e. MeshLong > 2)";

}  // namespace

VynKinSPSheet::VynKinSPSheet(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynKinPLine(owner, name, std::move(attributes)) {
  surfacePick_ = new VynPick<VynSurface, VynPick_PickPolicy<VynSurface>>(this);
  meshLong_ = NewIntArrayMember({this, "MeshLong", M::Optional, M::Const});
  thickness_ = NewVarMember({this, "Thickness", M::Optional, M::Const});
  stiffnessLong_ = NewVarMember({this, "StiffnessLong", M::Optional, M::Const});
  stiffnessLat_ = NewVarMember({this, "StiffnessLat", M::Optional, M::Const});
  ratiosLong_ = NewMatrixMember({this, "StiffnessRatiosLong", M::Optional, M::Const});
  ratiosLat_ = NewMatrixMember({this, "StiffnessRatiosLat", M::Optional, M::Const});
  surfacesSwitch_ = NewMember<VynIntArray2>({this, "SurfacesSwitch", M::Optional, M::Const});
  conDistLongIndex_ = NewIntArrayMember({this, "ConDistLongIndex", M::Optional, M::Const});
  conDistLongPointSwitch_ = NewMember<VynIntArray2>({this, "ConDistLongPointSwitch", M::Optional, M::Const});
  conDistLongValue_ = NewVectorMember({this, "ConDistLongValue", M::Optional, M::DesignVar});
  conDistLatIndex_ = NewIntArrayMember({this, "ConDistLatIndex", M::Optional, M::Const});
  conDistLatPointSwitch_ = NewMember<VynIntArray2>({this, "ConDistLatPointSwitch", M::Optional, M::Const});
  conDistLatValue_ = NewVectorMember({this, "ConDistLatValue", M::Optional, M::DesignVar});
  conLinPointIndex_ = NewIntArrayMember({this, "ConLinPointIndex", M::Optional, M::Const});
  conLinRefFrame_ = NewMember<VynObjectPtr>({this, "ConLinRefFrame", M::Optional, M::Const});
  conLinDir_ = NewMatrixMember({this, "ConLinDir", M::Optional, M::Const});
  conLinDirRefFrame_ = NewMember<VynObjectPtr>({this, "ConLinDirRefFrame", M::Optional, M::Const});
  initArray_ = NewMember<VynObjectPtr>({this, "InitWrapPosVecArr", M::Optional, M::Const});
  initOnly_ = NewSwitchVarMember({this, "InitWrapPosOnlyOnOff", M::Optional, M::DesignVar});
  initEachStep_ = NewSwitchVarMember({this, "InitWrapPosForEachStepOnOff", M::Optional, M::DesignVar});
  relTol_ = NewVarMember({this, "RelTol", M::Optional, M::Const});
  absTol_ = NewVarMember({this, "AbsTol", M::Optional, M::Const});
  contactActivationDist_ = NewVarMember({this, "ContactActivationDist", M::Optional, M::Const});
  augLagCoef_ = NewVarMember({this, "AugLagCoef", M::Optional, M::Const});
  solverType_ = NewMember<VynKinSPSheetSolverType>({this, "SolverType", M::Optional, M::Const});
  p_ = NewMatrixMember({this, "P", M::Denied, M::Const});

  // Values that hold when the model does not set the member. MakeProblems derives the solver
  // tolerance from the two tolerances set here.
  stiffnessLat_->SetAllElements(1.0);
  stiffnessLong_->SetAllElements(1.0);
  contactActivationDist_->SetAllElements(0.0001);
  relTol_->SetAllElements(1e-8);
  absTol_->SetAllElements(1e-6);
  augLagCoef_->SetAllElements(1000.0);
  thickness_->SetAllElements(0.0);
  SetStateDefault(solverType_, FindGlobalState("SPSolverModes"));
  SetStateDefault(initOnly_, FindGlobalState("Off"));
  SetStateDefault(initEachStep_, FindGlobalState("Off"));

  // The frames come as a matrix in RefFrames, not as member frames.
  VynObjectPtrArray* frames = GetRefFramesMember();
  frames->GetMemberAttributes().SetInitialisation(M::Obligatory);
  const int32_t open2[] = {-1, -1, -2};
  frames->GetData()->SetDimensions(open2);
  // The dimension of the value is the column count of RefFrames, so it has to be found again when
  // that matrix changes.
  GetDimMember()->AddDependency(frames);
  // Reference frames are no longer expected as child members, and surfaces take their place,
  // because surfacePick_ gathers the surfaces to wrap on.
  GetExpectedMembers().Remove(VynRefFrame::RuntimeClass());
  GetExpectedMembers().Add(VynSurface::RuntimeClass(), 0, 0, 0);

  // An entry may be None for a part without given positions, or a numeric array. ReadInitialArray
  // makes the same distinction when it reads the entries.
  initArray_->AddAllowedClass(RuntimeClassOf(VynTypeTag<VynObjectPtrNone>{}));
  initArray_->AddAllowedClass(VynFloat::RuntimeClass());
  conLinDirRefFrame_->AddAllowedClass(VynRefFrame::RuntimeClass());
  conLinRefFrame_->AddAllowedClass(VynRefFrame::RuntimeClass());
}

// The part problems are owned through unique pointers.
VynKinSPSheet::~VynKinSPSheet() = default;

double VynKinSPSheet::Member(VynVar* v) const { return v->GetData()->GetDoubleData()[0]; }

double VynKinSPSheet::Time() const { return GetTimeVariable()->GetData()->GetDoubleData()[0]; }

// A matrix that does not have two dimensions yet, or whose column count is still open, gives
// dimension 0 rather than a negative one.
void VynKinSPSheet::ComputeDimension() {
  const AData* d = GetRefFramesMember()->GetData();
  const int columns = d->GetNumberOfDimensions() >= 2 ? d->GetDimension(1) : 0;
  SetDim(std::max(0, columns));
}

// The table is stored surface by surface. With 3 strings, surface 2 and string 1 are found at 2 *
// 3 + 1 = 7.
bool VynKinSPSheet::Wraps(size_t surface, int string) const {
  return wraps_[surface * static_cast<size_t>(nStrings_) + static_cast<size_t>(string)] != 0;
}

// ---- Set-up ----

void VynKinSPSheet::AfterLoad() {
  // With the flag down, SeedStraight and ClearOutputBuffer return at once, so neither touches
  // arrays that are about to be resized. The dimension must be known before the buffers are set
  // up, and ReadFrames takes the string count from it.
  configured_ = false;
  ComputeDimension();
  SetUpBuffers();
  positionsUpdated_ = true;
  fallbackNoticeGiven_ = false;
  ReadFrames();

  surfacePick_->Refresh();
  surfaces_.clear();
  for (size_t j = 0; j < surfacePick_->Size(); ++j) {
    VynSurface* surface = surfacePick_->GetAt(j);
    surfaces_.push_back(surface);
    // The surface is configured before its frame is asked for. The frame is then registered too,
    // since the sheet depends on where the surface lies and not only on its shape.
    VynConfigFolder::Configure(surface);
    AddConfigDependency(surface);
    if (VynRefFrame* frame = surface->GetRefFrame()) AddDependentFrame(frame);
  }

  // These readers need the row and string counts from ReadFrames, and the surface switch also
  // needs the finished surface list.
  ReadMeshCounts();
  ReadSurfaceSwitch();
  ReadLinearConstraints();

  // Mesh numbering and the working arrays.
  partCount_.assign(static_cast<size_t>(nParts_), 0);
  partFirst_.assign(static_cast<size_t>(nParts_), 0);
  // One entry more than there are parts, so that the last one holds the total number of
  // longitudinal elements. It is 0 for a sheet with a single row, and back() stays valid there.
  partElementStart_.assign(static_cast<size_t>(nParts_) + 1, 0);
  nPoints_ = pointsPerString_ = 0;
  int maxPart = 0;
  for (int i = 0; i < nParts_; ++i) {
    partCount_[i] = meshPerPart_[i] * nStrings_;
    partFirst_[i] = nPoints_;
    nPoints_ += partCount_[i];
    pointsPerString_ += meshPerPart_[i];
    // A string with m points in a part has m + 1 elements, because the two end frames close it.
    // With m = 4 and 3 strings the part takes 15 elements.
    partElementStart_[i + 1] = partElementStart_[i] + static_cast<size_t>((meshPerPart_[i] + 1) * nStrings_);
    maxPart = std::max(maxPart, partCount_[i]);
  }
  // The point numbers were read earlier but can be checked only here, once nPoints_ is complete.
  for (int l : linPoint_)
    if (l < 0 || l >= nPoints_)
      Report(conLinPointIndex_,
             "ConLinPointIndex " + std::to_string(l) + " is not a mesh point of the sheet (0 to " +
                 std::to_string(nPoints_ - 1) + ").",
             5);
  const size_t Z = static_cast<size_t>(nPoints_), nS = surfaces_.size();
  for (auto* list : {&meshPos_, &meshPosPrev_, &meshVel_}) list->assign(3 * Z, 0.0);
  // Contact data is kept per pair of mesh point and surface. 500 points and 2 surfaces make 1000
  // pairs, hence 4000 hint values and 3000 normal components.
  hints_.assign(4 * Z * nS, 0.0);
  hintLeft_.assign(Z * nS, 0);
  searchPoint_.assign(3 * Z * nS, 0.0);
  searchClosest_.assign(3 * Z * nS, 0.0);
  pairKeep_.assign(Z * nS, 0);
  contactSurface_.assign(Z * nS, 0);
  contactPoint_.assign(Z * nS, 0);
  contactTag_.assign(Z * nS, 0);
  contactNormal_.assign(3 * Z * nS, 0.0);
  partRowStart_.assign(static_cast<size_t>(nParts_), 0);
  subVec_.assign(3 * partElementStart_.back(), 0.0);
  subLen_.assign(partElementStart_.back(), 0.0);
  stringLength_.assign(static_cast<size_t>(nStrings_), 0.0);
  stringRate_.assign(static_cast<size_t>(nStrings_), 0.0);
  partPasses_.assign(static_cast<size_t>(nParts_), 0);
  // The dense work arrays are shared by the parts, so they take the size of the largest one. The
  // curvature block grows with the square: 20 points give 60 variables and 3600 entries.
  const size_t nVar = 3 * static_cast<size_t>(maxPart);
  rowBuffer_.assign(nVar, 0.0);
  curvature_.assign(nVar * nVar, 0.0);
  // Assigning and then clearing leaves the list empty but keeps its capacity, so gathering up to
  // nVar coordinates later needs no allocation.
  blockCoordinates_.assign(nVar, 0);
  blockCoordinates_.clear();
  blockPoint_.assign(static_cast<size_t>(maxPart), 0);
  sparseColumns_.assign(nVar, 0);
  sparseValues_.assign(nVar, 0.0);

  if (initArray_->IsDefinedInModel() && Entries(initArray_) + 1 != nRows_)
    Report(initArray_, "One array of 3D vector is expected for each segment of the string in VynKinSPLine.", 3);

  // P has one row of three coordinates per mesh point, in the numbering of the whole sheet.
  // CopyToP and GetPartMeshPoint rely on that layout for their offsets.
  const int32_t shape[] = {nPoints_, 3, -2};
  p_->GetData()->SetDimensions(shape);
  p_->SetAllElements(0.0);
  p_->AddDependency(GetTimeVariable());

  // The order matters: the first call checks the sizes of the longitudinal lists that the second
  // one reads, and the ratio tables must be checked before MakeProblems hands out pointers into
  // them.
  SetUpDistanceConstraints();
  SetUpLongitudinalDistanceConstraints();
  CheckRatioTables();
  MakeProblems();
  SetUpJacobianLayout();
  configured_ = true;
}

VynRefFrame* VynKinSPSheet::CheckedFrame(VynObject* entry, const VynValue* member, int index) {
  // Every later step reads the frame's position: an entry that is none or
  // no frame cannot be passed over.
  if (entry == nullptr || entry->IsKindOf(RuntimeClassOf(VynTypeTag<VynObjectPtrNone>{}))) {
    Log(LogChan::VYNSCRIPT.Error, "%s", "At least two VynRefFrame objects have to be defined\n");
    Report(member, "Entry " + std::to_string(index) + " of " + std::string(member->GetName().Str()) + " is None.", 5);
    return nullptr;
  }
  if (!entry->IsKindOf(VynRefFrame::RuntimeClass())) {
    Log(LogChan::VYNSCRIPT.Critical, "%s", "Object has to be derived from VynRefFrame\n");
    Report(
        member,
        "Entry " + std::to_string(index) + " of " + std::string(member->GetName().Str()) + " is not a reference frame.",
        5);
    return nullptr;
  }
  // The frame is configured and registered as a dependency before it is returned, so ReadFrames
  // takes its position and velocity pointers from a configured frame.
  auto* frame = static_cast<VynRefFrame*>(entry);
  VynConfigFolder::Configure(frame);
  AddConfigDependency(frame);
  AddDependentFrame(frame);
  return frame;
}

void VynKinSPSheet::ReadFrames() {
  VynObjectPtrArray* member = GetRefFramesMember();
  const AData* data = member->GetData();
  // R rows enclose R - 1 parts. A single row is accepted and gives a sheet with no parts and no
  // mesh points.
  nRows_ = data->GetNumberOfDimensions() >= 2 ? std::max(0, data->GetDimension(0)) : 0;
  nStrings_ = GetDim();
  // Without a row there is no cross-section to start the strings from.
  if (nRows_ < 1 || nStrings_ < 1) Report(member, "RefFrames must hold at least one row of reference frames.", 5);
  nParts_ = nRows_ - 1;
  frames_.assign(static_cast<size_t>(nRows_ * nStrings_), nullptr);
  // These hold addresses inside the frames and not copies, so FramePos and FrameVel read what is
  // stored there at the time of the call. The frames must outlive the sheet's use of them.
  framePos_.assign(frames_.size(), nullptr);
  frameVel_.assign(frames_.size(), nullptr);
  const TObjectPtrData* entries = data->GetObjectPtrData();
  // The entries run row by row: with 4 strings, entry 6 is row 1, string 2. PartFrame computes the
  // same index.
  for (int e = 0; e < nRows_ * nStrings_; ++e) {
    VynRefFrame* frame = CheckedFrame(entries[e].object, member, e);
    frames_[e] = frame;
    if (frame == nullptr) continue;
    framePos_[e] = frame->GetPosition();
    frameVel_[e] = frame->GetVelocity();
  }
}

void VynKinSPSheet::ReadMeshCounts() {
  meshPerPart_.assign(static_cast<size_t>(nParts_), 0);
  const int count = Entries(meshLong_);
  const int32_t* values = meshLong_->GetData()->GetIntData();
  // A single value serves all parts: with 4 rows, MeshLong {5} gives 5, 5, 5. It must be at least
  // 1 here, whereas a list with one value per part may hold a 0, which makes that part a plain
  // bundle of chords.
  if (count < 2) {
    // An empty list has no first entry to take.
    if (count == 0 || values[0] < 1) Report(meshLong_, kMeshLongText, 5);
    std::fill(meshPerPart_.begin(), meshPerPart_.end(), values[0]);
    RefuseMeshCounts();
    return;
  }
  // Parts lie between rows, so {5, 0, 3} needs exactly 4 rows. The loop below reads one value per
  // part and depends on this check.
  if (nRows_ != count + 1)
    Report(meshLong_, "Number of axial mesh sizes does not fit to the number of axial sheet parts.", 5);
  for (int i = 0; i < nParts_; ++i) {
    if (values[i] < 0) Report(meshLong_, kMeshLongText, 5);
    meshPerPart_[i] = values[i];
  }
  RefuseMeshCounts();
}

// Counted in 64 bits before anything is sized by the counts.
void VynKinSPSheet::RefuseMeshCounts() const {
  // Each string is counted with m + 1 per part, which is its number of elements, so the limit
  // bounds the elements as well as the points. Three parts of 10 points with 4 strings count as 3
  // * 11 * 4 = 132, against 120 mesh points. A sum equal to the limit is accepted.
  int64_t points = 0;
  for (const int m : meshPerPart_) points += (static_cast<int64_t>(m) + 1) * nStrings_;
  if (points <= kMaxSheetPoints) return;
  Report(
      meshLong_,
      "MeshLong asks for more mesh points than the " + std::to_string(kMaxSheetPoints) + " a wrapping sheet can hold.",
      5);
}

void VynKinSPSheet::ReadSurfaceSwitch() {
  const int nS = static_cast<int>(surfaces_.size());
  // Without a SurfacesSwitch in the model, every string wraps on every surface.
  wraps_.assign(static_cast<size_t>(nS * nStrings_), 1);
  if (surfacesSwitch_->IsDefinedInModel()) {
    if (Cols(surfacesSwitch_) != nStrings_)
      Report(surfacesSwitch_,
             "Number of columns in matrix SurfacesSwitch has to be equal to number of strings in the sheet.", 5);
    if (Rows(surfacesSwitch_) != nS)
      Report(surfacesSwitch_, "Number of rows in matrix SurfacesSwitch has to be equal to number of wrapping surfaces.",
             5);
    const int32_t* values = surfacesSwitch_->GetData()->GetIntData();
    // Any value other than 0 switches the pair on. The two size checks above ensure that the
    // matrix has an entry for each k.
    for (int k = 0; k < nS * nStrings_; ++k) wraps_[k] = values[k] != 0;
    return;
  }
  // The member is filled with ones as well, so that reading it shows the table in use.
  const int32_t shape[] = {nS, nStrings_, -2};
  AData* data = surfacesSwitch_->GetData();
  data->SetDimensions(shape);
  for (int k = 0; k < nS * nStrings_; ++k) data->SetInt(1, k);
}

void VynKinSPSheet::ReadLinearConstraints() {
  // The lists are emptied before the early return, so a model without linear constraints leaves
  // nothing behind from an earlier load.
  linPoint_.clear();
  linFrame_.clear();
  linDirFrame_.clear();
  if (!conLinPointIndex_->IsDefinedInModel()) return;
  const int n = Entries(conLinPointIndex_);
  // Points, frames and directions belong together by index, so the four inputs must all be present
  // and equally long before any of them is read.
  if (!conLinDirRefFrame_->IsDefinedInModel() || !conLinRefFrame_->IsDefinedInModel() ||
      !conLinDir_->IsDefinedInModel())
    Report(
        conLinDirRefFrame_,
        "All arrays ConLinDir, ConLinPointIndex, ConLinDirRefFrame and ConLinRefFrame need to be initialized for the "
        "definition of linear constraints.",
        5);
  if (Entries(conLinDirRefFrame_) != n)
    Report(conLinDirRefFrame_, "Input in ConLinDirRefFrame needs to have the same length as ConLinPointIndex", 5);
  if (Entries(conLinRefFrame_) != n)
    Report(conLinRefFrame_, "Input in ConLinRefFrame needs to have the same length as ConLinPointIndex", 5);
  if (Rows(conLinDir_) != n)
    Report(conLinDir_, "Input in ConLinDir needs to have the same length as ConLinPointIndex", 5);
  // A matrix without rows may have no columns either, so the width is checked only when there is a
  // constraint to use it.
  if (n > 0 && Cols(conLinDir_) != 3)
    Report(conLinDir_, "Input in ConLinDir should only contain vectors of length 3", 5);
  const TObjectPtrData* at = conLinRefFrame_->GetData()->GetObjectPtrData();
  const TObjectPtrData* dir = conLinDirRefFrame_->GetData()->GetObjectPtrData();
  const int32_t* points = conLinPointIndex_->GetData()->GetIntData();
  for (int k = 0; k < n; ++k) {
    // Both frames go through CheckedFrame, which also makes the sheet depend on them. They need
    // not appear in RefFrames, which is why BringFramesUpToDate goes through these two lists
    // separately.
    linFrame_.push_back(CheckedFrame(at[k].object, conLinRefFrame_, k));
    linDirFrame_.push_back(CheckedFrame(dir[k].object, conLinDirRefFrame_, k));
    linPoint_.push_back(points[k]);
  }
}

void VynKinSPSheet::SetUpDistanceConstraints() {
  const int nLong = Entries(conDistLongIndex_), nLat = Entries(conDistLatIndex_);
  if (nLong != Rows(conDistLongPointSwitch_))
    Report(this,
           "Arrays ConDistLongPointSwitch, ConDistLongIndex, ConDistLongValue and ConstAxStiffFactor need to have the "
           "same number of entries.",
           5);
  // An empty switch matrix has no columns and passes. Otherwise a row needs one entry per axial
  // mesh row of the whole sheet, added up over the parts.
  if (Cols(conDistLongPointSwitch_) > 0 && Cols(conDistLongPointSwitch_) != pointsPerString_)
    Report(this,
           "Rows in ConDistLongPointSwitch need to have the same length as the sum of all wrapping points in axial "
           "direction.",
           5);
  if (nLat != Rows(conDistLatPointSwitch_))
    Report(
        this,
        "Arrays ConDistLatPointSwitch, ConDistLatIndex, ConDistLatValue and ConstLatStiffFactor need to have the same "
        "number of entries.",
        5);
  if (Rows(conDistLatPointSwitch_) > 0 && Cols(conDistLatPointSwitch_) != nStrings_)
    Report(this,
           "Rows in ConDistLatPointSwitch need to have the same length as lateral points in the mesh defined in "
           "RefFrames.",
           5);
  // Each constraint reads the value at its own index.
  if (nLong > 0 && Entries(conDistLongValue_) < nLong)
    Report(conDistLongValue_, "ConDistLongValue needs one value per longitudinal distance constraint.", 5);
  if (nLat > 0 && Entries(conDistLatValue_) < nLat)
    Report(conDistLatValue_, "ConDistLatValue needs one value per lateral distance constraint.", 5);

  latConPoints_.assign(static_cast<size_t>(nLat), {});
  // The value -1 marks a constraint that belongs to no part.
  latConPart_.assign(static_cast<size_t>(nLat), -1);
  const int32_t* rows = conDistLatIndex_->GetData()->GetIntData();
  const int32_t* select = conDistLatPointSwitch_->GetData()->GetIntData();
  for (int k = 0; k < nLat; ++k) {
    const int a = rows[k];
    int total = 0;
    for (int i = 0; i < nParts_; ++i) {
      total += meshPerPart_[i];
      // The first part whose running total exceeds the row owns it. With mesh counts {2, 3}, row 3
      // is not below 2 but is below 5, so it falls in part 1, and row 5 finds no part. A negative
      // row would pass for part 0 here, which is why it is reset after the loop.
      if (a < total) {
        latConPart_[k] = i;
        break;
      }
    }
    // An axial row outside the sheet belongs to no part and adds no row.
    if (a < 0) latConPart_[k] = -1;
    if (latConPart_[k] < 0) continue;
    for (int s = 0; s < nStrings_; ++s)
      if (select[k * nStrings_ + s] == 1) latConPoints_[k].push_back(a * nStrings_ + s);
  }
}

// Each constraint ties points along one string. It belongs to the part of its first selected
// point, and points selected in other parts are left out with a single warning.
void VynKinSPSheet::SetUpLongitudinalDistanceConstraints() {
  const int nLong = Entries(conDistLongIndex_);
  longConPoints_.assign(static_cast<size_t>(nLong), {});
  longConPart_.assign(static_cast<size_t>(nLong), -1);
  const int32_t* strings = conDistLongIndex_->GetData()->GetIntData();
  const int32_t* select = conDistLongPointSwitch_->GetData()->GetIntData();
  for (int k = 0; k < nLong; ++k) {
    const int s = strings[k];
    if (s < 0 || s >= nStrings_)
      Report(conDistLongIndex_,
             "ConDistLongIndex " + std::to_string(s) + " is not a string of the sheet (0 to " +
                 std::to_string(nStrings_ - 1) + ").",
             5);
    int a = 0;
    bool warned = false;
    // The select array is read with a stride of pointsPerString_, so a matrix of another width,
    // such as an empty one, gives the constraint no points.
    if (Cols(conDistLongPointSwitch_) != pointsPerString_) continue;
    for (int i = 0; i < nParts_; ++i)
      for (int l = 0; l < meshPerPart_[i]; ++l, ++a) {
        // The axial row a advances in the loop header together with l, so leaving an iteration
        // early keeps the two in step.
        if (select[k * pointsPerString_ + a] != 1) continue;
        if (longConPart_[k] < 0) longConPart_[k] = i;
        if (longConPart_[k] != i) {
          if (!warned) Report(this, "Axial constraints between different sheet segments are not allowed.", 3);
          warned = true;
          // The part problem of the constraint knows only its own points.
          continue;
        }
        // Take mesh counts {2, 2}, 3 strings, string 2 and the selection 0 1 1 0. Row 1 sets the
        // part to 0 and adds point 0 + 1 * 3 + 2 = 5, and row 2 lies in part 1 and is dropped.
        longConPoints_[k].push_back(partFirst_[i] + l * nStrings_ + s);
      }
  }
}

void VynKinSPSheet::CheckRatioTables() {
  // Lateral ratios have a row per axial mesh row and a column per gap between strings,
  // longitudinal ones a row per element and a column per string. Mesh counts {4, 2} with 3 strings
  // need 6 by 2 and 8 by 3. MakeProblems steps through the tables with these widths.
  if (ratiosLat_->IsDefinedInModel()) {
    if (Rows(ratiosLat_) != pointsPerString_)
      Report(ratiosLat_,
             "Number of lines in StiffnessRatiosLat has to fit the number of axial wrapping points in VynKinSPSheet.",
             5);
    if (Cols(ratiosLat_) + 1 != nStrings_)
      Report(ratiosLat_,
             "Number of colums in StiffnessRatiosLat has to fit the number of elements in lateral direction (i.e. one "
             "less than number of ref nodes in lateral direction) in VynKinSPSheet.",
             5);
  }
  if (ratiosLong_->IsDefinedInModel()) {
    if (Rows(ratiosLong_) != pointsPerString_ + nParts_)
      Report(ratiosLong_,
             "Number of rows in StiffnessRatiosLong has to fit the number of elements in axial direction (i.e. number "
             "of wrapping points + number of sheet segments) in VynKinSPSheet.",
             5);
    if (Cols(ratiosLong_) != nStrings_)
      Report(ratiosLong_,
             "Number of colums in StiffnessRatiosLong has to fit the number of ref nodes in lateral direction in "
             "VynKinSPSheet.",
             5);
  }
}

void VynKinSPSheet::MakeProblems() {
  posProblems_.clear();
  velProblems_.clear();
  // Any solver type other than the full one is treated as SPSolverModes.
  const int code = solverType_->GetValue() == SPSolverFull ? SPSolverFull : SPSolverModes;
  // The problems are solved a hundred times tighter than the smaller of the two tolerances. The
  // defaults 1e-6 and 1e-8 give 1e-10.
  const double tol = std::min(Member(absTol_), Member(relTol_)) / 100.0;
  const double* longRatios = ratiosLong_->IsDefinedInModel() ? ratiosLong_->GetData()->GetDoubleData() : nullptr;
  // A single string has no lateral neighbours, so no lateral ratios are passed on.
  const double* latRatios =
      ratiosLat_->IsDefinedInModel() && nStrings_ > 1 ? ratiosLat_->GetData()->GetDoubleData() : nullptr;
  // L counts the element rows and T the point rows of the parts already passed. After a part with
  // 4 points they are 5 and 4, so with 3 strings the next part's ratios start at entries 15 and 8.
  int L = 0, T = 0;
  for (int i = 0; i < nParts_; ++i) {
    const int m = meshPerPart_[i];
    // A part without points is a bundle of chords: nothing to solve.
    if (m > 0) {
      auto pos = std::make_unique<SPSheetPos>(
          static_cast<uint64_t>(m), static_cast<uint64_t>(nStrings_), Member(stiffnessLong_), Member(stiffnessLat_),
          surfaces_.size(), code, longRatios ? longRatios + static_cast<size_t>(L) * nStrings_ : nullptr,
          latRatios ? latRatios + static_cast<size_t>(T) * (nStrings_ - 1) : nullptr);
      pos->Tolerance = tol;
      // The velocity problem is built on the position problem while pos still owns it. Moving the
      // pointer into the list afterwards does not move the object itself.
      auto vel = std::make_unique<SPSheetVel>(*pos, Member(augLagCoef_));
      vel->Tolerance = tol;
      posProblems_.push_back(std::move(pos));
      velProblems_.push_back(std::move(vel));
    } else {
      // Empty pointers keep both lists indexed by part number, so GetPositionProblem returns null
      // for such a part.
      posProblems_.emplace_back();
      velProblems_.emplace_back();
    }
    L += m + 1;
    T += m;
  }
}

// ---- Accessors ----

VynRefFrame* VynKinSPSheet::GetPartStartFrame(int i) const {
  if (nStrings_ < 1 || i < 0 || i >= nParts_ * nStrings_) return nullptr;
  // The index runs over strings within parts. With 3 strings, i = 4 is string 1 of part 1 and
  // starts at entry 4.
  return frames_[static_cast<size_t>(PartFrame(i / nStrings_, i % nStrings_))];
}

VynRefFrame* VynKinSPSheet::GetPartEndFrame(int i) const {
  if (nStrings_ < 1 || i < 0 || i >= nParts_ * nStrings_) return nullptr;
  // The end frame is one row further on: i = 4 with 3 strings gives entry 7. There is one more row
  // than there are parts, so the last part has an end row too.
  return frames_[static_cast<size_t>(PartFrame(i / nStrings_ + 1, i % nStrings_))];
}

const double* VynKinSPSheet::GetPartMeshPoint(int part, int k) const {
  if (part < 0 || part >= nParts_ || k < 0 || k >= partCount_[part]) return nullptr;
  // Points into the data of P at three values per point. The pointer is good only as long as P is
  // not resized.
  return p_->GetData()->GetDoubleData() + 3 * static_cast<size_t>(partFirst_[part] + k);
}

int VynKinSPSheet::GetPartPointCount(int part) const {
  return part < 0 || part >= nParts_ ? -1 : partCount_[static_cast<size_t>(part)];
}

// ---- Resets, seeding and initial positions ----

void VynKinSPSheet::CopyToP(int first, int count) {
  // Parts without points come through here too, and the element addresses below must not be formed
  // on an empty array.
  if (count <= 0) return;
  double* P = p_->GetData()->GetDoubleData();
  std::copy(&meshPos_[3 * static_cast<size_t>(first)], &meshPos_[3 * static_cast<size_t>(first + count)],
            P + 3 * static_cast<size_t>(first));
}

// ClearOutputBuffer zeroes the output and, if reseeding is enabled, also makes the initial wrap
// positions again. The check of the frames against the surfaces is marked as due once more.
void VynKinSPSheet::ResetUpdateStamps() {
  VynKinPLine::ResetUpdateStamps();
  ClearOutputBuffer();
  viaPointCheckPending_ = true;
}

void VynKinSPSheet::CallResetUpdateStamps() {
  // With the flag down, ClearOutputBuffer only zeroes lengths, rates and accelerations. The mesh
  // therefore starts from the straight chords laid afterwards, and the given initial positions
  // come into play at resets from then on.
  reseedEnabled_ = false;
  VynKinPLine::CallResetUpdateStamps();
  SeedStraight();
  reseedEnabled_ = true;
}

void VynKinSPSheet::SeedStraight() {
  if (!configured_) return;
  // The lengths are summed over the parts below, so they must start at 0.
  std::fill(pos_, pos_ + nStrings_, 0.0);
  for (int i = 0; i < nParts_; ++i) {
    const int m = meshPerPart_[i];
    for (int s = 0; s < nStrings_; ++s) {
      VynRefFrame* start = frames_[static_cast<size_t>(PartFrame(i, s))];
      VynRefFrame* end = frames_[static_cast<size_t>(PartFrame(i + 1, s))];
      // A row's frames may still hold an older pose, so both ends are updated before their
      // positions are read.
      start->UpdatePos();
      end->UpdatePos();
      const double* a = start->GetPosition();
      const double* b = end->GetPosition();
      const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
      // The chord counts once per part whatever the mesh, so a part without points still adds its
      // length: d = (3, 4, 0) adds 5.
      pos_[s] += std::sqrt(vec3::Dot(d, d));
      for (int l = 0; l < m; ++l) {
        double* x = &meshPos_[3 * static_cast<size_t>(partFirst_[i] + l * nStrings_ + s)];
        // With m = 4 and a chord of 8 along one axis, the points lie at 0, 2, 4 and 6 from the
        // start frame. The division is reached only when m is at least 1.
        for (int c = 0; c < 3; ++c) x[c] = a[c] + l * d[c] / m;
      }
    }
    CopyToP(partFirst_[i], partCount_[i]);
  }
}

void VynKinSPSheet::ReadInitialArray(std::vector<const VynFloat*>& entries) {
  // A null entry means that nothing is given for the part. The other pointers are borrowed from
  // the model and not owned.
  entries.assign(static_cast<size_t>(std::max(0, nParts_)), nullptr);
  const AData* data = initArray_->GetData();
  // One entry per part is required, because the loop below writes to entries at the same index.
  if (data->GetNumberOfElements() + 1 != nRows_)
    Report(initArray_, "Input in 'InitWrapPosVecArr' has to be as many objects as sheet segments.", 5);
  const TObjectPtrData* elements = data->GetObjectPtrData();
  for (int i = 0; i < data->GetNumberOfElements(); ++i) {
    const VynObject* object = elements[i].object;
    if (object == nullptr || object->IsKindOf(RuntimeClassOf(VynTypeTag<VynObjectPtrNone>{}))) continue;
    // An entry of the wrong class is reported and skipped, so its part is handled as if None had
    // been given.
    if (!VynFloat::IsFloat(object)) {
      Report(initArray_, "Input only matrices of 3-D vectors or None in 'InitWrapPosVecArr'", 4);
      continue;
    }
    const auto* points = static_cast<const VynFloat*>(object);
    const AData* pd = points->GetData();
    // The number of dimensions is checked first because the next two checks ask for extents 1 and
    // 2. The expected shape is points along the part, strings, and 3 coordinates.
    if (pd->GetNumberOfDimensions() != 3) Report(initArray_, "Input in 'InitWrapPosVecArr' have to be matrices", 5);
    if (pd->GetDimension(1) != nStrings_)
      Report(initArray_,
             "Input matrices need to have as many 3-D points in a row as reference nodes in lateral direction (i.e. "
             "number of points in a line of RefFrames).",
             5);
    if (pd->GetDimension(2) != 3)
      Report(initArray_, "Input only matrices of 3-D vectors or None in 'InitWrapPosVecArr'", 5);
    entries[static_cast<size_t>(i)] = points;
  }
}

void VynKinSPSheet::ClearOutputBuffer() {
  if (!configured_) return;
  std::fill(pos_, pos_ + nStrings_, 0.0);
  std::fill(vel_, vel_ + nStrings_, 0.0);
  std::fill(acc_, acc_ + nStrings_, 0.0);
  if (!reseedEnabled_) return;
  if (initArray_->IsDefinedInModel()) {
    // The list is kept per thread so that repeated resets reuse its memory. ReadInitialArray
    // refills it completely each time.
    thread_local std::vector<const VynFloat*> entries;
    ReadInitialArray(entries);
    for (int i = 0; i < nParts_; ++i) {
      const VynFloat* given = entries[static_cast<size_t>(i)];
      // A part with nothing given passes 0 points and a null pointer, leaving its two end frames
      // to define the polyline.
      const int k = given ? given->GetData()->GetDimension(0) : 0;
      const double* values = given ? given->GetData()->GetDoubleData() : nullptr;
      for (int s = 0; s < nStrings_; ++s) {
        VynRefFrame* start = frames_[static_cast<size_t>(PartFrame(i, s))];
        VynRefFrame* end = frames_[static_cast<size_t>(PartFrame(i + 1, s))];
        start->UpdatePos();
        end->UpdatePos();
        double length = 0.0;
        // The first given point of string s starts at value 3 s, and its first mesh point at
        // partFirst_ + s. Points of one string lie nStrings_ apart in the mesh, so the string
        // count is passed along as well.
        DistributePointsOnPolyline(start->GetPosition(), end->GetPosition(), k, values ? values + 3 * s : nullptr,
                                   meshPerPart_[i], &meshPos_[3 * static_cast<size_t>(partFirst_[i] + s)], &length,
                                   nStrings_);
        pos_[s] += length;
      }
    }
  }
  // Without initial positions in the model, meshPos_ has not been changed here, and P simply
  // receives the mesh as it stands.
  CopyToP(0, nPoints_);
}

// The frame positions are read as they are stored, so they must be up to date before the call.
// Each frame is tested once per surface its string wraps on, even when its row is shared by two
// parts.
bool VynKinSPSheet::CheckViaPointPenetration() {
  bool warned = false;
  for (int e = 0; e < nRows_ * nStrings_; ++e) {
    const int s = e % nStrings_;
    for (size_t j = 0; j < surfaces_.size(); ++j) {
      if (!Wraps(j, s)) continue;
      VynSurface* surface = surfaces_[j];
      const double* r = surface->GetFramePosition();
      const double* A = surface->GetFrameAxes();
      const double* f = FramePos(e);
      const double rel[3] = {f[0] - r[0], f[1] - r[1], f[2] - r[2]};
      double x[3], hint[4] = {0.0, 0.0, 0.0, 0.0}, c[3], n[3];
      // The frame's position is taken into the surface's own axes, and the closest point and the
      // normal are compared with it there.
      vec3::MulT(A, rel, x);
      if (!surface->ClosestPoint(x, hint, this, true)) {
        const std::string text = "Closest point could not be found for via-point '" + ::GetCompleteName(frames_[e]) +
                                 "' on '" + ::GetCompleteName(this) + "' for surface '" + ::GetCompleteName(surface) +
                                 ".";
        Report(this, text, 5);
        return warned;
      }
      surface->GetPoint(c, hint);
      surface->GetNormal(n, hint);
      const double d[3] = {x[0] - c[0], x[1] - c[1], x[2] - c[2]};
      // A negative component along the normal means below: d = (0, 0, -0.002) with n = (0, 0, 1)
      // gives -0.002 and a warning. A frame exactly on the surface gives 0 and passes.
      if (!(vec3::Dot(d, n) < 0.0)) continue;
      const std::string text = "Via-point '" + ::GetCompleteName(frames_[e]) + "' on '" + ::GetCompleteName(this) +
                               "' is located below the wrapping surface'" + ::GetCompleteName(surface);
      AWarningMechSystem_Penetration(this, surface, text.c_str()).Report();
      warned = true;
    }
  }
  return warned;
}

void VynKinSPSheet::BringFramesUpToDate(bool velocity) {
  const EMechLevel level = velocity ? EMechLevel::Vel : EMechLevel::Pos;
  auto bring = [&](VynRefFrame* frame) {
    // Frames already stamped for this evaluation are left alone, and so is one whose update is
    // still under way, which would otherwise be entered again from within. Entries without a frame
    // are skipped.
    if (frame != nullptr && frame->GetStamp(level) != EvaluationCounter && !frame->IsWalking(level))
      frame->UpdateLevel(level);
  };
  for (VynRefFrame* frame : frames_) bring(frame);
  for (VynRefFrame* frame : linFrame_) bring(frame);
  for (VynRefFrame* frame : linDirFrame_) bring(frame);
}

// The velocity is linear in the frames' velocities at a fixed pose; the
// unit steps must not consume the position solution the next velocity
// update needs.
void VynKinSPSheet::EvaluateFrameJacobians() {
  const bool updated = positionsUpdated_;
  // Both are copies by value, so whatever the unit steps write to the mesh velocities and string
  // rates is undone afterwards.
  const std::vector<double> velocities = meshVel_;
  const std::vector<double> rates(vel_, vel_ + nStrings_);
  VynKinMeasureReal::EvaluateFrameJacobians();
  positionsUpdated_ = updated;
  meshVel_ = velocities;
  std::copy(rates.begin(), rates.end(), vel_);
}

void VynKinSPSheet::UpdateAcc() {
  VynMechObject::UpdateAcc();
  // A sheet without strings has no entry 0 to write.
  if (nStrings_ > 0) acc_[0] = 0.0;
}
