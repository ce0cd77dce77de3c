#pragma once
/// The axes of a chart and their tick units. An axis turns the data range
/// the chart found into a shown range with a margin, a tick unit of 1, 2,
/// 2.5 or 5 times a power of ten and a scaling of its number labels.

#include <cstdint>

#include "VynStd/ChartParts.h"

class VynIntVar;
class VynStyleNumeric2;
class VynVar;

/// Tick unit of an axis: Unit follows Divisions and the axis range while
/// AutoUnit is On; AutoScale switches the label scaling.
class VynChartAxisUnit : public VynChartObject {
  VYN_RUNTIME_CLASS(VynChartAxisUnit)

  VynChartAxisUnit(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynChartAxisUnit() override;

  /// Refuses Divisions below 1 (type 5), then the style check.
  void ValidateObject() override;
  /// Recomputes the label scaling and the unit from the owning axis's Min
  /// and Max (-1 and 1 outside an axis).
  void UpdateUnit();

  VynSwitchVar* GetVisible() const { return visible_; }
  VynSwitchVar* GetAutoUnit() const { return autoUnit_; }
  VynSwitchVar* GetAutoScale() const { return autoScale_; }
  VynIntVar* GetDivisions() const { return divisions_; }
  VynVar* GetUnit() const { return unit_; }
  VynSwitchVar* GetGridLines() const { return gridLines_; }
  VynStyleDrawLine* GetGridLineStyle() const { return gridLineStyle_; }
  VynStyleNumeric2* GetNumberFormat() const { return numberFormat_; }
  double GetUnitValue() const;

 private:
  void UpdateUnitFor(double lo, double hi);
  /// Divisions, refused with a type-5 message below 1.
  int32_t CheckedDivisions() const;

  VynSwitchVar* visible_;
  VynSwitchVar* autoUnit_;
  VynSwitchVar* autoScale_;
  VynIntVar* divisions_;
  VynVar* unit_;
  // Made after the unit's first update, which must not read them.
  VynSwitchVar* gridLines_ = nullptr;
  VynStyleDrawLine* gridLineStyle_ = nullptr;
  VynStyleNumeric2* numberFormat_ = nullptr;
};

/// One axis of a chart: data range, shown range and their automatic ends,
/// margin, title and major unit.
class VynChartAxis : public VynChartObject {
  VYN_RUNTIME_CLASS(VynChartAxis)

  VynChartAxis(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynChartAxis() override;

  /// Takes [a, b] as the data range: a degenerate range is widened to
  /// round neighbours, the automatic ends get the margin, the unit and the
  /// label scale follow.
  void SetDataRange(double a, double b);

  double GetMinValue() const;
  double GetMaxValue() const;
  double GetMinDataValue() const;
  double GetMaxDataValue() const;

  VynSwitchVar* GetVisible() const { return visible_; }
  VynVar* GetMinData() const { return minData_; }
  VynVar* GetMaxData() const { return maxData_; }
  VynVar* GetMin() const { return min_; }
  VynVar* GetMax() const { return max_; }
  VynSwitchVar* GetAutoMin() const { return autoMin_; }
  VynSwitchVar* GetAutoMax() const { return autoMax_; }
  VynVar* GetMargin() const { return margin_; }
  VynSwitchVar* GetShortenTitleOnOff() const { return shortenTitle_; }
  VynChartTextField* GetTitle() const { return title_; }
  VynChartAxisUnit* GetUnit1() const { return unit1_; }

 private:
  VynSwitchVar* visible_;
  VynVar* minData_;
  VynVar* maxData_;
  VynVar* min_;
  VynVar* max_;
  VynSwitchVar* autoMin_;
  VynSwitchVar* autoMax_;
  VynVar* margin_;
  VynSwitchVar* shortenTitle_;
  VynChartTextField* title_;
  VynChartAxisUnit* unit1_;
};
