// The chart's data table and plotting script, written by the class
// operations "Save data as text" and "Save plot script" after runs of the
// test time study: files against goldens in models/chart/, numbers read
// back, and each script run by matplotlib through models/chart/plot_harness.py,
// whose report must hold the recorded numbers, colours and axis limits.
// OSMIRA_WRITE_ACTUAL=1 writes what a case wrote beside its golden as .actual.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "VynScript/ClassOperationInterface.h"
#include "VynScript/ClassOperationTable.h"
#include "VynScript/ObjectDumpHost.h"
#include "VynStd/ChartAxis.h"
#include "VynStd/FnParamSupport.h"
#include "VynStd/StyleColour.h"
#include "VynStd/StyleMembers.h"
#include "base/ProgramArgParser.h"
#include "tests/VynStd/ChartTestSupport.h"
#include "tests/VynStd/PlotHarness.h"
#include "tests/support/TestSupport.h"

namespace {

using charttest::ChartTest;
using osmira::test::ReadFile;

void ExpectGolden(const std::string& text, const std::string& golden) {
  const std::string path = loadtest::ModelPath("chart/" + golden);
  if (std::getenv("OSMIRA_WRITE_ACTUAL")) std::ofstream(path + ".actual") << text;
  EXPECT_EQ(text, ReadFile(path)) << golden;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> Fields(const std::string& line, char separator) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, separator);) fields.push_back(field);
  if (!line.empty() && line.back() == separator) fields.emplace_back();
  return fields;
}

/// A dialog host that answers the file dialog with a fixed name.
class FixedDialog : public AScriptDialogHost {
 public:
  void ShowOpenFileDialog(std::string& fileName, const std::string& title, bool, const std::string&, const std::string&,
                          const std::string&, int32_t, const std::string&) override {
    asked = title;
    fileName = answer;
  }
  std::string answer;
  std::string asked;
};

class ChartOutputTest : public ChartTest {
 protected:
  void TearDown() override { SetScriptDialogHost(nullptr); }

  /// Loads the output model and runs both studies.
  void LoadAndRun() {
    ASSERT_EQ(Load("chart/output.vyn"), "") << output_;
    Run("Short");
    Run("Long");
  }

  /// The class operation with its arguments parsed from text as the
  /// console parses them: "" or the header of the thrown message.
  std::string Operate(const char* chart, const char* operation, const std::string& text) {
    UseChart(chart);
    const ClassOperationEntry* entry = chart_->FindClassOperation(ACollectedStr::Get(operation));
    if (!entry) return std::string("no operation ") + operation;
    CProgramArgParser parser;
    for (const IOsmira::ArgumentDescription& argument : entry->arguments)
      parser.AddOption(argument.shortName.CStr(), argument.longName.CStr(), argument.description.CStr(), argument.kind,
                       argument.valueName.CStr());
    const auto arguments = chart_->GetInterface()->ParseClassOperationArguments(parser, text);
    std::string header;
    printed_ = loadtest::CaptureOutput([&] {
      header = loadtest::ThrownHeader(
          [&] { chart_->DoClassOperation(ACollectedStr::Get(operation), arguments.get(), dir_.Path().c_str()); });
    });
    return header;
  }

  std::string Written(const std::string& name) { return ReadFile(dir_.Path() + "/" + name); }

  /// Runs a written script; an empty report (and a skip notice) without
  /// matplotlib.
  plotharness::PlotReport Plot(const std::string& name) {
    const std::string png = dir_.Path() + "/" + name + ".png";
    plotharness::PlotReport report = plotharness::RunScript(dir_.Path() + "/" + name, png, dir_.Path());
    EXPECT_EQ(report.error, "") << name;
    EXPECT_TRUE(std::filesystem::exists(png) && std::filesystem::file_size(png) > 0) << name;
    return report;
  }

  /// The limits of an axes must be the axis' Min and Max.
  void ExpectLimits(const std::vector<double>& limits, int32_t axis) {
    EXPECT_EQ(limits, (std::vector<double>{chart_->GetAxis(axis)->GetMinValue(), chart_->GetAxis(axis)->GetMaxValue()}))
        << "axis " << axis;
  }

  std::vector<double> Curve(const char* serie, int32_t c) { return ColumnValues(Serie(serie)->GetCurve(c)); }
  std::vector<double> Abscissa(const char* serie, int32_t k) {
    return ColumnValues(Serie(serie)->GetAbscissaColumn(k));
  }

  osmira::test::TempDir dir_;
  std::string printed_;
};

// ---- The data table ----

TEST_F(ChartOutputTest, TableOfTwoSeriesOfThreeAndFiveRows) {
  LoadAndRun();
  ASSERT_EQ(Operate("Table", "Save data as text", "--file=table.txt -s \";\""), "") << printed_;
  const std::string text = Written("table.txt");
  // The series that selects nothing has neither columns nor a title.
  ExpectGolden(text, "table.txt");
  const std::vector<std::string> lines = Lines(text);
  ASSERT_EQ(lines.size(), 8u);
  // Every field of a row is 22 characters wide; rows 3 and 4 of the first
  // series are blank fields; every number reads back as recorded.
  const std::vector<double> columns[] = {Abscissa("A", 0), Curve("A", 0), Abscissa("B", 0), Curve("B", 0)};
  for (size_t r = 0; r < 5; ++r) {
    const std::vector<std::string> fields = Fields(lines[3 + r], ';');
    ASSERT_EQ(fields.size(), 4u) << lines[3 + r];
    for (size_t k = 0; k < 4; ++k) {
      EXPECT_EQ(fields[k].size(), 22u) << r << " " << k;
      if (r >= columns[k].size()) {
        EXPECT_EQ(fields[k], std::string(22, ' '));
        continue;
      }
      const double expected = columns[k][r];
      EXPECT_NEAR(std::strtod(fields[k].c_str(), nullptr), expected, 1e-15 * std::fabs(expected)) << r << " " << k;
    }
  }
}

TEST_F(ChartOutputTest, TableSeparatorIsATabUnlessGiven) {
  LoadAndRun();
  struct Case {
    const char* chart;
    const char* arguments;
    const char* expected;
  } cases[] = {
      // A chart without series: three empty lines.
      {"Empty", "--file=empty.txt -s \";\"", "\n\n\n"},
      {"Plane", "--file=plane.txt",
       "A\t\t\nAXIS0\tOUTPUT\tOUTPUT\nMain.Short.Output.Abscissa.t\tMain.Short.Output.pair\tMain.Short.Output.pair\n"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Operate(c.chart, "Save data as text", c.arguments), "") << printed_;
    const std::string name = Fields(c.arguments, ' ')[0].substr(7);
    EXPECT_EQ(Written(name).substr(0, std::string(c.expected).size()), c.expected) << c.chart;
  }
}

TEST_F(ChartOutputTest, TableIsTheSameWhateverTheStreamAndTheUserLocale) {
  LoadAndRun();
  UseChart("Table");
  ASSERT_EQ(Refresh(), "");
  // A stream left in fixed notation still gets scientific numbers (the
  // flags together would mean hexadecimal ones), and a user locale the
  // system lacks measures the blank field in the classic one.
  const char* previous = std::getenv("LC_ALL");
  const std::string kept = previous ? previous : "";
  setenv("LC_ALL", "xx_NOWHERE.UTF-8", 1);
  std::ostringstream table;
  table << std::fixed;
  EXPECT_NO_THROW(chart_->WriteDataAsText(table, ";", true));
  if (previous)
    setenv("LC_ALL", kept.c_str(), 1);
  else
    unsetenv("LC_ALL");
  EXPECT_EQ(table.str(), ReadFile(loadtest::ModelPath("chart/table.txt")));
}

// ---- The plotting script ----

TEST_F(ChartOutputTest, ScriptsOfThePlaneFormsMatchTheirGoldensAndPlotTheRecordedData) {
  LoadAndRun();
  const char* charts[] = {"Empty", "Plane", "Two"};
  const std::string unavailable = plotharness::Unavailable();
  for (const char* chart : charts) {
    const std::string name = std::string("plot_") + chart + ".py";
    ASSERT_EQ(Operate(chart, "Save plot script", "--file=" + name), "") << printed_;
    ExpectGolden(Written(name), name + ".golden");
  }
  if (!unavailable.empty()) GTEST_SKIP() << unavailable;

  UseChart("Empty");
  plotharness::PlotReport report = Plot("plot_Empty.py");
  ASSERT_EQ(report.axes.size(), 1u);
  EXPECT_TRUE(report.axes[0].lines.empty());

  UseChart("Plane");
  report = Plot("plot_Plane.py");
  ASSERT_EQ(report.axes.size(), 1u);
  const plotharness::PlotAxes& plane = report.axes[0];
  EXPECT_TRUE(plane.zlim.empty());
  ASSERT_EQ(plane.lines.size(), 2u);
  const double* colours = Serie("A")->GetLines()->GetRGB()->GetData()->GetDoubleData();
  for (int32_t j = 0; j < 2; ++j) {
    EXPECT_EQ(plane.lines[j].x, Abscissa("A", 0));
    EXPECT_EQ(plane.lines[j].y, Curve("A", j));
    EXPECT_EQ(plane.lines[j].color, (std::array<double, 3>{colours[3 * j], colours[3 * j + 1], colours[3 * j + 2]}));
  }
  ExpectLimits(plane.xlim, 0);
  ExpectLimits(plane.ylim, 2);

  UseChart("Two");
  report = Plot("plot_Two.py");
  ASSERT_EQ(report.axes.size(), 1u);
  const plotharness::PlotAxes& two = report.axes[0];
  ASSERT_EQ(two.lines.size(), 2u);
  EXPECT_EQ(two.lines[0].x, Abscissa("A", 0));
  EXPECT_EQ(two.lines[0].y, Curve("A", 0));
  EXPECT_EQ(two.lines[1].x, Abscissa("B", 0));
  EXPECT_EQ(two.lines[1].y, Curve("B", 0));
  ExpectLimits(two.xlim, 0);
  ExpectLimits(two.ylim, 2);
}

TEST_F(ChartOutputTest, SecondAbscissaGivesLinesInSpaceAndASeriesWithoutOneLiesAtZero) {
  LoadAndRun();
  ASSERT_EQ(Operate("Space", "Save plot script", "--file=plot_Space.py"), "") << printed_;
  ExpectGolden(Written("plot_Space.py"), "plot_Space.py.golden");
  const std::string unavailable = plotharness::Unavailable();
  if (!unavailable.empty()) GTEST_SKIP() << unavailable;
  const plotharness::PlotReport report = Plot("plot_Space.py");
  ASSERT_EQ(report.axes.size(), 1u);
  const plotharness::PlotAxes& space = report.axes[0];
  ASSERT_EQ(space.lines.size(), 2u);
  EXPECT_EQ(space.lines[0].x, Abscissa("A", 0));
  EXPECT_EQ(space.lines[0].y, Abscissa("A", 1));
  EXPECT_EQ(space.lines[0].z, Curve("A", 0));
  EXPECT_EQ(space.lines[1].x, Abscissa("B", 0));
  EXPECT_EQ(space.lines[1].y, std::vector<double>(3, 0.0));
  EXPECT_EQ(space.lines[1].z, Curve("B", 0));
  ExpectLimits(space.xlim, 0);
  ExpectLimits(space.ylim, 1);
  ExpectLimits(space.zlim, 2);
}

TEST_F(ChartOutputTest, GridOfTwoAbscissaDimensionsGivesAWireframe) {
  LoadAndRun();
  MakeGridStudy("Grid", 3, 4);  // state counters 2 and 3
  UseChart("Grid");
  SetText(Serie("A")->GetValue(), "Main.Grid.Output.z");
  ASSERT_EQ(Operate("Grid", "Save plot script", "--file=plot_Grid.py"), "") << printed_;
  EXPECT_NE(printed_.find("t_abs1_size: 3t_abs2_size: 4"), std::string::npos) << printed_;
  ExpectGolden(Written("plot_Grid.py"), "plot_Grid.py.golden");
  const std::string unavailable = plotharness::Unavailable();
  if (!unavailable.empty()) GTEST_SKIP() << unavailable;
  const plotharness::PlotReport report = Plot("plot_Grid.py");
  ASSERT_EQ(report.axes.size(), 1u);
  const plotharness::PlotAxes& grid = report.axes[0];
  // Every recorded point (t, p, z) is a point of the wireframe.
  const std::vector<double> t = Abscissa("A", 0);
  const std::vector<double> p = Abscissa("A", 1);
  const std::vector<double> z = Curve("A", 0);
  ASSERT_EQ(z.size(), 12u);
  for (size_t r = 0; r < z.size(); ++r)
    EXPECT_NE(std::find(grid.wireframe.begin(), grid.wireframe.end(), std::array<double, 3>{t[r], p[r], z[r]}),
              grid.wireframe.end())
        << r;
  ExpectLimits(grid.xlim, 0);
  ExpectLimits(grid.ylim, 1);
  ExpectLimits(grid.zlim, 2);
}

TEST_F(ChartOutputTest, IncompleteGridIsPaddedAndNonFiniteNumbersAreNumpys) {
  LoadAndRun();
  VynTimeStudy* study = MakeGridStudy("Grid", 3, 4);
  UseChart("Grid");
  SetText(Serie("A")->GetValue(), "Main.Grid.Output.z");
  ASSERT_EQ(Refresh(), "");
  // Counters past the recorded rows: 3 x 6 positions over 12 rows.
  study->GetOutput()->GetAbscissa()->SetStepCounter(1, 5);
  double* z = Serie("A")->GetValueOutputs()[0]->GetData()->GetDoubleData();
  z[1] = HUGE_VAL;
  z[2] = -HUGE_VAL;
  z[3] = std::nan("");
  std::ostringstream script;
  script.precision(17);
  printed_ = loadtest::CaptureOutput([&] { chart_->WritePlotScript(script); });
  EXPECT_EQ(printed_, "t_abs1_size: 3t_abs2_size: 6");
  const std::vector<std::string> lines = Lines(script.str());
  const std::string zLine =
      "s_np_0_0 = np.array([[0,np.inf,-np.inf,np.nan,100,101],[102,103,200,201,202,203],"
      "[np.nan,np.nan,np.nan,np.nan,np.nan,np.nan]])";
  EXPECT_NE(std::find(lines.begin(), lines.end(), zLine), lines.end()) << script.str();
  const std::string unavailable = plotharness::Unavailable();
  if (!unavailable.empty()) GTEST_SKIP() << unavailable;
  std::ofstream(dir_.Path() + "/padded.py") << script.str();
  Plot("padded.py");
}

// ---- The operations ----

TEST_F(ChartOutputTest, OperationsAskForAFileAndReportWhatTheyCannotDo) {
  LoadAndRun();
  FixedDialog dialog;
  SetScriptDialogHost(&dialog);
  // Without a file name the dialog gives it; an empty answer cancels.
  dialog.answer = dir_.Path() + "/asked.py";
  ASSERT_EQ(Operate("Plane", "Save plot script", ""), "") << printed_;
  EXPECT_EQ(dialog.asked, "Saving chart plot script...");
  EXPECT_EQ(Written("asked.py").substr(0, 18), "import numpy as np");
  dialog.answer.clear();
  ASSERT_EQ(Operate("Plane", "Save data as text", ""), "") << printed_;
  EXPECT_NE(printed_.find("...saving canceled"), std::string::npos) << printed_;

  struct Case {
    const char* operation;
    const char* arguments;
    const char* selection;  // Plane's series A Value, null: as loaded
    const char* header;     // what the thrown message's header holds
  } cases[] = {
      {"Save data as text", "--file=missing/table.txt", nullptr, "missing/table.txt :  Failed to save values"},
      {"Save plot script", "--file=missing/plot.py", nullptr, "missing/plot.py :  Failed to save values"},
      // The refresh reports a selection that finds nothing before any file.
      {"Save plot script", "--file=bad.py", "Main.Short.Output.none", "Value selection gave no values."},
  };
  for (const Case& c : cases) {
    if (c.selection) SetText(Serie("A")->GetValue(), c.selection);
    const std::string header = Operate("Plane", c.operation, c.arguments);
    EXPECT_NE(header.find("ERROR"), std::string::npos) << c.arguments << ": " << header;
    EXPECT_NE(header.find(c.header), std::string::npos) << c.arguments << ": " << header;
  }
  EXPECT_FALSE(std::filesystem::exists(dir_.Path() + "/bad.py"));
}

TEST_F(ChartOutputTest, ChartWithoutRecordedDataKeepsItsRangeOverEverySave) {
  // Loaded, not run: the chart has no recorded data and shows the range its
  // axes hold after the load, widened once by the margin.
  ASSERT_EQ(Load("chart/output.vyn"), "") << output_;
  UseChart("Plane");
  VynChartAxis* value = chart_->GetAxis(2);
  const double a = value->GetMinValue();
  const double b = value->GetMaxValue();
  ASSERT_LT(a, b);
  const double margin = fnparam::FloatOf(value->GetMargin(), 0.0);
  ASSERT_GT(margin, 0.0);
  const double low = a - (b - a) * margin;
  const double high = b + (b - a) * margin;
  for (const char* operation : {"Save plot script", "Save data as text"}) {
    SCOPED_TRACE(operation);
    std::string first;
    for (int save = 0; save < 3; ++save) {
      const std::string name = "kept_" + std::to_string(save) + ".txt";
      ASSERT_EQ(Operate("Plane", operation, "--file=" + name), "") << printed_;
      EXPECT_FALSE(chart_->HasData());
      EXPECT_NEAR(value->GetMinValue(), low, 1e-12) << "save " << save;
      EXPECT_NEAR(value->GetMaxValue(), high, 1e-12) << "save " << save;
      // Two files saved from one state are the same.
      if (save == 0) first = Written(name);
      EXPECT_EQ(Written(name), first) << "save " << save;
    }
  }
}

}  // namespace
