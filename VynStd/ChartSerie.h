#pragma once
/// Chart series: each names recorded study output by search texts (a
/// primary abscissa, an optional secondary one, one or more values).
/// Resolving a series turns the texts into curves that read the recorded
/// numbers in place and completes its styles to one entry per curve. The
/// series folder resolves its series together, gives default colours and
/// links the cursors of series that share their abscissae.

#include <cstdint>
#include <string>
#include <vector>

#include "VynScript/VynValueClasses.h"
#include "VynStd/ChartParts.h"

class VynAbscissaFolder;
class VynChart;
class VynChartSerie;
class VynOutputFloatLink;
class VynOutputFolder;
class VynRGBs;
class VynStyleDrawLines;
class VynStyleDrawPointMarkers;
class VynStyleDrawSurfaces;

/// One column of recorded numbers: row r is the double at
/// output data + offset + r * stride. The address is read at each use,
/// since studies re-size their outputs at load and for each run.
struct AChartColumn {
  VynOutputFloatLink* output = nullptr;
  int32_t offset = 0;
  int32_t stride = 1;
  std::string name;
  /// For curves: the element of the output's source this curve shows.
  int32_t elementIndex = 0;

  /// The first number of the column; null when the output holds none.
  const double* Data() const;
  /// The rows the output holds for this column.
  int32_t Rows() const;
};

/// The recording state of each row of a study and the current state, read
/// once per scan.
struct AChartRowStates {
  const int32_t* states = nullptr;
  int32_t count = 0;
  int32_t current = 0;
  bool IsValid(int32_t r) const { return r >= 0 && r < count && states[r] == current; }
};

/// A series' Title: setting it from a text never gives two series of one
/// folder the same title ("_" is put in front until it is free).
class VynChartSerieTitle : public VynStringVar {
  VYN_RUNTIME_CLASS(VynChartSerieTitle)

  VynChartSerieTitle(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynChartSerieTitle() override;

  int32_t SetElementFromText(const char* text, int32_t index, int32_t mark) override;
};

/// The chart's Series folder with the default colour table RGBdef.
class VynChartSeriesFolder : public VynChartObject {
  VYN_RUNTIME_CLASS(VynChartSeriesFolder)

  VynChartSeriesFolder(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynChartSeriesFolder() override;

  /// At Const: the default table unless the model defines RGBdef.
  bool OnEvaluationMomentStart(TEvaluationMoment moment) override;
  /// Clears and resolves every series, then links the cursors of matching
  /// series when asked. Selection errors are thrown.
  virtual void UpdateSeries(bool linkCursors);

  /// The VynChartSerie members in member order (references followed).
  std::vector<VynChartSerie*> GetSeriesList() const;
  /// Calls f with each series of GetSeriesList, without building the list.
  template <class F>
  void ForEachSerie(F f) const;
  /// Some resolved series has a row recorded in its study's current state.
  bool HasRecordedData() const;
  bool HasSeriesWithAbscissa2Text() const;
  int32_t GetTotalCurveCount() const { return totalCurves_; }
  VynRGBs* GetRGBdef() const { return rgbDef_; }

 private:
  void LinkCursors(const std::vector<VynChartSerie*>& series);

  VynRGBs* rgbDef_;
  int32_t totalCurves_ = 0;
};

/// A data series of a chart.
class VynChartSerie : public VynChartObject {
  VYN_RUNTIME_CLASS(VynChartSerie)

  VynChartSerie(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynChartSerie() override;

  /// Finds the owner chart (refused outside a chart), then the style check.
  void ValidateObject() override;

  virtual void ClearResolvedData();
  /// Resolves the selections; every unusable selection is reported and
  /// thrown. An empty Value leaves the series unresolved.
  virtual void ResolveSeries();
  /// Splits text into the search text and its bracketed indices and
  /// searches from scope. Refused indices are reported (thrown).
  static bool ParseSelection(VynObject* member, const VynObject* scope, const char* text,
                             std::vector<VynObject*>& results, std::vector<int32_t>& indices);

  // ---- Resolved data ----

  bool IsResolved() const { return resolved_; }
  VynChart* GetOwnerChart() const { return ownerChart_; }
  int32_t GetCurveCount() const { return static_cast<int32_t>(curves_.size()); }
  int32_t GetAbscissaCount() const { return static_cast<int32_t>(abscissae_.size()); }
  /// Rows every column of the series holds.
  int32_t GetRowCount() const;
  const AChartColumn& GetCurve(int32_t i) const { return curves_[static_cast<size_t>(i)]; }
  const AChartColumn& GetAbscissaColumn(int32_t k) const { return abscissae_[static_cast<size_t>(k)]; }
  /// Abscissa output k (0 or 1), null when none.
  VynOutputFloatLink* GetAbscissaOutput(int32_t k) const { return abscissaOutputs_[k]; }
  const std::vector<VynOutputFloatLink*>& GetValueOutputs() const { return valueOutputs_; }
  const std::vector<int32_t>& GetCurvesPerValue() const { return curvesPerValue_; }
  /// The abscissa folder of abscissa output k, null when none.
  VynAbscissaFolder* GetAbscissaFolder(int32_t k) const;
  /// Whether row r was recorded in the current state of the study; never
  /// true past the recorded state list.
  bool IsRowValid(int32_t r) const { return GetRowStates().IsValid(r); }
  /// The row states of the primary abscissa's study; none when unresolved.
  AChartRowStates GetRowStates() const;
  /// Resolved, with a study that has started recording and a row of its
  /// current state.
  bool HasCurrentRows() const;

  // ---- Members ----

  VynChartSerieTitle* GetTitle() const { return title_; }
  VynStringVar* GetAbscissa() const { return abscissa_; }
  VynStringVar* GetAbscissa2() const { return abscissa2_; }
  VynStringVar* GetValue() const { return value_; }
  VynStyleDrawLines* GetLines() const { return lines_; }
  VynStyleDrawPointMarkers* GetPointMarkers() const { return pointMarkers_; }
  VynChartCursor* GetCursor() const { return cursor_; }
  VynStyleDrawSurfaces* GetSurfaces() const { return surfaces_; }
  /// The text of a selection member ("" without an element).
  static const char* TextOf(const VynStringVar* member);

 private:
  /// The first value output's first abscissa output into Abscissa.
  void SetDefaultAbscissa();
  void ResolveValues();
  void ResolveAbscissa(int32_t k, VynStringVar* member, bool required);
  void CheckFolders();
  void CompleteStyles(int32_t n);
  void BuildAbscissaColumns();
  VynOutputFolder* FirstValueFolder() const;

  VynChartSerieTitle* title_;
  VynStringVar* abscissa_;
  VynStringVar* abscissa2_;
  VynStringVar* value_;
  VynStyleDrawLines* lines_;
  VynStyleDrawPointMarkers* pointMarkers_;
  VynChartCursor* cursor_;
  VynStyleDrawSurfaces* surfaces_;

  bool resolved_ = false;
  VynChart* ownerChart_ = nullptr;
  VynOutputFloatLink* abscissaOutputs_[2] = {nullptr, nullptr};
  std::vector<VynOutputFloatLink*> valueOutputs_;
  std::vector<int32_t> indices_[3];
  std::vector<VynObject*> found_[3];
  std::vector<AChartColumn> abscissae_;
  std::vector<AChartColumn> curves_;
  std::vector<int32_t> curvesPerValue_;
};

// Defined here, where VynChartSerie is complete.
template <class F>
void VynChartSeriesFolder::ForEachSerie(F f) const {
  for (VynObject* member : GetMembers())
    if (auto* serie =
            dynamic_cast<VynChartSerie*>(member && member->IsRefObject() ? member->GetReferenceTarget() : member))
      f(serie);
}
