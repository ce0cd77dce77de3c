// The BVH input object: its settings, the order in which they are evaluated
// before the file is read, its standard filter and the filtering of the
// motion at every data update.
#include "VynModelLib/VynInputBVH.h"

#include <algorithm>
#include <string>

#include "VynModelLib/InputFilterValue.h"
#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynKinEqDriver.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynModelLib/VynVirtualMarkerBVH.h"
#include "VynScript/ClassOperationTable.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ObjectDumpHost.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/ObjectPtrValue.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynFunction.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnFilter.h"
#include "VynStd/FnFilterDesign.h"
#include "VynStd/FnInterpol.h"
#include "VynStd/OperationSettings.h"
#include "VynStd/OutputFloat.h"
#include "VynStd/OutputFolder.h"
#include "VynStd/StyleColour.h"
#include "base/InitRegistration.h"
#include "base/LogStream.h"

// Builds the settings and folders of a BVH motion input, reads the file while the object is being
// created, and refilters the motion at every data update. AfterCreate evaluates the load options
// before it calls ReadFile, so the read already sees the model's settings. SetUpFilter later uses
// the frame time to complete the standard filter, and FilterData works on the joint and marker
// records kept in the object. UpdateData is the recurring path: processing by the model if one is
// constructed, then filtering, then the base class's update. The class operation registered at the
// end leads to the same ReadFile, in its export mode.
VYN_IMPLEMENT_CLASS(VynInputBVH)

namespace {

using M = AMemberAttributes;

// Creates an optional switch whose given state is a default, so an assignment in the model can
// still replace it.
VynSwitchVar* NewSwitch(VynFolder* owner, const char* name, const char* state, TEvaluationMoment moment = M::Const) {
  VynSwitchVar* member = NewSwitchVarMember({owner, name, M::Optional, moment});
  SetStateDefault(member, FindGlobalState(state));
  return member;
}

template <class T>
T* NewConst(VynFolder* owner, const char* name, TInitialisation initialisation = M::Optional,
            TEvaluationMoment moment = M::Const) {
  return NewMember<T>({owner, name, initialisation, moment});
}

// The pointer accepts a linear filter or the explicit none object. FilterOf turns the latter into
// null, because its cast to a linear filter fails.
VynObjectPtrVar* NewFilterPointer(VynFolder* owner, const char* name) {
  auto* member = NewConst<VynObjectPtrVar>(owner, name);
  member->AddAllowedClass(VynFunLinFilterBase::RuntimeClass());
  member->AddAllowedClass(RuntimeClassOf(VynTypeTag<VynObjectPtrNone>{}));
  return member;
}

// Reads element 0. The result starts at 0, which is what the caller gets if GetInt leaves it
// untouched.
int32_t IntOf(const VynValue* value) {
  int result = 0;
  value->GetData()->GetInt(result, 0);
  return result;
}

constexpr const char* kDeprecatedIndex = "The filter index functionality is deprecated from Osmira version 7.3.";

}  // namespace

// Members are created before anything refers to them: the filter before the marker pointer's
// default, the model folder before GlobalRef, and the header folder before its counts. The
// dependencies come last, when all their ends exist.
VynInputBVH::VynInputBVH(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynDataFileBase(owner, name, std::move(attributes)) {
  compatibilityMode_ = NewSwitch(this, "CompatibilityMode_72", "Off");
  translationScale_ = NewConst<VynVar>(this, "TranslationScale");
  translationScale_->GetData()->SetDouble(1.0, 0);
  rotationScale_ = NewConst<VynVar>(this, "RotationScale");
  rotationScale_->GetData()->SetDouble(1.0, 0);
  startFrame_ = NewConst<VynIntVar>(this, "StartFrame");
  endFrame_ = NewConst<VynIntVar>(this, "EndFrame");
  endFrame_->GetData()->SetInt(-1, 0);
  startTime_ = NewConst<VynVar>(this, "StartTime");
  constructModel_ = NewSwitch(this, "ConstructModelOnOff", "On");
  markerNames_ = NewConst<VynStringArray>(this, "MarkerNames");
  markerNames_->GetMemberAttributes().SetAppearance(
      M::Deprecated,
      "Defining virtual markers by 'MarkerNames' is deprecated from Osmira version v.7.3. Please create virtual "
      "markers by class 'VynVirtualMarkerBVH' in the 'Markers' folder.");
  markerFilter_ = NewFilterPointer(this, "MarkerFilter");
  translationalFilter_ = NewFilterPointer(this, "TranslationalDataFilter");
  rotationalFilter_ = NewFilterPointer(this, "RotationalDataFilter");
  addTranslationsToOffset_ = NewSwitch(this, "AddTranslationsToOffsetOnOff", "Off");
  modelDraw_ = NewSwitch(this, "ModelDrawOnOff", "On");
  modelDrawRGBs_ = NewConst<VynRGBs>(this, "ModelDrawRGBs");
  modelDrawScale_ = NewConst<VynVar>(this, "ModelDrawScale");
  modelDrawScale_->GetData()->SetDouble(0.1, 0);
  auto* interpolType = NewConst<VynInterPolType>(this, "InterPolType");
  SetStateDefault(interpolType, FindGlobalState("Bspline"));
  interPolType_ = interpolType;
  bsplineOrder_ = NewConst<VynIntVar>(this, "InterPolBsplineOrder");
  bsplineOrder_->GetData()->SetInt(4, 0);
  initialPosFrameNo_ = NewConst<VynIntVar>(this, "InitialPos_FrameNo", M::Optional, M::DesignVar);
  translationalFilterIndex_ = NewConst<VynIntVar>(this, "TranslationalDataFilterIndex");
  rotationalFilterIndex_ = NewConst<VynIntVar>(this, "RotationalDataFilterIndex");
  // Serves as index 0 in GetFilters and as the default target of MarkerFilter. The translational
  // and rotational pointers get no such default here.
  filter_ = NewConst<VynFunButterworthFilter>(this, "Filter");
  // The markers' positions are filtered by the standard filter unless the
  // model points elsewhere.
  if (AData* pointer = markerFilter_->GetData(); pointer && pointer->GetNumberOfElements() > 0)
    pointer->GetObjectPtrData()[0].object = filter_;
  rotation2PiFix_ = NewSwitch(this, "Rotation2PiFixOnOff", "On");
  rotation1PiFix_ = NewSwitch(this, "Rotation1PiFixOnOff", "On");
  rotationFixByModel_ = NewSwitch(this, "RotationFixByModelOnOff", "On", M::DesignVar);
  // The model may not initialise this value; it is driven by the update function attached below.
  updInitialPos_ = NewConst<VynIntVar>(this, "UpdInitialPos", M::Denied, M::DesignVar);
  updInitialPos_->GetMemberAttributes().SetAppearance(M::System, "");
  header_ = NewConst<VynFolder>(this, "Header");
  data_ = NewConst<VynOutputFolder>(this, "Data");
  model_ = NewConst<VynFolder>(this, "Model");
  markers_ = NewConst<VynOutputFolder>(this, "Markers");
  markers_->GetExpectedMembers().Add(VynVirtualMarkerBVH::RuntimeClass(), 0, 0, 0);
  auto* globalRef = NewMember<VynFixedRefFrame>({model_, "GlobalRef", M::Denied, M::Const});
  // The header values are closed to initialisation by the model, since they describe what was read
  // from the file.
  for (const char* name : {"BVHJointsNo", "FramesNo", "FramesNoInFile"})
    NewMember<VynIntVar>({header_, name, M::Denied, M::Const});
  NewMember<VynVar>({header_, "FrameTime", M::Denied, M::Const});
  NewMember<VynIntVar>({header_, "FirstFrameNo", M::Denied, M::Const});
  NewMember<VynIntVar>({header_, "LastFrameNo", M::Denied, M::Const});
  NewMember<VynVar>({header_, "VideoFrameRate", M::Denied, M::Const});
  // The data update depends on the design of the global reference frame, so it comes after that
  // frame is up to date.
  if (auto* upd = dynamic_cast<VynValue*>(globalRef->FindMemberByName(ACollectedStr::Get("UpdDesign"))))
    GetUpdData()->AddDependency(upd);
  // Changing this switch must trigger a new data update, because it decides whether ProcessByModel
  // replaces the processed motion.
  GetUpdData()->AddDependency(rotationFixByModel_);
  // The data are filtered with the standard filter's design in place.
  if (auto* w = dynamic_cast<VynValue*>(filter_->FindMemberByName(ACollectedStr::Get("W"))))
    GetUpdData()->AddDependency(w);
  // The initial pose is taken from the filtered motion, so it has to follow both a change of the
  // chosen frame and every data update.
  updInitialPos_->SetUpdateFunction(this, &VynInputBVH::UpdateInitialPositions);
  updInitialPos_->AddDependency(initialPosFrameNo_);
  updInitialPos_->AddDependency(GetUpdData());
}

VynInputBVH::~VynInputBVH() = default;

// The order matters: the base class first, then the options, then the read that uses them. Access
// to W and Fs is closed at the end.
void VynInputBVH::AfterCreate() {
  VynDataFileBase::AfterCreate();
  const AMemberAttributes internal(M::Denied, M::Const, M::Normal);
  // Created without an owning folder, so the input's unique_ptr determines its lifetime.
  sample_ = std::make_unique<VynVar>(nullptr, ACollectedStr::Get("Sample"), internal);
  EvaluateLoadOptions();
  ReadFile(0);
  // The sample frequency is the file's: the model may set Fc, N and Type of
  // the standard filter, never Fs or W.
  for (const char* name : {"W", "Fs"})
    if (VynObject* member = filter_->FindMemberByName(ACollectedStr::Get(name)))
      member->GetMemberAttributes().SetInitialisation(M::Denied);
}

// Evaluates the settings ahead of their normal moment, because the file is read during creation.
// Values needed later are also kept in plain members, such as compatibility_ and
// usedBsplineOrder_.
void VynInputBVH::EvaluateLoadOptions() {
  // Must come first: the defaults of the two rotation fixes depend on this mode and have to be in
  // place before those switches are evaluated at the end.
  compatibilityMode_->EvaluatePreprocVar();
  compatibility_ = compatibilityMode_->IsOn();
  if (!compatibility_) {
    translationalFilterIndex_->GetMemberAttributes().SetAppearance(M::Deprecated, kDeprecatedIndex);
    rotationalFilterIndex_->GetMemberAttributes().SetAppearance(M::Deprecated, kDeprecatedIndex);
    // The jump filters give way to the model's re-extraction of the angles;
    // an assignment in the model still wins below.
    SetStateDefault(rotation2PiFix_, FindGlobalState("Off"));
    SetStateDefault(rotation1PiFix_, FindGlobalState("Off"));
  }
  startTime_->EvaluatePreprocVar();
  startFrame_->EvaluatePreprocVar();
  // Needs StartFrame evaluated just above. With StartFrame 20, the initial position defaults to
  // frame 20 as well; being a design variable, the setting can still get its own value from the
  // model later.
  initialPosFrameNo_->GetData()->SetInt(IntOf(startFrame_), 0);
  for (VynValue* value : std::initializer_list<VynValue*>{
           endFrame_, constructModel_, markerNames_, addTranslationsToOffset_, GetFileName(), modelDrawRGBs_,
           translationScale_, rotationScale_, modelDraw_, modelDrawScale_, interPolType_})
    value->EvaluatePreprocVar();
  usedInterpolType_ = interPolType_->GetData()->GetEnumData()[0];
  bsplineOrder_->EvaluatePreprocVar();
  usedBsplineOrder_ = IntOf(bsplineOrder_);
  rotation2PiFix_->EvaluatePreprocVar();
  rotation1PiFix_->EvaluatePreprocVar();
}

// Const and DesignVar report a reaction whatever the base class returned; other moments pass the
// base result on.
bool VynInputBVH::OnEvaluationMomentStart(TEvaluationMoment moment) {
  const bool reacted = VynDataFileBase::OnEvaluationMomentStart(moment);
  if (moment == M::Const) {
    SetUpMarkers();
    return true;
  }
  if (moment != M::DesignVar) return reacted;
  SetUpFilter();
  return true;
}

// Completes the standard filter before its values are evaluated. A frame time of 0.01 s gives Fs =
// 100 Hz and a limit of 50 Hz, so the default cut-off of 10 Hz fits. At 0.05 s the limit is 10 Hz
// itself, and the default is reported as too high.
void VynInputBVH::SetUpFilter() {
  const auto member = [this](const char* name) {
    return dynamic_cast<VynValue*>(filter_->FindMemberByName(ACollectedStr::Get(name)));
  };
  VynValue* fs = member("Fs");
  VynValue* fc = member("Fc");
  VynValue* type = member("Type");
  // Recorded before Fc is touched, so that the default written at the end can't be mistaken for a
  // value from the model.
  const bool fcGiven = fc && fc->IsDefinedInModel();
  // A frame time of zero would make the frequency infinite, so Fs is then left alone.
  if (fs && frameTime_ > 0.0) {
    fs->GetData()->SetDouble(1.0 / frameTime_, 0);
    fs->SetCodeInitialisationKind(4);
  }
  // A filter type chosen in the model needs a matching cut-off, so giving Type without Fc is an
  // error. This is tested before the frequency limit, and just one of the two errors is raised.
  if (type && type->IsDefinedInModel() && !fcGiven) {
    VynErrorInObject_IncompleteCppCodedError(
        member("W"), "Filter cut-off frequency(ies) should also be provided for these filter-settings", 5)
        .Raise();
  } else if (!fcGiven && 10.0 >= 0.5 / frameTime_) {
    VynErrorInObject_IncompleteCppCodedError(filter_,
                                             "The default filter cutoff frequency is too high for the sample "
                                             "frequency in the C3D file. Please change it using Fc",
                                             5)
        .Raise();
  }
  // The default is a single frequency, so Fc is sized to one element before it is written. An Fc
  // from the model keeps its size and values.
  if (fc && !fcGiven) {
    const int32_t one[] = {1, ADimensions::kTerminator};
    fc->GetData()->SetDimensions(one);
    fc->GetData()->SetDouble(10.0, 0);
    fc->SetCodeInitialisationKind(4);
  }
}

// Filter keeps index 0 wherever it stands among the members, and is skipped in the loop so it
// isn't listed twice. Filters declared in the model follow from index 1, so reordering them
// changes what the index settings select.
std::vector<VynFunLinFilterBase*> VynInputBVH::GetFilters() const {
  std::vector<VynFunLinFilterBase*> filters{filter_};
  for (VynObject* member : GetMembers()) {
    if (member == filter_) continue;
    if (auto* filter = dynamic_cast<VynFunLinFilterBase*>(member)) filters.push_back(filter);
  }
  return filters;
}

// A negative index means no filter and gives null. With two extra filters declared, 0 to 2 are
// valid and 3 raises the error.
VynFunLinFilterBase* VynInputBVH::GetFilterByIndex(int32_t index) {
  if (index < 0) return nullptr;
  const std::vector<VynFunLinFilterBase*> filters = GetFilters();
  if (static_cast<size_t>(index) >= filters.size())
    VynErrorInObject_IncompleteCppCodedError(
        this, "The filter index higher than the number of available filters in this object", 5)
        .Raise();
  return filters[static_cast<size_t>(index)];
}

// Null stands for no filter: the pointer has no data, no element, or an object that isn't a linear
// filter.
VynFunLinFilterBase* VynInputBVH::FilterOf(const VynObjectPtrVar* pointer) const {
  const AData* data = pointer->GetData();
  if (!data || data->GetNumberOfElements() < 1) return nullptr;
  const auto* elements = data->GetObjectPtrData();
  return elements ? dynamic_cast<VynFunLinFilterBase*>(elements[0].object) : nullptr;
}

// ProcessByModel must run first, since it writes the processed motion that FilterData reads. The
// base class comes last, so the update is counted once the filtered data are complete.
void VynInputBVH::UpdateData() {
  if (constructModel_->IsOn()) ProcessByModel();
  FilterData();
  VynDataFileBase::UpdateData();
}

// The dimension is the one that runs over the frames: 1 for the 1 x n channel rows, 0 for the n x
// 3 marker positions.
void VynInputBVH::FilterValue(const VynFloat* source, VynFloat* target, VynFunLinFilterBase* filter,
                              int32_t dimension) {
  FilterValueInto(source, target, filter, dimension,
                  "Filtering appears to change the data quantity to different size than expected. Maybe "
                  "down-sampling was applied.\n  Data was transfered unfiltered by mistake.");
}

// Filters each joint channel separately through a temporary row, then the markers, and copies the
// results into the interpolation functions so that these follow the new data.
void VynInputBVH::FilterData() {
  const auto n = static_cast<int32_t>(frameCount_);
  VynFunLinFilterBase* markerFilter = FilterOf(markerFilter_);
  VynFunLinFilterBase* translation = FilterOf(translationalFilter_);
  VynFunLinFilterBase* rotation = FilterOf(rotationalFilter_);
  // In compatibility mode the indices replace both joint pointers; the marker filter is still
  // chosen by its pointer.
  if (compatibility_) {
    translation = GetFilterByIndex(IntOf(translationalFilterIndex_));
    rotation = GetFilterByIndex(IntOf(rotationalFilterIndex_));
  }
  // Too few frames for the zero-phase filters: the data pass unfiltered.
  if (n < 4) markerFilter = translation = rotation = nullptr;
  const AMemberAttributes attributes(M::Denied, M::Const, M::Normal);
  const int32_t row[] = {1, n, ADimensions::kTerminator};
  VynFloat tmp(nullptr, ACollectedStr::Get("TMPDATA"), attributes, row);
  VynFloat tmpFiltered(nullptr, ACollectedStr::Get("TMPDATAFILTERED"),
                       AMemberAttributes(M::Denied, M::DesignVar, M::Normal), row);
  for (const BVHJointRecord& record : records_) {
    // A record without channels or a filtered copy has nothing to filter.
    if (!record.channelNames || !record.filteredMotion) continue;
    // Compatibility mode filters the motion as read, and the normal mode the processed motion. The
    // layout used by the index function below differs accordingly.
    const VynFloat* source = compatibility_ ? record.motion : record.processedMotion;
    const double* in = source->GetData()->GetDoubleData();
    double* out = record.filteredMotion->GetData()->GetDoubleData();
    const size_t c = record.channels.size();
    // Compatibility mode stores channel after channel, the normal mode frame after frame. With 6
    // channels and 100 frames, channel 2 at frame 5 is element 205 in the first layout and 32 in
    // the second.
    const auto at = [&](size_t i, int32_t k) { return compatibility_ ? i * size_t(n) + size_t(k) : size_t(k) * c + i; };
    for (size_t i = 0; i < c; ++i) {
      const std::string& name = record.channels[i];
      // The second letter tells the kinds apart: Xrotation has an r there, Xposition a p. Names
      // shorter than two letters count as translations.
      const bool rotational = name.size() > 1 && (name[1] == 'R' || name[1] == 'r');
      for (int32_t k = 0; k < n; ++k) tmp.GetData()->GetDoubleData()[k] = in[at(i, k)];
      FilterValue(&tmp, &tmpFiltered, rotational ? rotation : translation, 1);
      for (int32_t k = 0; k < n; ++k) out[at(i, k)] = tmpFiltered.GetData()->GetDoubleData()[k];
    }
    // The older interpolating driver keeps a copy of its own.
    for (VynFolder* holder : {static_cast<VynFolder*>(record.motionFunction),
                              compatibility_ ? static_cast<VynFolder*>(record.driver) : nullptr}) {
      auto* data = holder ? dynamic_cast<VynValue*>(holder->FindMemberByName(ACollectedStr::Get("Data"))) : nullptr;
      double* target = data ? data->GetData()->GetDoubleData() : nullptr;
      // The copy below writes c * n values, so a holder without data or of another size is left
      // unchanged.
      if (!target || data->GetData()->GetNumberOfElements() != static_cast<int32_t>(c) * n) continue;
      // The functions hold their data channel after channel in both modes, so in the normal mode
      // this copy also transposes.
      for (size_t i = 0; i < c; ++i)
        for (int32_t k = 0; k < n; ++k) target[i * size_t(n) + size_t(k)] = out[at(i, k)];
    }
  }
  for (const BVHMarkerRecord& record : markerRecords_) {
    VynFloat* filtered = record.marker->GetPosFiltered();
    FilterValue(record.marker->GetPos(), filtered, markerFilter, 0);
    auto* data = dynamic_cast<VynValue*>(record.marker->GetPosInterpol()->FindMemberByName(ACollectedStr::Get("Data")));
    // Both sides must hold three coordinates per frame. This also skips the copy if filtering
    // changed the number of samples.
    if (!data || data->GetData()->GetNumberOfElements() != 3 * n || filtered->GetData()->GetNumberOfElements() != 3 * n)
      continue;
    const double* rows = filtered->GetData()->GetDoubleData();
    double* columns = data->GetData()->GetDoubleData();
    // Transposes from frame rows to coordinate rows. With 100 frames, the z value of frame 5 moves
    // from element 17 to element 205.
    for (int32_t k = 0; k < n; ++k)
      for (size_t j = 0; j < 3; ++j) columns[j * size_t(n) + size_t(k)] = rows[size_t(k) * 3 + j];
  }
}

// Without a path the user is asked for one; a path that is still empty afterwards counts as
// canceled and gives false. Otherwise the result is that of the export.
bool VynInputBVH::SaveAsVynScript(const std::string& argument) {
  LogLine(LogChan::SYSTEM.Info, GetCompleteName(this) + " :  Saving BVH data as VynScript...");
  std::string path = argument;
  if (path.empty())
    GetScriptDialogHost().ShowOpenFileDialog(path, "Saving BVH data as VynScript...", false, "vyn", "*.vyn",
                                             "Saving BVH data as VynScript...", 6,
                                             "VynScript (*.vyn)|*.vyn| All Files (*.*)|*.*||");
  if (path.empty()) {
    LogLine(LogChan::SYSTEM.Info, "...saving canceled");
    return false;
  }
  // An export leaves the joint records of the read in place: the data
  // folders and later updates keep working on them.
  return ReadFile(1, path);
}

namespace {

// The path starts empty, and if the argument leaves it so, SaveAsVynScript opens the file dialog.
// Its success flag isn't passed on to the caller of the operation.
void OnSaveVyn(VynObject& object, const ACollectedStr& name, const IOsmira::ArgumentList* arguments,
               const char* context) {
  auto* input = dynamic_cast<VynInputBVH*>(&object);
  if (!input) ThrowWrongClass(name);
  std::string path;
  GetOperationArgument(arguments, 0, context, path);
  input->SaveAsVynScript(path);
}

void RegisterBVHInputClassOperations() {
  // Repeated calls must not register the operation twice.
  static bool done = false;
  if (done) return;
  done = true;
  // Static because the registered entry is given its address, which must stay valid after this
  // function returns.
  static const CDoClassOperationFunction saveVyn(OnSaveVyn);
  RegisterClassOperations("VynInputBVH",
                          {MakeClassOperationEntry("Save as VynScript", &saveVyn,
                                                   {{"f", "file", "Path of VynScript export file", 1, "vyn-file"}})});
}

// After the object model's own tables (priority 110).
const AInitRegistration kBVHInputOperationsRegistered(RegisterBVHInputClassOperations, 116);

}  // namespace
