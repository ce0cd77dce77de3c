#pragma once
/// The table writer of a study's recorded values: a text table (optional
/// header section, separated rows) or an XML document holding an HTML-style
/// table, chosen by "Format". Its value list is rebuilt by every Prepare
/// from the study's abscissa, the values declared inside the file, "Values"
/// and "Search". The header switches are the folder "Header".

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <unordered_set>
#include <vector>

#include "VynStd/OutputFileBase.h"
#include "VynStd/StyleFolder.h"

class VynIntVar;
class VynObjectPtrArray;
class VynStringArray;
class VynStringVar;
class VynSwitchVar;

/// The header switches of an output file's text form.
class VynOutputFileHeaderFormat : public VynStyle {
  VYN_RUNTIME_CLASS(VynOutputFileHeaderFormat)

  VynOutputFileHeaderFormat(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes,
                            bool mostDerived = true);
  ~VynOutputFileHeaderFormat() override;

  VynSwitchVar* GetTitleSection() const { return titleSection_; }
  VynSwitchVar* GetConstSection() const { return constSection_; }
  VynSwitchVar* GetConstSectionSaveOptions() const { return constSectionSaveOptions_; }
  VynSwitchVar* GetVarSection() const { return varSection_; }
  VynSwitchVar* GetColumnNames() const { return columnNames_; }
  VynStringVar* GetLinePrefix() const { return linePrefix_; }
  VynSwitchVar* GetShortenNames() const { return shortenNames_; }
  VynStringVar* GetColumnIDString() const { return columnIDString_; }

 private:
  VynSwitchVar* titleSection_;
  VynSwitchVar* constSection_;
  VynSwitchVar* constSectionSaveOptions_;
  VynSwitchVar* varSection_;
  VynSwitchVar* columnNames_;
  VynStringVar* linePrefix_;
  VynSwitchVar* shortenNames_;
  VynStringVar* columnIDString_;
};

/// The output table writer.
class VynOutputFile : public VynOutputFileBase {
  VYN_RUNTIME_CLASS(VynOutputFile)

  /// A function of one number, applied to one element of a column.
  using Transform = std::function<double(double)>;

  VynOutputFile(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynOutputFile() override;

  /// Rebuilds the value list, the names and the format settings of a run.
  void Prepare(VynStudy* study, VynOperation* operation) override;
  void WriteHeader(std::ostream& os) override;
  void WriteRow(std::ostream& os) override;
  /// Text form: nothing; XML form: closes the table and the document. Both
  /// then commit the file name's content (an XML node it selects).
  void WriteEnd(std::ostream& os) override;

  /// Fills the constants and the columns (abscissa, values inside the file,
  /// "Values", "Search").
  virtual void BuildValueList(VynStudy* study, VynOperation* operation);
  /// A recorded float becomes a column (a recorded copy: the value it
  /// records, after a warning); an option member is dropped when the header
  /// leaves options out; everything else becomes a constant.
  void AddValue(VynValue* value);

  const std::vector<VynValue*>& GetConstants() const { return constants_; }
  const std::vector<VynValue*>& GetColumns() const { return columns_; }
  /// Full names (complete names, element positions appended).
  const std::vector<std::string>& GetColumnNames() const { return columnNames_; }
  const std::vector<std::string>& GetConstantNames() const { return constantNames_; }
  const std::vector<std::string>& GetShortColumnNames() const { return shortColumnNames_; }
  const std::vector<std::string>& GetShortConstantNames() const { return shortConstantNames_; }
  /// Per column: empty, or one transform per element.
  std::vector<std::vector<Transform>>& UpdTransforms() { return transforms_; }
  bool IsXml() const { return xml_; }

  VynObjectPtrArray* GetValues() const { return values_; }
  VynStringArray* GetSearch() const { return search_; }
  VynIntVar* GetFormat() const { return format_; }
  VynStringVar* GetSepSign() const { return sepSign_; }
  VynSwitchVar* GetSepSpaceAuto() const { return sepSpaceAuto_; }
  VynStringVar* GetLineSepSign() const { return lineSepSign_; }
  VynOutputFileHeaderFormat* GetHeader() const { return header_; }
  VynSwitchVar* GetSuppressTimeColumn() const { return suppressTimeColumn_; }

 protected:
  /// Appends a column directly (abscissa values).
  void AddColumn(VynValue* value) { columns_.push_back(value); }
  void WriteTextHeader(std::ostream& os) const;
  void WriteXmlHeader(std::ostream& os) const;
  /// The text of one constant: its data in the model's value notation.
  std::string GetConstantText(const VynValue& value) const;

 private:
  void BuildNames();
  void WriteColumnValues(std::ostream& os, const VynValue& column, size_t columnIndex, bool& first) const;

  VynObjectPtrArray* values_;
  VynStringArray* search_;
  VynIntVar* format_;
  VynStringVar* sepSign_;
  VynSwitchVar* sepSpaceAuto_;
  VynStringVar* lineSepSign_;
  VynOutputFileHeaderFormat* header_;
  VynSwitchVar* deprecatedSaveOptions_;
  VynSwitchVar* suppressTimeColumn_;

  std::vector<VynValue*> constants_;
  std::vector<VynValue*> columns_;
  std::vector<std::string> columnNames_;
  std::vector<std::string> constantNames_;
  std::vector<std::string> shortColumnNames_;
  std::vector<std::string> shortConstantNames_;
  std::unordered_set<const VynValue*> optionMembers_;
  std::vector<std::vector<Transform>> transforms_;
  bool xml_ = false;
  std::string separator_;
  std::string lineSeparator_;
  bool autoSpacing_ = false;
  std::string linePrefix_;
};

/// The names without the dotted components common to all of them: a
/// component position below the smallest component count is common when
/// every name holds the same component there; each name keeps its other
/// components joined by dots. One name alone shortens to "".
std::vector<std::string> ShortenNames(const std::vector<std::string>& names);
