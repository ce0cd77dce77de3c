/*
 * Builds a map of space from two sets of triangle meshes: landmarks sampled from the source
 * vertices are paired with target points, and a radial-basis-function map is fitted to the pairs.
 * ValidateValuesOfMoment first clones and scales the file meshes; UpdateSurfaces then samples
 * landmarks again when a mesh has moved and raises the _UpdSurfaces counter. A TransformPoint call
 * that finds GetUpdFunDataValue changed runs Rebuild, which pairs through MatchTargets and fits
 * map_. The cached meshes, landmarks_, stride_ and perSurface_ link the two stages, so
 * UpdateSurfaces has to run before Rebuild.
 */
#include "VynModelLib/VynFunTransform3DSTL.h"

#include <cmath>
#include <limits>

#include "VynModelLib/PointMatrix.h"
#include "VynModelLib/VynStyleRBF.h"
#include "VynModelLib/VynSurfSTL.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/ObjectPtrValue.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/Parser/ObjectData.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnParamSupport.h"
#include "base/LogStream.h"
#include "math/opt/RadialBasis.h"
#include "mech/STLSurfaceBarycentric.h"
#include "mech/VynSurfFile.h"

VYN_IMPLEMENT_CLASS(VynFunTransform3DSTL)

namespace {

using M = AMemberAttributes;
namespace rbf = AMath::LinAlg;
using Mesh = AMech::CVynSurfFile_Implementation;

// The largest distance between a vertex and its cached counterpart that still counts as unmoved.
// The caches are replaced only on a change, so slow drift adds up against the same copy until it
// passes this limit.
constexpr double kSameTolerance = 1e-5;
constexpr const char* kFailed = "Construction of RBF transform has failed. Please check input parameters and surfaces!";
constexpr const char* kMissingSources =
    "Missing source surface objects/filenames. Please use SurfaceObjects0 or FileName0 to provide surfaces.";
constexpr const char* kMissingTargets =
    "Missing target surface objects/filenames. Please use SurfaceObjects1 or FileName1 to provide surfaces.";
constexpr const char* kSourceClass = "SurfacesObjects0 objects need to belong to the VynSurfSTL class.";
constexpr const char* kTargetClass = "SurfacesObjects1 objects need to belong to the VynSurfSTL class.";
constexpr const char* kVertexCount =
    "Node to node correspondence requires matching number of vertices. Please use UseClosestPointMatchingOnOff = On.";
constexpr const char* kSurfaceCount = "Number of source and target surfaces needs to match to use this option";
// Texts of ours: a stride over no landmarks or no vertices means nothing.
constexpr const char* kNumPoints = "NumPoints must be at least 1.";
constexpr const char* kNoSourceVertices = "The source surfaces have no vertices to take landmarks from.";

// Shapes the matrix as rows by 3; kTerminator closes the list of extents.
void SetRows(VynValue* matrix, int32_t rows) {
  const int32_t extents[] = {rows, 3, ADimensions::kTerminator};
  matrix->GetData()->SetDimensions(extents);
}

// The result is the fallback unless GetInt overwrites it.
int32_t IntOf(const VynValue* value, int32_t fallback) {
  int32_t v = fallback;
  value->GetData()->GetInt(v, 0);
  return v;
}

int64_t VertexTotal(const VynFunTransform3DSTL::MeshList& meshes) {
  int64_t total = 0;
  for (const Mesh* mesh : meshes) total += mesh->GetNumVertices();
  return total;
}

// The pointers do not own the meshes and hold only until the owning vector is refilled, so a list
// must be taken anew after CloneInto.
template <class Owned>
VynFunTransform3DSTL::MeshList AsList(const Owned& owned) {
  VynFunTransform3DSTL::MeshList list;
  list.reserve(owned.size());
  for (const auto& mesh : owned) list.push_back(mesh.get());
  return list;
}

// The closest-point surface over a mesh, which must outlive it.
std::unique_ptr<AMech::STLSurfacebarycentric> SurfaceOver(const Mesh& mesh) {
  // Only pointers are handed over, which is why the mesh must stay alive. The casts are needed
  // because the members of STLMeshArrays are not const.
  AMech::STLMeshArrays m;
  m.nV = uint64_t(mesh.GetNumVertices());
  m.vertices = const_cast<double*>(mesh.GetVertices());
  m.vertexNormals = const_cast<double*>(mesh.GetVertexNormals());
  m.nT = uint64_t(mesh.GetNumTriangles());
  m.triangles = const_cast<int32_t*>(mesh.GetTriangles());
  m.neighbours = const_cast<int32_t*>(mesh.GetTriangleNeighbours());
  m.triangleNormals = const_cast<double*>(mesh.GetTriangleNormals());
  m.triangleValues = const_cast<double*>(mesh.GetTriangleValues());
  m.meshScale = mesh.GetMeshScale();
  m.triangleValues2 = m.triangleValues;
  m.triangleAreas = const_cast<double*>(mesh.GetTriangleAreas());
  m.orientation = mesh.GetOrientation();
  return std::make_unique<AMech::STLSurfacebarycentric>(m);
}

}  // namespace

VynFunTransform3DSTL::VynFunTransform3DSTL(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunTransform3D(owner, name, std::move(attributes)) {
  rbfDef_ = NewMember<VynStyleRBFFun>({this, "RBFDef", M::Optional, M::Const});
  fileName0_ = NewMember<VynSurfFile>({this, "FileName0", M::Optional, M::Const});
  scaleXYZ0_ = NewMember<VynVec3>({this, "ScaleXYZ0", M::Optional, M::Const});
  surfaceObjects0_ = NewObjectPtrArrayMember({this, "SurfaceObjects0", M::Optional, M::Const});
  updSurfaces_ = NewMember<VynIntVar>({this, "_UpdSurfaces", M::Denied, M::DesignVar, M::System});
  fileName1_ = NewMember<VynSurfFile>({this, "FileName1", M::Optional, M::Const});
  scaleXYZ1_ = NewMember<VynVec3>({this, "ScaleXYZ1", M::Optional, M::Const});
  surfaceObjects1_ = NewObjectPtrArrayMember({this, "SurfaceObjects1", M::Optional, M::Const});
  numPoints_ = NewMember<VynIntVar>({this, "NumPoints", M::Obligatory, M::Const});
  useClosestPoint_ = NewMember<VynSwitchVar>({this, "UseClosestPointMatchingOnOff", M::Optional, M::Const});
  useCorrespondence_ = NewMember<VynSwitchVar>({this, "UseSurfaceCorrespondence", M::Optional, M::Const});
  polynomDegree_ = NewMember<VynIntVar>({this, "PolynomDegree", M::Optional, M::Const});
  polynomCoefs_ = NewPointMatrix(this, "PolynomCoefs", M::Optional);
  boundingBox_ = NewMember<VynStyleBoundingBox>({this, "BoundingBox", M::Optional, M::Const});
  boundingBoxPoints_ = NewPointMatrix(this, "BoundingBoxPoints", M::Denied);
  boundingBoxOnOff_ = NewMember<VynSwitchVar>({this, "BoundingBoxOnOff", M::Optional, M::Const});

  // A scale of 1 on each axis leaves file meshes at their own size when the model gives no scale.
  for (VynVec3* scale : {scaleXYZ0_, scaleXYZ1_})
    for (int k = 0; k < 3; ++k) scale->GetData()->SetDouble(1.0, k);
  updSurfaces_->GetData()->SetInt(0, 0);
  // A degree of -1 stands for no polynomial part, since terms_ becomes 0 for any negative degree.
  polynomDegree_->GetData()->SetInt(-1, 0);
  // By default a landmark goes to the closest point on the target mesh with the same index as its
  // source mesh, and no boundary points are added.
  fnparam::SetEnumValue(useClosestPoint_, 1);
  fnparam::SetEnumValue(useCorrespondence_, 1);
  fnparam::SetEnumValue(boundingBoxOnOff_, 0);

  for (VynValue* member : {static_cast<VynValue*>(fileName0_), static_cast<VynValue*>(scaleXYZ0_),
                           static_cast<VynValue*>(surfaceObjects0_), static_cast<VynValue*>(fileName1_),
                           static_cast<VynValue*>(scaleXYZ1_), static_cast<VynValue*>(surfaceObjects1_),
                           static_cast<VynValue*>(numPoints_), static_cast<VynValue*>(polynomDegree_),
                           static_cast<VynValue*>(polynomCoefs_), static_cast<VynValue*>(boundingBoxOnOff_),
                           static_cast<VynValue*>(boundingBoxPoints_), static_cast<VynValue*>(useClosestPoint_),
                           static_cast<VynValue*>(useCorrespondence_), static_cast<VynValue*>(updSurfaces_)})
    AddDefiningMember(member);
  // These two links cover changes of the object lists. The links to the meshes behind them and to
  // the pre-transforms are added in ValidateValuesOfMoment, once the lists can be read.
  updSurfaces_->AddDependency(surfaceObjects0_);
  updSurfaces_->AddDependency(surfaceObjects1_);
  updSurfaces_->SetUpdateFunction(this, &VynFunTransform3DSTL::UpdateSurfaces);
  // Filled by UpdateSurfaces; evaluated after it.
  boundingBoxPoints_->AddDependency(boundingBoxOnOff_);
  boundingBoxPoints_->AddDependency(updSurfaces_);
}

VynFunTransform3DSTL::~VynFunTransform3DSTL() = default;

int32_t VynFunTransform3DSTL::GetUpdSurfacesValue() const { return IntOf(updSurfaces_, 0); }

// Entries may be null; the callers test each one before using it.
std::vector<VynObject*> VynFunTransform3DSTL::SurfaceObjects(bool target) const {
  const auto* data = static_cast<const AObjectPtrData*>((target ? surfaceObjects1_ : surfaceObjects0_)->GetData());
  std::vector<VynObject*> objects;
  for (int i = 0; data && i < data->GetNumberOfElements(); ++i) objects.push_back(data->At(i).object);
  return objects;
}

// File meshes come first, then those of the objects, each in list order. The order matters because
// matching by surface pairs source j with target j. An object without an active mesh is skipped,
// so the list can be shorter than the number of objects.
VynFunTransform3DSTL::MeshList VynFunTransform3DSTL::CurrentMeshes(bool target) const {
  MeshList meshes = AsList(target ? scaled1_ : scaled0_);
  for (VynObject* object : SurfaceObjects(target))
    if (object && object->IsKindOf(VynSurfSTL::RuntimeClass()))
      if (const Mesh* mesh = static_cast<VynSurfSTL*>(object)->GetActiveMesh()) meshes.push_back(mesh);
  return meshes;
}

// Makes deep copies that the vector owns. The list must not point into that same vector, which is
// emptied first.
void VynFunTransform3DSTL::CloneInto(std::vector<std::unique_ptr<Mesh>>& into, const MeshList& from) {
  into.clear();
  for (const Mesh* mesh : from) into.push_back(std::make_unique<Mesh>(*mesh));
}

// Lists are the same when they have equally many meshes, equal vertex counts and each vertex
// within the tolerance by distance, not by coordinate. A shift of 6e-6 on all three axes gives
// 1.08e-10 against 1e-10 and counts as a move.
bool VynFunTransform3DSTL::SameMeshes(const MeshList& a, const MeshList& b, double tolerance) {
  if (a.size() != b.size()) return false;
  const double tolerance2 = tolerance * tolerance;
  for (size_t j = 0; j < a.size(); ++j) {
    if (a[j]->GetNumVertices() != b[j]->GetNumVertices()) return false;
    const double* p = a[j]->GetVertices();
    const double* q = b[j]->GetVertices();
    for (int64_t i = 0; i < 3 * int64_t(a[j]->GetNumVertices()); i += 3) {
      const double dx = p[i] - q[i], dy = p[i + 1] - q[i + 1], dz = p[i + 2] - q[i + 2];
      // A NaN vertex is never the same.
      if (!(dx * dx + dy * dy + dz * dz <= tolerance2)) return false;
    }
  }
  return true;
}

// Compares the present meshes with the cached ones and, on a change, renews the caches, the
// boundary points and the landmarks. Matching waits for Rebuild, so nothing is fitted here.
void VynFunTransform3DSTL::UpdateSurfaces() {
  const MeshList sources = CurrentMeshes(false);
  const MeshList targets = CurrentMeshes(true);
  bool sourceChanged = false;
  if (GetResolvedPreTransforms().empty()) {
    sourceChanged = !SameMeshes(sources, AsList(cached0_), kSameTolerance);
    if (sourceChanged) CloneInto(cached0_, sources);
  } else {
    // The pre-transforms change vertices in place, so the working copies are reset from the
    // untransformed sources each time; otherwise the transforms would pile up from one update to
    // the next. Existing copies are reused while the number of meshes stays the same.
    if (working_.size() != sources.size())
      CloneInto(working_, sources);
    else
      for (size_t j = 0; j < sources.size(); ++j) working_[j]->CopyFrom(*sources[j]);
    for (auto& copy : working_) {
      // Each pre-transform works on the result of the one before it, and the derived data is
      // renewed once, after the last has moved the vertices.
      for (VynFunTransform3D* pre : GetResolvedPreTransforms()) copy->TransformVertices(&pre->GetPointMap());
      copy->UpdateDerivedData();
    }
    const MeshList transformed = AsList(working_);
    sourceChanged = !SameMeshes(transformed, AsList(cached0_), kSameTolerance);
    if (sourceChanged) CloneInto(cached0_, transformed);
  }
  // Targets are never pre-transformed.
  const bool targetChanged = !SameMeshes(targets, AsList(cached1_), kSameTolerance);
  if (targetChanged) CloneInto(cached1_, targets);
  // Leaving here keeps the counter and the landmarks as they are, so an update without movement
  // does not raise _UpdSurfaces.
  if (!sourceChanged && !targetChanged) return;

  // Taken only now, because CloneInto may just have destroyed the earlier cached meshes.
  const MeshList cached = AsList(cached0_);
  sourceVertices_ = VertexTotal(cached);
  // All source vertices in one run, in mesh order, so that the stride below can step across mesh
  // borders. Vertex v starts at index 3 * v.
  std::vector<double> all;
  all.reserve(size_t(3 * sourceVertices_));
  for (const Mesh* mesh : cached)
    all.insert(all.end(), mesh->GetVertices(), mesh->GetVertices() + 3 * mesh->GetNumVertices());

  // Stays 0 with the box switched off. The boundary points come from the cached sources and thus
  // already include the pre-transforms.
  boundaryCount_ = 0;
  if (boundingBoxOnOff_->IsOn()) {
    boundaryScratch_.clear();
    boundingBox_->ComputeBoundaryPoints(all.data(), sourceVertices_, boundaryScratch_);
    boundaryCount_ = static_cast<int32_t>(boundaryScratch_.size() / 3);
    SetRows(boundingBoxPoints_, boundaryCount_);
    std::copy(boundaryScratch_.begin(), boundaryScratch_.end(), boundingBoxPoints_->GetData()->GetDoubleData());
  }

  // A request beyond the vertices is cut down to their number: 500 landmarks wanted from 120
  // vertices become 120, with a stride of 1.
  int64_t count = IntOf(numPoints_, 0);
  if (count > sourceVertices_) {
    LogStream log(LogChan::SYSTEM.Warning);
    log << "Number of requested landmarks (" << count << ") exceeds number of source surface vertices ("
        << sourceVertices_ << "). Using the latter one.\n";
    count = sourceVertices_;
  }
  perSurface_.clear();
  landmarks_.clear();
  // The definition checks refuse both before any sampling; nothing to
  // sample is kept as no landmarks.
  if (count >= 1 && sourceVertices_ >= 1) {
    // Rounded down, so the last index, stride_ * (count - 1), stays inside the vertices. For 1000
    // vertices and 300 landmarks the stride is 3 and the indices run 0, 3, up to 897. The cut to
    // sourceVertices_ above keeps the stride at 1 or more.
    stride_ = static_cast<int32_t>(sourceVertices_ / count);
    int64_t left = count;
    for (const Mesh* mesh : cached) {
      const int64_t c = std::min<int64_t>(left, mesh->GetNumVertices() / stride_);
      perSurface_.push_back(static_cast<int32_t>(c));
      left -= c;
    }
    landmarks_.resize(size_t(3 * count));
    for (int64_t i = 0; i < count; ++i)
      for (int k = 0; k < 3; ++k) landmarks_[size_t(3 * i + k)] = all[size_t(3 * stride_ * i + k)];
  }
  // Raised last, when the landmarks and boundary points are complete.
  updSurfaces_->GetData()->SetInt(IntOf(updSurfaces_, 0) + 1, 0);
}

// Fills landmarkTargets_ in the layout of landmarks_. It starts as NaN throughout, and whatever is
// still NaN at the end marks a landmark without a partner, which Rebuild leaves out.
void VynFunTransform3DSTL::MatchTargets() {
  const int64_t count = int64_t(landmarks_.size() / 3);
  landmarkTargets_.assign(landmarks_.size(), std::numeric_limits<double>::quiet_NaN());
  const MeshList targets = AsList(cached1_);
  if (!useClosestPoint_->IsOn()) {
    // Vertex to vertex, with the sources' stride.
    std::vector<double> all;
    for (const Mesh* mesh : targets)
      all.insert(all.end(), mesh->GetVertices(), mesh->GetVertices() + 3 * mesh->GetNumVertices());
    // Landmark i was taken from source vertex stride_ * i, so its partner is the target vertex
    // with that same index. The loop ends once the z coordinate would lie past the list: with 10
    // target vertices, v = 10 gives 32 against 30 numbers.
    for (int64_t i = 0; i < count; ++i) {
      const int64_t v = int64_t(stride_) * i;
      if (3 * v + 2 >= int64_t(all.size())) break;
      for (int k = 0; k < 3; ++k) landmarkTargets_[size_t(3 * i + k)] = all[size_t(3 * v + k)];
    }
    return;
  }
  // These point into the arrays of cached1_, so they live only for this call.
  std::vector<std::unique_ptr<AMech::STLSurfacebarycentric>> surfaces;
  for (const Mesh* mesh : targets) surfaces.push_back(SurfaceOver(*mesh));
  // FindClosestPoint writes the place it found here, and GetPoint turns it into coordinates.
  double location[4] = {0.0, 0.0, 0.0, 0.0};
  double point[3];
  // After a failed search the matching stops. Landmarks not reached by then keep their NaN, and
  // Rebuild goes on with those already paired.
  auto failed = [this] { VynErrorInObject_IncompleteCppCodedError(this, kFailed, 4).Report(); };
  if (useCorrespondence_->IsOn()) {
    // Runs on across the meshes. It is advanced in the loop header, so the continue below still
    // moves it past a landmark that gets no partner.
    int64_t i = 0;
    for (size_t j = 0; j < perSurface_.size(); ++j) {
      for (int32_t n = 0; n < perSurface_[j]; ++n, ++i) {
        // Source mesh j without a target mesh j leaves its landmarks
        // without partners.
        if (j >= surfaces.size()) continue;
        const double* p = &landmarks_[size_t(3 * i)];
        if (!surfaces[j]->FindClosestPoint(p, location, true).IsEmpty()) return failed();
        surfaces[j]->GetPoint(point, location);
        std::copy(point, point + 3, &landmarkTargets_[size_t(3 * i)]);
      }
    }
    return;
  }
  for (int64_t i = 0; i < count; ++i) {
    const double* p = &landmarks_[size_t(3 * i)];
    // The starting limit for the search over all surfaces. A closest point at this distance or
    // beyond is not taken and leaves the landmark unmatched.
    double best = 2e16;
    for (const auto& surface : surfaces) {
      if (!surface->FindClosestPoint(p, location, true).IsEmpty()) return failed();
      surface->GetPoint(point, location);
      const double d = std::sqrt((point[0] - p[0]) * (point[0] - p[0]) + (point[1] - p[1]) * (point[1] - p[1]) +
                                 (point[2] - p[2]) * (point[2] - p[2]));
      if (d < best) {
        best = d;
        std::copy(point, point + 3, &landmarkTargets_[size_t(3 * i)]);
      }
    }
  }
}

// Pairs the landmarks, packs the matched ones and then the boundary points into centres and
// targets, and fits the map to them.
void VynFunTransform3DSTL::Rebuild() {
  MatchTargets();
  // Landmarks without a partner are left out of the system rather than
  // pulled towards some made-up target.
  const int64_t count = int64_t(landmarks_.size() / 3);
  int32_t matched = 0;
  // Testing x alone is enough, because MatchTargets writes the three coordinates of a partner
  // together.
  for (int64_t i = 0; i < count; ++i)
    if (!std::isnan(landmarkTargets_[size_t(3 * i)])) ++matched;
  const int32_t k = boundingBoxOnOff_->IsOn() ? boundaryCount_ : 0;
  const int32_t n = matched + k;
  // The centres are filled inside map_ itself, so they must be complete before Fit is called with
  // the targets.
  rbf::MatrixFC<double>& centres = map_.Centres();
  centres.SetSize(n, 3);
  targets_.SetSize(n, 3);
  int32_t row = 0;
  // The row moves on only for matched landmarks, so no gaps remain: if the second of three has no
  // partner, the third goes to row 1 and the boundary points start at row 2.
  for (int64_t i = 0; i < count; ++i) {
    if (std::isnan(landmarkTargets_[size_t(3 * i)])) continue;
    for (int c = 0; c < 3; ++c) {
      centres(row, c) = landmarks_[size_t(3 * i + c)];
      targets_(row, c) = landmarkTargets_[size_t(3 * i + c)];
    }
    ++row;
  }
  const double* box = boundingBoxPoints_->GetData()->GetDoubleData();
  // A boundary point is its own target, which asks the map to leave it where it is.
  for (int32_t b = 0; b < k; ++b, ++row)
    for (int c = 0; c < 3; ++c) centres(row, c) = targets_(row, c) = box[3 * b + c];

  // With neither a matched landmark nor a boundary point there is no system to solve, so the fit
  // is skipped and map_ is only reset with the current settings.
  if (n == 0)
    map_.Reset(kernel_, param_, degree_);
  else if (!map_.Fit(targets_, kernel_, param_, degree_))
    VynErrorInObject_IncompleteCppCodedError(this, kFailed, 4).Report();
  // Recorded after a failed fit as well, so the error is reported once per change and not again
  // for each point.
  lastBuilt_ = GetUpdFunDataValue();
}

// The fit is put off until a point is needed and then serves later points until the UpdFunData
// value differs from the one recorded by Rebuild.
void VynFunTransform3DSTL::TransformPoint(double* out, const double* in, VynMonoFunTransform3D*) {
  if (lastBuilt_ != GetUpdFunDataValue()) Rebuild();
  map_.Evaluate(in, out);
}

// At DesignVar, reads the degree, sizes the default coefficients and refuses missing or unsuitable
// input, before ValidateValuesOfMoment compares the meshes.
bool VynFunTransform3DSTL::OnEvaluationMomentStart(TEvaluationMoment moment) {
  VynFunTransform3D::OnEvaluationMomentStart(moment);
  if (moment == M::DesignVar) {
    degree_ = IntOf(polynomDegree_, -1);
    // Degrees 0, 1 and 2 give 1, 4 and 7 terms; a negative degree gives none.
    terms_ = degree_ >= 0 ? 3 * degree_ + 1 : 0;
    // Coefficients given in the model are left alone; otherwise the matrix gets one zero row per
    // term.
    if (!polynomCoefs_->IsDefinedInModel()) {
      SetRows(polynomCoefs_, terms_);
      AData& data = *polynomCoefs_->GetData();
      for (int i = 0; i < data.GetNumberOfElements(); ++i) data.GetDoubleData()[i] = 0.0;
    }
    if (!surfaceObjects0_->IsDefinedInModel() && !fileName0_->IsDefinedInModel())
      RaiseObjectError(this, kMissingSources);
    if (!surfaceObjects1_->IsDefinedInModel() && !fileName1_->IsDefinedInModel())
      RaiseObjectError(this, kMissingTargets);
    // CurrentMeshes passes over null entries and objects of another class without a word, so they
    // have to be reported here.
    for (VynObject* object : SurfaceObjects(false))
      if (!object || !object->IsKindOf(VynSurfSTL::RuntimeClass())) RaiseObjectError(this, kSourceClass);
    for (VynObject* object : SurfaceObjects(true))
      if (!object || !object->IsKindOf(VynSurfSTL::RuntimeClass())) RaiseObjectError(this, kTargetClass);
    if (IntOf(numPoints_, 0) < 1) RaiseObjectError(numPoints_, kNumPoints);
  }
  return moment == M::DesignVar || moment == M::RuntimeVar;
}

bool VynFunTransform3DSTL::OnEvaluationMoment(TEvaluationMoment moment) {
  VynFunTransform3D::OnEvaluationMoment(moment);
  return moment == M::DesignVar;
}

// Const prepares the file meshes, the update links and the kernel settings. DesignVar compares
// sources and targets, which needs the meshes as they are at that moment.
bool VynFunTransform3DSTL::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool reacted = VynFunTransform3D::ValidateValuesOfMoment(moment);
  if (moment == M::Const) {
    for (int side = 0; side < 2; ++side) {
      VynSurfFile* file = side == 0 ? fileName0_ : fileName1_;
      auto& scaled = side == 0 ? scaled0_ : scaled1_;
      const double* s = (side == 0 ? scaleXYZ0_ : scaleXYZ1_)->GetData()->GetDoubleData();
      // Emptied before the test, so a repeated run does not append to old meshes and a side
      // without a file ends up with none.
      scaled.clear();
      if (!file->IsDefinedInModel()) continue;
      file->ValidateTree();
      for (size_t i = 0; i < file->GetReaderCount(); ++i) {
        const Mesh* mesh = file->GetReader(i);
        if (!mesh) continue;
        // The scale is applied to a clone, so the reader's own mesh keeps its size. A factor of
        // 0.001 takes a coordinate of 250 to 0.25, and the derived data is renewed afterwards to
        // fit the scaled vertices.
        scaled.push_back(std::make_unique<Mesh>(*mesh));
        scaled.back()->ScaleVertices(s[0], s[1], s[2]);
        scaled.back()->UpdateDerivedData();
      }
    }
    // The objects are known only from the list values, so these links cannot be made in the
    // constructor. They make UpdateSurfaces depend on each surface's design state.
    for (bool target : {false, true})
      for (VynObject* object : SurfaceObjects(target))
        if (object && object->IsKindOf(VynSurfSTL::RuntimeClass()))
          updSurfaces_->AddDependency(static_cast<VynSurfSTL*>(object)->GetUpdDesign());
    // UpdateSurfaces moves the sources through the pre-transforms, so a change in one of them has
    // to reach it as well.
    for (VynFunTransform3D* pre : GetResolvedPreTransforms()) updSurfaces_->AddDependency(pre->GetUpdFunData());
    kernel_ = rbfDef_->GetKernelCode();
    param_ = rbfDef_->GetParam();
    degree_ = IntOf(polynomDegree_, -1);
    terms_ = degree_ >= 0 ? 3 * degree_ + 1 : 0;
    return true;
  }
  if (moment == M::DesignVar) {
    const MeshList sources = CurrentMeshes(false);
    const MeshList targets = CurrentMeshes(true);
    if (VertexTotal(sources) < 1) RaiseObjectError(this, kNoSourceVertices);
    // Totals are compared, not single meshes, since vertex-to-vertex matching joins the vertices
    // of all targets into one list and picks from it by index.
    if (!useClosestPoint_->IsOn() && VertexTotal(sources) != VertexTotal(targets))
      RaiseObjectError(useClosestPoint_, kVertexCount);
    // Per-surface pairs need a target for every source, files included.
    if (useCorrespondence_->IsOn() &&
        (SurfaceObjects(false).size() != SurfaceObjects(true).size() || sources.size() != targets.size()))
      RaiseObjectError(useCorrespondence_, kSurfaceCount);
    return true;
  }
  return reacted;
}

// Adds links only in a counting pass with a chain that is not empty, and then to its last entry.
// The members listed are inputs from the model, not values computed here.
void VynFunTransform3DSTL::AddMemberDependencies(std::vector<VynValue*>& chain, bool counting) {
  if (!counting || chain.empty()) return;
  VynValue* target = chain.back();
  for (VynValue* member : {static_cast<VynValue*>(fileName0_), static_cast<VynValue*>(fileName1_),
                           static_cast<VynValue*>(numPoints_), static_cast<VynValue*>(surfaceObjects0_),
                           static_cast<VynValue*>(surfaceObjects1_), static_cast<VynValue*>(polynomDegree_)})
    target->AddDependency(member);
}
