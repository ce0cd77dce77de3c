// The motion-capture input object: its settings, the order in which they are
// evaluated before the file is read, and the read itself.
#include "VynModelLib/VynInputC3D.h"

#include <algorithm>
#include <string>

#include "VynModelLib/InputFilterValue.h"
#include "VynScript/ClassOperationTable.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/FileMessages.h"
#include "VynScript/FileValue.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynFunction.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnFilterDesign.h"
#include "VynStd/FnInterpol.h"
#include "VynStd/FnParamSupport.h"
#include "VynStd/OperationSettings.h"
#include "VynStd/OutputFloat.h"
#include "VynStd/StdMemberCreation.h"
#include "VynStd/StyleColour.h"
#include "base/InitRegistration.h"
#include "base/TextCodec.h"
#include "math/dataio/C3DReader.h"
#include "math/dataio/TRCReader.h"

// Constructs the import settings as members with defaults, then, once the object is created,
// evaluates them, turns the name rules into nameRules_ and reads the file into folders below the
// object. Filtering comes later and again at each DesignVar moment: the filter gets its sample
// frequency from the file's header, its settings are evaluated, and ApplyFilters writes every
// entry of pointSeries_ and analogOutputs_ into its filtered counterpart. The flag
// filteredBeforeMoment_ links the hook before the moment with the one after it, so the work is
// done once per pass. At the end a class operation is registered that hands a path to
// SaveAsVynScript.
VYN_IMPLEMENT_CLASS(VynInputC3D)

namespace {

using M = AMemberAttributes;

// The default state is looked up by its name among the global states, so the text passed here must
// be the name of one.
VynSwitchVar* NewSwitch(VynFolder* owner, const char* name, const char* state) {
  VynSwitchVar* member = NewSwitchVarMember({owner, name, M::Optional, M::Const});
  SetStateDefault(member, FindGlobalState(state));
  return member;
}

// Members are Optional unless the caller says otherwise; the label arrays pass Denied because the
// import fills them and a model may not assign them.
template <class T>
T* NewConst(VynFolder* owner, const char* name, TInitialisation initialisation = M::Optional) {
  return NewMember<T>({owner, name, initialisation, M::Const});
}

// Absent data, an index past the end, a failed GetString and a null text all give an empty string,
// so callers can index without checking first. A negative index is not caught.
std::string TextOf(const VynValue* value, int index) {
  const char* text = nullptr;
  const AData* data = value->GetData();
  if (!data || index >= data->GetNumberOfElements() || data->GetString(text, index) != 0 || !text) return {};
  return text;
}

// The comparison is case-sensitive: "walk.trc" selects the TRC reader, while "walk.TRC" goes to
// the C3D reader.
bool EndsWithTrc(const std::u16string& path) { return path.size() >= 4 && path.ends_with(u".trc"); }

}  // namespace

// Defaults are set here, before the model's assignments are evaluated in EvaluateEarlyMembers. The
// order of creation matters for filters: GetFilters walks the members in order and the index
// members count along that list.
VynInputC3D::VynInputC3D(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynDataFileBase(owner, name, std::move(attributes)) {
  readAllData_ = NewSwitch(this, "ReadAllDataOnOff", "On");
  truncateNames_ = NewSwitch(this, "TruncateExtraCharsInNamesOnOff", "On");
  makeNameUnique_ = NewConst<VynStringVar>(this, "MakeNameUniqueStr");
  makeNameUnique_->GetData()->SetString("_", 0);
  pointsScaleFactor_ = NewConst<VynVar>(this, "PointsScaleFactor");
  pointsScaleFactor_->GetData()->SetDouble(1.0, 0);
  constructModel_ = NewSwitch(this, "ConstructModelOnOff", "On");
  constructChart_ = NewSwitch(this, "ConstructChartOnOff", "On");
  constructWeightFun_ = NewSwitch(this, "ConstructWeightFunUsingResidualOnOff", "Off");
  gapFill_ = NewSwitch(this, "GapFillUsingResidualsOnOff", "Off");
  useAllPoints_ = NewSwitch(this, "MarkerUseAllPointsOnOff", "Off");
  useCamMask_ = NewSwitch(this, "MarkerUseCamMaskOnOff", "On");
  markerIndices_ = NewConst<VynIntArray>(this, "MarkerIndices");
  markerLabels_ = NewConst<VynStringArray>(this, "MarkerLabels");
  pointLabels_ = NewConst<VynStringArray>(this, "PointLabels", M::Denied);
  pointLabelsOriginal_ = NewConst<VynStringArray>(this, "PointLabelsOriginal", M::Denied);
  analogLabels_ = NewConst<VynStringArray>(this, "AnalogLabels", M::Denied);
  analogLabelsOriginal_ = NewConst<VynStringArray>(this, "AnalogLabelsOriginal", M::Denied);
  markerFilterIndex_ = NewConst<VynIntVar>(this, "MarkerFilterIndex");
  processedFilterIndex_ = NewConst<VynIntVar>(this, "ProcessedDataFilterIndex");
  analogFilterIndex_ = NewConst<VynIntVar>(this, "AnalogFilterIndex");
  // A negative index means no filter, so analog channels stay unfiltered until the model picks
  // one.
  analogFilterIndex_->GetData()->SetInt(-1, 0);
  filter_ = NewConst<VynFunButterworthFilter>(this, "Filter");
  weightThreshold_ = NewConst<VynVar>(this, "WeightThreshold");
  weightOutput_ = NewConst<VynMatrix>(this, "WeightOutput");
  // Its default {{0, 1}, {0, 1}, {0, 1}} is given once the model had its say,
  // so that the model may assign any shape.
  weightTransitionTime_ = NewConst<VynVar>(this, "WeightTransitionTime");
  weightTransitionTime_->GetData()->SetDouble(0.1, 0);
  // Two columns, search text and replacement, with the number of rows left open; ReadNameRules
  // relies on this layout.
  const int32_t rowsOfTwo[] = {-1, 2, ADimensions::kTerminator};
  searchAndReplace_ =
      NewMember<VynString>(this, ACollectedStr::Get("SearchAndReplace"),
                           MakeMemberAttributes({this, "SearchAndReplace", M::Optional, M::Const}), rowsOfTwo);
  writeMarkerData_ = NewSwitch(this, "WriteMarkerDataToFilesOnOff", "Off");
  markerScale_ = NewConst<VynVec3>(this, "MarkerScaleXYZ");
  for (int i = 0; i < 3; ++i) markerScale_->GetData()->SetDouble(0.025, i);
  markerRGB_ = NewRGBMember({this, "MarkerRGB", M::Optional, M::Const});
  for (int i = 0; i < 3; ++i) markerRGB_->GetData()->SetDouble(0.65, i);
  markerDraw_ = NewSwitch(this, "MarkerDrawOnOff", "On");
  // The field is a plain VynValue pointer, so the default state is set through the typed pointer
  // before it is stored.
  auto* interpolType = NewConst<VynInterPolType>(this, "MarkerInterPolType");
  SetStateDefault(interpolType, FindGlobalState("Bspline"));
  markerInterPolType_ = interpolType;
  markerBsplineOrder_ = NewConst<VynIntVar>(this, "MarkerBsplineOrder");
  markerBsplineOrder_->GetData()->SetInt(4, 0);
}

VynInputC3D::~VynInputC3D() = default;

// The order is fixed: the sample and dummy variables must exist before Load builds outputs that
// record them, the settings must be evaluated before ReadNameRules and Load look at them, and the
// name rules must be ready before names from the file are converted.
void VynInputC3D::AfterCreate() {
  VynDataFileBase::AfterCreate();
  const AMemberAttributes internal(M::Denied, M::Const, M::Normal);
  // These variables have no owner in the model tree; the unique_ptr fields keep them alive as long
  // as this object, which the outputs that record them depend on.
  pointSample_ = std::make_unique<VynVar>(nullptr, ACollectedStr::Get("Sample"), internal);
  analogSample_ = std::make_unique<VynVar>(nullptr, ACollectedStr::Get("Sample"), internal);
  dummyVar_ = std::make_unique<VynVar>(nullptr, ACollectedStr::Get("DummyVar"), internal);
  dummyVec3_ = std::make_unique<VynVec3>(nullptr, ACollectedStr::Get("DummyVec3"), internal);
  const int32_t seven[] = {7, ADimensions::kTerminator};
  dummyVector_ = std::make_unique<VynFloat>(nullptr, ACollectedStr::Get("DummyVector"), internal, seven);
  EvaluateEarlyMembers();
  ReadNameRules();
  Load();
  // The sample frequency is the file's: the model may set Fc, N and Type of
  // the standard filter, never Fs or W.
  for (const char* name : {"W", "Fs"})
    if (VynObject* member = filter_->FindMemberByName(ACollectedStr::Get(name)))
      member->GetMemberAttributes().SetInitialisation(M::Denied);
}

// The import runs while the tree is still being constructed, so the settings it reads are
// evaluated here, ahead of their normal moment. A new setting that shapes the import must be added
// to this list, or Load sees only its default. The filter indices are not in it, because filtering
// happens later.
void VynInputC3D::EvaluateEarlyMembers() {
  for (VynValue* value : std::initializer_list<VynValue*>{
           GetFileName(),       readAllData_,          truncateNames_,      makeNameUnique_, pointsScaleFactor_,
           constructModel_,     constructChart_,       constructWeightFun_, gapFill_,        writeMarkerData_,
           weightThreshold_,    weightTransitionTime_, weightOutput_,       useAllPoints_,   useCamMask_,
           markerIndices_,      markerLabels_,         markerDraw_,         markerScale_,    markerRGB_,
           markerInterPolType_, markerBsplineOrder_,   searchAndReplace_})
    value->EvaluatePreprocVar();
  // Still empty after evaluation means that the model gave no WeightOutput. The shape is set
  // first, so that the six elements exist when they are written.
  if (weightOutput_->GetData()->GetNumberOfElements() <= 0) {
    const int32_t shape[] = {3, 2, ADimensions::kTerminator};
    weightOutput_->GetData()->SetDimensions(shape);
    // Elements 0 to 5 receive 0, 1, 0, 1, 0, 1, which makes each of the three rows {0, 1}.
    for (int i = 0; i < 6; ++i) weightOutput_->GetData()->SetDouble(i % 2, i);
  }
}

// Copies the evaluated settings into nameRules_ and separator_. The old rows are cleared first, so
// calling it again replaces the rules instead of appending to them.
void VynInputC3D::ReadNameRules() {
  nameRules_.truncateTrailingBlanks = truncateNames_->IsOn();
  separator_ = TextOf(makeNameUnique_, 0);
  nameRules_.searchAndReplace.clear();
  const AData* data = searchAndReplace_->GetData();
  // Data that is missing or not two-dimensional counts as no rows, which leaves names without any
  // replacement.
  const int rows = data && data->GetNDims() == 2 ? data->GetDim(0) : 0;
  // Row r occupies elements 2r and 2r + 1, so row 1 takes its search text from element 2 and its
  // replacement from element 3.
  for (int r = 0; r < rows; ++r)
    nameRules_.searchAndReplace.emplace_back(TextOf(searchAndReplace_, 2 * r), TextOf(searchAndReplace_, 2 * r + 1));
  // Checked before any name is converted, since such a row would keep the conversion from ending.
  // Replacing "a" by "ba" is one: the result again holds the search text.
  if (const auto bad = c3dimport::FindEndlessRow(nameRules_.searchAndReplace)) {
    const std::string text = "Row " + std::to_string(*bad) +
                             " would be replaced without end: its search text is empty or its replacement holds the "
                             "search text after its first character.";
    VynErrorInObject_IncompleteCppCodedError(searchAndReplace_, text.c_str(), 5).Raise();
  }
}

// Depends on ReadNameRules having run; before that nameRules_ holds no settings from the model.
std::string VynInputC3D::ConvertName(const std::string& text) const { return c3dimport::ConvertName(text, nameRules_); }

// Picks the reader by the path's ending. A missing file name, or one that is not valid UTF-8,
// becomes an empty path, and the outcome of opening it is reported on FileName like that of any
// other path.
std::unique_ptr<AMath::DataIO::c3dreader> VynInputC3D::OpenReader() {
  AFileData* data = GetFileName()->GetData();
  const std::u16string path = data && data->GetNumberOfElements() > 0
                                  ? TextCodec::Utf8ToWide(data->GetFileName(0).CStr()).value_or(std::u16string())
                                  : std::u16string();
  std::unique_ptr<AMath::DataIO::c3dreader> reader;
  if (EndsWithTrc(path))
    reader = std::make_unique<AMath::DataIO::c3dreader_trc>();
  else
    reader = std::make_unique<AMath::DataIO::c3dreader>();
  reader->Open(path);
  if (!reader->lastError.IsEmpty()) AErrorInFile(GetFileName(), reader->lastError.what(), 0, int32_t{5}).Report();
  for (const t_ErrVal& warning : reader->warnings) {
    // A warning without content is still reported, under a fixed text, so that no entry of the
    // list is passed over.
    const std::string text = warning.IsEmpty() ? std::string("unintialized t_ErrVal") : warning.what();
    AErrorInFile(GetFileName(), text.c_str(), 0, int32_t{4}).Report();
  }
  return reader;
}

// Header, labels and parameter groups need only the opened reader and are built in every case.
// Samples are read, and everything made from them is built, only when ReadAllDataOnOff is on.
void VynInputC3D::Load() {
  const std::unique_ptr<AMath::DataIO::c3dreader> reader = OpenReader();
  BuildHeader(*reader);
  BuildLabels(*reader);
  BuildGroups(*reader);
  if (!readAllData_->IsOn()) return;
  const t_ErrVal read = reader->ReadAllData(false);
  if (!read.IsEmpty()) AErrorInFile(GetFileName(), read.what(), 0, int32_t{5}).Report();
  if (const std::string warning = reader->NonFiniteDataWarning(); !warning.empty())
    AErrorInFile(GetFileName(), warning.c_str(), 0, int32_t{3}).Report();
  // Points come before the marker model, which takes its positions from the finished Pos values
  // because BuildPoints has by then handed the reader's samples back.
  BuildPoints(*reader);
  BuildAnalog(*reader);
  if (constructModel_->IsOn()) BuildMarkerModel(*reader);
  if (constructChart_->IsOn()) BuildChart();
}

// Acts only at DesignVar, after the base class. SetUpFilter must come first because it supplies Fs
// and perhaps Fc; EvaluateFilterSettings then evaluates the filters with them, and only then can
// ApplyFilters use them.
bool VynInputC3D::OnEvaluationMomentStart(TEvaluationMoment moment) {
  const bool reacted = VynDataFileBase::OnEvaluationMomentStart(moment);
  if (moment != M::DesignVar) return reacted;
  SetUpFilter();
  // The filtered tracks are there before the moment's values are evaluated:
  // a value of the model that reads a marker's PosFiltered or PosInterpol
  // would otherwise take the zeros the folders were built with.
  EvaluateFilterSettings(moment);
  ApplyFilters();
  // Tells ValidateValuesOfMoment, which runs after the same moment, that the data has already been
  // filtered.
  filteredBeforeMoment_ = true;
  SetMarkerAxes();
  PlaceMarkerFiles();
  return true;
}

// Fills in what the model leaves open in the standard filter. It works on filter_ only; other
// filters declared or referenced in the object keep their own settings.
void VynInputC3D::SetUpFilter() {
  const auto member = [this](const char* name) {
    return dynamic_cast<VynValue*>(filter_->FindMemberByName(ACollectedStr::Get(name)));
  };
  VynValue* fs = member("Fs");
  VynValue* fc = member("Fc");
  VynValue* type = member("Type");
  VynValue* w = member("W");
  const bool fcGiven = fc && fc->IsDefinedInModel();
  const auto* rate = dynamic_cast<const VynValue*>(FindObject("Header.VideoFrameRate"));
  double frameRate = 0.0;
  // GetDouble answers 0 on success. Without a readable Header.VideoFrameRate, Fs is left alone and
  // both checks below are skipped.
  if (rate && fs && rate->GetData()->GetDouble(frameRate, 0) == 0) {
    fs->GetData()->SetDouble(frameRate, 0);
    fs->SetCodeInitialisationKind(4);
    // The 10 Hz default belongs to the filter type that the model left unchanged; once Type is
    // assigned, the cut-off must be given as well.
    if (type && type->IsDefinedInModel() && !fcGiven) {
      VynErrorInObject_IncompleteCppCodedError(
          w, "Filter cut-off frequency(ies) should also be provided when the filter is changed", 5)
          .Raise();
    } else if (!fcGiven && 0.5 * frameRate <= 10.0) {
      // A cut-off has to lie below half the sample frequency. At 20 frames per second the half is
      // 10 and the default is refused; at 50 it is 25 and the default stands.
      VynErrorInObject_IncompleteCppCodedError(filter_,
                                               "The default filter cutoff frequency is too high for the sample "
                                               "frequency in the C3D file. Please change it using Fc",
                                               5)
          .Raise();
    }
  }
  // Fc can hold more than one frequency, so it is cut to a single element before the default is
  // written.
  if (fc && !fcGiven) {
    const int32_t one[] = {1, ADimensions::kTerminator};
    fc->GetData()->SetDimensions(one);
    fc->GetData()->SetDouble(10.0, 0);
    fc->SetCodeInitialisationKind(4);
  }
}

// References are followed to their target, so a filter defined elsewhere counts like one declared
// here. Members that are not filters take no index, but a filter added ahead of others shifts the
// indices of those behind it.
std::vector<VynFunLinFilterBase*> VynInputC3D::GetFilters() const {
  std::vector<VynFunLinFilterBase*> filters;
  for (VynObject* member : GetMembers()) {
    VynObject* object = member->IsRefObject() ? member->GetReferenceTarget() : member;
    if (auto* filter = dynamic_cast<VynFunLinFilterBase*>(object)) filters.push_back(filter);
  }
  return filters;
}

// Starting from -1 makes a value that GetInt does not deliver count as no filter.
int32_t VynInputC3D::IndexOf(const VynIntVar* member) const {
  int index = -1;
  member->GetData()->GetInt(index, 0);
  return index;
}

// Const is the moment at which the index members have their values, so they are checked there,
// before DesignVar uses them.
bool VynInputC3D::ValidateValuesOfMoment(TEvaluationMoment moment) {
  bool reacted = VynDataFileBase::ValidateValuesOfMoment(moment);
  if (moment == M::Const) {
    const auto count = static_cast<int32_t>(GetFilters().size());
    for (VynIntVar* member : {markerFilterIndex_, processedFilterIndex_, analogFilterIndex_}) {
      // Only the upper end is checked, because negative values are allowed. With one filter, index
      // 0 passes and 1 is an error.
      if (IndexOf(member) >= count)
        VynErrorInObject_IncompleteCppCodedError(member,
                                                 "The filter index is higher than the number of filters available.", 5)
            .Raise();
    }
    reacted = true;
  }
  if (moment == M::DesignVar) {
    // Filters here only if the hook before the moment has not. Clearing the flag afterwards lets
    // the next pass through DesignVar start afresh.
    if (!filteredBeforeMoment_) ApplyFilters();
    filteredBeforeMoment_ = false;
    reacted = true;
  }
  return reacted;
}

// A negative index leaves filter null, and FilterValueInto then passes the data on unfiltered. The
// list of filters is collected anew on each call, so no pointer to a filter is kept between calls.
void VynInputC3D::FilterData(VynFloat* source, VynFloat* target, VynIntVar* indexMember) {
  const int32_t index = IndexOf(indexMember);
  VynFunLinFilterBase* filter = nullptr;
  if (index >= 0) {
    const std::vector<VynFunLinFilterBase*> filters = GetFilters();
    // The Const check covers the index members as a group; this one guards the vector access
    // itself.
    if (index >= static_cast<int32_t>(filters.size()))
      VynErrorInObject_IncompleteCppCodedError(
          this, "filter index higher than the number of specified filters in the class", 5)
          .Raise();
    filter = filters[static_cast<size_t>(index)];
    CheckFilterLength(*filter, *source, indexMember);
  }
  // "bu" stays: this input's message has always been written so.
  FilterValueInto(source, target, filter, 0,
                  "Filtering appears to change the data quantity to different size than expected. Maybe "
                  "down-sampling was applied.\n  Data was transfered unfiltered bu mistake.");
}

// Runs before the filtering so that the message can name the index member. Empty data passes, and
// so do filters that run in one direction only.
void VynInputC3D::CheckFilterLength(VynFunLinFilterBase& filter, const VynFloat& source, const VynIntVar* indexMember) {
  const AData& data = *source.GetData();
  const std::vector<int32_t> extents = fnparam::ExtentsOf(&data);
  if (extents.empty() || data.GetNumberOfElements() == 0) return;
  const AMath::DataIO::CFilterDirectFormIITransposed& built = filter.UpdFilter();
  const int64_t frames = extents.front();
  // GetNA() - 1 is the filter order. With GetNA() at 5 the limit is 3 * 4 = 12: 12 frames are
  // refused and 13 accepted.
  if (!built.IsForwardBackward() || 3 * static_cast<int64_t>(built.GetNA() - 1) < frames) return;
  // The filter's own message names the filter; the user of a short file
  // needs to know which of this object's members turns it off.
  const std::string text =
      "The file holds " + std::to_string(frames) + " samples, too few for the filter " + GetCompleteName(&filter) +
      " (filtering forward and backward needs more than 3 times the filter order). Set " +
      indexMember->GetName().CStr() + " = -1 to use the data unfiltered, or choose another filter.";
  VynErrorInObject_IncompleteCppCodedError(indexMember, text.c_str(), 5).Raise();
}

// Goes through the point series and then the analog channels, overwriting earlier filtered values,
// so it can be repeated whenever the filter settings change.
bool VynInputC3D::ApplyFilters() {
  size_t marker = 0;
  for (const APointSeries& series : pointSeries_) {
    FilterData(series.pos, series.posFiltered, series.marker ? markerFilterIndex_ : processedFilterIndex_);
    if (!series.marker) continue;
    // marker counts marker series only, not all series: for marker, other, marker the drivers are
    // 0 and 1. The copy stands before the interpolData test so that a marker without interpolation
    // still reaches its driver and advances the count.
    CopyToMarkerDriver(marker++, *series.posFiltered->GetData());
    if (!series.interpolData) continue;
    // The interpolation takes one column per frame.
    const AData& filtered = *series.posFiltered->GetData();
    const int32_t frames = filtered.GetNumberOfElements() / 3;
    AData& data = *series.interpolData->GetData();
    // The filtered values lie frame by frame, three to a frame, and the target holds one row per
    // coordinate. With 4 frames, y of frame 2 moves from element 3 * 2 + 1 = 7 to element 1 * 4 +
    // 2 = 6.
    for (int32_t k = 0; k < frames; ++k)
      for (int32_t c = 0; c < 3; ++c) data.SetDouble(filtered.GetDoubleData()[3 * k + c], c * frames + k);
  }
  const std::vector<VynOutputFloat*>& filtered = analogFiltered_;
  // Output j and its filtered counterpart share an index; the loop stops at the shorter list.
  for (size_t j = 0; j < analogOutputs_.size() && j < filtered.size(); ++j)
    FilterData(analogOutputs_[j], filtered[j], analogFilterIndex_);
  return true;
}

namespace {

// The operation arrives with a general object, so its class is checked before use. An empty path
// is passed on, and SaveAsVynScript then asks for one.
void OnSaveVyn(VynObject& object, const ACollectedStr& name, const IOsmira::ArgumentList* arguments,
               const char* context) {
  auto* input = dynamic_cast<VynInputC3D*>(&object);
  if (!input) ThrowWrongClass(name);
  std::string path;
  GetOperationArgument(arguments, 0, context, path);
  input->SaveAsVynScript(path);
}

void RegisterC3DInputClassOperations() {
  // The guard keeps a second call from registering the operation twice.
  static bool done = false;
  if (done) return;
  done = true;
  // Static because the registered entry holds its address, which must stay valid after this
  // function returns.
  static const CDoClassOperationFunction saveVyn(OnSaveVyn);
  RegisterClassOperations("VynInputC3D",
                          {MakeClassOperationEntry("Save as VynScript", &saveVyn,
                                                   {{"f", "file", "Path of VynScript export file", 1, "vyn-file"}})});
}

// After the object model's own tables (priority 110).
const AInitRegistration kC3DInputOperationsRegistered(RegisterC3DInputClassOperations, 116);

}  // namespace
