// Resolution of a chart series: selection texts, the checks on what they
// find, the curve and abscissa columns and the completion of the styles.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "VynScript/ObjectMessages.h"
#include "VynScript/ObjectNames.h"
#include "VynStd/ChartSerie.h"
#include "VynStd/OutputFolder.h"
#include "VynStd/StdClassLibraryMessages.h"
#include "VynStd/StyleColour.h"
#include "VynStd/StyleEnum.h"
#include "VynStd/StyleMembers.h"

namespace {

constexpr const char* kNonNumeric = "Abscissa or value selection contains non-numeric or negative indices.";
constexpr const char* kWrongFormat = "Abscissa or value selection use indices of wrong format.";
constexpr const char* kNotBracketed = "Abscissa or value selection use indices that are not properly bracketed.";
constexpr const char* kNoValues = "Value selection gave no values.";
constexpr const char* kNotOutput =
    "Value selection found a non-VynOutputFloatLink object. Only VynOutputFloatLink can be selected.";
constexpr const char* kValueFolders =
    "Value selection found values from different output folder (i.e. different studies); this is illegal. All data "
    "in one data series must have the same abscissa values to form a proper selection. Use for instance two series.";
constexpr const char* kValueDims =
    "Value selection's indices does not match the dimensionality of a value found with the search criteria.";
constexpr const char* kValueRange =
    "An index in value selection outside the valid range for a value found with the search criteria.";
constexpr const char* kAbsNone = "Abscissa selection gave no values. Only one single VynFloat is valid as abscissa.";
constexpr const char* kAbsMany = "Abscissa selection gave too many values. Only one single VynFloat can be selected.";
constexpr const char* kAbsNotFloat =
    "Abscissa selection found one non-VynFloat object. Only an VynFloat can be selected.";
constexpr const char* kAbsMultiDim =
    "Abscissa selection found multi-dimensional VynFloat, only a scalar is allowed. Use e.g. indices to make the "
    "search accurate.";
constexpr const char* kAbsDims = "Indices in selection does not match dimensions of the output.";
constexpr const char* kAbsFolders =
    "The abscissa selection found values from different output folders (i.e. different studies) for the two "
    "abscissa; this is illegal. All data in one data series must have the same abscissa values to form a proper "
    "selection. Use for instance two series.";
constexpr const char* kValueAbsFolders =
    "Value selection found values from different output folders (i.e. different studies) than the abscissas; this "
    "is illegal. All data in one data series must have the same abscissa values to form a proper selection. Use for "
    "instance two series.";

constexpr int32_t kLineStyleFull = 1;
constexpr int32_t kPointStyleBox = 1;

[[noreturn]] void Refuse(VynObject* member, const char* reason) {
  AErrorInChart_InvalidSerieSelection(member, reason).Raise();
}

/// The extents of the output's source (empty for a scalar).
std::vector<int32_t> SourceExtents(const VynOutputFloatLink* output) {
  std::vector<int32_t> extents = output->GetSourceDims();
  // A trailing -2 is not an extent. Left in, {3, 4, -2} would ask for three indices where the
  // selection needs two.
  if (!extents.empty() && extents.back() == -2) extents.pop_back();
  return extents;
}

/// Row-major linear index of indices in extents; -1 when one is out of range.
int32_t LinearIndex(const std::vector<int32_t>& extents, const std::vector<int32_t>& indices) {
  // Extents {3, 4} with indices {2, 1} give 2 and then 2 * 4 + 1 = 9. The caller must have
  // compared the two sizes, since extents is read at each index's position. Negative indices need
  // no test here because ConvertIndex has refused them, and an empty index list gives 0.
  int64_t linear = 0;
  for (size_t k = 0; k < indices.size(); ++k) {
    if (indices[k] >= extents[k]) return -1;
    linear = linear * extents[k] + indices[k];
  }
  return static_cast<int32_t>(linear);
}

/// Converts the text of one index as the C library's decimal conversion
/// does; refuses what is not a plain non-negative number.
int32_t ConvertIndex(VynObject* member, const std::string& text) {
  if (text.size() >= 256) Refuse(member, kWrongFormat);
  const long value = std::strtol(text.c_str(), nullptr, 10);
  // strtol also answers 0 for text without digits, so zero is accepted only in the spelling "0";
  // "", "x" and "00" are refused.
  if (value < 0 || value > INT32_MAX || (value == 0 && text != "0")) Refuse(member, kNonNumeric);
  return static_cast<int32_t>(value);
}

VynOutputFolder* FolderOf(VynObject* object) {
  auto* output = dynamic_cast<VynOutputFloatLink*>(object);
  return output ? output->GetOutputFolder() : nullptr;
}

/// The number of colour rows a colour list holds.
int32_t ColourRows(const VynValue* colours) { return colours->GetData()->GetNumberOfElements() / 3; }

/// Gives a colour list n rows, keeping its first `keep` rows and filling
/// the others with fill(i, row).
template <class Fill>
void CompleteColours(VynRGBs* colours, int32_t n, Fill fill) {
  const int32_t keep = std::min(colours->IsInitialisedOrSupplied() ? ColourRows(colours) : 0, n);
  if (keep >= n) return;
  std::vector<double> values(static_cast<size_t>(3 * n), 0.0);
  // With 2 rows held and n = 5, six numbers are copied and fill is called for rows 2, 3 and 4. The
  // copy is made before SetFloats writes to the same data.
  std::copy_n(colours->GetData()->GetDoubleData(), 3 * keep, values.begin());
  for (int32_t i = keep; i < n; ++i) fill(i, &values[static_cast<size_t>(3 * i)]);
  fnparam::SetFloats(*colours->GetData(), {n, 3}, values);
}

/// Resizes the data to n elements; the first `keep` elements are kept by
/// the caller.
void Reshape(VynValue* value, int32_t n) {
  const int32_t extents[] = {n, -2};
  value->GetData()->SetDimensions(extents);
}

/// Numbers: extended by their last element when set, else n defaults.
template <class Get, class Set>
void CompleteList(VynValue* member, int32_t n, Get get, Set set, bool fromDefault) {
  // A set list is stretched by repeating its end: {2, 3} with n = 4 becomes {2, 3, 3, 3}. With
  // fromDefault all n elements are written anew and last is a mere placeholder, as the callers'
  // set functions put in their fallback. Callers pass fromDefault for an empty list, so held - 1
  // is a valid position otherwise.
  const int32_t held = member->GetData()->GetNumberOfElements();
  if (!fromDefault && held >= n) return;
  const auto last = fromDefault ? decltype(get(0))() : get(held - 1);
  std::vector<decltype(get(0))> kept;
  for (int32_t i = 0; !fromDefault && i < held; ++i) kept.push_back(get(i));
  Reshape(member, n);
  for (int32_t i = 0; i < n; ++i) set(i, i < static_cast<int32_t>(kept.size()) ? kept[static_cast<size_t>(i)] : last);
  if (fromDefault) member->SetCodeInitialisationKind(1);
}

void CompleteFloats(VynFloat* member, int32_t n, double fallback) {
  const bool fromDefault = !member->IsInitialisedOrSupplied() || member->GetData()->GetNumberOfElements() < 1;
  AData* data = member->GetData();
  CompleteList(
      member, n, [&](int32_t i) { return fromDefault ? fallback : data->GetDoubleData()[i]; },
      [&](int32_t i, double x) { data->SetDouble(fromDefault ? fallback : x, i); }, fromDefault);
}

void CompleteInts(VynInt* member, int32_t n, int32_t fallback) {
  const bool fromDefault = !member->IsInitialisedOrSupplied() || member->GetData()->GetNumberOfElements() < 1;
  AData* data = member->GetData();
  CompleteList(
      member, n, [&](int32_t i) { return fromDefault ? fallback : data->GetIntData()[i]; },
      [&](int32_t i, int32_t x) { data->SetInt(fromDefault ? fallback : x, i); }, fromDefault);
}

void CompleteStates(VynEnum* member, int32_t n, int32_t fallback) {
  const bool fromDefault = !member->IsInitialisedOrSupplied() || member->GetData()->GetNumberOfElements() < 1;
  CompleteList(
      member, n, [&](int32_t i) { return fromDefault ? fallback : member->GetStateValue(i); },
      [&](int32_t i, int32_t x) { fnparam::SetEnumValue(member, fromDefault ? fallback : x, i); }, fromDefault);
}

}  // namespace

bool VynChartSerie::ParseSelection(VynObject* member, const VynObject* scope, const char* text,
                                   std::vector<VynObject*>& results, std::vector<int32_t>& indices) {
  // Both lists are emptied first, so a second parse after the text was replaced leaves no hits or
  // indices of the former one.
  results.clear();
  indices.clear();
  const std::string selection = text ? text : "";
  std::string search;
  std::string index;
  bool searchEnded = false;
  bool open = false;
  // One pass splits the text: "Hip[1][2]" gives the search text "Hip" and the indices 1 and 2. The
  // first "[" ends the search text for good; later characters outside brackets go to neither part.
  for (char c : selection) {
    if (c == '[') {
      searchEnded = true;
      open = true;
      index.clear();
    } else if (c == ']') {
      // A "]" that closes nothing is as badly bracketed as an open "[".
      if (!open) Refuse(member, kNotBracketed);
      indices.push_back(ConvertIndex(member, index));
      open = false;
    } else if (open) {
      index += c;
    } else if (!searchEnded) {
      search += c;
    }
  }
  if (open) Refuse(member, kNotBracketed);
  if (!search.empty() && scope) scope->CollectObjects(results, search.c_str());
  return true;
}

VynOutputFolder* VynChartSerie::FirstValueFolder() const {
  // The first output can speak for all, since ResolveValues refuses values from different folders.
  return valueOutputs_.empty() ? nullptr : valueOutputs_.front()->GetOutputFolder();
}

// The order matters. Values come first because the default abscissa and the folder checks use
// their folder. Styles come after the checks, when the number of curves is final and a refused
// selection can no longer leave them altered. resolved_ is set last, so a series refused halfway
// still counts as unresolved. The lists are appended to, so ClearResolvedData has to run before
// each call.
void VynChartSerie::ResolveSeries() {
  if (*TextOf(value_) == '\0') return;
  ResolveValues();
  if (*TextOf(abscissa_) == '\0') SetDefaultAbscissa();
  ResolveAbscissa(0, abscissa_, true);
  VynOutputFolder* folder = FirstValueFolder();
  // A study with two or more abscissa outputs gives the second one to an empty Abscissa2. The name
  // is stored in the member itself, so the search below and HasSeriesWithAbscissa2Text see it like
  // a given text.
  if (*TextOf(abscissa2_) == '\0' && folder && GetOutputFloats(folder->GetAbscissa()).size() > 1)
    abscissa2_->GetData()->SetString(GetCompleteName(GetOutputFloatAt(folder->GetAbscissa(), 1)).c_str(), 0);
  ResolveAbscissa(1, abscissa2_, false);
  CheckFolders();
  CompleteStyles(GetCurveCount());
  BuildAbscissaColumns();
  resolved_ = true;
}

void VynChartSerie::ResolveValues() {
  const VynObject* scope = ownerChart_ ? static_cast<const VynObject*>(ownerChart_) : GetOwner();
  std::vector<VynObject*>& found = found_[2];
  std::vector<int32_t>& indices = indices_[2];
  ParseSelection(value_, scope, TextOf(value_), found, indices);
  // Among several hits, objects that are not outputs are dropped, but only if an output remains.
  // Otherwise the list is kept, so the refusal says that a wrong kind of object was found, not
  // that nothing was.
  if (found.size() > 1) {
    std::vector<VynObject*> outputs;
    for (VynObject* object : found)
      if (VynOutputFloatLink::IsOutputLink(object)) outputs.push_back(object);
    if (!outputs.empty()) found = std::move(outputs);
  }
  if (found.empty()) Refuse(value_, kNoValues);
  for (VynObject* object : found) {
    auto* output = dynamic_cast<VynOutputFloatLink*>(object);
    if (!output || !VynOutputFloatLink::IsOutputLink(object)) Refuse(value_, kNotOutput);
    if (!valueOutputs_.empty() && output->GetOutputFolder() != valueOutputs_.back()->GetOutputFolder())
      Refuse(value_, kValueFolders);
    valueOutputs_.push_back(output);
    const int32_t n = output->GetSourceSize();
    if (!indices.empty()) {
      const std::vector<int32_t> extents = SourceExtents(output);
      if (indices.size() != extents.size()) Refuse(value_, kValueDims);
      const int32_t linear = LinearIndex(extents, indices);
      if (linear < 0) Refuse(value_, kValueRange);
      // Indices pick one curve per output: for extents {3, 4} and [2][1] the offset is 9 and the
      // stride 12, so row r is read at 9 + 12 * r. The stride is kept at 1 or more, which Rows
      // needs.
      curves_.push_back({output, linear, std::max(n, 1), TextOf(value_), linear});
      curvesPerValue_.push_back(1);
    } else {
      const std::string name = GetCompleteName(output);
      // Without indices each element becomes a curve: n = 3 gives offsets 0, 1 and 2 with stride
      // 3. They share one name, and elementIndex tells them apart.
      for (int32_t e = 0; e < n; ++e) curves_.push_back({output, e, n, name, e});
      curvesPerValue_.push_back(std::max(n, 0));
    }
  }
  if (valueOutputs_.empty()) Refuse(value_, kNoValues);
}

void VynChartSerie::SetDefaultAbscissa() {
  VynOutputFolder* folder = FirstValueFolder();
  VynOutputFloat* first = folder ? GetOutputFloatAt(folder->GetAbscissa(), 0) : nullptr;
  if (first) abscissa_->GetData()->SetString(GetCompleteName(first).c_str(), 0);
}

void VynChartSerie::ResolveAbscissa(int32_t k, VynStringVar* member, bool required) {
  const VynObject* scope = ownerChart_ ? static_cast<const VynObject*>(ownerChart_) : GetOwner();
  std::vector<VynObject*>& found = found_[k];
  std::vector<int32_t>& indices = indices_[k];
  ParseSelection(member, scope, TextOf(member), found, indices);
  // Only the primary abscissa is replaced; a secondary one from another study is refused in
  // CheckFolders. A hit that is not an output counts as having no folder. The new name overwrites
  // the Abscissa text.
  if (k == 0 && !found.empty() && FolderOf(found.front()) != FirstValueFolder()) {
    // An abscissa of another study than the values: the values' own.
    SetDefaultAbscissa();
    ParseSelection(member, scope, TextOf(member), found, indices);
  }
  if (found.empty()) {
    // Finding nothing is accepted only for an optional abscissa with an empty text; its output
    // then stays null.
    if (required || *TextOf(member) != '\0') Refuse(member, kAbsNone);
    return;
  }
  if (found.size() > 1) Refuse(member, kAbsMany);
  auto* output = dynamic_cast<VynOutputFloatLink*>(found.front());
  if (!output || !VynOutputFloatLink::IsOutputLink(output)) Refuse(member, kAbsNotFloat);
  abscissaOutputs_[k] = output;
  const std::vector<int32_t> extents = SourceExtents(output);
  // Without indices only a single number can serve as abscissa.
  if (indices.empty() && output->GetSourceSize() > 1) Refuse(member, kAbsMultiDim);
  // The size test comes first, as LinearIndex relies on it. A scalar has no extents, so even [0]
  // is refused for it.
  if (!indices.empty() && (indices.size() != extents.size() || LinearIndex(extents, indices) < 0))
    Refuse(member, kAbsDims);
}

void VynChartSerie::CheckFolders() {
  // The primary abscissa is required, so slot 0 is set here. Together the two tests put both
  // abscissae and all values in one folder, which lets the row states of the primary abscissa's
  // study stand for every column.
  if (abscissaOutputs_[1] && abscissaOutputs_[1]->GetOutputFolder() != abscissaOutputs_[0]->GetOutputFolder())
    Refuse(abscissa2_, kAbsFolders);
  if (abscissaOutputs_[0]->GetOutputFolder() != FirstValueFolder()) Refuse(value_, kValueAbsFolders);
}

void VynChartSerie::BuildAbscissaColumns() {
  for (int32_t k = 0; k < 2 && abscissaOutputs_[k]; ++k) {
    VynOutputFloatLink* output = abscissaOutputs_[k];
    const int32_t offset = indices_[k].empty() ? 0 : LinearIndex(SourceExtents(output), indices_[k]);
    abscissae_.push_back({output, offset, std::max(output->GetSourceSize(), 1), GetCompleteName(output), offset});
  }
}

void VynChartSerie::CompleteStyles(int32_t n) {
  auto* folder = dynamic_cast<VynChartSeriesFolder*>(GetOwner());
  VynRGBs* lineColours = lines_->GetRGB();
  CompleteColours(lineColours, n, [&](int32_t i, double* row) {
    const VynRGBs* table = folder ? folder->GetRGBdef() : nullptr;
    const int32_t rows = table ? ColourRows(table) : 0;
    // Tested only when a curve lacks a colour. It keeps i % rows below from dividing by zero when
    // the series has no series folder as owner or the table has no rows. With 10 rows, curve 12
    // takes row 2.
    if (rows < 1)
      VynErrorInObject_IncompleteCppCodedError(
          folder ? static_cast<VynObject*>(folder) : this,
          "Default colors for data series must be defined by a matrix with 3 columns (RGB values) and as many rows "
          "as you want colors.",
          5)
          .Raise();
    // The colour offset of the line style is 0: nothing sets it.
    std::copy_n(table->GetData()->GetDoubleData() + 3 * (i % rows), 3, row);
  });
  // Read after the line colours are complete, so there is a row for every curve; a surface without
  // a colour of its own takes that of its curve's line.
  const double* lines = lineColours->GetData()->GetDoubleData();
  CompleteColours(surfaces_->GetRGB(), n, [&](int32_t i, double* row) { std::copy_n(lines + 3 * i, 3, row); });
  // A single thickness of 1.5 for three curves becomes 1.5 three times; an unset one becomes 2.0
  // three times.
  CompleteFloats(lines_->GetThickness(), n, 2.0);
  CompleteStates(lines_->GetStyle(), n, kLineStyleFull);
  CompleteStates(pointMarkers_->GetStyle(), n, kPointStyleBox);
  CompleteFloats(pointMarkers_->GetSize(), n, 0.03);
  CompleteInts(pointMarkers_->GetSkipPoints(), n, 0);
}
