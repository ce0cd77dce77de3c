/*
 * Keeps an axis's shown range, tick unit and label scale in step with its data range. SetDataRange
 * stores the data ends, widens them if they are too close together, and writes Min and Max with
 * the margin for the ends left automatic. When something changed, it has the axis unit read Min
 * and Max back through its owner and choose a round tick step. Writes go through helpers that
 * compare first, so an unchanged range does not trigger a new unit.
 */
#include "VynStd/ChartAxis.h"

#include <algorithm>
#include <cmath>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/StyleColour.h"
#include "VynStd/StyleMembers.h"
#include "VynStd/StyleNumeric.h"

VYN_IMPLEMENT_CLASS(VynChartAxisUnit)
VYN_IMPLEMENT_CLASS(VynChartAxis)

namespace {

using M = AMemberAttributes;
using stylemember::NewStyleMember;

VynSwitchVar* NewSwitch(VynFolder* owner, const char* name, bool on) {
  auto* member = NewStyleMember<VynSwitchVar>(owner, name, M::Const);
  fnparam::SetEnumValue(member, on ? 1 : 0);
  return member;
}

VynVar* NewNumber(VynFolder* owner, const char* name, double value) {
  auto* member = NewStyleMember<VynVar>(owner, name, M::Const);
  member->GetData()->SetDouble(value, 0);
  return member;
}

double ValueOf(const VynVar* value) { return fnparam::FloatOf(value, 0.0); }

/// Writes a scalar; true when the value changed.
bool Assign(VynVar* value, double x) {
  AData* data = value->GetData();
  // An equal value is not written again. A NaN never equals itself, so it is written and reported
  // as a change each time.
  if (data->GetNumberOfElements() == 1 && data->GetDoubleData()[0] == x) return false;
  constexpr int32_t kScalar[] = {-2};
  // Anything but one element is reshaped first, so that element 0 is the whole value.
  if (data->GetNumberOfElements() != 1) data->SetDimensions(kScalar);
  data->SetDouble(x, 0);
  return true;
}

void SetSwitch(VynSwitchVar* value, bool on) {
  if (value->IsOn() != on) fnparam::SetEnumValue(value, on ? 1 : 0);
}

/// Far outside the range the labels show without scaling.
bool NeedsScale(double x) {
  // The logarithm of 0 is minus infinity and would pass the test below as a very small number.
  if (x == 0.0) return false;
  const double power = std::log10(std::fabs(x));
  // 2000000 has a logarithm of about 6.3 and needs scaling; 500000, at about 5.7, does not.
  return power < -5.0 || power > 6.0;
}

}  // namespace

// ---- VynChartAxisUnit ----

VynChartAxisUnit::VynChartAxisUnit(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynChartObject(owner, name, std::move(attributes)),
      visible_(NewSwitch(this, "Visible", true)),
      autoUnit_(NewSwitch(this, "AutoUnit", true)),
      autoScale_(NewSwitch(this, "AutoScale", true)),
      divisions_(NewStyleMember<VynIntVar>(this, "Divisions", M::Const)),
      unit_(NewNumber(this, "Unit", 0.0)) {
  // Must precede UpdateUnitFor, which raises an error for a count below 1.
  divisions_->GetData()->SetInt(10, 0);
  // The owning axis is still being built: the unit starts from [-1, 1].
  UpdateUnitFor(-1.0, 1.0);
  NewNumber(this, "TickInside", 0.0);
  NewNumber(this, "TickOutside", 0.0);
  gridLines_ = NewSwitch(this, "GridLines", false);
  gridLineStyle_ = NewStyleMember<VynStyleDrawLine>(this, "GridLineStyle", M::Const);
  NewSwitch(this, "Text", true);
  NewStyleMember<VynStyleFont3DView>(this, "TextFont", M::Const);
  NewStyleMember<VynVar>(this, "TextSpace", M::Const);
  numberFormat_ = NewStyleMember<VynStyleNumeric2>(this, "NumberFormat", M::Const);
  GetAcceptedOwners().Add(VynChartAxis::RuntimeClass(), true);
}
VynChartAxisUnit::~VynChartAxisUnit() = default;

int32_t VynChartAxisUnit::CheckedDivisions() const {
  // The fallback 0 is itself out of range, so a count that cannot be read is rejected like a zero
  // or negative one.
  const int32_t n = fnparam::IntOf(divisions_, 0);
  if (n < 1) AErrorInObject_IntegerValueOutOfRange(divisions_, 1, true, false, 0, false, true).Raise();
  return n;
}

void VynChartAxisUnit::ValidateObject() {
  CheckedDivisions();
  VynChartObject::ValidateObject();
}

double VynChartAxisUnit::GetUnitValue() const { return ValueOf(unit_); }

// Works from the shown ends, margin included, not from the data ends. Without an axis as owner it
// uses the constructor's range.
void VynChartAxisUnit::UpdateUnit() {
  if (const auto* axis = dynamic_cast<const VynChartAxis*>(GetOwner()))
    UpdateUnitFor(axis->GetMinValue(), axis->GetMaxValue());
  else
    UpdateUnitFor(-1.0, 1.0);
}

void VynChartAxisUnit::UpdateUnitFor(double lo, double hi) {
  // The constructor gets here before the number format is made, hence the null test. The scale
  // switch is updated even when AutoUnit is Off.
  if (autoScale_->IsOn() && numberFormat_) SetSwitch(numberFormat_->GetScale(), NeedsScale(lo) || NeedsScale(hi));
  if (!autoUnit_->IsOn()) return;
  // Held as a double, so the divisions below are not integer divisions.
  const double n = CheckedDivisions();
  if (hi - lo == 0.0) {
    // An empty range has no width to divide; the unit is that of a range of length 1.
    Assign(unit_, 1.0 / n);
    return;
  }
  double m = (hi - lo) / n;
  double p = 1.0;
  SplitMantissa(m, p);
  // Rounds the mantissa to a readable step. A range of 11 over 5 divisions gives 2.2 and so a unit
  // of 2; a mantissa of 3.5 gives 2.5, and from 4 on the step is 5.
  const double step = m < 1.5 ? 1.0 : m < 3.0 ? 2.0 : m < 4.0 ? 2.5 : 5.0;
  Assign(unit_, step * p);
}

// ---- VynChartAxis ----

VynChartAxis::VynChartAxis(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynChartObject(owner, name, std::move(attributes)),
      visible_(NewSwitch(this, "Visible", true)),
      minData_(NewNumber(this, "MinData", 0.0)),
      maxData_(NewNumber(this, "MaxData", 1.0)),
      min_(NewNumber(this, "Min", -0.05)),
      max_(NewNumber(this, "Max", 1.05)),
      autoMin_(NewSwitch(this, "AutoMin", true)),
      autoMax_(NewSwitch(this, "AutoMax", true)),
      margin_(NewNumber(this, "Margin", 0.05)),
      shortenTitle_(NewSwitch(this, "ShortenTitleOnOff", true)),
      title_(NewStyleMember<VynChartTextField>(this, "Title", M::Const)),
      unit1_(NewStyleMember<VynChartAxisUnit>(this, "Unit1", M::Const)) {
  // Replaces the 10 divisions the unit sets for itself.
  unit1_->GetDivisions()->GetData()->SetInt(5, 0);
  fnparam::SetSwitchOn(unit1_->GetNumberFormat()->GetScale());
  SetDataRange(0.0, 1.0);
}
VynChartAxis::~VynChartAxis() = default;

double VynChartAxis::GetMinValue() const { return ValueOf(min_); }
double VynChartAxis::GetMaxValue() const { return ValueOf(max_); }
// The data ends without the margin. The chart falls back on them for an axis that no series
// reaches.
double VynChartAxis::GetMinDataValue() const { return ValueOf(minData_); }
double VynChartAxis::GetMaxDataValue() const { return ValueOf(maxData_); }

void VynChartAxis::SetDataRange(double a, double b) {
  bool changed = Assign(minData_, a);
  // Assign stands before the || so that the maximum is written even when the minimum has already
  // changed.
  changed = Assign(maxData_, b) || changed;
  const bool autoMin = autoMin_->IsOn();
  const bool autoMax = autoMax_->IsOn();
  double lowData = ValueOf(minData_);
  double highData = ValueOf(maxData_);
  const double width = lowData - highData;
  // Too narrow is judged relative to the low end: 1000 to 1000.005 has a width of 0.005, below the
  // limit of 0.01, and is widened.
  if (width == 0.0 || std::fabs(lowData) * 1e-5 > std::fabs(width)) {
    // A range too narrow to show: widen it to the round neighbours of its
    // mantissa.
    double m = lowData;
    double p = 1.0;
    SplitMantissa(m, p);
    double lo = std::floor(m);
    double hi = std::ceil(m);
    // A mantissa within 5 % of a neighbour gets one more step on that side: 3.2 lies between 3 and
    // 4, but 3.02 is too close to 3 and gets 2 to 4.
    const double w = 0.05 * (hi - lo);
    if (w > std::fabs(m - lo))
      lo -= 1.0;
    else if (w > std::fabs(hi - m))
      hi += 1.0;
    // A whole mantissa is its own floor and ceiling: 3 becomes 2 to 4.
    if (lo == hi) {
      lo -= 1.0;
      hi += 1.0;
    }
    // Only automatic ends move. highData is updated here before the next line tests it, so the
    // order matters.
    if (autoMax) Assign(maxData_, highData = (lowData == 0.0 ? 1.0 : hi * p));
    if (autoMin) Assign(minData_, lowData = (highData == 0.0 ? -1.0 : lo * p));
    changed = true;
  }
  bool updateUnit = changed;
  // A range that is reversed, or still empty because its ends are fixed, leaves Min and Max as
  // they are.
  if (highData > lowData) {
    // The margin is taken from the widened range but put around [a, b].
    const double g = (highData - lowData) * ValueOf(margin_);
    // With a and b both 3.2, widened to 3 to 4, a margin of 0.05 gives 3.15 to 3.25. The switch is
    // tested first, so a fixed end is not written.
    if (autoMin && Assign(min_, a - g)) updateUnit = true;
    if (autoMax && Assign(max_, b + g)) updateUnit = true;
  }
  // Comes after Min and Max are written, because the unit reads them from this axis.
  if (updateUnit) unit1_->UpdateUnit();
  double m = std::max(std::fabs(lowData), std::fabs(highData));
  double p = 1.0;
  SplitMantissa(m, p);
  // The labels' scale value is the power of the larger data end in magnitude; 1 stands in when
  // both ends are 0.
  Assign(unit1_->GetNumberFormat()->GetScaleVal(), m == 0.0 ? 1.0 : p);
}
