#pragma once
/// The access object behind a database connection: one ODBC connection and
/// the whole result of the last SQL text, fetched into memory so that every
/// column read starts at the first row.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "math/dataio/C3DRecord.h"

namespace AMath::DataIO {

/// One column of a fetched result, stored in the form its type code reads.
struct ADatabaseColumn {
  std::string name;
  int32_t type = 0;
  std::vector<int32_t> ints;
  std::vector<double> doubles;
  std::vector<std::string> strings;
  /// Rows whose field was NULL.
  size_t nulls = 0;
};

class CDatabaseMSADO : public CMathDataObject {
 public:
  CDatabaseMSADO();
  ~CDatabaseMSADO() override;
  CDatabaseMSADO(const CDatabaseMSADO&) = delete;
  CDatabaseMSADO& operator=(const CDatabaseMSADO&) = delete;

  /// 1 when connected, else 0 with the driver manager's diagnostics in the
  /// message. The driver is never allowed to prompt.
  int32_t Open(const std::string& connectionString);
  /// Executes the text and fetches its whole result; 1 or 0.
  int32_t Execute(const std::string& sql);
  /// Execute, then appends one type code per result column.
  int32_t Query(const std::string& sql);
  void ReadColumnInts(std::vector<int32_t>& out, int32_t index);
  void ReadColumnDoubles(std::vector<double>& out, int32_t index);
  void ReadColumnStrings(std::vector<std::string>& out, int32_t index);
  void GetColumnName(std::string& name, int32_t index);
  /// The rows of column index whose field was NULL (0 past the end).
  size_t GetColumnNullCount(int32_t index) const;
  /// Releases the statement and the connection; false when none was open.
  bool Close();

  const std::string& GetMessage() const { return message_; }
  std::vector<int32_t>& FieldTypes() { return fieldTypes_; }
  size_t RowCount() const { return rows_; }

 private:
  struct Handles;
  bool FetchAll(void* statement);
  void SetDiagnostics(int16_t handleType, void* handle);

  std::unique_ptr<Handles> handles_;
  std::string message_;
  std::string sql_;
  std::vector<int32_t> fieldTypes_;
  std::vector<ADatabaseColumn> columns_;
  size_t rows_ = 0;
};

/// The message of one diagnostic record, laid out as the connection's
/// error text: "Error:\n", "Code = " the native error as eight lower-case
/// hexadecimal digits, "Code meaning = " the SQLSTATE, "Source = " the
/// leading bracketed components of the text and "Description = " the rest.
std::string FormatDatabaseError(int32_t nativeError, const std::string& state, const std::string& text);

}  // namespace AMath::DataIO
