// A chart's recorded data as a fixed-width text table, and the two class
// operations that save the table and the plotting script to a file.
#include <algorithm>
#include <fstream>
#include <locale>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "VynScript/ClassOperationTable.h"
#include "VynScript/FileMessages.h"
#include "VynScript/FileValue.h"
#include "VynScript/ObjectDumpHost.h"
#include "VynScript/ObjectNames.h"
#include "VynStd/Chart.h"
#include "VynStd/ChartNumberText.h"
#include "base/InitRegistration.h"
#include "base/LogStream.h"

namespace {

constexpr const char* kChartFileNotWritten = "Failed to save values to file. The file could not be opened for writing.";
// Upper limit for the blank field, however wide the locale makes the probe number.
constexpr size_t kLongestBlankField = 84;

/// The user's default locale; the classic one when the environment names
/// a locale the system does not have.
std::locale UserLocale() {
  try {
    return std::locale("");
  } catch (const std::runtime_error&) {
    return std::locale::classic();
  }
}

/// As many blanks as a number field of the table takes, plus the blank
/// that stands in front of numbers that are not negative.
std::string BlankField(bool useUserLocale) {
  // Measures the width by formatting a sample with the table's own settings. In the classic locale
  // 1000.0 becomes 1.000000000000000e+03, which is 21 characters, so the field is 22 blanks. The
  // format and precision must match those set in WriteDataAsText, or padded columns no longer line
  // up.
  std::ostringstream probe;
  if (useUserLocale) probe.imbue(UserLocale());
  probe.setf(std::ios::scientific, std::ios::floatfield);
  probe.precision(15);
  probe << 1000.0;
  return std::string(std::min(probe.str().size() + 1, kLongestBlankField), ' ');
}

/// Writes the separator after every column of a line but the last.
class AColumnWriter {
 public:
  // Keeps the separator's pointer and not its text, so the string must outlive the writer. A null
  // separator acts as an empty one.
  AColumnWriter(std::ostream& os, const char* separator, int64_t columns)
      : os_(os), separator_(separator ? separator : ""), columns_(columns) {}
  void EndColumn() {
    // With three columns, separators follow columns 0 and 1 and none follows column 2. This holds
    // only if each line calls EndColumn exactly as often as the total given to the constructor.
    if (column_ != columns_ - 1) os_ << separator_;
    ++column_;
  }
  void EndLine() {
    os_ << std::endl;
    column_ = 0;
  }

 private:
  std::ostream& os_;
  const char* separator_;
  int64_t columns_;
  int64_t column_ = 0;
};

void WriteHeaderLines(std::ostream& os, AColumnWriter& line, const std::vector<VynChartSerie*>& series) {
  for (VynChartSerie* serie : series) {
    os << VynChartSerie::TextOf(serie->GetTitle());
    // The title stands in the first column of its series, and the remaining calls leave the other
    // columns empty. A series with one abscissa and two curves ends three columns, so the next
    // title starts above its own series.
    for (int32_t k = 0; k < serie->GetAbscissaCount() + serie->GetCurveCount(); ++k) line.EndColumn();
  }
  line.EndLine();
  for (VynChartSerie* serie : series) {
    for (int32_t k = 0; k < serie->GetAbscissaCount(); ++k) {
      os << "AXIS" << k;
      line.EndColumn();
    }
    for (int32_t c = 0; c < serie->GetCurveCount(); ++c) {
      os << "OUTPUT";
      line.EndColumn();
    }
  }
  line.EndLine();
  for (VynChartSerie* serie : series) {
    for (int32_t k = 0; k < serie->GetAbscissaCount(); ++k) {
      os << serie->GetAbscissaColumn(k).name;
      line.EndColumn();
    }
    for (int32_t c = 0; c < serie->GetCurveCount(); ++c) {
      os << serie->GetCurve(c).name;
      line.EndColumn();
    }
  }
  line.EndLine();
}

void WriteNumber(std::ostream& os, double value) {
  // The blank takes the place of a minus sign and keeps the digits aligned. The negated test also
  // gives NaN the blank, which value >= 0.0 would not.
  if (!(value < 0.0)) os << ' ';
  detail::WriteChartNumber(os, value);
}

void WriteColumnValue(std::ostream& os, const AChartColumn& column, int32_t row) {
  WriteNumber(os, column.Data()[static_cast<int64_t>(row) * column.stride]);
}

}  // namespace

void VynChart::WriteDataAsText(std::ostream& os, const char* separator, bool useUserLocale) {
  // useUserLocale affects only the width of the blanks; the numbers follow the locale already set
  // on the stream.
  const std::string blank = BlankField(useUserLocale);
  // A series that did not resolve has no columns, and no title either.
  std::vector<VynChartSerie*> series;
  int64_t columns = 0;
  int32_t rows = 0;
  // The column total must be known before the first line is written, because the line writer uses
  // it to recognise the last column. The header and all rows go through this same list, so they
  // agree on the columns.
  series_->ForEachSerie([&](VynChartSerie* serie) {
    if (!serie->IsResolved()) return;
    series.push_back(serie);
    columns += serie->GetAbscissaCount() + serie->GetCurveCount();
    rows = std::max(rows, serie->GetRowCount());
  });
  AColumnWriter line(os, separator, columns);
  WriteHeaderLines(os, line, series);
  // Set after the header and left on the stream when the method returns.
  os.setf(std::ios::scientific, std::ios::floatfield);
  os.precision(15);
  for (int32_t r = 0; r < rows; ++r) {
    for (VynChartSerie* serie : series) {
      // Series may differ in length: the table is as long as the longest, and the shorter ones are
      // filled with blanks so that later columns keep their place.
      const bool recorded = r < serie->GetRowCount();
      for (int32_t k = 0; k < serie->GetAbscissaCount(); ++k) {
        if (recorded)
          WriteColumnValue(os, serie->GetAbscissaColumn(k), r);
        else
          os << blank;
        line.EndColumn();
      }
      for (int32_t c = 0; c < serie->GetCurveCount(); ++c) {
        if (recorded)
          WriteColumnValue(os, serie->GetCurve(c), r);
        else
          os << blank;
        line.EndColumn();
      }
    }
    line.EndLine();
  }
}

// ---- Class operations ----

namespace {

/// Refreshes the chart so that the file shows the last run, asks for a file
/// name without one, and writes the file in the classic locale.
template <class Write>
void SaveChartFile(VynChart& chart, const char* path, const char* title, const char* filter, Write write) {
  LogLine(LogChan::SYSTEM.Info, GetCompleteName(&chart) + " :  " + title);
  chart.Update();
  chart.UpdateLayout();
  std::string name = path ? path : "";
  if (name.empty()) GetScriptDialogHost().ShowOpenFileDialog(name, title, false, "", "", title, 0, filter);
  // Still empty after the dialog means that no file was chosen. This ends the save without an
  // error, before any file is touched.
  if (name.empty()) {
    LogLine(LogChan::SYSTEM.Info, "...saving canceled");
    return;
  }
  VynFileVar* target = NewTempFileVar(name);
  const std::string local(target->GetData()->GetFileName(0).Str());
  bool written = false;
  {
    // Binary mode keeps line ends as written on every platform, and trunc discards an existing
    // file's contents.
    std::ofstream file(local, std::ios::binary | std::ios::trunc);
    if (file.is_open()) {
      // Gives a decimal point whatever the user's settings are, and lets WriteChartNumber use its
      // direct conversion, which requires the classic locale.
      file.imbue(std::locale::classic());
      try {
        write(file);
      } catch (...) {
        DeleteTempFileVar(target, false);
        throw;
      }
      // Closing flushes the last buffered output, so a full disk may show up only here. The state
      // is therefore read after the close.
      file.close();
      written = !file.fail();
    }
  }
  if (!written) {
    DeleteTempFileVar(target, false);
    // Reports the name that was asked for and not the local one the data was written to.
    AErrorInFile(name.c_str(), kChartFileNotWritten, 0, false).Raise();
  }
  DeleteTempFileVar(target, true);
}

}  // namespace

void VynChart::DoSaveDataAsText(const char* path, const char* separator) {
  // A null separator becomes a tab, while an empty string is kept and joins the columns without a
  // separator.
  const std::string columnSeparator = separator ? separator : "\t";
  SaveChartFile(*this, path, "Saving chart data as text...", "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||",
                [&](std::ostream& os) { WriteDataAsText(os, columnSeparator.c_str(), false); });
}

void VynChart::DoSavePlotScript(const char* path) {
  SaveChartFile(*this, path, "Saving chart plot script...", "Python Files (*.py)|*.py|All Files (*.*)|*.*||",
                [&](std::ostream& os) {
                  // Seventeen digits: Python reads every double back exactly.
                  os.precision(17);
                  WritePlotScript(os);
                });
}

namespace {

VynChart& ChartOf(VynObject& object, const ACollectedStr& operation) {
  auto* chart = dynamic_cast<VynChart*>(&object);
  if (!chart) ThrowWrongClass(operation);
  return *chart;
}

void OnSaveDataAsText(VynObject& object, const ACollectedStr& name, const IOsmira::ArgumentList* arguments,
                      const char* context) {
  std::string path;
  std::string separator = "\t";
  // The tab stays in place when no separator argument is given. An empty path is passed on as well
  // and leads to the file dialog in SaveChartFile.
  GetOperationArgument(arguments, 0, context, path);
  GetOperationArgument(arguments, 1, nullptr, separator);
  ChartOf(object, name).DoSaveDataAsText(path.c_str(), separator.c_str());
}

void OnSavePlotScript(VynObject& object, const ACollectedStr& name, const IOsmira::ArgumentList* arguments,
                      const char* context) {
  std::string path;
  GetOperationArgument(arguments, 0, context, path);
  ChartOf(object, name).DoSavePlotScript(path.c_str());
}

void RegisterChartClassOperations() {
  // Static, because the operation entries keep the addresses of these objects after this function
  // has returned.
  static const CDoClassOperationFunction saveText(OnSaveDataAsText);
  static const CDoClassOperationFunction saveScript(OnSavePlotScript);
  RegisterClassOperations(
      "VynChart",
      {MakeClassOperationEntry("Save data as text", &saveText,
                               {{"f", "file", "Path of text file", 1, "text-file"},
                                {"s", "separator", "Column separator (a tab when not given)", 1, "separator"}}),
       MakeClassOperationEntry("Save plot script", &saveScript,
                               {{"f", "file", "Path of Python script file", 1, "script-file"}})});
}

// After the object model's own tables (priority 110).
const AInitRegistration kChartOperationsRegistered(RegisterChartClassOperations, 115);

}  // namespace
