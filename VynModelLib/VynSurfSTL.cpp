// The measured surface: the file's mesh, or a scaled and transformed copy
// of it, as a barycentric triangulated surface.
#include "VynModelLib/VynSurfSTL.h"

#include "VynModelLib/ModelLibMessages.h"
#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynFunSurface.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/Parser/DependencyCache.h"
#include "VynScript/SystemFolderPick.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnTransform3D.h"
#include "mech/STLSurfaceBarycentric.h"
#include "mech/VynSurfFile.h"

// Builds a triangulated surface from the first mesh reader of the FileName member, either directly
// or through a private copy that is scaled and transformed. AfterLoad loads the file and selects
// its mesh; UpdateDesign then compares the design inputs with the last snapshot, lets RebuildMesh
// choose the mesh and has RebuildGeometry wrap it. The two steps share activeMesh_, which owns
// nothing and points either to the file's reader or to ownMesh_.
VYN_IMPLEMENT_CLASS(VynSurfSTL)

namespace {

using M = AMemberAttributes;
using TransformPick = VynPick<VynFunTransform3D, VynPick_PickPolicy<VynFunTransform3D>>;

}  // namespace

VynSurfSTL::VynSurfSTL(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynSurface(owner, name, std::move(attributes)) {
  // The folder owns the pick list once it is appended to its lists.
  new TransformPick(this);
  fileName_ = NewMember<VynSurfFileVar>({this, "FileName", M::Obligatory, M::Const});
  scaleXYZ_ = NewVec3Member({this, "ScaleXYZ", M::Optional, M::DesignVar});
  NewMember<VynFunSurfVertices>({this, "GetVertices", M::Denied, M::NotDefined, M::Normal});
  GetExpectedMembers().Add(VynFunTransform3D::RuntimeClass(), 0, 1, 0);
  // With a scale of 1, 1, 1 and no transform, RebuildMesh uses the file's mesh without copying it.
  for (int32_t k = 0; k < 3; ++k) scaleXYZ_->GetData()->SetDouble(1.0, k);
  GetUpdDesign()->AddDependency(scaleXYZ_);
  // The cache is tied to the design value; inputs of a transform are added to that value later, in
  // DoLoad_LookUpDependencies.
  designCache_ = std::make_unique<AValueDependencyCache>(GetUpdDesign());
}

// Both objects are released while the base class part still exists. activeMesh_ may have pointed
// to ownMesh_ and must not be used afterwards.
VynSurfSTL::~VynSurfSTL() {
  designCache_.reset();
  ownMesh_.reset();
}

void VynSurfSTL::DoLoad_LookUpDependencies() {
  VynSurface::DoLoad_LookUpDependencies();
  // Cleared first, so that a repeated call does not keep a transform found earlier.
  transform_ = nullptr;
  for (VynObject* member : GetMembers()) {
    // A transform may be declared inside the surface or referenced from it; a reference without a
    // target is skipped. The first match wins and later ones are ignored.
    VynObject* object = member->IsRefObject() ? member->GetReferenceTarget() : member;
    if (object == nullptr || !object->IsKindOf(VynFunTransform3D::RuntimeClass())) continue;
    transform_ = static_cast<VynFunTransform3D*>(object);
    break;
  }
  if (!transform_) return;
  // A change of the transform's inputs is a change of the design.
  for (VynObject* input : transform_->GetExtraDependencyList())
    if (VynValue* value = AsVynValue(input)) GetUpdDesign()->AddDependency(value);
}

void VynSurfSTL::AfterLoad() {
  VynSurface::AfterLoad();
  // ValidateTree loads the files and has to come first, because GetReader answers null until a
  // file is loaded.
  fileName_->ValidateTree();
  activeMesh_ = FileMesh();
}

AMech::CVynSurfFile_Implementation* VynSurfSTL::FileMesh() const { return fileName_->GetReader(0); }

void VynSurfSTL::UpdateDesign() {
  if (transform_ && transform_->IsIdentity()) transform_ = nullptr;
  bool meshChanged = false;
  if (!designCache_->IsUnchanged()) {
    // The snapshot records the inputs this rebuild uses, so the next call rebuilds the mesh only
    // after a further change.
    designCache_->TakeSnapshot();
    meshChanged = RebuildMesh();
  }
  // The null test covers the first run of an unscaled surface: AfterLoad has already selected the
  // file's mesh, so RebuildMesh reports no change although no geometry exists yet.
  if (GetGeometry() == nullptr || meshChanged) RebuildGeometry();
}

bool VynSurfSTL::RebuildMesh() {
  AMech::CVynSurfFile_Implementation* file = FileMesh();
  if (file == nullptr) return false;
  const double* scale = scaleXYZ_->GetData()->GetDoubleData();
  // NaN counts as a scale to apply.
  const bool scaled = !(scale[0] == 1.0 && scale[1] == 1.0 && scale[2] == 1.0);
  // The design value's integer counts mesh changes: it rises by one on each path that returns true
  // and stays put on the others.
  auto countUp = [this] {
    int32_t count = 0;
    GetUpdDesign()->GetData()->GetInt(count, 0);
    GetUpdDesign()->GetData()->SetInt(count + 1, 0);
  };
  if (transform_ || scaled) {
    // Always from the file's mesh, so that design updates never accumulate.
    if (ownMesh_)
      ownMesh_->CopyFrom(*file);
    else
      ownMesh_ = std::make_unique<AMech::CVynSurfFile_Implementation>(*file);
    // Scaling comes before the transform and so acts along the file's own axes. With scale 2 in x
    // and a shift of 10, x = 1 becomes 12; the reverse order would give 22.
    ownMesh_->ScaleVertices(scale[0], scale[1], scale[2]);
    if (transform_) ownMesh_->TransformVertices(&transform_->GetPointMap());
    // Has to follow the last vertex change, since RebuildGeometry reads normals and areas along
    // with the vertices.
    ownMesh_->UpdateDerivedData();
    activeMesh_ = ownMesh_.get();
    countUp();
    return true;
  }
  // Reached when the scale is back at 1 and no transform applies: the surface returns to the
  // file's mesh, and ownMesh_ is kept for later reuse.
  if (activeMesh_ != file) {
    activeMesh_ = file;
    countUp();
    return true;
  }
  return false;
}

void VynSurfSTL::RebuildGeometry() {
  AMech::CVynSurfFile_Implementation* mesh = activeMesh_;
  if (mesh == nullptr) return;
  // The struct carries pointers to the mesh's arrays, so it is filled anew for each rebuild.
  AMech::STLMeshArrays m;
  m.nV = uint64_t(mesh->GetNumVertices());
  m.vertices = mesh->GetVertices();
  m.vertexNormals = mesh->GetVertexNormals();
  m.nT = uint64_t(mesh->GetNumTriangles());
  m.triangles = const_cast<int32_t*>(mesh->GetTriangles());
  m.neighbours = const_cast<int32_t*>(mesh->GetTriangleNeighbours());
  m.triangleNormals = const_cast<double*>(mesh->GetTriangleNormals());
  m.triangleValues = const_cast<double*>(mesh->GetTriangleValues());
  m.meshScale = mesh->GetMeshScale();
  m.triangleValues2 = m.triangleValues;
  m.triangleAreas = const_cast<double*>(mesh->GetTriangleAreas());
  m.orientation = mesh->GetOrientation();
  // Sets the upper parameter bound: 12 triangles give 11. Before the first build the count is 0
  // and the bound -1, an empty range.
  triangleCount_ = int64_t(m.nT);
  SetGeometry(std::make_unique<AMech::STLSurfacebarycentric>(m));
}

// Without a mesh the answer is false and nothing is reported, so false does not prove that a
// closed mesh was examined.
bool VynSurfSTL::CheckOpenSurface() const {
  const bool open = activeMesh_ != nullptr && activeMesh_->IsOpen();
  if (open) ANoticeMechSystem_OpenSurface(this, "Hole in surface found.").Report();
  return open;
}

bool VynSurfSTL::CheckDegenerateTriangles() const {
  const bool degenerate = activeMesh_ != nullptr && activeMesh_->HasCollapsedTriangles();
  if (degenerate) AWarningMechSystem_DegenerateTriangles(this, "Degenerate triangels found.").Report();
  return degenerate;
}

// Needs a geometry, so UpdateDesign must have run with a loaded mesh before this call or
// GetNormalUnchecked.
void VynSurfSTL::GetPointUnchecked(double* point, const double* params) const {
  GetGeometry()->GetPoint(point, params);
}

void VynSurfSTL::GetNormalUnchecked(double* normal, const double* params) const {
  GetGeometry()->GetNormal(normal, params);
}
