/*
 * Turns a chart's series into columns over recorded study output and answers what those columns
 * currently hold. The series folder drives an update: it clears each series, checks the default
 * colour table, lets each series resolve its search texts and then links cursors if asked. A
 * resolved series keeps pointers to outputs with an offset and a stride, not copies of the
 * numbers, so row counts and row states are worked out anew at each call. ValidateObject has to
 * run before resolving for the chart to be the scope of the search.
 */
#include "VynStd/ChartSerie.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/SwitchValue.h"
#include "VynStd/Chart.h"
#include "VynStd/OutputFolder.h"
#include "VynStd/StyleColour.h"
#include "VynStd/StyleMembers.h"

VYN_IMPLEMENT_CLASS(VynChartSerieTitle)
VYN_IMPLEMENT_CLASS(VynChartSeriesFolder)
VYN_IMPLEMENT_CLASS(VynChartSerie)

namespace {

using M = AMemberAttributes;
using stylemember::NewStyleMember;

constexpr const char* kRGBdefShape =
    "Default colors for data series must be defined by a matrix with 3 columns (RGB values) and as many rows as you "
    "want colors.";

// matplotlib's tab10 sequence.
constexpr double kDefaultColours[10][3] = {{31, 119, 180},  {255, 127, 14}, {44, 160, 44},   {214, 39, 40},
                                           {148, 103, 189}, {140, 86, 75},  {227, 119, 194}, {127, 127, 127},
                                           {188, 189, 34},  {23, 190, 207}};

/// The object a member stands for: the target of a reference.
VynObject* Followed(VynObject* member) {
  return member && member->IsRefObject() ? member->GetReferenceTarget() : member;
}

}  // namespace

// ---- AChartColumn ----

const double* AChartColumn::Data() const {
  if (!output) return nullptr;
  const AData* data = output->GetData();
  if (!data || data->GetNumberOfElements() <= offset) return nullptr;
  return data->GetDoubleData() + offset;
}

int32_t AChartColumn::Rows() const {
  if (!output || stride < 1) return 0;
  const AData* data = output->GetData();
  const int32_t elements = data ? data->GetNumberOfElements() : 0;
  // Counts the positions offset, offset + stride and so on that lie below elements: 10 elements
  // with offset 1 and stride 3 hold rows at 1, 4 and 7, and (10 - 1 - 1) / 3 + 1 = 3.
  return elements > offset ? (elements - offset - 1) / stride + 1 : 0;
}

// ---- VynChartSerieTitle ----

VynChartSerieTitle::VynChartSerieTitle(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynStringVar(owner, name, std::move(attributes)) {}
VynChartSerieTitle::~VynChartSerieTitle() = default;

int32_t VynChartSerieTitle::SetElementFromText(const char* text, int32_t index, int32_t mark) {
  std::string candidate = text ? text : "";
  auto* serie = dynamic_cast<VynChartSerie*>(GetOwner());
  auto* folder = serie ? dynamic_cast<VynChartSeriesFolder*>(serie->GetOwner()) : nullptr;
  if (folder) {
    const std::vector<VynChartSerie*> series = folder->GetSeriesList();
    // Each added "_" starts a new pass over the whole list, since the longer text may equal a
    // title compared earlier: with "A" and "_A" taken, "A" ends as "__A". The loop ends because
    // the candidate grows at each pass while the titles stay fixed.
    for (bool taken = true; taken;) {
      taken = false;
      for (const VynChartSerie* other : series)
        if (other != serie && candidate == VynChartSerie::TextOf(other->GetTitle())) taken = true;
      if (taken) candidate.insert(candidate.begin(), '_');
    }
  }
  const int32_t answer = VynStringVar::SetElementFromText(candidate.c_str(), index, mark);
  if (serie) serie->SetCodeInitialisationKind(mark);
  return answer;
}

// ---- VynChartSeriesFolder ----

VynChartSeriesFolder::VynChartSeriesFolder(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynChartObject(owner, name, std::move(attributes)), rgbDef_(NewStyleMember<VynRGBs>(this, "RGBdef", M::Const)) {
  GetExpectedMembers().Add(VynChartSerie::RuntimeClass(), 0, 0, 0);
  GetAcceptedOwners().Add(VynChart::RuntimeClass(), true);
}
VynChartSeriesFolder::~VynChartSeriesFolder() = default;

bool VynChartSeriesFolder::OnEvaluationMomentStart(TEvaluationMoment moment) {
  if (moment != M::Const) return false;
  if (!rgbDef_->IsDefinedInModel()) {
    double values[30];
    // The table is walked row by row and scaled from 0..255 to 0..1: i = 4 is row 1, column 1, so
    // 127 / 255, about 0.498.
    for (int32_t i = 0; i < 30; ++i) values[i] = kDefaultColours[i / 3][i % 3] / 255.0;
    fnparam::SetFloats(*rgbDef_->GetData(), {10, 3}, values);
    rgbDef_->SetCodeInitialisationKind(1);
  }
  return true;
}

std::vector<VynChartSerie*> VynChartSeriesFolder::GetSeriesList() const {
  std::vector<VynChartSerie*> list;
  for (VynObject* member : GetMembers())
    if (auto* serie = dynamic_cast<VynChartSerie*>(Followed(member))) list.push_back(serie);
  return list;
}

bool VynChartSeriesFolder::HasRecordedData() const {
  for (VynObject* member : GetMembers())
    if (auto* serie = dynamic_cast<VynChartSerie*>(Followed(member)); serie && serie->HasCurrentRows()) return true;
  return false;
}

// ResolveSeries may fill in Abscissa2 itself, so this is also true for a series whose text was
// left empty but whose study has a second abscissa.
bool VynChartSeriesFolder::HasSeriesWithAbscissa2Text() const {
  for (VynObject* member : GetMembers())
    if (auto* serie = dynamic_cast<VynChartSerie*>(Followed(member));
        serie && serie->IsResolved() && *VynChartSerie::TextOf(serie->GetAbscissa2()) != '\0')
      return true;
  return false;
}

void VynChartSeriesFolder::UpdateSeries(bool linkCursors) {
  const std::vector<VynChartSerie*> series = GetSeriesList();
  // Clearing all series before the first check that can throw leaves none showing results of an
  // earlier update when a later step fails. It is also needed because resolving appends to the
  // series' lists.
  for (VynChartSerie* serie : series) serie->ClearResolvedData();
  const AData* table = rgbDef_->GetData();
  if (table->GetNumberOfDimensions() != 2 || table->GetDimension(1) != 3)
    VynErrorInObject_IncompleteCppCodedError(this, kRGBdefShape, 5).Raise();
  totalCurves_ = 0;
  for (VynChartSerie* serie : series) {
    serie->GetCursor()->SetLinkedCursor(nullptr);
    serie->ResolveSeries();
    totalCurves_ += serie->GetCurveCount();
  }
  if (linkCursors) LinkCursors(series);
}

void VynChartSeriesFolder::LinkCursors(const std::vector<VynChartSerie*>& series) {
  // Each group of matching series follows the cursor of its last member,
  // which follows none: no cursor is ever linked to itself.
  for (VynChartSerie* a : series) {
    if (!a->IsResolved() || !a->GetAbscissaFolder(0)) continue;
    VynChartSerie* last = nullptr;
    // Both folders must agree, and two missing secondary folders count as equal. Since a matches
    // itself, last is set; of three matching series S1, S2 and S3, S1 and S2 link to S3, and S3 to
    // none.
    for (VynChartSerie* b : series)
      if (b->IsResolved() && b->GetAbscissaFolder(0) == a->GetAbscissaFolder(0) &&
          b->GetAbscissaFolder(1) == a->GetAbscissaFolder(1))
        last = b;
    a->GetCursor()->SetLinkedCursor(last && last != a ? last->GetCursor() : nullptr);
  }
}

// ---- VynChartSerie: members and state ----

VynChartSerie::VynChartSerie(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynChartObject(owner, name, std::move(attributes)),
      title_(NewStyleMember<VynChartSerieTitle>(this, "Title", M::Const)),
      abscissa_(NewStyleMember<VynStringVar>(this, "Abscissa", M::Const)),
      abscissa2_(NewStyleMember<VynStringVar>(this, "Abscissa2", M::Const)),
      value_(NewMember<VynStringVar>({this, "Value", M::Obligatory, M::Const})),
      lines_(NewStyleMember<VynStyleDrawLines>(this, "Lines", M::Const)),
      pointMarkers_(NewStyleMember<VynStyleDrawPointMarkers>(this, "PointMarkers", M::Const)),
      cursor_(NewStyleMember<VynChartCursor>(this, "Cursor", M::Const)),
      surfaces_(NewStyleMember<VynStyleDrawSurfaces>(this, "Surfaces", M::Const)) {
  // Written directly to the data, so the title starts as the member's name without the search for
  // a free title that SetElementFromText does.
  title_->GetData()->SetString(name.CStr(), 0);
  for (VynStringVar* text : {abscissa_, abscissa2_, value_}) text->GetData()->SetString("", 0);
  fnparam::SetEnumValue(pointMarkers_->GetVisible(), 0);
  GetAcceptedOwners().Add(VynChartSeriesFolder::RuntimeClass(), true);
}
VynChartSerie::~VynChartSerie() = default;

void VynChartSerie::ValidateObject() {
  ownerChart_ = nullptr;
  for (VynFolder* owner = GetOwner(); owner && !ownerChart_; owner = owner->GetOwner())
    ownerChart_ = dynamic_cast<VynChart*>(owner);
  if (!ownerChart_)
    VynErrorInObject_IncompleteCppCodedError(this, "VynChartSerie objects must be owned by an VynChart object", 5)
        .Raise();
  VynChartObject::ValidateObject();
}

const char* VynChartSerie::TextOf(const VynStringVar* member) {
  const char* text = nullptr;
  const AData* data = member->GetData();
  // Without an element, on a failed read and for a null text the answer is "", never null, so
  // callers may dereference the result directly.
  if (data->GetNumberOfElements() < 1 || data->GetString(&text, 0) < 0 || !text) return "";
  return text;
}

// The selection texts and styles are left alone: an Abscissa text filled in by a former resolution
// counts as given in the next one.
void VynChartSerie::ClearResolvedData() {
  resolved_ = false;
  abscissaOutputs_[0] = abscissaOutputs_[1] = nullptr;
  valueOutputs_.clear();
  for (int k = 0; k < 3; ++k) {
    indices_[k].clear();
    found_[k].clear();
  }
  abscissae_.clear();
  curves_.clear();
  curvesPerValue_.clear();
}

int32_t VynChartSerie::GetRowCount() const {
  if (!resolved_) return 0;
  // INT32_MAX stands for "no column seen" and becomes 0 at the end. Otherwise the shortest column
  // decides: 12, 12 and 10 rows give 10, so one row number is valid in every column.
  int32_t rows = INT32_MAX;
  for (const AChartColumn& column : abscissae_) rows = std::min(rows, column.Rows());
  for (const AChartColumn& column : curves_) rows = std::min(rows, column.Rows());
  return rows == INT32_MAX ? 0 : rows;
}

VynAbscissaFolder* VynChartSerie::GetAbscissaFolder(int32_t k) const {
  VynOutputFloatLink* output = (k == 0 || k == 1) ? abscissaOutputs_[k] : nullptr;
  VynOutputFolder* folder = output ? output->GetOutputFolder() : nullptr;
  return folder ? folder->GetAbscissa() : nullptr;
}

AChartRowStates VynChartSerie::GetRowStates() const {
  const VynAbscissaFolder* folder = GetAbscissaFolder(0);
  if (!folder) return {};
  const AData* states = folder->GetStateCountData()->GetData();
  return {states->GetIntData(), states->GetNumberOfElements(), folder->GetCurrentState()};
}

bool VynChartSerie::HasCurrentRows() const {
  const VynAbscissaFolder* folder = resolved_ ? GetAbscissaFolder(0) : nullptr;
  // A current state of 0 or less counts as nothing recorded; without this test a row state of 0
  // would match a current state of 0.
  if (!folder || folder->GetCurrentState() <= 0) return false;
  const int32_t rows = GetRowCount();
  const AChartRowStates states = GetRowStates();
  for (int32_t r = 0; r < rows; ++r)
    if (states.IsValid(r)) return true;
  return false;
}
