// A chart's recorded data as a Python script for numpy and matplotlib: one
// list per abscissa and curve, then the plot of each series as lines in the
// plane, lines in space or a wireframe over a grid, with the axes' limits
// and tick units.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <ostream>
#include <vector>

#include "VynStd/Chart.h"
#include "VynStd/ChartNumberText.h"
#include "VynStd/OutputFolder.h"
#include "VynStd/StyleColour.h"
#include "VynStd/StyleMembers.h"

namespace {

/// A series the script writes: its number among all series of the chart
/// and the number of abscissa dimensions of its study.
struct AScriptSerie {
  VynChartSerie* serie = nullptr;
  int32_t number = 0;
  int32_t dimensions = 0;
};

/// Python's own spellings of the numbers a double may hold besides finite ones.
void WriteScriptNumber(std::ostream& os, double value) {
  if (std::isnan(value))
    os << "np.nan";
  else if (std::isinf(value))
    os << (value > 0 ? "np.inf" : "-np.inf");
  else
    detail::WriteChartNumber(os, value);
}

/// Row r of a column; 0 for the missing secondary abscissa, which the chart
/// draws at 0.
double RowValue(const AChartColumn* column, int32_t r) {
  return column ? column->Data()[static_cast<int64_t>(r) * column->stride] : 0.0;
}

/// "prefix<i>_<k> = [v,v,...]" over the rows of a column.
void WriteList(std::ostream& os, const char* prefix, int32_t i, int32_t k, const AChartColumn* column, int32_t rows) {
  os << prefix << i << '_' << k << " = [";
  for (int32_t r = 0; r < rows; ++r) {
    if (r > 0) os << ',';
    WriteScriptNumber(os, RowValue(column, r));
  }
  os << ']' << std::endl;
}

/// "prefix<i>_<k> = np.array([[..],..])": p groups of q rows; rows a grid
/// that is not complete lacks are not a number.
void WriteGrid(std::ostream& os, const char* prefix, int32_t i, int32_t k, const AChartColumn* column, int32_t rows,
               int32_t p, int32_t q) {
  os << prefix << i << '_' << k << " = np.array([";
  for (int32_t g = 0; g < p; ++g) {
    os << (g > 0 ? ",[" : "[");
    for (int32_t c = 0; c < q; ++c) {
      if (c > 0) os << ',';
      const int64_t r = static_cast<int64_t>(g) * q + c;
      WriteScriptNumber(os, r < rows ? RowValue(column, static_cast<int32_t>(r)) : std::nan(""));
    }
    os << ']';
  }
  os << "])" << std::endl;
}

/// The state counter of dimension d plus one; 1 when the folder has none.
int32_t Positions(const VynAbscissaFolder* folder, size_t d) {
  if (!folder || folder->GetStepCounters().size() <= d) return 1;
  return folder->GetStepCounters()[d] + 1;
}

void WriteLimits(std::ostream& os, const char* call, const char* first, const char* second, const VynChartAxis* axis) {
  os << "ax." << call << '(' << first;
  WriteScriptNumber(os, axis->GetMinValue());
  os << ", " << second;
  WriteScriptNumber(os, axis->GetMaxValue());
  os << ')' << std::endl;
}

void WriteTicks(std::ostream& os, char name, const VynChartAxis* axis) {
  os << name << "_majorLocator = MultipleLocator(";
  WriteScriptNumber(os, axis->GetUnit1()->GetUnitValue());
  os << ')' << std::endl;
  os << name << "_majorFormatter = ScalarFormatter()" << std::endl;
  os << "ax." << name << "axis.set_major_locator(" << name << "_majorLocator)" << std::endl;
  os << "ax." << name << "axis.set_major_formatter(" << name << "_majorFormatter)" << std::endl;
}

void Write3DAxisBlock(std::ostream& os, const VynChart& chart) {
  WriteLimits(os, "set_xlim", "", "", chart.GetAxis(0));
  WriteLimits(os, "set_ylim", "", "", chart.GetAxis(1));
  WriteLimits(os, "set_zlim", "", "", chart.GetAxis(2));
  WriteTicks(os, 'x', chart.GetAxis(0));
  WriteTicks(os, 'y', chart.GetAxis(1));
  WriteTicks(os, 'z', chart.GetAxis(2));
  os << "ax.set_frame_on(False)" << std::endl;
  // The keyword form grid(b=False) is refused by current matplotlib.
  os << "ax.grid(False)" << std::endl;
  for (char name : {'x', 'y', 'z'}) os << "ax." << name << "axis.set_pane_color((1.0,1.0,1.0,1.0))" << std::endl;
}

void Write2DAxisBlock(std::ostream& os, const VynChart& chart) {
  WriteLimits(os, "set_xlim", "left=", "right=", chart.GetAxis(0));
  WriteLimits(os, "set_ylim", "bottom=", "top=", chart.GetAxis(2));
  WriteTicks(os, 'x', chart.GetAxis(0));
  WriteTicks(os, 'y', chart.GetAxis(2));
}

void WriteGridForm(std::ostream& os, const VynChart& chart, const AScriptSerie& entry) {
  VynChartSerie& serie = *entry.serie;
  const int32_t i = entry.number;
  const int32_t rows = serie.GetRowCount();
  const int32_t p = Positions(serie.GetAbscissaFolder(0), 0);
  const int32_t q = Positions(serie.GetAbscissaFolder(1), 1);
  std::cout << "t_abs1_size: " << p << "t_abs2_size: " << q << std::flush;
  for (int32_t d = 0; d < 2; ++d)
    WriteGrid(os, "t_np_", i, d, d < serie.GetAbscissaCount() ? &serie.GetAbscissaColumn(d) : nullptr, rows, p, q);
  for (int32_t j = 0; j < serie.GetCurveCount(); ++j) WriteGrid(os, "s_np_", i, j, &serie.GetCurve(j), rows, p, q);
  for (int32_t j = 0; j < serie.GetCurveCount(); ++j)
    os << "ax.plot_wireframe(t_np_" << i << "_0, t_np_" << i << "_1, s_np_" << i << '_' << j
       << ", rstride=1, cstride=1)" << std::endl;
  Write3DAxisBlock(os, chart);
}

void WritePlaneForm(std::ostream& os, const VynChart& chart, const AScriptSerie& entry) {
  VynChartSerie& serie = *entry.serie;
  const int32_t i = entry.number;
  const AData* colours = serie.GetLines()->GetRGB()->GetData();
  for (int32_t j = 0; j < serie.GetCurveCount(); ++j) {
    os << "ax.plot(t_" << i << "_0, s_" << i << '_' << j << ", color=(";
    for (int32_t k = 0; k < 3; ++k) {
      if (k > 0) os << ',';
      const int32_t e = 3 * j + k;
      WriteScriptNumber(os, e < colours->GetNumberOfElements() ? colours->GetDoubleData()[e] : 0.0);
    }
    os << "), linewidth=1.0)" << std::endl;
  }
  Write2DAxisBlock(os, chart);
}

}  // namespace

void VynChart::WritePlotScript(std::ostream& os) {
  // Every series counts in the numbering; one that did not resolve has
  // nothing to show and is left out.
  std::vector<AScriptSerie> entries;
  int32_t number = 0;
  int32_t M = 0;
  int32_t K = 1;
  series_->ForEachSerie([&](VynChartSerie* serie) {
    const int32_t i = number++;
    if (!serie->IsResolved()) return;
    const VynAbscissaFolder* folder = serie->GetAbscissaFolder(0);
    const int32_t dimensions = folder ? static_cast<int32_t>(folder->GetAbscissaOutputs().size()) : 0;
    entries.push_back({serie, i, dimensions});
    M = std::max(M, dimensions);
    K = std::max(K, serie->GetAbscissaCount());
  });
  os << "import numpy as np" << std::endl;
  os << "import matplotlib.pyplot as plt" << std::endl;
  os << "from mpl_toolkits.mplot3d import axes3d" << std::endl;
  os << "from matplotlib.ticker import MultipleLocator, ScalarFormatter, FormatStrFormatter" << std::endl;
  for (const AScriptSerie& entry : entries) {
    VynChartSerie& serie = *entry.serie;
    const int32_t rows = serie.GetRowCount();
    for (int32_t k = 0; k < serie.GetAbscissaCount(); ++k)
      WriteList(os, "t_", entry.number, k, &serie.GetAbscissaColumn(k), rows);
    // Lines in space need a secondary abscissa: the chart draws a series
    // without one at 0.
    if (K == 2 && serie.GetAbscissaCount() == 1 && entry.dimensions != 2)
      WriteList(os, "t_", entry.number, 1, nullptr, rows);
    for (int32_t j = 0; j < serie.GetCurveCount(); ++j) WriteList(os, "s_", entry.number, j, &serie.GetCurve(j), rows);
  }
  os << "fig = plt.figure()" << std::endl;
  os << "ax = fig.add_subplot(111" << (M >= 2 || K >= 2 ? ", projection='3d'" : "") << ")" << std::endl;
  for (const AScriptSerie& entry : entries) {
    const int32_t i = entry.number;
    if (entry.dimensions == 2) {
      WriteGridForm(os, *this, entry);
    } else if (K == 2) {
      for (int32_t j = 0; j < entry.serie->GetCurveCount(); ++j)
        os << "ax.plot(t_" << i << "_0, t_" << i << "_1, s_" << i << '_' << j << ", linewidth=1.0)" << std::endl;
      Write3DAxisBlock(os, *this);
    } else {
      WritePlaneForm(os, *this, entry);
    }
  }
  os << "plt.show()" << std::endl;
}
