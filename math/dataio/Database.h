#pragma once
/// Database connections of six kinds: each kind builds its connection
/// string, and the access object behind every connection reaches the
/// database through the ODBC driver manager (unixODBC). The driver names
/// registered with the manager decide which database a kind reaches.
///
/// The full string, password included, is kept private and only handed to
/// the driver manager; everything a caller can read (the connection string,
/// error texts) carries "***" in place of the password.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "math/dataio/C3DRecord.h"

namespace AMath::DataIO {

class CDatabaseMSADO;

/// Column type codes of a query result, as the database input tells them
/// apart; any other code marks a column it skips.
enum TDatabaseFieldType : int32_t {
  kFieldEmpty = 0,
  kFieldSmallInt = 2,
  kFieldInteger = 3,
  kFieldSingle = 4,
  kFieldDouble = 5,
  kFieldDate = 7,
  kFieldBoolean = 11,
  kFieldBigInt = 20,
  kFieldBinary = 128,
  kFieldNumeric = 131,
  kFieldDBDate = 133,
  kFieldDBTime = 134,
  kFieldDBTimeStamp = 135,
  kFieldVarChar = 200,
  kFieldVarWChar = 202,
};

/// One database connection of some kind.
class CDatabase : public CMathDataObject {
 public:
  ~CDatabase() override;
  CDatabase(const CDatabase&) = delete;
  CDatabase& operator=(const CDatabase&) = delete;

  /// The display name of the database kind.
  virtual std::string GetName() const = 0;

  /// Opens the connection; on failure the error text says why.
  bool Connect();
  /// Runs one SQL text and appends the type code of each result column to
  /// the field-type list; on failure the error text says why.
  bool Query(const std::string& sql);
  const std::vector<int32_t>& GetFieldTypes() const;
  void ClearFieldTypes();
  /// The field name of column index of the last result ("" past the end).
  void GetColumnName(std::string& name, int32_t index);
  /// The rows of column index of the last result whose field was NULL.
  size_t GetColumnNullCount(int32_t index) const;
  /// Append one element per row of the last result; NULL reads as 0, NaN
  /// or the empty text.
  void GetColumnInts(std::vector<int32_t>& out, int32_t index);
  void GetColumnDoubles(std::vector<double>& out, int32_t index);
  void GetColumnStrings(std::vector<std::string>& out, int32_t index);

  /// The connection string with the password value replaced by "***".
  const std::string& GetConnectionString() const { return maskedString_; }
  const std::string& GetErrorText() const { return errorText_; }

 protected:
  CDatabase();
  /// Template text, appended as it is.
  void AppendText(std::string_view text);
  /// A value of a key, quoted as ODBC defines when it needs it.
  void AppendValue(std::string_view value);
  /// The password value: in full for the driver, as "***" for everyone else.
  void AppendPassword(std::string_view value);

  /// The key texts of the SQL Server strings, which differ only in them.
  struct ASqlServerKeys {
    const char* provider;
    const char* database;
    const char* user;
    const char* password;
    const char* integrated;
  };
  /// provider server database user password, then the integrated-security
  /// text when database authentication is off.
  void AppendSqlServerKeys(const ASqlServerKeys& keys, std::string_view server, std::string_view database,
                           std::string_view user, std::string_view password, bool databaseAuthentication);

 private:
  void CopyMessage();

  std::unique_ptr<CDatabaseMSADO> access_;
  std::string errorText_;
  std::string connectionString_;
  std::string maskedString_;
  /// The password as written into the full string, to be masked in texts
  /// that come back from the driver.
  std::string passwordPiece_;
};

/// An MS Access database file.
class CDatabaseAccess : public CDatabase {
 public:
  CDatabaseAccess(std::string file, std::string password);
  std::string GetName() const override { return "MS ACCESS"; }
};

/// Connection string of the SQL Server kinds: the common key order, the
/// integrated-security text added when database authentication is off.
class CDatabaseMSSQLServer_2000 : public CDatabase {
 public:
  CDatabaseMSSQLServer_2000(std::string server, std::string database, std::string user, std::string password,
                            bool databaseAuthentication);
  std::string GetName() const override { return "MS SQLServer 2000"; }
};

class CDatabaseMSSQLServer_2005 : public CDatabase {
 public:
  CDatabaseMSSQLServer_2005(std::string server, std::string database, std::string user, std::string password,
                            bool databaseAuthentication);
  std::string GetName() const override { return "MS SQLServer 2005"; }
};

class CDatabaseMSSQLServer_2008 : public CDatabase {
 public:
  CDatabaseMSSQLServer_2008(std::string server, std::string database, std::string user, std::string password,
                            bool databaseAuthentication);
  std::string GetName() const override { return "MS SQLServer 2008"; }
};

class CDatabaseOracle_XE : public CDatabase {
 public:
  CDatabaseOracle_XE(std::string server, std::string user, std::string password, bool client);
  std::string GetName() const override { return "OracleXE"; }
};

class CDatabaseMySQL : public CDatabase {
 public:
  CDatabaseMySQL(std::string server, std::string database, std::string user, std::string password);
  std::string GetName() const override { return "MySQL"; }
};

/// Whether a connection-string value must be written in braces: it holds
/// ";", "{" or "}", or begins or ends with a blank.
bool NeedsConnectionQuoting(std::string_view value);
/// The value in braces with every "}" doubled, when it needs them; else as it is.
std::string QuoteConnectionValue(std::string_view value);

}  // namespace AMath::DataIO
