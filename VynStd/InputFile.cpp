/*
 * Reads a numeric text file into T and Data and fills the gaps from T0 and Data0 or by
 * extrapolation. The constructor ties the inputs to the update counter and T and Data to that
 * counter, so a change of input leads to UpdateData. A load then runs in fixed steps: read the
 * file, decide how much of it counts, size the targets if they have no shape yet, and fill them.
 * Once Data has a shape, a later load keeps it and truncates or extends the file's values to fit.
 * TFile is filled by a separate, silent reading of the same file.
 */
#include "VynStd/InputFile.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/FileMessages.h"
#include "VynScript/FileValue.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/OperationSettings.h"
#include "base/FileRead.h"

VYN_IMPLEMENT_CLASS(VynInputFile)

namespace {

using A = AMemberAttributes;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// What a missing value on a short data line becomes.
constexpr double kMissing = std::numeric_limits<double>::max();

VynSwitchVar* NewSwitch(VynFolder* owner, const char* name, TInitialisation initialisation, TEvaluationMoment moment,
                        const char* state) {
  VynSwitchVar* member = NewSwitchVarMember({owner, name, initialisation, moment});
  if (state) SetStateDefault(member, FindGlobalState(state));
  return member;
}

/// Extent i of the value's shape; -1 when open or absent.
int32_t ExtentOf(const VynValue* value, int32_t i) {
  const ADimensions* dims = value->GetData()->GetDimensions();
  return i < dims->GetDimensionCount() ? dims->GetExtents()[static_cast<size_t>(i)] : -1;
}

// An extent of 0 counts as a length, so a vector once sized to 0 is not sized again; a negative
// extent means still open.
bool HasLength(const VynValue* vector) { return ExtentOf(vector, 0) >= 0; }
bool HasShape(const VynValue* matrix) { return ExtentOf(matrix, 0) >= 0 && ExtentOf(matrix, 1) >= 0; }
// Open extents become 0 here, so that comparisons and loops treat an unsized value as an empty
// one.
int32_t RowsOf(const VynValue* matrix) { return std::max(ExtentOf(matrix, 0), 0); }
int32_t ColumnsOf(const VynValue* matrix) { return std::max(ExtentOf(matrix, 1), 0); }
int32_t CountOf(const VynValue* value) { return std::max(value->GetData()->GetDimensions()->GetElementCount(), 0); }

void SetInt(VynIntVar* value, int64_t number) { value->GetData()->SetInt(static_cast<int>(number), 0); }

/// The numbers at the start of a line (commas count as blanks), up to the
/// end or the first item that is not a number.
std::vector<double> ReadNumbers(std::string line) {
  // Works on a by-value copy of the line. "1, 2.5 abc 7" gives {1, 2.5}, a line starting with text
  // gives nothing, and "1,,2" gives {1, 2}: doubled commas do not mark a missing value.
  std::replace(line.begin(), line.end(), ',', ' ');
  std::istringstream in(line);
  std::vector<double> numbers;
  double number = 0.0;
  while (in >> number) numbers.push_back(number);
  return numbers;
}

}  // namespace

VynInputFile::VynInputFile(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynDataFileBase(owner, name, std::move(attributes)) {
  t_ = NewVectorMember({this, "T", A::Denied, A::DesignVar});
  data_ = NewMatrixMember({this, "Data", A::Denied, A::DesignVar});
  tFile_ = NewVectorMember({this, "TFile", A::Denied, A::DesignVar});
  tFileIsMonotone_ = NewSwitch(this, "TFileIsMonotoneIncreasing", A::Denied, A::DesignVar, nullptr);
  tFileNumRead_ = NewIntVarMember({this, "TFileNumRead", A::Denied, A::DesignVar});
  fileErrorContinue_ = NewSwitch(this, "FileErrorContinueOnOff", A::Optional, A::Const, "Off");
  tOnOff_ = NewSwitch(this, "TOnOff", A::Optional, A::Const, "On");
  reload_ = NewSwitch(this, "ReloadOnOff", A::Optional, A::Const, "Off");
  suppressWarnings_ = NewSwitch(this, "SuppressWarningsOnOff", A::Optional, A::Const, "Off");
  alwaysUseData0_ = NewSwitch(this, "AlwaysUseData0", A::Optional, A::DesignVar, "Off");
  t0_ = NewVectorMember({this, "T0", A::Optional, A::DesignVar});
  data0_ = NewMatrixMember({this, "Data0", A::Optional, A::DesignVar});
  nDataInFile_ = NewIntVarMember({this, "nDataInFile", A::Denied, A::DesignVar});

  // The order is inputs, then counter, then T and Data. An input left out of this list would not
  // cause a new load when it changes.
  VynIntVar* counter = GetUpdData();
  for (VynValue* input : std::initializer_list<VynValue*>{tOnOff_, reload_, t0_, data0_, alwaysUseData0_, tFile_,
                                                          tFileIsMonotone_, tFileNumRead_}) {
    counter->AddDependency(input);
  }
  tFileIsMonotone_->AddDependency(tFile_);
  tFileNumRead_->AddDependency(tFile_);
  t_->AddDependencyAndUpdateSource(counter);
  data_->AddDependencyAndUpdateSource(counter);
  // The first column is read from the file the name gives, so the name
  // comes first.
  tFile_->AddDependency(GetFileName());
  tFile_->SetUpdateFunction(this, &VynInputFile::UpdateTFile);
}

VynInputFile::~VynInputFile() = default;

// With ReloadOnOff Off this holds until the first update is counted. UpdateTFile asks the same
// question and must therefore run before the count, which the counter's dependency on TFile brings
// about.
bool VynInputFile::IsDue() const { return reload_->IsOn() || GetUpdDataCount() < 1; }

int32_t VynInputFile::FileErrorType() const { return fileErrorContinue_->IsOn() ? 4 : 5; }

void VynInputFile::Warn(const char* text) const {
  VynErrorInObject_IncompleteCppCodedError(this, text, suppressWarnings_->IsOn() ? 1 : 3).Report();
}

void VynInputFile::UpdateData() {
  if (!IsDue()) return;
  // Loading comes before the base call that counts the update. An error thrown while loading skips
  // the count, so the data stays due.
  LoadData();
  VynDataFileBase::UpdateData();
}

// ---- Reading ----

VynInputFile::TReadResult VynInputFile::ReadFile(bool quiet) const {
  // Starts with ok false, no values and valuesAfterFirst 0; an early return hands this back, and
  // ok turns true only after the last line has been read.
  TReadResult result;
  const std::string name(GetFileName()->GetData()->GetFileName(0).Str());
  const std::optional<std::string> notRegular = NonRegularFileReason(name);
  std::ifstream in;
  if (!notRegular) in.open(name, std::ios::binary);
  if (!in.is_open()) {
    if (!quiet) {
      // A missing file is only a warning when the defaults can replace it: Data0 must be defined,
      // and T0 too if the parameter is wanted. Otherwise it is a file error, printed or thrown as
      // FileErrorType says.
      const bool defaults = data0_->IsDefinedInModel() && (!tOnOff_->IsOn() || t0_->IsDefinedInModel());
      const int32_t type = defaults ? (suppressWarnings_->IsOn() ? 1 : 3) : FileErrorType();
      const std::string text =
          notRegular ? "The data file cannot be read: " + *notRegular + "." : "The data file does not exist.";
      AErrorInFile(GetFileName(), text.c_str(), 0, type).Report();
    }
    return result;
  }
  // Zero means that no data line has been met yet; the first one fixes the width for the whole
  // file.
  size_t perLine = 0;
  int32_t tooMany = 0, tooFew = 0;
  uint64_t lineNumber = 0;
  const auto report = [&](const char* text, uint64_t line) {
    if (!quiet) AErrorInFile(GetFileName(), text, line, FileErrorType()).Report();
  };
  for (std::string line; std::getline(in, line);) {
    ++lineNumber;
    std::vector<double> numbers = ReadNumbers(line);
    // Blank lines and lines starting with text are skipped anywhere in the file, not just at its
    // head. They are still counted in lineNumber, so messages give the true line.
    if (numbers.empty()) continue;
    if (perLine == 0) {
      perLine = numbers.size();
      result.values = numbers;
      result.valuesAfterFirst = static_cast<int32_t>(perLine) - 1;
      // Without the parameter a single value is a whole data line.
      if (perLine == 1 && tOnOff_->IsOn()) {
        report(
            "There appears to be no data point values in the first line containing data, only the parameter "
            "value was found.",
            lineNumber);
        return result;
      }
      continue;
    }
    if (numbers.size() > perLine) {
      ++tooMany;
      if (tooMany == 1) report("Too many values on line in data file.", lineNumber);
      if (tooMany == 2) report("Too many values on multiple lines in data file.", 0);
      numbers.resize(perLine);
    } else if (numbers.size() < perLine) {
      ++tooFew;
      if (tooFew == 1) report("Unexpected end of line in data file.", lineNumber);
      if (tooFew == 2) report("Unexpected end of multiples line in data file.", 0);
      numbers.resize(perLine, kMissing);
    }
    result.values.insert(result.values.end(), numbers.begin(), numbers.end());
  }
  result.ok = true;
  return result;
}

// ---- Loading ----

void VynInputFile::LoadData() {
  const TReadResult read = ReadFile(false);
  const int32_t perLine = read.valuesAfterFirst + 1;
  // Here rows counts data lines of the file, which become columns of Data, and perRow counts the
  // values after the first. Three lines of 4 values give 12 / 4 = 3 rows with perRow 3. If the
  // file could not be opened, perLine is 1 and the division gives 0.
  int64_t rows = static_cast<int64_t>(read.values.size()) / perLine;
  int32_t perRow = read.valuesAfterFirst;
  // T0 and Data0 both left open compare as 0 and 0 and pass.
  if (ColumnsOf(data0_) != CountOf(t0_)) {
    VynErrorInObject_IncompleteCppCodedError(data0_,
                                             "The matrix must contain the same number of columns as T0 has "
                                             "elements, i.e., the number of data and parameter values must match",
                                             5)
        .Report();
  }
  // Sampled before SizeAndFill gives Data a shape, so that both steps below agree on whether the
  // shape was already there.
  const bool hadShape = HasShape(data_);
  DecideFileUse(read, rows, perRow, hadShape);
  SizeAndFill(read, rows, perRow, hadShape);
}

void VynInputFile::DecideFileUse(const TReadResult& read, int64_t& rows, int32_t& perRow, bool hadShape) {
  const auto perLine = static_cast<size_t>(read.valuesAfterFirst + 1);
  // Without the parameter every value of a line is a row of Data.
  const int32_t fileRows = tOnOff_->IsOn() ? read.valuesAfterFirst : read.valuesAfterFirst + 1;
  if (hadShape && RowsOf(data_) != fileRows && read.ok) {
    Warn(
        "Reloading data from file, a different number of elements on data lines was found. Data in file is "
        "ignored.");
    rows = perRow = 0;
  } else if (rows == 0) {
    perRow = 0;
  } else if (read.values.size() % perLine != 0) {
    AErrorInFile(GetFileName(), "File appears to contain incomplete data lines. Data in file is ignored.", 0,
                 FileErrorType())
        .Report();
    rows = perRow = 0;
  }
  // Existing columns are kept. With 10 of them, 12 data lines lose their last 2, and 7 data lines
  // leave 3 columns to extrapolate.
  if (hadShape && rows > 0) {
    if (rows > ColumnsOf(data_))
      Warn(
          "Reloading data from file, the number of data points is greater than previously allocated. Excessive "
          "data from the file will be truncated.");
    if (rows < ColumnsOf(data_))
      Warn(
          "Reloading data from file, the number of data points is less than previously allocated. Remaining data "
          "will be filled by extrapolation.");
  }
  // Recorded before AlwaysUseData0 clears rows, so nDataInFile still tells what the file offered
  // when its data is not used.
  SetInt(nDataInFile_, rows);
  if (alwaysUseData0_->IsOn()) rows = perRow = 0;
}

void VynInputFile::SizeAndFill(const TReadResult& read, int64_t rows, int32_t perRow, bool hadShape) {
  const bool withT = tOnOff_->IsOn();
  // The larger of the two sources wins, so both fit: 5 data lines and a Data0 of 8 columns give 8
  // columns.
  const auto columns = static_cast<int32_t>(std::max<int64_t>(rows, ColumnsOf(data0_)));
  const int32_t series = std::max(perRow, RowsOf(data0_));
  if (!HasLength(t_)) {
    const int32_t length[] = {withT ? columns : 0, -2};
    t_->GetData()->SetDimensions(length);
  }
  if (!hadShape) {
    // perRow leaves out a line's first value. Without the parameter that value is data as well,
    // hence the extra row: 4 values give 3 + 1.
    const int32_t shape[] = {withT ? series : series + 1, columns, -2};
    data_->GetData()->SetDimensions(shape);
  }
  // Read back from the targets because a shape fixed earlier can differ from the one worked out
  // above. The loops below are bounded by these numbers.
  const int32_t dataColumns = ColumnsOf(data_), dataRows = RowsOf(data_), tCount = CountOf(t_);
  if (!hadShape && !alwaysUseData0_->IsOn()) {
    if (rows == 0)
      Warn("No data points found in file. Default data in 'T0' and 'Data0' is used.");
    else if (rows < dataColumns)
      Warn(
          "Loading data from file, the number of data points is less than allocated. Remaining data will be "
          "filled by extrapolation.");
  }
  // The layers go on in order: NaN everywhere, then the defaults, then the file's values over
  // them. An element that no source reaches stays NaN.
  t_->SetAllElements(kNaN);
  data_->SetAllElements(kNaN);
  double* t = t_->GetData()->GetDoubleData();
  double* data = data_->GetData()->GetDoubleData();
  if (withT && t0_->IsDefinedInModel()) {
    const double* t0 = t0_->GetData()->GetDoubleData();
    std::copy_n(t0, std::min(CountOf(t0_), tCount), t);
  }
  if (data0_->IsDefinedInModel()) {
    const double* data0 = data0_->GetData()->GetDoubleData();
    const int32_t columns0 = ColumnsOf(data0_);
    // Each matrix is indexed with its own width, since Data0 may have fewer columns than Data.
    for (int32_t k = 0; k < std::min(RowsOf(data0_), dataRows); ++k)
      for (int32_t i = 0; i < std::min(columns0, dataColumns); ++i) data[k * dataColumns + i] = data0[k * columns0 + i];
  }
  const auto used = static_cast<int32_t>(std::min<int64_t>(rows, dataColumns));
  if (used <= 0) return;
  const int32_t perLine = read.valuesAfterFirst + 1;
  // With the parameter, a line's first value is T and the rest are data.
  const int32_t first = withT ? 1 : 0;
  const int32_t count = withT ? perRow : perLine;
  for (int32_t i = 0; i < used; ++i) {
    const double* line = read.values.data() + static_cast<size_t>(i) * static_cast<size_t>(perLine);
    if (withT && i < tCount) t[i] = line[0];
    // Turns lines into columns, as Data is stored row after row. With the parameter, the lines "0
    // 10 20" and "1 11 21" give T = {0, 1} and Data rows {10, 11} and {20, 21}.
    for (int32_t k = 0; k < std::min(count, dataRows); ++k) data[k * dataColumns + i] = line[first + k];
  }
  // The last spacing of T, or 1 when one line was used. The test against tCount avoids reading a T
  // that is too short, as it is with length 0 when the parameter is off.
  const double step = used > 1 && used - 1 < tCount ? t[used - 1] - t[used - 2] : 1.0;
  // T goes on in equal steps while Data repeats its last file column. T = 0, 0.5, 1 in 5 columns
  // continues with 1.5 and 2. Defaults copied into these columns earlier are overwritten.
  for (int32_t i = used; i < dataColumns; ++i) {
    if (withT && i < tCount && used - 1 < tCount) t[i] = t[used - 1] + (i - used + 1) * step;
    for (int32_t k = 0; k < dataRows; ++k) data[k * dataColumns + i] = data[k * dataColumns + used - 1];
  }
}

// ---- The first column ----

void VynInputFile::UpdateTFile() {
  if (!IsDue() || !tOnOff_->IsOn()) return;
  // Read quietly, because LoadData reads the same file again and gives the messages.
  const TReadResult read = ReadFile(true);
  // T0 is the pattern for TFile; its values are blanked at once, so elements beyond the file's
  // last line show NaN.
  tFile_->GetData()->CopyFrom(*t0_->GetData());
  tFile_->SetAllElements(kNaN);
  if (!read.ok) {
    SetInt(tFileNumRead_, 0);
    SetStateDefault(tFileIsMonotone_, FindGlobalState("Off"));
    return;
  }
  const auto perLine = static_cast<size_t>(read.valuesAfterFirst + 1);
  const size_t lines = read.values.size() / perLine;
  double* tFile = tFile_->GetData()->GetDoubleData();
  bool increasing = true;
  for (size_t i = 0; i < lines; ++i) {
    const double value = read.values[i * perLine];
    // Lines beyond the length of TFile are not stored, but they still count in TFileNumRead and in
    // the test for increase.
    if (i < static_cast<size_t>(CountOf(tFile_))) tFile[i] = value;
    // Strict increase is asked for: 1, 2, 2 gives Off. With no line or a single one nothing is
    // compared and the result is On.
    if (i > 0 && !(value > read.values[(i - 1) * perLine])) increasing = false;
  }
  SetInt(tFileNumRead_, static_cast<int64_t>(lines));
  SetStateDefault(tFileIsMonotone_, FindGlobalState(increasing ? "On" : "Off"));
}
