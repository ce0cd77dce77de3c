/*
 * Implements three functions on surface meshes: two read an STL file afresh through VTK at each
 * evaluation, the third takes vertices of the surface its owner has already loaded. Each function
 * class registers one signature class from the anonymous namespace, whose Evaluate does the work.
 * The signatures that take indices share one path: get the mesh, check all indices, shape Return,
 * then copy coordinates. Return is a member of the signature, so a later evaluation overwrites the
 * earlier result. Errors leave through Fail and do not come back to Evaluate.
 */
#include "VynModelLib/VynFunSurface.h"

#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkSTLReader.h>
#include <vtkSmartPointer.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "VynModelLib/VynDrawSurf.h"
#include "VynModelLib/VynSurfSTL.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ConfigFolder.h"
#include "VynScript/FunctionMembers.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/Parser/FileData.h"
#include "VynScript/VynValueClasses.h"
#include "mech/VynSurfFile.h"

VYN_IMPLEMENT_CLASS(VynFunSurfSTLSize)
VYN_IMPLEMENT_CLASS(VynFunSurfSTLVertices)
VYN_IMPLEMENT_CLASS(VynFunSurfVertices)

namespace fnsurface {

std::string FileNotFoundText(const std::string& path) {
  return "\"" + path + "\" could not be found, please check the file path.";
}

std::string UnreadableText(const std::string& path) { return "\"" + path + "\" could not be read as an STL file."; }

// The position is the place in the flattened index array, counted from 0. For example false, -2
// and 5 end in "vertex indices array (-2, check requested index number: 5)!".
std::string NegativeIndexText(bool numberArray, int64_t value, int64_t position) {
  return std::string("Negative indices are not allowed in the vertex ") + (numberArray ? "number" : "indices") +
         " array (" + std::to_string(value) + ", check requested index number: " + std::to_string(position) + ")!";
}

// Takes the number of vertices, not the last index: value 8 with count 8 gives "(8, allowed
// indices: 0 to 7)!".
std::string IndexTooLargeText(int64_t value, int64_t count) {
  return "Vertex index should not exceed the total number of vertices (" + std::to_string(value) +
         ", allowed indices: 0 to " + std::to_string(count - 1) + ")!";
}

}  // namespace fnsurface

namespace {

using M = AMemberAttributes;
using namespace fnsurface;

// Raise must not return: callers such as ReadSTL carry on without a return statement after Fail,
// and coming back from a [[noreturn]] function is undefined behaviour.
[[noreturn]] void Fail(VynFunction* function, AExpression3Gen* call, const std::string& text) {
  const AErrorInFunction_General message(function, call, text.c_str(), 0, nullptr);
  message.Raise();
}

// The path a file argument designates (a URI-form element gets its local
// copy first); empty for anything else.
std::string PathOf(const AData& data) {
  auto* file = dynamic_cast<const AFileData*>(&data);
  // A value of another type or without elements yields an empty path, which ReadSTL then reports
  // as a file that could not be found.
  if (!file || file->GetNumberOfElements() < 1) return {};
  return std::string(const_cast<AFileData*>(file)->GetFileName(0).Str());
}

bool MergeOf(const AData& data) {
  // Merging is off only for 0; 1, 2 and -1 all switch it on.
  int32_t merge = 1;
  data.GetInt(&merge, 0);
  return merge != 0;
}

// Notes that the reader failed; observed, the failure is not also dumped
// on the console. A plain callback: a class of our own deriving from VTK's
// command would put VTK's inline code among the program's exports.
void NoteReaderError(vtkObject*, unsigned long, void* failed, void*) { *static_cast<bool*>(failed) = true; }

// The reader's output for an existing file; the missing-file error first.
// A file the reader cannot parse is an error too, not a mesh of no points.
vtkSmartPointer<vtkPolyData> ReadSTL(VynFunction* function, AExpression3Gen* call, const AData& file, bool merge) {
  const std::string path = PathOf(file);
  std::error_code error;
  // This overload of exists hands a file system failure back in error instead of throwing, so a
  // path that cannot be examined ends in the same message as a missing file.
  if (path.empty() || !std::filesystem::exists(std::filesystem::u8path(path), error) || error)
    Fail(function, call, FileNotFoundText(path));
  vtkNew<vtkSTLReader> reader;
  bool failed = false;
  vtkNew<vtkCallbackCommand> errors;
  errors->SetCallback(NoteReaderError);
  // The callback writes through this address, so the flag has to outlive the Update call.
  errors->SetClientData(&failed);
  reader->AddObserver(vtkCommand::ErrorEvent, errors);
  reader->SetFileName(path.c_str());
  // Merging makes corners at the same position one point, which changes both the count and the
  // numbering: a cube of 12 triangles has 36 points unmerged and 8 merged.
  reader->SetMerging(merge ? 1 : 0);
  reader->Update();
  if (failed) Fail(function, call, UnreadableText(path));
  // The smart pointer takes its own reference to the output, which therefore survives the reader
  // destroyed on return.
  vtkSmartPointer<vtkPolyData> out = reader->GetOutput();
  return out;
}

// Checks every index against count before Return is touched, so that a
// refused call leaves Return as it was.
void CheckIndices(VynFunction* function, AExpression3Gen* call, const AData& indices, int64_t count, bool numberArray) {
  const int32_t* v = indices.GetIntData();
  const int64_t n = indices.GetNumberOfElements();
  // An empty index array passes. With count 8 the index 7 passes and 8 is refused; the first
  // offending element ends the call.
  for (int64_t i = 0; i < n; ++i) {
    if (v[i] < 0) Fail(function, call, NegativeIndexText(numberArray, v[i], i));
    if (v[i] >= count) Fail(function, call, IndexTooLargeText(v[i], count));
  }
}

// Return takes the extents of the indices followed by 3.
double* ShapeLikeIndices(VynFloat* ret, const AData& indices) {
  // Indices of shape 2 x 5 give Return the shape 2 x 5 x 3, thus 30 doubles, with the coordinates
  // of flattened element i starting at 3 * i. The terminator has to come last, as it closes the
  // list.
  const ADimensions* shape = indices.GetDimensions();
  std::vector<int32_t> extents(shape->GetExtents().begin(), shape->GetExtents().begin() + shape->GetDimensionCount());
  extents.push_back(3);
  extents.push_back(ADimensions::kTerminator);
  ret->GetData()->SetDimensions(extents.data());
  // Fetched only after SetDimensions, since a change of size may move the storage.
  return ret->GetData()->GetDoubleData();
}

// Answers the point count of the mesh. Evaluate picks its arguments by position, so the order in
// which the constructor adds them matters: STLFile is 0, MergeOnOff is 1.
class VynMonoFunSurfSTLSize final : public VynMonoFunction {
 public:
  VynMonoFunSurfSTLSize(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
      : VynMonoFunction(owner, name, std::move(attributes)) {
    return_ = NewMember<VynInt>(this, ACollectedStr::Get("Return"), ArgumentAttributes());
    DocumentReturnMember(return_);
    const int32_t one[] = {1, ADimensions::kTerminator};
    return_->GetData()->SetDimensions(one);
    NewMember<VynFileVar>(GetArgList(), ACollectedStr::Get("STLFile"), ArgumentAttributes());
    NewMember<VynInt>(GetArgList(), ACollectedStr::Get("MergeOnOff"), ArgumentAttributes());
  }
  VynValue* GetReturn() const override { return return_; }

  VynValue* Evaluate(VynFunction* function, AExpression3Gen* call, const ADataList& arguments) override {
    const int32_t one[] = {1, ADimensions::kTerminator};
    return_->GetData()->SetDimensions(one);
    const vtkSmartPointer<vtkPolyData> mesh = ReadSTL(function, call, *arguments[0], MergeOf(*arguments[1]));
    return_->GetData()->SetInt(static_cast<int32_t>(mesh->GetNumberOfPoints()), 0);
    return return_;
  }

 private:
  VynInt* return_;
};

// Evaluate expects STLFile at 0, Indices at 1 and MergeOnOff at 2, as the constructor adds them.
// Indices refer to the mesh as read with this merge setting; an index found in an unmerged read
// may name another point, or none, in a merged one.
class VynMonoFunSurfSTLVertices final : public VynMonoFunction {
 public:
  VynMonoFunSurfSTLVertices(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
      : VynMonoFunction(owner, name, std::move(attributes)) {
    return_ = NewMember<VynFloat>(this, ACollectedStr::Get("Return"), ArgumentAttributes());
    DocumentReturnMember(return_);
    NewMember<VynFileVar>(GetArgList(), ACollectedStr::Get("STLFile"), ArgumentAttributes());
    NewMember<VynInt>(GetArgList(), ACollectedStr::Get("Indices"), ArgumentAttributes());
    NewMember<VynInt>(GetArgList(), ACollectedStr::Get("MergeOnOff"), ArgumentAttributes());
  }
  VynValue* GetReturn() const override { return return_; }

  VynValue* Evaluate(VynFunction* function, AExpression3Gen* call, const ADataList& arguments) override {
    const vtkSmartPointer<vtkPolyData> mesh = ReadSTL(function, call, *arguments[0], MergeOf(*arguments[2]));
    const AData& indices = *arguments[1];
    // Has to precede ShapeLikeIndices, which already reshapes Return, and GetPoint, which does no
    // range check of its own.
    CheckIndices(function, call, indices, mesh->GetNumberOfPoints(), true);
    double* out = ShapeLikeIndices(return_, indices);
    const int32_t* v = indices.GetIntData();
    for (int64_t i = 0; i < indices.GetNumberOfElements(); ++i) mesh->GetPoint(v[i], out + 3 * i);
    return return_;
  }

 private:
  VynFloat* return_;
};

class VynMonoFunSurfVertices final : public VynMonoFunSurfVYNSURFBase {
 public:
  VynMonoFunSurfVertices(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
      : VynMonoFunSurfVYNSURFBase(owner, name, std::move(attributes)) {
    return_ = NewMember<VynFloat>(this, ACollectedStr::Get("Return"), {M::Denied, M::DesignVar, M::Normal});
    DocumentReturnMember(return_);
    NewMember<VynInt>(GetArgList(), ACollectedStr::Get("Indices"), ArgumentAttributes());
  }
  VynValue* GetReturn() const override { return return_; }

  VynValue* Evaluate(VynFunction* function, AExpression3Gen* call, const ADataList& arguments) override {
    const AMech::CVynSurfFile* surface = GetSurface(function ? function->GetOwner() : nullptr);
    // Without a function, an owner or a loaded surface there is no count to check indices against,
    // and Return goes out with the shape and values it already has.
    if (!surface) return return_;
    const AData& indices = *arguments[0];
    CheckIndices(function, call, indices, surface->GetNumVertices(), false);
    double* out = ShapeLikeIndices(return_, indices);
    const double* vertices = surface->GetVertices();
    const int32_t* v = indices.GetIntData();
    // Vertices lie as x, y, z triples, so index 4 reads doubles 12 to 14. The index is widened
    // before the multiplication because three times an index above 715,827,882 no longer fits 32
    // bits.
    for (int64_t i = 0; i < indices.GetNumberOfElements(); ++i)
      for (int k = 0; k < 3; ++k) out[3 * i + k] = vertices[3 * int64_t(v[i]) + k];
    return return_;
  }

 private:
  VynFloat* return_;
};

}  // namespace

VynMonoFunSurfVYNSURFBase::VynMonoFunSurfVYNSURFBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynMonoFunction(owner, name, std::move(attributes)) {}

VynMonoFunSurfVYNSURFBase::~VynMonoFunSurfVYNSURFBase() = default;

// Each IsKindOf test is what justifies the static_cast behind it. Of a surface file's readers the
// first one answers.
const AMech::CVynSurfFile* VynMonoFunSurfVYNSURFBase::GetSurface(const VynObject* object) const {
  if (!object) return nullptr;
  if (object->IsKindOf(VynSurfFile::RuntimeClass())) {
    const auto* file = static_cast<const VynSurfFile*>(object);
    return file->GetReaderCount() > 0 ? file->GetReader(0) : nullptr;
  }
  if (object->IsKindOf(VynSurfSTL::RuntimeClass())) return static_cast<const VynSurfSTL*>(object)->GetActiveMesh();
  if (object->IsKindOf(VynDrawSurf::RuntimeClass())) return static_cast<const VynDrawSurf*>(object)->GetShownSurface();
  return nullptr;
}

VynFunSurfSTLSize::VynFunSurfSTLSize(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFun3D(owner, name, std::move(attributes)) {
  AddSignature<VynMonoFunSurfSTLSize>(this, "Function");
}

VynFunSurfSTLSize::~VynFunSurfSTLSize() = default;

VynFunSurfSTLVertices::VynFunSurfSTLVertices(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFun3D(owner, name, std::move(attributes)) {
  AddSignature<VynMonoFunSurfSTLVertices>(this, "Function");
}

VynFunSurfSTLVertices::~VynFunSurfSTLVertices() = default;

VynFunSurfVertices::VynFunSurfVertices(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFun3D(owner, name, std::move(attributes)) {
  updFun_ = NewMember<VynIntVar>({this, "UpdFun", M::Denied, M::DesignVar, M::System});
  // UpdateFunction reads the counter before writing it, so it needs a value from the start.
  updFun_->GetData()->SetInt(0, 0);
  AddSignature<VynMonoFunSurfVertices>(this, "Function");
  // Links both ends: the function depends on UpdFun, and UpdFun runs UpdateFunction when one of
  // its own sources changes. Those sources are added in DoLoad_LookUpDependencies, once the owner
  // can be examined.
  AddDependency(updFun_);
  updFun_->SetUpdateFunction(this, &VynFunSurfVertices::UpdateFunction);
}

VynFunSurfVertices::~VynFunSurfVertices() = default;

// The number itself carries no meaning; a step from 4 to 5 merely makes the value differ, which
// dependents notice.
void VynFunSurfVertices::UpdateFunction() {
  int32_t count = 0;
  updFun_->GetData()->GetInt(count, 0);
  updFun_->GetData()->SetInt(count + 1, 0);
}

void VynFunSurfVertices::DoLoad_LookUpDependencies() {
  VynFun3D::DoLoad_LookUpDependencies();
  VynFolder* owner = GetOwner();
  if (!owner) return;
  if (owner->IsKindOf(VynSurfSTL::RuntimeClass()) || owner->IsKindOf(VynDrawSurf::RuntimeClass()))
    if (auto* config = dynamic_cast<VynConfigFolder*>(owner)) updFun_->AddDependency(config->GetUpdDesign());
  // Tested apart from the condition above, not as its else, so an owner that matches both follows
  // both sources. The constructor made UpdFun a DesignVar, hence the move to the later moment
  // before the RuntimeVar source is attached.
  if (auto* dynamic = dynamic_cast<VynDrawSurfDynShape*>(owner)) {
    updFun_->GetMemberAttributes().SetEvalMoment(M::RuntimeVar);
    updFun_->AddDependency(dynamic->GetUpdDynShape());
  }
}
