// The motion-capture input's marker model and trajectory chart: every marker
// becomes a segment whose position on a common fixed frame is driven along
// its filtered track and whose rotation is held, so the rest of the model can
// attach to markers as to moving frames; and one chart shows all tracks.
#include <algorithm>
#include <string>

#include "VynModelLib/ModelLibEnums.h"
#include "VynModelLib/VynDrawNode.h"
#include "VynModelLib/VynDrawRefFrame.h"
#include "VynModelLib/VynInputC3D.h"
#include "VynModelLib/VynKinEqDriver.h"
#include "VynModelLib/VynKinEqInterPolDriver.h"
#include "VynModelLib/VynKinLinear.h"
#include "VynModelLib/VynKinRotational.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynModelLib/VynSeg.h"
#include "VynScript/FileValue.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/Parser/AToken.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/SystemFolder.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/Chart.h"
#include "VynStd/ChartSerie.h"
#include "VynStd/FnFilter.h"
#include "VynStd/FnParamSupport.h"
#include "VynStd/OperationSettings.h"
#include "VynStd/OutputFile.h"
#include "VynStd/OutputFloat.h"
#include "base/PathUtil.h"
#include "math/dataio/C3DReader.h"

namespace c3dmodel {

using M = AMemberAttributes;

// Members made here are constant and, unless the caller passes another initialisation, closed to
// values from the model.
template <class T>
T* NewModelObject(VynFolder* owner, const std::string& name, TInitialisation initialisation = M::Denied) {
  return NewMember<T>(owner, ACollectedStr::Get(name.c_str()), AMemberAttributes(initialisation, M::Const, M::Normal));
}

// Gives null for a null folder, an unknown name or a member that is no value. Fill, FillEvery,
// CopyElements and SetText accept that null, so lookups can be passed on unchecked; DefineBySystem
// does not.
VynValue* ValueOf(const VynFolder* folder, const char* name) {
  VynObject* object = folder ? folder->FindMemberByName(ACollectedStr::Get(name)) : nullptr;
  return object != nullptr && object->IsValue() ? static_cast<VynValue*>(object) : nullptr;
}

/// The import supplies the value; the model gives it no other.
void DefineBySystem(VynValue* value) {
  value->SetCodeInitialisationKind(4);
  value->GetMemberAttributes().SetInitialisation(M::Denied);
}

// Reshapes only when the element count differs, so a value of the right size keeps its dimensions,
// and any other becomes a plain vector of the new length.
void Fill(VynValue* value, const std::vector<double>& values, bool definedBySystem = true) {
  if (!value) return;
  AData* data = value->GetData();
  if (data->GetNumberOfElements() != static_cast<int32_t>(values.size())) {
    const int32_t shape[] = {static_cast<int32_t>(values.size()), ADimensions::kTerminator};
    data->SetDimensions(shape);
  }
  for (size_t i = 0; i < values.size(); ++i) data->SetDouble(values[i], static_cast<int32_t>(i));
  if (definedBySystem) DefineBySystem(value);
}

/// Every element of value set to x; the value keeps its shape.
void FillEvery(VynValue* value, double x) {
  if (!value) return;
  AData* data = value->GetData();
  for (int32_t i = 0; i < data->GetNumberOfElements(); ++i) data->SetDouble(x, i);
  DefineBySystem(value);
}

// Copies only as many elements as both sides have and never resizes the target; target elements
// beyond the source keep their values.
void CopyElements(VynValue* target, const VynValue* source) {
  if (!target || !source) return;
  const AData* from = source->GetData();
  AData* to = target->GetData();
  for (int32_t i = 0; i < from->GetNumberOfElements() && i < to->GetNumberOfElements(); ++i) {
    double x = 0.0;
    from->GetDouble(x, i);
    to->SetDouble(x, i);
  }
  DefineBySystem(target);
}

void SetText(VynValue* value, const std::string& text, int32_t kind) {
  if (!value) return;
  const int32_t one[] = {1, ADimensions::kTerminator};
  // A value without dimensions is left unshaped; one with dimensions is cut or grown to a single
  // element before the text goes in.
  if (value->GetData()->GetNumberOfElements() != 1 && value->GetData()->GetNumberOfDimensions() > 0)
    value->GetData()->SetDimensions(one);
  for (int32_t i = 0; i < value->GetData()->GetNumberOfElements(); ++i) value->GetData()->SetString(text.c_str(), i);
  value->SetCodeInitialisationKind(kind);
}

/// The folder relative names of the model file that defines object resolve
/// against.
std::string DefiningFolder(const VynObject* object) {
  const AToken* token = object->GetDefinitionToken();
  if (!token) return {};
  // The root file name wins, and the file of the token itself serves only when the root is empty.
  const ACollectedStr& root = token->GetRootFileName();
  return PathUtil::ParentPath(std::string(root.IsEmpty() ? token->GetFileName().Str() : root.Str()));
}

}  // namespace c3dmodel

// The fixed frame must exist before the markers are built, because each marker's joints refer to
// globalRef_. Each marker also appends to the lists that SetMarkerAxes, CopyToMarkerDriver and
// PlaceMarkerFiles work through later.
void VynInputC3D::BuildMarkerModel(const AMath::DataIO::c3dreader& reader) {
  auto* model = c3dmodel::NewModelObject<VynFolder>(this, "Model");
  auto* globalRef = c3dmodel::NewModelObject<VynFixedRefFrame>(model, "GlobalRef");
  globalRef_ = globalRef;
  c3dmodel::NewModelObject<VynDrawRefFrame>(globalRef, "drw");
  const VynFolder* markers = dynamic_cast<VynFolder*>(FindObject("Points.Markers"));
  for (size_t i = 0; i < pointFolders_.size() && i < pointSeries_.size(); ++i) {
    // Points outside this folder get no model and add nothing to markerDriverData_, so an index
    // into that list counts markers, not points.
    if (pointFolders_[i]->GetOwner() != markers) continue;
    const char* name = pointFolders_[i]->GetName().CStr();
    auto* folder = c3dmodel::NewModelObject<VynFolder>(model, name);
    BuildMarkerModelOfMarker(folder, *pointSeries_[i].pos->GetData(), name, reader);
  }
}

void VynInputC3D::BuildMarkerModelOfMarker(VynFolder* folder, const AData& pos, const char* name,
                                           const AMath::DataIO::c3dreader& reader) {
  // Pos holds the scaled samples, three per frame.
  const int32_t frames = std::max(reader.lastFrame - reader.firstFrame + 1, 0);
  // The frame range and the samples held may disagree, so the smaller count limits all reads:
  // frames 1 to 100 with 270 values give 90 stored frames.
  const int32_t stored = std::min(frames, pos.GetNumberOfElements() / 3);
  const double* xyz = pos.GetDoubleData();
  double r0[3] = {0.0, 0.0, 0.0};
  // The segment starts at the first sample, or at the origin when there is none.
  if (stored > 0 && xyz) std::copy_n(xyz, 3, r0);
  auto* seg = c3dmodel::NewModelObject<VynSeg>(folder, "Seg");
  c3dmodel::FillEvery(c3dmodel::ValueOf(seg, "Mass"), 1.0);
  c3dmodel::Fill(c3dmodel::ValueOf(seg, "Jii"), {0.0, 0.0, 0.0});
  c3dmodel::Fill(c3dmodel::ValueOf(seg, "r0"), {r0[0], r0[1], r0[2]});
  // Only the value is remembered here; SetMarkerAxes fills it later from the global frame.
  markerSegmentAxes_.push_back(c3dmodel::ValueOf(seg, "Axes0"));

  auto* node = c3dmodel::NewModelObject<VynRefNode>(seg, "node");
  c3dmodel::Fill(c3dmodel::ValueOf(node, "sRel"), {0.0, 0.0, 0.0});
  if (markerDraw_->IsOn()) {
    auto* drawing = c3dmodel::NewModelObject<VynDrawNode>(node, "drw");
    c3dmodel::CopyElements(drawing->GetScaleXYZ(), markerScale_);
    c3dmodel::CopyElements(drawing->GetRGB(), markerRGB_);
  }

  // This joint and RotDrv hold the rotation: the driver's three velocities are zero. The fixed
  // frame is added before the segment, in the same order as for Lin.
  auto* rot = c3dmodel::NewModelObject<VynKinRotational>(folder, "Rot");
  if (VynValue* type = c3dmodel::ValueOf(rot, "Type")) {
    fnparam::SetEnumValue(type, VynKinRotational::RotAxesAngles);
    c3dmodel::DefineBySystem(type);
  }
  AddReferenceMember(globalRef_, rot, false);
  AddReferenceMember(seg, rot, false);

  auto* lin = c3dmodel::NewModelObject<VynKinLinear>(folder, "Lin");
  // The last argument leaves the initialisation settings of Ref as they are; only its number is
  // set.
  c3dmodel::Fill(c3dmodel::ValueOf(lin, "Ref"), {0.0}, false);
  AddReferenceMember(globalRef_, lin, false);
  AddReferenceMember(seg, lin, false);

  auto* rotDrv = c3dmodel::NewModelObject<VynKinEqSimpleDriver>(folder, "RotDrv");
  c3dmodel::Fill(c3dmodel::ValueOf(rotDrv, "DriverVel"), {0.0, 0.0, 0.0});
  AddReferenceMember(rot, rotDrv, false);

  auto* linDrv = c3dmodel::NewModelObject<VynKinEqInterPolDriver>(folder, "LinDrv");
  if (VynValue* type = c3dmodel::ValueOf(linDrv, "Type")) {
    type->GetData()->GetEnumData()[0] = usedInterpolType_;
    c3dmodel::DefineBySystem(type);
  }
  // The order is written only for the B-spline type; with other types the driver keeps its own.
  if (usedInterpolType_ == FindGlobalState("Bspline")) {
    VynValue* order = c3dmodel::ValueOf(linDrv, "BsplineOrder");
    for (int32_t i = 0; order && i < order->GetData()->GetNumberOfElements(); ++i)
      order->GetData()->SetInt(usedBsplineOrder_, i);
    if (order) c3dmodel::DefineBySystem(order);
  }
  VynValue* data = c3dmodel::ValueOf(linDrv, "Data");
  // Pushed even when null, so that the list keeps one entry per marker and later indices do not
  // shift. CopyToMarkerDriver tests for the null.
  markerDriverData_.push_back(data);
  AddReferenceMember(lin, linDrv, false);

  if (writeMarkerData_->IsOn()) {
    const struct {
      const char* member;
      const char* suffix;
      const char* searched;
    } files[] = {{"OutputFilePos", "_pos.txt", "r"},
                 {"OutputFileVel", "_vel.txt", "rDot"},
                 {"OutputFileAcc", "_acc.txt", "rDDot"}};
    for (const auto& f : files) {
      auto* file = c3dmodel::NewModelObject<VynOutputFile>(folder, f.member);
      // A marker "M1" writes to "M1_pos.txt", "M1_vel.txt" and "M1_acc.txt". The names are
      // relative until PlaceMarkerFiles sets their base folder.
      file->GetFileName()->GetData()->SetFileName(ACollectedStr::Get((std::string(name) + f.suffix).c_str()), 0);
      markerFiles_.push_back(file->GetFileName());
      c3dmodel::DefineBySystem(file->GetFileName());
      c3dmodel::SetText(file->GetSepSign(), " ", 4);
      VynStringArray* search = file->GetSearch();
      const int32_t one[] = {1, ADimensions::kTerminator};
      search->GetData()->SetDimensions(one);
      // The search text is the complete name of the segment's own member, so each file picks out
      // one quantity of this marker.
      search->GetData()->SetString(GetCompleteName(seg->FindMemberByName(ACollectedStr::Get(f.searched))).c_str(), 0);
      c3dmodel::DefineBySystem(search);
    }
  }

  // The frame times count from the file's first frame; one column per frame.
  std::vector<double> t(static_cast<size_t>(frames));
  // A first frame of 101 at a rate of 100 gives a first time of 1.01, not zero.
  for (int32_t k = 0; k < frames; ++k)
    t[static_cast<size_t>(k)] = static_cast<double>(reader.firstFrame + k) / static_cast<double>(reader.frameRate);
  c3dmodel::Fill(c3dmodel::ValueOf(linDrv, "T"), t);
  if (data) {
    // The layout turns from three values per frame to one row per coordinate. With 100 frames, y
    // of frame index 2 moves from element 7 to element 102. Frames beyond the stored ones are not
    // written here.
    const int32_t shape[] = {3, frames, ADimensions::kTerminator};
    data->GetData()->SetDimensions(shape);
    for (int32_t k = 0; k < stored && xyz; ++k)
      for (int32_t c = 0; c < 3; ++c) data->GetData()->SetDouble(xyz[3 * k + c], c * frames + k);
    c3dmodel::DefineBySystem(data);
  }
}

void VynInputC3D::BuildChart() {
  auto* chart = c3dmodel::NewModelObject<VynChart>(this, "Chart");
  chart->SetMemberFromAppDefault(true);
  chart->SetMemberFromAppDefault2(true);
  chart->SetMemberFromAppDefault3(true);
  const VynFolder* markers = dynamic_cast<VynFolder*>(FindObject("Points.Markers"));
  if (!markers) return;
  for (VynObject* member : markers->GetMembers()) {
    auto* folder = dynamic_cast<VynFolder*>(member);
    // The filtered track is found by position, as the fifth member of the marker's folder, so the
    // order in which those members are created matters. Folders with fewer members, or with
    // another type in that place, get no series.
    if (!folder || folder->GetMemberCount() < 5) continue;
    if (auto* filtered = dynamic_cast<VynOutputFloat*>(folder->GetMembers()[4])) AddMarkerSerie(chart, filtered);
  }
}

void VynInputC3D::AddMarkerSerie(VynChart* chart, VynOutputFloat* posFiltered) {
  // The series takes the name of the folder that owns the track, which is the marker's.
  auto* serie = c3dmodel::NewModelObject<VynChartSerie>(chart->GetSeries(), posFiltered->GetOwner()->GetName().CStr(),
                                                        AMemberAttributes::Optional);
  const std::string path = GetCompleteName(posFiltered);
  // Elements 0 and 1 go to the two abscissae and element 2 to the value, so the chart draws the
  // path in space, not a coordinate over time.
  c3dmodel::SetText(serie->GetAbscissa(), path + "[0]", 1);
  c3dmodel::SetText(serie->GetAbscissa2(), path + "[1]", 1);
  c3dmodel::SetText(serie->GetValue(), path + "[2]", 1);
  serie->GetValue()->GetMemberAttributes().SetInitialisation(AMemberAttributes::Denied);
  fnparam::SetSwitchOn(serie->GetCursor()->GetVisible());
}

void VynInputC3D::PlaceMarkerFiles() {
  // The object's definition is known only once the tree is constructed, not
  // while the import builds the files.
  const std::string base = c3dmodel::DefiningFolder(this);
  // All files share one base folder, which is empty when the object has no definition token.
  for (VynFile* file : markerFiles_) file->SetBaseFolder(ACollectedStr::Get(base.c_str()));
}

// Gives every marker segment the orientation of the global frame. Does nothing until
// BuildMarkerModel has set globalRef_.
void VynInputC3D::SetMarkerAxes() {
  if (!globalRef_) return;
  double axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // The frame's computed axes come first, then its Axes member; with neither, the identity set
  // above stays.
  if (const double* rot = globalRef_->GetAxes()) {
    std::copy(rot, rot + 9, axes);
  } else if (const VynValue* member = c3dmodel::ValueOf(globalRef_, "Axes")) {
    for (int32_t j = 0; j < 9 && j < member->GetData()->GetNumberOfElements(); ++j)
      member->GetData()->GetDouble(axes[j], j);
  }
  for (VynValue* axes0 : markerSegmentAxes_)
    for (int32_t j = 0; axes0 && j < 9 && j < axes0->GetData()->GetNumberOfElements(); ++j)
      axes0->GetData()->SetDouble(axes[j], j);
}

// Replaces the raw samples that the build put into the driver by the filtered ones. The marker
// index follows the build order, and an index without driver data is ignored.
void VynInputC3D::CopyToMarkerDriver(size_t marker, const AData& filtered) {
  if (marker >= markerDriverData_.size() || !markerDriverData_[marker]) return;
  AData& data = *markerDriverData_[marker]->GetData();
  const int32_t frames = filtered.GetNumberOfElements() / 3;
  // On a size mismatch the driver keeps its present data whole: 300 filtered values fit only a
  // driver of 3 by 100.
  if (data.GetNumberOfElements() != 3 * frames) return;
  // Uses the same change from frame order to coordinate rows as BuildMarkerModelOfMarker; the two
  // must stay alike.
  for (int32_t k = 0; k < frames; ++k)
    for (int32_t c = 0; c < 3; ++c) data.SetDouble(filtered.GetDoubleData()[3 * k + c], c * frames + k);
}

void VynInputC3D::EvaluateFilterSettings(TEvaluationMoment moment) {
  // The filters' settings of this update come first: filtering with the
  // ones of the previous update would leave the tracks one update behind.
  for (VynFunLinFilterBase* filter : GetFilters())
    for (VynObject* member : filter->GetMembers())
      if (VynValue* value = AsVynValue(member)) value->Evaluate(moment, true);
}

// The base class reacts to every moment, but only DesignVar goes on to the filters. Settings are
// evaluated before ApplyFilters, which would otherwise work with old ones.
bool VynInputC3D::OnEvaluationMoment(TEvaluationMoment moment) {
  const bool reacted = VynDataFileBase::OnEvaluationMoment(moment);
  if (moment != AMemberAttributes::DesignVar) return reacted;
  EvaluateFilterSettings(moment);
  filteredBeforeMoment_ = true;
  return ApplyFilters();
}
