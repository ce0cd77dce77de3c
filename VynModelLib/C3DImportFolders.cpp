// The folders a motion-capture import builds from the reader's record:
// header and events, labels, parameter groups, point tracks and analog
// channels, one row per frame or sample.
#include <algorithm>
#include <string>

#include "VynModelLib/VynInputC3D.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnInterpol.h"
#include "VynStd/FnParamSquareWave.h"
#include "VynStd/FnParamSupport.h"
#include "VynStd/OperationSettings.h"
#include "VynStd/OutputFolder.h"
#include "math/ParamFunSetup.h"
#include "math/dataio/C3DReader.h"

namespace {

using M = AMemberAttributes;
using AMath::DataIO::C3DParameter;

// Creates a constant member that the model cannot initialise. The shape reaches NewMember just for
// VynFloat, VynInt and VynString; for the other types it is silently ignored, so scalars must be
// requested through their own variable types. A shape has to end with ADimensions::kTerminator.
template <class T>
T* NewData(VynFolder* owner, const std::string& name, const int32_t* shape = nullptr) {
  const AMemberAttributes attributes(M::Denied, M::Const, M::Normal);
  if constexpr (std::is_same_v<T, VynFloat> || std::is_same_v<T, VynInt> || std::is_same_v<T, VynString>) {
    return NewMember<T>(owner, ACollectedStr::Get(name.c_str()), attributes, shape);
  } else {
    return NewMember<T>(owner, ACollectedStr::Get(name.c_str()), attributes);
  }
}

VynFolder* NewDataFolder(VynFolder* owner, const std::string& name) { return NewData<VynFolder>(owner, name); }

void SetText(VynFolder* owner, const char* name, const std::string& text) {
  NewData<VynStringVar>(owner, name)->GetData()->SetString(text.c_str(), 0);
}
void SetInt(VynFolder* owner, const char* name, int value) {
  NewData<VynIntVar>(owner, name)->GetData()->SetInt(value, 0);
}
void SetReal(VynFolder* owner, const char* name, double value) {
  NewData<VynVar>(owner, name)->GetData()->SetDouble(value, 0);
}

/// The elements of a parameter: the file's first dimension runs fastest, so
/// the value's shape is the reversed dimension list.
void AddParameterData(VynFolder* folder, const C3DParameter& p) {
  // A parameter of type 0 gets no Data member at all, so its folder holds just ID, Locked and
  // Description.
  if (p.type == 0) return;
  // Reversing the dimensions lets the flat index i stay the same on both sides. A parameter with
  // dimensions 3, 2 becomes shape 2, 3: element 4 is first index 1, second index 1 in the file and
  // row 1, column 1 in the value.
  std::vector<int32_t> shape(p.dimensions.rbegin(), p.dimensions.rend());
  shape.push_back(ADimensions::kTerminator);
  // No dimensions means one single value, which needs a scalar variable type instead of an array
  // with an empty shape.
  const bool scalar = p.dimensions.empty();
  const size_t count = scalar ? 1 : static_cast<size_t>(p.ElementCount());
  AData* data = nullptr;
  if (p.type == -1) {
    data = (scalar ? static_cast<VynValue*>(NewData<VynStringVar>(folder, "Data"))
                   : NewData<VynString>(folder, "Data", shape.data()))
               ->GetData();
    // Each byte becomes a string of one character, so a text parameter is an array of characters
    // here. The loop also stops at the end of the bytes, which may hold fewer than the dimensions
    // announce.
    for (size_t i = 0; i < count && i < p.bytes.size(); ++i) {
      const char c[2] = {static_cast<char>(p.bytes[i]), '\0'};
      data->SetString(c, static_cast<int>(i));
    }
  } else if (p.type == 1 || p.type == 2) {
    data = (scalar ? static_cast<VynValue*>(NewData<VynIntVar>(folder, "Data"))
                   : NewData<VynInt>(folder, "Data", shape.data()))
               ->GetData();
    for (size_t i = 0; i < count; ++i) {
      // Type 1 reads bytes as signed, so 0xFF gives -1; type 2 reads the integer list. Elements
      // beyond the end of either list become 0, which keeps the declared shape fully filled.
      const int v = p.type == 1 ? (i < p.bytes.size() ? static_cast<int8_t>(p.bytes[i]) : 0)
                                : (i < p.integers.size() ? p.integers[i] : 0);
      data->SetInt(v, static_cast<int>(i));
    }
  } else if (p.type == 4) {
    data = (scalar ? static_cast<VynValue*>(NewData<VynVar>(folder, "Data"))
                   : NewData<VynFloat>(folder, "Data", shape.data()))
               ->GetData();
    for (size_t i = 0; i < count; ++i) data->SetDouble(i < p.reals.size() ? p.reals[i] : 0.0, static_cast<int>(i));
  }
}

void SetLabels(VynValue* value, const std::vector<std::string>& texts) {
  const int32_t shape[] = {static_cast<int32_t>(texts.size()), ADimensions::kTerminator};
  // The array takes the size of the list first, so that every index written below exists.
  value->GetData()->SetDimensions(shape);
  for (size_t i = 0; i < texts.size(); ++i) value->GetData()->SetString(texts[i].c_str(), static_cast<int>(i));
}

VynOutputFloat* NewOutput(VynOutputFolder* output, VynFolder* owner, const std::string& name, VynFloat* source,
                          const char* description, TEvaluationMoment moment) {
  auto* value = NewMember<VynOutputFloat>(owner, ACollectedStr::Get(name.c_str()),
                                          AMemberAttributes(M::Denied, moment, M::Normal));
  // Attaching ties the output to its folder and to the source variable. The step values do not
  // come from here: BuildPoints and BuildAnalog write them into the output's data after
  // FillAbscissa.
  output->AttachOutput(value, source);
  value->SetDescription(description);
  return value;
}

/// A data output folder over count steps whose abscissa counts from first.
VynOutputFolder* NewOutputFolder(VynFolder* owner, const char* name, VynFloat* sample) {
  auto* folder =
      NewMember<VynOutputFolder>(owner, ACollectedStr::Get(name), AMemberAttributes(M::Denied, M::Const, M::Normal));
  // The sample variable must be added before it can be selected, and FillAbscissa relies on it
  // being the first abscissa output.
  folder->GetAbscissa()->AddOutputFloat(sample, nullptr);
  folder->SelectAbscissa(sample);
  return folder;
}

// Expects the step count to be set with SetStepCountAt and the outputs to be attached already. The
// values rise by one per step from first: count 3 and first 10 give 10, 11, 12 at steps 0, 1, 2.
void FillAbscissa(VynOutputFolder* folder, int32_t count, int32_t first) {
  folder->AllocateSteps();
  folder->GetAbscissa()->SetStepCounter(0, count - 1);
  VynOutputFloat* abscissa = folder->GetAbscissa()->GetAbscissaOutputs().front();
  for (int32_t k = 0; k < count; ++k) {
    folder->StoreAbscissaStep(k);
    abscissa->GetData()->SetDouble(first + k, k);
  }
}

}  // namespace

// The names in use are collected anew from the folder on each call, so the result holds only until
// the next member is added. Call it directly before creating the member. Fixed members such as ID
// or Locked count as taken too.
std::string VynInputC3D::UniqueMemberName(VynFolder* folder, const std::string& converted) const {
  c3dimport::AUniqueNames names(separator_);
  for (VynObject* member : folder->GetMembers()) names.Add(member->GetName().CStr());
  return names.Take(converted);
}

void VynInputC3D::BuildHeader(const AMath::DataIO::c3dreader& reader) {
  VynFolder* header = NewDataFolder(this, "Header");
  const uint8_t type = reader.processorType;
  SetText(header, "FileType", type == 84 ? "PC" : type == 85 ? "DEC" : type == 86 ? "MIPS" : "");
  // A positive point scale marks integer data; zero or a negative scale marks real data.
  SetText(header, "DataType", reader.pointScale > 0 ? "INT" : "REAL");
  SetText(header, "DataSign", reader.analogUnsigned != 0 ? "UNSIGNED" : "SIGNED");
  SetReal(header, "No3DPoints", reader.numPoints);
  SetInt(header, "TotalNoAnalogMeas", reader.analogValuesPerFrame);
  SetInt(header, "FirstFrameNo", reader.firstFrame);
  SetInt(header, "LastFrameNo", reader.lastFrame);
  SetInt(header, "NoAnalogSamplesPer3DFrame", reader.analogSamplesPerFrame);
  SetReal(header, "VideoFrameRate", reader.frameRate);
  VynFolder* events = NewDataFolder(header, "Events");
  for (const auto& event : reader.events) {
    // Events may share a label, so each folder name is made unique among the events already
    // created.
    VynFolder* folder = NewDataFolder(events, UniqueMemberName(events, ConvertName(event.label)));
    SetText(folder, "DisplayFlag", event.displayOn == 1 ? "ON" : "OFF");
    SetReal(folder, "EventTime", event.time);
  }
}

// Must run before BuildPoints and BuildAnalog: they name their folders and outputs by index from
// the converted labels filled here, and IsMarker compares against them.
void VynInputC3D::BuildLabels(const AMath::DataIO::c3dreader& reader) {
  const auto build = [this](const std::vector<const C3DParameter*>& parameters, int count, VynValue* original,
                            VynValue* converted) {
    // The count is raised to at least 0 before the cast, since a negative int would turn into a
    // huge size_t.
    const std::vector<std::string> texts = c3dimport::LabelTexts(parameters, static_cast<size_t>(std::max(count, 0)));
    std::vector<std::string> names;
    // Each call of build starts with an empty set, so names are unique among points and among
    // analog channels, but a point and a channel may share one. Earlier labels have first claim on
    // a name.
    c3dimport::AUniqueNames taken(separator_);
    for (const std::string& text : texts) names.push_back(taken.Take(ConvertName(text)));
    SetLabels(original, texts);
    SetLabels(converted, names);
  };
  build(reader.pointLabelParameters, reader.numPoints, pointLabelsOriginal_, pointLabels_);
  build(reader.analogLabelParameters, reader.numAnalogChannels, analogLabelsOriginal_, analogLabels_);
}

void VynInputC3D::BuildGroups(const AMath::DataIO::c3dreader& reader) {
  VynFolder* groups = NewDataFolder(this, "Groups");
  for (const auto& group : reader.groups) {
    VynFolder* folder = NewDataFolder(groups, UniqueMemberName(groups, ConvertName(group.name)));
    SetInt(folder, "ID", group.id);
    SetText(folder, "Locked", group.locked == 1 ? "LOCKED" : "UNLOCKED");
    SetText(folder, "Description", group.description.value_or(""));
    for (const C3DParameter& p : reader.parameters) {
      // A parameter refers to its group by the number with the opposite sign: a group with id -3
      // owns the parameters whose group field is 3.
      if (p.group != -group.id) continue;
      // The group's own ID, Locked and Description were created above, so a parameter whose name
      // converts to one of these is renamed as well.
      VynFolder* parameter = NewDataFolder(folder, UniqueMemberName(folder, ConvertName(p.name)));
      // This ID is the parameter's group field, so all parameters of one group show the same
      // number.
      SetInt(parameter, "ID", p.group);
      SetText(parameter, "Locked", p.locked == 1 ? "LOCKED" : "UNLOCKED");
      SetText(parameter, "Description", p.description.value_or(""));
      AddParameterData(parameter, p);
    }
  }
}

// Tests run from the broadest switch to the single labels, and the first match decides. The camera
// mask test reads the samples, so this must be called before BuildPoints releases them.
bool VynInputC3D::IsMarker(const AMath::DataIO::c3dreader& reader, size_t i) const {
  if (useAllPoints_->IsOn()) return true;
  const auto& samples = reader.pointTracks[i].samples;
  // One sample with a mask other than 0 and 255 is enough, for example a mask of 5 in a single
  // frame.
  if (useCamMask_->IsOn() && std::any_of(samples.begin(), samples.end(),
                                         [](const auto& s) { return s.cameraMask != 0 && s.cameraMask != 255; }))
    return true;
  const AData* indices = markerIndices_->GetData();
  // Indices count from 0, so 0 selects the first point. An element that cannot be read is skipped.
  for (int k = 0; indices && k < indices->GetNumberOfElements(); ++k) {
    int index = -1;
    if (indices->GetInt(index, k) == 0 && index == static_cast<int>(i)) return true;
  }
  const AData* labels = markerLabels_->GetData();
  const char* name = nullptr;
  // MarkerLabels are matched exactly against the converted, unique name, not against the original
  // text in the file.
  pointLabels_->GetData()->GetString(name, static_cast<int>(i));
  for (int k = 0; labels && name && k < labels->GetNumberOfElements(); ++k) {
    const char* text = nullptr;
    if (labels->GetString(text, k) == 0 && text && std::string(text) == name) return true;
  }
  return false;
}

// Creates PosInterpol with its type, order and times, and returns its Data member sized but
// without values. BuildPoints keeps that pointer in pointSeries_. Needs frames above 0 and the
// used type and order already set.
VynValue* VynInputC3D::BuildInterpolation(VynFolder* folder, const AMath::DataIO::c3dreader& reader, int32_t frames) {
  auto* interpol = NewMember<VynFunInterpol>(folder, ACollectedStr::Get("PosInterpol"),
                                             AMemberAttributes(M::Denied, M::DesignVar, M::Normal));
  const auto member = [interpol](const char* name) {
    auto* value = dynamic_cast<VynValue*>(interpol->FindMemberByName(ACollectedStr::Get(name)));
    // The import supplies every member; the model gives none of them.
    value->SetCodeInitialisationKind(4);
    value->GetMemberAttributes().SetInitialisation(M::Denied);
    return value;
  };
  VynValue* type = member("Type");
  type->GetData()->GetEnumData()[0] = usedInterpolType_;
  // An order given with any other type is refused by the function.
  if (usedInterpolType_ == FindGlobalState("Bspline")) {
    VynValue* order = member("BsplineOrder");
    for (int i = 0; i < order->GetData()->GetNumberOfElements(); ++i) order->GetData()->SetInt(usedBsplineOrder_, i);
  }
  VynValue* t = member("T");
  // One time per frame, taken from the frame number and not from zero: first frame 101 at rate 100
  // starts at 1.01.
  const int32_t vector[] = {frames, ADimensions::kTerminator};
  t->GetData()->SetDimensions(vector);
  for (int32_t k = 0; k < frames; ++k)
    t->GetData()->SetDouble(static_cast<double>(reader.firstFrame + k) / static_cast<double>(reader.frameRate), k);
  VynValue* data = member("Data");
  // One row per coordinate and one column per frame, so y of frame k lies at index frames + k. The
  // Pos output is laid out the other way, with x, y, z of a frame side by side.
  const int32_t matrix[] = {3, frames, ADimensions::kTerminator};
  data->GetData()->SetDimensions(matrix);
  return data;
}

// Builds the Weight function from the residuals over time. The times are computed as in
// BuildInterpolation, so both functions of a point share one time axis.
void VynInputC3D::BuildWeight(VynFolder* folder, const std::vector<AMath::DataIO::C3DPointSample>& samples,
                              const AMath::DataIO::c3dreader& reader, int32_t frames) {
  auto* weight = NewMember<VynFunSquareWaveThreshold>(folder, ACollectedStr::Get("Weight"),
                                                      AMemberAttributes(M::Denied, M::Const, M::Normal));
  const auto member = [weight](const char* name) {
    auto* value = dynamic_cast<VynValue*>(weight->FindMemberByName(ACollectedStr::Get(name)));
    value->SetCodeInitialisationKind(4);
    value->GetMemberAttributes().SetInitialisation(M::Denied);
    return value;
  };
  VynValue* tType = member("TType");
  fnparam::SetEnumValue(tType, static_cast<int32_t>(AMath::TransitionType::TransitionStart), 0);
  fnparam::SetEnumValue(tType, static_cast<int32_t>(AMath::TransitionType::TransitionEnd), 1);
  std::vector<double> times(static_cast<size_t>(frames));
  std::vector<double> residuals(static_cast<size_t>(frames));
  for (int32_t k = 0; k < frames; ++k) {
    times[static_cast<size_t>(k)] = static_cast<double>(reader.firstFrame + k) / static_cast<double>(reader.frameRate);
    // Frames beyond the end of the track count as residual 0, which keeps both vectors at the same
    // length.
    residuals[static_cast<size_t>(k)] =
        k < static_cast<int32_t>(samples.size()) ? samples[static_cast<size_t>(k)].residual : 0.0;
  }
  fnparam::SetFloats(*member("T")->GetData(), {frames}, times);
  fnparam::SetFloats(*member("Data")->GetData(), {frames}, residuals);
  double threshold = 0.0, transition = 0.1;
  weightThreshold_->GetData()->GetDouble(threshold, 0);
  weightTransitionTime_->GetData()->GetDouble(transition, 0);
  fnparam::SetFloats(*member("Threshold")->GetData(), {}, std::vector<double>{threshold});
  fnparam::SetFloats(*member("dT")->GetData(), {1}, std::vector<double>{transition});
  // Three rows of OutputValues' own width (WeightOutput's when it has none),
  // taken from WeightOutput in order; a shorter WeightOutput cannot fill them.
  VynValue* outputValues = member("OutputValues");
  const AData* source = weightOutput_->GetData();
  const ADimensions* dims = outputValues->GetData()->GetDimensions();
  // A width of -1 stands for no usable width and leads to WeightOutput's own. If that is not
  // two-dimensional either, the width is 0 and no values are needed.
  int32_t columns = dims->GetDimensionCount() == 2 ? dims->GetExtents()[1] : -1;
  if (columns < 0) columns = source->GetNumberOfDimensions() == 2 ? source->GetDimension(1) : 0;
  // With 4 columns, 12 values are needed; a WeightOutput of 16 gives its first 12. The size is
  // tested before the copy below, which reads through a raw pointer.
  const int32_t needed = 3 * columns;
  if (source->GetNumberOfElements() < needed)
    VynErrorInObject_IncompleteCppCodedError(
        weightOutput_, "WeightOutput holds fewer values than the three rows of the weight functions' OutputValues.", 5)
        .Raise();
  std::vector<double> values(source->GetDoubleData(), source->GetDoubleData() + needed);
  fnparam::SetFloats(*outputValues->GetData(), {3, columns}, values);
}

// Works in a fixed order: settle the interpolation settings, create all folders and outputs,
// allocate the steps, then write the values and release the samples.
void VynInputC3D::BuildPoints(AMath::DataIO::c3dreader& reader) {
  const int32_t frames = std::max(reader.lastFrame - reader.firstFrame + 1, 0);
  // Type and order are kept in members because BuildInterpolation reads them for each point and
  // SaveAsVynScript writes them out later.
  usedInterpolType_ = markerInterPolType_->GetData()->GetEnumData()[0];
  usedBsplineOrder_ = 4;
  markerBsplineOrder_->GetData()->GetInt(usedBsplineOrder_, 0);
  // A single frame cannot be interpolated by a spline, so the type changes to a constant value.
  // With 3 frames and order 4, the order drops to 3 and a message reports it.
  if (frames == 1) {
    usedInterpolType_ = FindGlobalState("ConstantValue");
  } else if (frames < usedBsplineOrder_) {
    VynErrorInObject_IncompleteCppCodedError(markerBsplineOrder_,
                                             "The order of the B-spline interpolation cannot exceed the number of data "
                                             "points. The order used internally has been decreased to the amount of "
                                             "data points.",
                                             3)
        .Report();
    usedBsplineOrder_ = frames;
  }
  VynOutputFolder* points = NewOutputFolder(this, "Points", pointSample_.get());
  points->GetAbscissa()->SetStepCountAt(0, frames);
  VynFolder* markers = NewDataFolder(points, "Markers");
  VynFolder* processed = NewDataFolder(points, "ProcessedData");
  // The smaller of the track count and the declared point count, with a negative count taken as 0,
  // so that no index leaves the track list.
  const size_t count = std::min(reader.pointTracks.size(), static_cast<size_t>(std::max(reader.numPoints, 0)));
  // Gaps are filled before anything reads the samples, so the marker test, the weights and the
  // stored outputs all see the filled data.
  if (gapFill_->IsOn())
    for (size_t i = 0; i < count; ++i) c3dimport::FillGaps(reader.pointTracks[i].samples);
  struct Outputs {
    VynOutputFloat *pos, *residual, *camMask, *sign;
  };
  std::vector<Outputs> outputs;
  for (size_t i = 0; i < count; ++i) {
    const char* label = nullptr;
    pointLabels_->GetData()->GetString(label, static_cast<int>(i));
    VynFolder* folder = NewDataFolder(IsMarker(reader, i) ? markers : processed, label ? label : "NoName");
    pointFolders_.push_back(folder);
    outputs.push_back(
        {NewOutput(points, folder, "Pos", dummyVec3_.get(), "Point motion imported from the C3D file.", M::Const),
         NewOutput(points, folder, "Residual", dummyVar_.get(), "Residual values imported from the C3D file.",
                   M::Const),
         NewOutput(points, folder, "CamMask", dummyVector_.get(), "Camera mask data imported from the C3D file.",
                   M::Const),
         NewOutput(points, folder, "Sign", dummyVar_.get(), "Sign-bit value imported from the C3D file.", M::Const)});
    VynOutputFloat* filtered =
        NewOutput(points, folder, "PosFiltered", dummyVec3_.get(),
                  "Point motion filtered by the filter specified in the VynInputC3D object.", M::DesignVar);
    // Without frames there is nothing to interpolate or weigh, and the
    // functions would refuse their empty data.
    VynValue* interpolData = frames > 0 ? BuildInterpolation(folder, reader, frames) : nullptr;
    if (constructWeightFun_->IsOn() && frames > 0) BuildWeight(folder, reader.pointTracks[i].samples, reader, frames);
    // One entry per point in file order, whichever folder it went to. SaveAsVynScript takes its
    // marker flags from this list by the same index.
    pointSeries_.push_back({outputs.back().pos, filtered, interpolData, folder->GetOwner() == markers});
  }
  // Comes after all outputs are attached and before the first value is written, because the loop
  // below writes straight into the step storage.
  FillAbscissa(points, frames, reader.firstFrame);
  double scale = 1.0;
  pointsScaleFactor_->GetData()->GetDouble(scale, 0);
  for (size_t i = 0; i < count; ++i) {
    std::vector<AMath::DataIO::C3DPointSample>& samples = reader.pointTracks[i].samples;
    const int32_t n = std::min(frames, static_cast<int32_t>(samples.size()));
    for (int32_t k = 0; k < n; ++k) {
      const auto& s = samples[static_cast<size_t>(k)];
      // Each frame takes three doubles in a row, so frame 2 starts at offset 6. The scale applies
      // to the coordinates alone, not to the residual.
      double* pos = outputs[i].pos->GetData()->GetDoubleData() + 3 * k;
      pos[0] = s.x * scale;
      pos[1] = s.y * scale;
      pos[2] = s.z * scale;
      outputs[i].residual->GetData()->SetDouble(s.residual, k);
      // The lower seven bits become seven values per frame, lowest bit first: mask 5 gives 1, 0,
      // 1, 0, 0, 0, 0.
      for (int b = 0; b < 7; ++b) outputs[i].camMask->GetData()->SetDouble((s.cameraMask >> b) & 1, 7 * k + b);
      // Read as a signed byte, the top bit decides the sign: mask 5 gives 1, mask 200 is -56 and
      // gives -1, mask 0 gives 0.
      const auto sign = static_cast<int8_t>(s.cameraMask);
      outputs[i].sign->GetData()->SetDouble(sign > 0 ? 1.0 : sign < 0 ? -1.0 : 0.0, k);
    }
    // Swapping with an empty vector frees the memory, which clear() need not do. The track is
    // empty afterwards, so no later step may read its samples.
    std::vector<AMath::DataIO::C3DPointSample>().swap(samples);
  }
}

void VynInputC3D::BuildAnalog(AMath::DataIO::c3dreader& reader) {
  const int32_t frames = std::max(reader.lastFrame - reader.firstFrame + 1, 0);
  // Samples per channel over all frames: 40 values per frame on 8 channels are 5 per frame, so 10
  // frames give 50. The test for channels also prevents a division by zero.
  const int32_t samples =
      reader.numAnalogChannels > 0 ? (reader.analogValuesPerFrame / reader.numAnalogChannels) * frames : 0;
  VynOutputFolder* analog = NewOutputFolder(this, "Analog", analogSample_.get());
  analog->GetAbscissa()->SetStepCountAt(0, samples);
  VynFolder* data = NewDataFolder(analog, "Data");
  VynFolder* dataFiltered = NewDataFolder(analog, "DataFiltered");
  const size_t count =
      std::min(reader.analogChannels.size(), static_cast<size_t>(std::max(reader.numAnalogChannels, 0)));
  for (size_t j = 0; j < count; ++j) {
    const char* label = nullptr;
    analogLabels_->GetData()->GetString(label, static_cast<int>(j));
    // Both lists grow together, so entry j of each belongs to channel j. The filtered outputs are
    // only created here and get no values.
    analogOutputs_.push_back(NewOutput(analog, data, label ? label : "NoName", dummyVar_.get(),
                                       "Analog data imported from the C3D file.", M::Const));
    analogFiltered_.push_back(NewOutput(analog, dataFiltered, label ? label : "NoName", dummyVar_.get(),
                                        "Analog daat filtered by the filter specified in the VynInputC3D object.",
                                        M::DesignVar));
  }
  FillAbscissa(analog, samples, reader.firstFrame);
  for (size_t j = 0; j < count; ++j) {
    std::vector<float>& values = reader.analogChannels[j].samples;
    // A channel with fewer samples than expected fills just its first steps; surplus samples are
    // dropped.
    const int32_t n = std::min(samples, static_cast<int32_t>(values.size()));
    for (int32_t s = 0; s < n; ++s) analogOutputs_[j]->GetData()->SetDouble(values[static_cast<size_t>(s)], s);
    std::vector<float>().swap(values);
  }
}
