// Surface drawings: the shown surface (the file's, or a private scaled and
// transformed copy), its export as ASCII STL and its VRML face set.
#include "VynModelLib/VynDrawSurf.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "VynModelLib/DrawNodeMakers.h"
#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynSurfSTL.h"
#include "VynScript/ClassOperationTable.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/FileMessages.h"
#include "VynScript/FileValue.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectDumpHost.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/OperationHost.h"
#include "VynScript/Parser/DependencyCache.h"
#include "VynScript/Parser/FileData.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/SystemFolderPick.h"
#include "VynScript/Vyn3DObject.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnParamSupport.h"
#include "VynStd/FnTransform3D.h"
#include "VynStd/StyleColour.h"
#include "base/InitRegistration.h"
#include "base/LogSystem.h"
#include "math/Rotation3x3.h"
#include "mech/VynSurfFile.h"

VYN_IMPLEMENT_CLASS(VynDrawSurf)
VYN_IMPLEMENT_CLASS(VynDrawSurfDynShape)

namespace {

using M = AMemberAttributes;
using TransformPick = VynPick<VynFunTransform3D, VynPick_PickPolicy<VynFunTransform3D>>;

constexpr const char* kSavingTitle = "Saving surface file...";
constexpr const char* kCanceled = "...saving canceled";
constexpr const char* kNotWritten = "Failed to save values to file. The file could not be opened for writing.";

// Adds one to the stored count, so that the member's value differs after each call; a count that
// cannot be read starts from 0.
void CountUp(VynIntVar* counter) {
  int32_t count = 0;
  counter->GetData()->GetInt(count, 0);
  counter->GetData()->SetInt(count + 1, 0);
}

// The one transform among the members (or their references).
VynFunTransform3D* FindTransform(const VynFolder& folder, int32_t* count = nullptr) {
  // Returns the first match but counts them all, so a caller can tell a single transform from an
  // ambiguous set. References are followed one step, and one without a target is passed over.
  VynFunTransform3D* found = nullptr;
  int32_t n = 0;
  for (VynObject* member : folder.GetMembers()) {
    VynObject* object = member->IsRefObject() ? member->GetReferenceTarget() : member;
    if (object == nullptr || !object->IsKindOf(VynFunTransform3D::RuntimeClass())) continue;
    if (!found) found = static_cast<VynFunTransform3D*>(object);
    ++n;
  }
  if (count) *count = n;
  return found;
}

// r = a b for 3 x 3 matrices row by row.
std::array<double, 9> Multiply(const std::array<double, 9>& a, const std::array<double, 9>& b) {
  // Starts from zeros because the loops add into it. Element (i, j) sits at 3 * i + j, so r[5] is
  // row 1, column 2. Applied to a vector, the product turns by b first and then by a.
  std::array<double, 9> r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) r[3 * i + j] += a[3 * i + k] * b[3 * k + j];
  return r;
}

// A whole text that reads as a number.
bool ReadNumber(const std::string& text, double& value) {
  // strtod skips leading blanks itself; the loop below skips trailing blanks and tabs. "2.5 "
  // therefore reads as 2.5, while "2.5mm" and an empty text fail. On failure value keeps what it
  // held.
  const char* begin = text.c_str();
  char* end = nullptr;
  const double read = std::strtod(begin, &end);
  if (end == begin) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end != '\0') return false;
  value = read;
  return true;
}

void OnExportSurface(VynObject& object, const ACollectedStr& name, const IOsmira::ArgumentList* arguments,
                     const char* context) {
  // The operation table calls with a plain VynObject, so the class is checked here before the call
  // is passed to the drawing.
  auto* drawing = dynamic_cast<VynDrawSurf*>(&object);
  if (!drawing) ThrowWrongClass(name);
  drawing->ExportSurfaceOperation(name, arguments, context);
}

void RegisterSurfaceDrawingClassOperations() {
  // A second call returns at once, so the operation is registered a single time.
  static bool done = false;
  if (done) return;
  done = true;
  // Static because its address goes into the table entry and must stay valid after this function
  // returns.
  static const CDoClassOperationFunction exportSurface(OnExportSurface);
  RegisterClassOperations(
      "VynDrawSurf", {MakeClassOperationEntry("Export surface", &exportSurface,
                                              {{"f", "file", "Path of surface (stl) file", 1, "stl-file"},
                                               {"s", "scale", "Scaling parameter", 4, "1.0"},
                                               {"r", "reference", "Reference frame (global|local)", 1, "global"}})});
}

// After the object model's own tables (priority 110).
const AInitRegistration kSurfaceOperationsRegistered(RegisterSurfaceDrawingClassOperations, 116);

}  // namespace

// ---- VynDrawSurf ----

VynDrawSurf::VynDrawSurf(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynDrawSurf(owner, name, std::move(attributes), int32_t{0}) {}

// Both public classes construct through here: VynDrawSurf passes 0 and VynDrawSurfDynShape passes
// 1. The type of the last argument alone tells this overload from the one taking a bool, so
// callers spell out int32_t. The flag decides whether the shape is rebuilt by UpdateDesign or by
// UpdateDynShape.
VynDrawSurf::VynDrawSurf(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, int32_t dynamicShape)
    : VynDrawObjectRigidFormatted(owner, name, std::move(attributes)),
      fileName_(NewMember<VynSurfFileVar>({this, "FileName", M::Obligatory, M::Const, M::Normal})),
      relPos_(NewMember<VynVec3>({this, "RelPos", M::Optional, M::RuntimeVar, M::Normal})),
      relRotMat_(NewMember<VynMat33>({this, "RelRotMat", M::Optional, M::RuntimeVar, M::Normal})),
      dynUpdateOnOff_(NewMember<VynSwitchVar>({this, "DynUpdateOnOff", M::Optional, M::Const, M::Normal})),
      dynamicShape_(dynamicShape) {
  NewMember<VynFunSurfVertices>({this, "GetVertices", M::Denied, M::NotDefined, M::Normal});
  dynUpdateOnOff_->GetMemberAttributes().SetAppearance(
      M::Deprecated,
      "DynUpdateOnOff is deprecated. Dynamic shape updating is no longer available in VynDrawSurf. Please use "
      "VynDrawSurfDynShape.");
  fnparam::SetEnumValue(dynUpdateOnOff_, 0);
  for (int32_t k = 0; k < 3; ++k) relPos_->GetData()->SetDouble(0.0, k);
  // Nine elements row by row: k = 0, 4 and 8 are the diagonal, which makes the default the
  // identity.
  for (int32_t k = 0; k < 9; ++k) relRotMat_->GetData()->SetDouble(k % 4 == 0 ? 1.0 : 0.0, k);
  GetRGB()->SetColour(0.65, 0.65, 0.65);
  for (int32_t k = 0; k < 3; ++k) GetScaleXYZ()->GetData()->SetDouble(1.0, k);
  // The folder owns the pick list once it is appended to its lists.
  new TransformPick(this);
  GetExpectedMembers().Add(VynFunTransform3D::RuntimeClass(), 0, 1, 0);
  // The scale is an input of the design, so changing it makes designCache_ report a change and
  // UpdateDesign rebuild the surface.
  GetUpdDesign()->AddDependency(GetScaleXYZ());
  designCache_ = std::make_unique<AValueDependencyCache>(GetUpdDesign());
}

VynDrawSurf::~VynDrawSurf() {
  // Both are released while the base part, and with it the value the cache was built on, still
  // exists.
  designCache_.reset();
  private_.reset();
}

void VynDrawSurf::DoLoad_LookUpDependencies() {
  VynDrawObjectRigidFormatted::DoLoad_LookUpDependencies();
  // A dynamic shape hangs the transform's inputs on UpdDynShape instead, in its own override, so
  // they are kept out of UpdDesign here.
  if (IsDynamicShape()) return;
  transform_ = FindTransform(*this);
  if (!transform_) return;
  // A change of the transform's definition is a change of the design.
  for (VynObject* input : transform_->GetExtraDependencyList())
    if (VynValue* value = AsVynValue(input)) GetUpdDesign()->AddDependency(value);
}

AMech::CVynSurfFile_Implementation* VynDrawSurf::GetLoadedSurface() const { return fileName_->GetReader(0); }

// Starts by showing the file's own surface; a scaled or transformed copy replaces it at the first
// rebuild. The transform found during the dependency look-up is judged again here, after the base
// class has finished its own loading step.
void VynDrawSurf::AfterLoad() {
  fileName_->ValidateTree();
  shown_ = GetLoadedSurface();
  VynDrawObjectRigidFormatted::AfterLoad();
  int32_t count = 0;
  VynFunTransform3D* transform = FindTransform(*this, &count);
  // Exactly one transform counts, and an identity is dropped so that it does not force a private
  // copy. The count is tested first, which keeps the null result of an empty search from being
  // dereferenced.
  transform_ = count == 1 && !transform->IsIdentity() ? transform : nullptr;
}

// Makes the private surface from the file's surface, the scale and the transform, then shows it.
// It does nothing unless rebuild_ was set beforehand, by UpdateDesign or by SetRebuild. Without a
// loaded surface it returns early and rebuild_ stays set.
void VynDrawSurf::RebuildSurface() {
  if (!rebuild_) return;
  const AMech::CVynSurfFile_Implementation* loaded = GetLoadedSurface();
  if (!loaded) return;
  // Always from the file's surface, so that rebuilds never accumulate; the
  // copy reuses the private surface's arrays when their sizes hold.
  if (private_)
    private_->CopyFrom(*loaded);
  else
    private_ = std::make_unique<AMech::CVynSurfFile_Implementation>(*loaded);
  const auto s = fnparam::ThreeOf(GetScaleXYZ());
  // Scaling comes before the transform, whose map therefore sees scaled points: x = 1 with scale 2
  // and a shift of 3 ends at 5, whereas the other order would give 8.
  private_->ScaleVertices(s[0], s[1], s[2]);
  if (transform_) private_->TransformVertices(&transform_->GetPointMap());
  // Has to follow the last change of the vertices, since what is derived from them would otherwise
  // still describe the file's shape.
  private_->UpdateDerivedData();
  shown_ = private_.get();
  surfaceChanged_ = true;
  rebuild_ = false;
}

// Decides whether the file's surface can be shown directly or a private copy is needed, and
// rebuilds the copy when the design has changed. Dynamic shapes skip all of this and run just the
// base class's update.
void VynDrawSurf::UpdateDesign() {
  if (!IsDynamicShape()) {
    const auto s = fnparam::ThreeOf(GetScaleXYZ());
    // A NaN counts as a scale to apply.
    rebuild_ = transform_ != nullptr || !(s[0] == 1.0 && s[1] == 1.0 && s[2] == 1.0);
    // Taken when the scale has gone back to (1, 1, 1) with no transform: the private copy is out
    // of date, so the display returns to the file's surface and the change is flagged. The private
    // surface is kept, and a later rebuild reuses it.
    if (!rebuild_ && shown_ != GetLoadedSurface()) {
      shown_ = GetLoadedSurface();
      surfaceChanged_ = true;
    }
    // The snapshot is taken even when no copy is needed; RebuildSurface then returns at once
    // because rebuild_ is false.
    if (!designCache_->IsUnchanged()) {
      designCache_->TakeSnapshot();
      RebuildSurface();
    }
  }
  VynDrawObjectRigidFormatted::UpdateDesign();
}

// Hands out the shown surface and clears the change flag, so a second reader would no longer see
// the change. The pointer stays owned by this drawing or its file member, and is null when no
// surface is shown.
const AMech::CVynSurfFile_Implementation* VynDrawSurf::TakeSurface() {
  surfaceChanged_ = false;
  return shown_;
}

std::array<double, 3> VynDrawSurf::GetRelPos() const { return fnparam::ThreeOf(relPos_); }

std::array<double, 4> VynDrawSurf::GetRelOrientation() const {
  const std::span<const double> m = fnparam::FloatsOf(relRotMat_);
  // Scalar part first; this value means no rotation and stays when RelRotMat has fewer than nine
  // elements.
  std::array<double, 4> e{1.0, 0.0, 0.0, 0.0};
  if (m.size() >= 9) AMath::Amatrix2eulerpar(m.data(), e.data());
  return e;
}

// The origin stands in while no pose has been bound, so callers need no null check;
// GetFrameRotation does the same with the identity.
std::array<double, 3> VynDrawSurf::GetFramePosition() const {
  const double* p = GetPosePosition();
  if (!p) return {0.0, 0.0, 0.0};
  return {p[0], p[1], p[2]};
}

std::array<double, 9> VynDrawSurf::GetFrameRotation() const {
  const double* r = GetPoseRotation();
  if (!r) return {1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::array<double, 9> out{};
  std::copy(r, r + 9, out.begin());
  return out;
}

asg::ASGCompositeObject* VynDrawSurf::CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                                      bool flag) {
  if (const auto make = GetDrawNodeMakers().surf) {
    asg::ASGCompositeObject* node = make(*this, container, parent, flag);
    // The members' nodes are created with the surface's node at hand, so the maker has to run
    // first.
    CreateMemberSceneNodes(container, node);
    return node;
  }
  return VynDrawObjectRigidFormatted::CreateSceneNode(container, parent, flag);
}

// Counts one node for the surface itself and goes straight to the folder's count for the members.
uint32_t VynDrawSurf::CountSceneNodes() const { return 1u + VynFolder::CountSceneNodes(); }

// Widens the caller's box by the shown surface's own box turned and moved with the frame. All
// eight corners are needed, because after a rotation any of them can hold an extreme. Without a
// shown surface the box is left as it was.
void VynDrawSurf::GetBoundingBox(double min[3], double max[3]) {
  if (!shown_) return;
  const double* lo = shown_->GetBoundingBoxMin();
  const double* hi = shown_->GetBoundingBoxMax();
  const auto p = GetFramePosition();
  const auto r = GetFrameRotation();
  for (int corner = 0; corner < 8; ++corner) {
    // Each bit of corner picks the upper or lower bound of one axis: corner 5, binary 101, takes
    // upper x, lower y and upper z.
    const double c[3] = {corner & 1 ? hi[0] : lo[0], corner & 2 ? hi[1] : lo[1], corner & 4 ? hi[2] : lo[2]};
    for (int i = 0; i < 3; ++i) {
      const double x = r[3 * i] * c[0] + r[3 * i + 1] * c[1] + r[3 * i + 2] * c[2] + p[i];
      min[i] = std::min(min[i], x);
      max[i] = std::max(max[i], x);
    }
  }
}

// Writes a fresh copy of the file's surface, so neither the shown nor the private surface changes.
// The copy takes ScaleXYZ and the transform in the same order as RebuildSurface, then the frame's
// pose unless local is set, and the export scale at the end. False means that the file could not
// be opened, no surface is loaded or writing failed.
bool VynDrawSurf::ExportSTL(const std::string& path, bool local, double scale) {
  std::ofstream out(path, std::ios::out | std::ios::trunc);
  if (!out) return false;
  const AMech::CVynSurfFile_Implementation* loaded = GetLoadedSurface();
  if (!loaded) return false;
  AMech::CVynSurfFile_Implementation clone(*loaded);
  const auto s = fnparam::ThreeOf(GetScaleXYZ());
  clone.ScaleVertices(s[0], s[1], s[2]);
  if (transform_) clone.TransformVertices(&transform_->GetPointMap());
  if (!local) {
    const auto r = GetFrameRotation();
    const auto p = GetFramePosition();
    // Rotation goes before translation, since turning the moved points would swing them around the
    // global origin.
    clone.RotateVertices(r.data());
    clone.TranslateVertices(p[0], p[1], p[2]);
  }
  // Scales about the origin after the pose, so the frame's position grows too: a vertex 1 from a
  // frame at x = 10 lands at 11000 with scale 1000.
  clone.ScaleVertices(scale, scale, scale);
  clone.UpdateDerivedData();
  clone.WriteASCIISTL(out, GetCompleteName(this).c_str(), "%25.15e");
  // Pushes buffered text out before the state is read, so that a late write error is seen.
  out.flush();
  const bool written = static_cast<bool>(out);
  out.close();
  // A full disk shows only now: the file is not what was asked for.
  return written && !out.fail();
}

// Runs the export from script arguments or, where one is missing, from dialogs. Argument 0 is the
// path, 1 the scale and 2 the reference frame, in the order the operation was registered with.
// Cancelling a dialog logs it and returns before any file is touched; a failed write raises an
// error.
void VynDrawSurf::ExportSurfaceOperation(const ACollectedStr&, const IOsmira::ArgumentList* arguments,
                                         const char* context) {
  LogLine(LogChan::SYSTEM.Info, GetCompleteName(this) + " :  " + kSavingTitle);
  std::string path;
  GetOperationArgument(arguments, 0, context, path);
  if (path.empty())
    GetScriptDialogHost().ShowOpenFileDialog(path, kSavingTitle, false, "", "", kSavingTitle, 6,
                                             "STL-files (*.stl)|*.stl|All Files (*.*)|*.*||");
  if (path.empty()) {
    LogLine(LogChan::SYSTEM.Info, kCanceled);
    return;
  }

  double scale = 1.0;
  bool given = false;
  // The scale may arrive as a number or as text that reads as one. Anything else leaves given
  // false and leads to the dialog, so unreadable text is not silently taken as 1.
  if (const IOsmira::ValueHandle* handle = arguments ? arguments->At(1) : nullptr) {
    double number = 0.0;
    ACollectedStr text;
    if (handle->GetFloat(number, 0) == 0) {
      scale = number;
      given = true;
    } else if (handle->GetString(text, 0) == 0 && ReadNumber(std::string(text.Str()), number)) {
      scale = number;
      given = true;
    }
  }
  if (!given) {
    AOperationHost& host = GetOperationHost();
    // Repeats until the text reads as a number or the dialog is dismissed. The sign is dropped
    // here, so -2 typed in scales by 2.
    for (;;) {
      std::string text = "1.0";
      if (host.ShowTextDialog("Value Edit", "Scaling factor: ", "", nullptr, text) != 1) {
        LogLine(LogChan::SYSTEM.Info, kCanceled);
        return;
      }
      double number = 0.0;
      if (ReadNumber(text, number)) {
        scale = std::fabs(number);
        break;
      }
      host.ShowMessageBox("Scaling input was not a number.", 0);
    }
  }
  std::ostringstream scaleText;
  scaleText << scale;
  LogLine(LogChan::SYSTEM.Info, "Scaling surface (scaling factor=" + scaleText.str() + ")...");

  std::string reference;
  GetOperationArgument(arguments, 2, nullptr, reference);
  if (reference.empty()) {
    const std::vector<std::string> choices = {"global", "local"};
    std::string current;
    int32_t index = 1;
    GetScriptDialogHost().ShowComboBoxDialog("Select reference frame", choices, current, index);
    // An index outside the two choices counts as cancelling, and the test also protects the
    // look-up below.
    if (index < 0 || index > 1) {
      LogLine(LogChan::SYSTEM.Info, kCanceled);
      return;
    }
    reference = choices[size_t(index)];
  }

  // The temporary file value is freed however the export ends.
  struct ATempFile {
    VynFileVar* file;
    bool written = false;
    ~ATempFile() { DeleteTempFileVar(file, written); }
  } temp{NewTempFileVar(path)};
  // The export goes to the name the temporary file value reports, which need not be the text of
  // path.
  const std::string local(temp.file->GetData()->GetFileName(0).Str());
  const bool written = ExportSTL(local, reference == "local", scale);
  // Stored before an error can be raised, because the destructor of temp passes the outcome on
  // during every exit from here.
  temp.written = written;
  if (!written) {
    AErrorInFile(local.c_str(), kNotWritten, 0, false).Raise();
  }
  LogLine(LogChan::SYSTEM.Info, "Surface file saved successfully.");
}

// Writes the shown surface as one VRML Transform holding a face set. The placement goes into the
// Transform's fields and the vertices are written as stored. With no shown surface nothing reaches
// os.
void VynDrawSurf::WriteVRML(std::ostream& os) {
  // An owner that has a pose must have handed it over; one that has none
  // (not a frame) leaves the surface at the origin, unturned.
  const Vyn3DObject* owner = GetDrawnFrame();
  if (owner && owner->GetPosition() && owner->GetAxes() && (!GetPosePosition() || !GetPoseRotation()))
    VynErrorInObject_IncompleteCppCodedError(this,
                                             "Export to of Model Scene to VRML requires requires initialization of "
                                             "the scene, e.g., by opening a Model View.",
                                             5)
        .Report();
  if (!shown_) return;

  // Where the scene draws the surface: the offsets inside the frame's pose.
  const auto frame = GetFrameRotation();
  const auto p = GetFramePosition();
  const std::span<const double> relM = fnparam::FloatsOf(relRotMat_);
  std::array<double, 9> rel{1, 0, 0, 0, 1, 0, 0, 0, 1};
  if (relM.size() >= 9) std::copy(relM.begin(), relM.begin() + 9, rel.begin());
  // RelRotMat acts inside the frame, so it is the right-hand factor and turns the surface first.
  const std::array<double, 9> r = Multiply(frame, rel);
  const auto relPos = GetRelPos();
  // The offset is turned with the frame and added to its position: a frame at (1, 0, 0) turned 90
  // degrees about z, with RelPos (2, 0, 0), gives (1, 2, 0).
  double t[3];
  for (int i = 0; i < 3; ++i)
    t[i] = p[i] + frame[3 * i] * relPos[0] + frame[3 * i + 1] * relPos[1] + frame[3 * i + 2] * relPos[2];
  // The private surface already carries ScaleXYZ and the transform.
  const auto s = shown_ == private_.get() ? std::array<double, 3>{1.0, 1.0, 1.0} : fnparam::ThreeOf(GetScaleXYZ());

  double q[4];
  AMath::Amatrix2eulerpar(r.data(), q);
  {
    std::ostringstream log;
    log << "Euler x: " << q[1] << " y: " << q[2] << " z: " << q[3] << " w: " << q[0];
    LogLine(LogChan::VYNSCRIPT.Info, log.str());
  }
  // VRML wants an axis and an angle. The vector part of q has the length of the half angle's sine,
  // and atan2 stays accurate for small turns. For 90 degrees about z, q is (0.7071, 0, 0, 0.7071),
  // the half angle 0.7854 and the written angle 1.5708.
  const double sinHalf = std::sqrt(q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  const double angle = std::atan2(sinHalf, q[0]);
  // With no rotation the vector part is zero and cannot be normalised, so z stands in as a valid
  // axis for the angle.
  double axis[3] = {0.0, 0.0, 1.0};
  if (sinHalf > 0)
    for (int i = 0; i < 3; ++i) axis[i] = q[i + 1] / sinHalf;
  {
    std::ostringstream log;
    log << "vec x: " << axis[0] << " y: " << axis[1] << " z: " << axis[2] << " w: " << 2 * angle;
    LogLine(LogChan::VYNSCRIPT.Info, log.str());
  }

  const int32_t nV = shown_->GetNumVertices();
  const int32_t nT = shown_->GetNumTriangles();
  const double* vertices = shown_->GetVertices();
  const double* normals = shown_->GetVertexNormals();
  const int32_t* triangles = shown_->GetTriangles();
  const auto rgb = fnparam::ThreeOf(GetRGB());
  const double opacity = fnparam::FloatOf(GetOpacity(), 1.0);
  // A triangle naming a vertex the surface lacks is left out of every index
  // list, so that no reader meets an index beyond the points.
  int32_t skipped = 0;
  // Shared by the count and by the index lists, so that they all leave out the same triangles and
  // face n means the same in each list.
  const auto valid = [&](int32_t t) {
    const int32_t* c = triangles + 3 * t;
    return c[0] >= 0 && c[0] < nV && c[1] >= 0 && c[1] < nV && c[2] >= 0 && c[2] < nV;
  };
  for (int32_t t = 0; t < nT; ++t)
    if (!valid(t)) ++skipped;
  if (skipped > 0)
    LogLine(LogChan::SYSTEM.Warning, GetCompleteName(this) + " : " + std::to_string(skipped) +
                                         " triangle(s) with a vertex index out of range left out of the VRML "
                                         "export.");

  // Text is gathered in a stream of its own, so number formatting set on os has no influence.
  // Default formatting keeps six significant digits: 0.1234567 becomes 0.123457.
  std::ostringstream out;
  out << "Transform {\n";
  out << "center 0.000000 0.000000 0.000000\n";
  out << "rotation " << axis[0] << ' ' << axis[1] << ' ' << axis[2] << ' ' << 2 * angle << '\n';
  // VRML applies scale, then rotation, then translation, whatever the order of the fields, so t is
  // not scaled.
  out << "scale " << s[0] << ' ' << s[1] << ' ' << s[2] << '\n';
  out << "scaleOrientation 0.000000 0.000000 1.000000 0.000000\n";
  out << "translation " << t[0] << ' ' << t[1] << ' ' << t[2] << '\n';
  out << "children [\nShape {\ngeometry IndexedFaceSet {\n";
  out << "coord Coordinate { point [\n";
  for (int32_t v = 0; v < nV; ++v)
    out << vertices[3 * v] << ' ' << vertices[3 * v + 1] << ' ' << vertices[3 * v + 2] << ",\n";
  out << "] }\n";
  out << "normal Normal{ vector [\n";
  if (normals)
    for (int32_t v = 0; v < nV; ++v)
      out << normals[3 * v] << ' ' << normals[3 * v + 1] << ' ' << normals[3 * v + 2] << ",\n";
  out << "] }\n";
  out << "color Color{ color [\n" << rgb[0] << ' ' << rgb[1] << ' ' << rgb[2] << "\n] }\n";
  // Writes one entry per valid triangle, each closed by the -1 that ends a face in VRML. The
  // colour list names entry 0 for every corner, because a single colour is written.
  const auto indexList = [&](const char* name, bool colour) {
    out << name << " [\n";
    for (int32_t t = 0; t < nT; ++t) {
      if (!valid(t)) continue;
      if (colour) {
        out << "0, 0, 0, -1,\n";
        continue;
      }
      const int32_t* c = triangles + 3 * t;
      out << c[0] << ", " << c[1] << ", " << c[2] << ", -1,\n";
    }
    out << "]\n";
  };
  indexList("coordIndex", false);
  // Normals are stored per vertex, so the corner indices serve for them as well.
  indexList("normalIndex", false);
  indexList("colorIndex", true);
  out << "}\n";
  out << "appearance Appearance {\nmaterial Material {\nambientIntensity 0.125000\n";
  out << "diffuseColor " << rgb[0] << ' ' << rgb[1] << ' ' << rgb[2] << '\n';
  out << "emissiveColor 0.000000 0.000000 0.000000\nshininess 0.006250\nspecularColor 0.300000 0.300000 0.300000\n";
  // VRML states the opposite measure: an opacity of 0.75 gives a transparency of 0.25.
  out << "transparency " << 1.0 - opacity << '\n';
  out << "}\n}\n}\n]}\n";
  os << out.str();
}

// ---- VynDrawSurfDynShape ----

VynDrawSurfDynShape::VynDrawSurfDynShape(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynDrawSurf(owner, name, std::move(attributes), int32_t{1}),
      updDynShape_(NewMember<VynIntVar>({this, "UpdDynShape", M::Optional, M::RuntimeVar, M::System})) {
  updDynShape_->GetData()->SetInt(0, 0);
  // UpdDynShape follows the design, and so the scale, as well as both offsets; the transform's
  // inputs join them in DoLoad_LookUpDependencies.
  updDynShape_->AddDependency(GetUpdDesign());
  updDynShape_->AddDependency(static_cast<VynValue*>(FindMemberByName(ACollectedStr("RelPos"))));
  updDynShape_->AddDependency(static_cast<VynValue*>(FindMemberByName(ACollectedStr("RelRotMat"))));
  updDynShape_->SetUpdateFunction(this, &VynDrawSurfDynShape::UpdateDynShape);
  shapeCache_ = std::make_unique<AValueDependencyCache>(updDynShape_);
}

// The cache was built on UpdDynShape and is released before the base part goes.
VynDrawSurfDynShape::~VynDrawSurfDynShape() { shapeCache_.reset(); }

// The base version returns before it reaches the transform for a dynamic shape, so its inputs are
// attached here, to the value that drives UpdateDynShape.
void VynDrawSurfDynShape::DoLoad_LookUpDependencies() {
  VynDrawSurf::DoLoad_LookUpDependencies();
  VynFunTransform3D* transform = FindTransform(*this);
  if (!transform) return;
  for (VynObject* input : transform->GetExtraDependencyList())
    if (VynValue* value = AsVynValue(input)) updDynShape_->AddDependency(value);
}

// Rebuilds the shape when an input of UpdDynShape has changed since the last snapshot, and
// otherwise returns without touching the surface.
void VynDrawSurfDynShape::UpdateDynShape() {
  if (shapeCache_->IsUnchanged()) return;
  shapeCache_->TakeSnapshot();
  // RebuildSurface returns at once unless a rebuild is requested, and UpdateDesign does not
  // request one for dynamic shapes. The copy is thus made even with unit scale and no transform.
  SetRebuild();
  RebuildSurface();
  // Raises the counter once the surface is done, so its value marks each pass through the rebuild.
  CountUp(updDynShape_);
}
