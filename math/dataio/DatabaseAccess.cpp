// The access object over the ODBC driver manager: a connection without
// prompt, one statement per SQL text, and the whole result fetched into
// memory column by column in the form its type code reads.
#include "math/dataio/DatabaseAccess.h"

#include <sql.h>
#include <sqlext.h>

#include <cinttypes>
#include <cstdio>
#include <limits>

#include "math/dataio/Database.h"

namespace AMath::DataIO {

namespace {
// The message holds at most this many characters.
constexpr size_t kMessageSize = 500;

// The code chosen here also decides how FetchAll reads the column: small and plain integers as
// ints, single and double as doubles, the two character kinds as text. For every other code, such
// as dates, bigint or numeric, the column keeps its name and type but gets no values.
int32_t FieldTypeOf(SQLSMALLINT sqlType) {
  switch (sqlType) {
    case SQL_SMALLINT:
    case SQL_TINYINT:
      return kFieldSmallInt;
    case SQL_INTEGER:
      return kFieldInteger;
    case SQL_REAL:
      return kFieldSingle;
    case SQL_FLOAT:
    case SQL_DOUBLE:
      return kFieldDouble;
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
      return kFieldVarChar;
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
      return kFieldVarWChar;
    case SQL_BIGINT:
      return kFieldBigInt;
    case SQL_BIT:
      return kFieldBoolean;
    case SQL_NUMERIC:
    case SQL_DECIMAL:
      return kFieldNumeric;
    // The date, time and timestamp cases list both the ODBC 3 codes and the older ODBC 2 ones,
    // since a driver may report either.
    case SQL_TYPE_DATE:
    case SQL_DATE:
      return kFieldDBDate;
    case SQL_TYPE_TIME:
    case SQL_TIME:
      return kFieldDBTime;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
      return kFieldDBTimeStamp;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
      return kFieldBinary;
    default:
      return kFieldEmpty;
  }
}

bool Succeeded(SQLRETURN result) { return result == SQL_SUCCESS || result == SQL_SUCCESS_WITH_INFO; }

// The text of a character column, read in pieces so any length fits.
bool ReadText(SQLHSTMT statement, SQLUSMALLINT column, std::string& text) {
  text.clear();
  char buffer[4096];
  for (;;) {
    SQLLEN length = 0;
    const SQLRETURN result = SQLGetData(statement, column, SQL_C_CHAR, buffer, sizeof buffer, &length);
    if (result == SQL_NO_DATA) return true;
    if (!Succeeded(result)) return false;
    if (length == SQL_NULL_DATA) return true;
    // SQLGetData ends each piece with a NUL, so a full buffer carries 4095 characters of text.
    const size_t room = sizeof buffer - 1;
    // The reported length is what remained before this call. A text of 5000 characters reports
    // 5000 and yields 4095, then reports 905 and ends the loop. SQL_NO_TOTAL is negative and must
    // be tested before the cast to an unsigned size.
    const bool more = length == SQL_NO_TOTAL || static_cast<size_t>(length) > room;
    text.append(buffer, more ? room : static_cast<size_t>(length));
    if (!more) return true;
  }
}
}  // namespace

// Kept out of the header so that users of the class need no ODBC headers. The connected flag is
// separate from the handle because an allocated connection handle may not be open.
struct CDatabaseMSADO::Handles {
  SQLHENV environment = SQL_NULL_HENV;
  SQLHDBC connection = SQL_NULL_HDBC;
  bool connected = false;
};

// Splits the leading bracketed prefixes off as the source: "[A][B]no table" gives source "[A][B]"
// and description "no table". A bracket that is never closed ends the prefix and stays in the
// description; an empty part reads "(null)".
std::string FormatDatabaseError(int32_t nativeError, const std::string& state, const std::string& text) {
  size_t end = 0;
  while (end < text.size() && text[end] == '[') {
    const size_t close = text.find(']', end);
    if (close == std::string::npos) break;
    end = close + 1;
  }
  // Going through uint32_t prints negative codes as their 32-bit pattern: -1 gives ffffffff, 1045
  // gives 00000415.
  char code[32];
  std::snprintf(code, sizeof code, "%08" PRIx32, static_cast<uint32_t>(nativeError));
  const std::string source = end > 0 ? text.substr(0, end) : "(null)";
  const std::string description = end < text.size() ? text.substr(end) : "(null)";
  std::string message = std::string("Error:\nCode = ") + code +
                        "\nCode meaning = " + (state.empty() ? "(null)" : state) + "\nSource = " + source +
                        "\nDescription = " + description;
  if (message.size() > kMessageSize - 1) message.resize(kMessageSize - 1);
  return message;
}

CDatabaseMSADO::CDatabaseMSADO() : handles_(std::make_unique<Handles>()) {}

// ODBC requires this order: disconnect, free the connection, then free the environment it was
// allocated from.
CDatabaseMSADO::~CDatabaseMSADO() {
  Close();
  if (handles_->connection != SQL_NULL_HDBC) SQLFreeHandle(SQL_HANDLE_DBC, handles_->connection);
  if (handles_->environment != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, handles_->environment);
}

// Takes the first diagnostic record only. The handle must be the one the failed call worked on, or
// its parent when an allocation failed, because ODBC stores the records per handle.
void CDatabaseMSADO::SetDiagnostics(int16_t handleType, void* handle) {
  SQLCHAR state[SQL_SQLSTATE_SIZE + 1] = {0};
  SQLINTEGER native = 0;
  SQLCHAR text[SQL_MAX_MESSAGE_LENGTH] = {0};
  SQLSMALLINT length = 0;
  if (handle && Succeeded(SQLGetDiagRec(handleType, handle, 1, state, &native, text, sizeof text, &length))) {
    message_ = FormatDatabaseError(native, reinterpret_cast<const char*>(state), reinterpret_cast<const char*>(text));
  } else {
    message_ = FormatDatabaseError(0, "", "");
  }
}

int32_t CDatabaseMSADO::Open(const std::string& connectionString) {
  // Ends an earlier connection and drops its result; the environment and connection handles stay
  // allocated and are used again below.
  Close();
  Handles& h = *handles_;
  if (h.environment == SQL_NULL_HENV) {
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h.environment))) {
      h.environment = SQL_NULL_HENV;
      message_ = FormatDatabaseError(0, "", "[ODBC]The driver manager could not be started");
      return kFieldEmpty;
    }
    // The version must be set before a connection handle can be allocated from this environment.
    SQLSetEnvAttr(h.environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  }
  if (h.connection == SQL_NULL_HDBC && !Succeeded(SQLAllocHandle(SQL_HANDLE_DBC, h.environment, &h.connection))) {
    h.connection = SQL_NULL_HDBC;
    SetDiagnostics(SQL_HANDLE_ENV, h.environment);
    return 0;
  }
  // The ODBC call takes a pointer to non-const characters, so it gets a local copy.
  std::string text = connectionString;
  const SQLRETURN result =
      SQLDriverConnect(h.connection, nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                       static_cast<SQLSMALLINT>(text.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
  if (!Succeeded(result)) {
    SetDiagnostics(SQL_HANDLE_DBC, h.connection);
    return 0;
  }
  h.connected = true;
  message_ = "Success";
  return 1;
}

// Clears the previous result first, so after a failure no old rows can be taken for the new ones.
int32_t CDatabaseMSADO::Execute(const std::string& sql) {
  columns_.clear();
  rows_ = 0;
  if (!handles_->connected) {
    message_ = "Invalid Record";
    return 0;
  }
  SQLHSTMT statement = SQL_NULL_HSTMT;
  if (!Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, handles_->connection, &statement))) {
    SetDiagnostics(SQL_HANDLE_DBC, handles_->connection);
    return 0;
  }
  std::string text = sql;
  SQLRETURN result =
      SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(text.data()), static_cast<SQLINTEGER>(text.size()));
  // SQL_NO_DATA is what an update or delete that touched no row returns, and it counts as success.
  const bool done = (Succeeded(result) || result == SQL_NO_DATA) && FetchAll(statement);
  // Must come before the statement is freed, since its diagnostic records go with it.
  if (!done) SetDiagnostics(SQL_HANDLE_STMT, statement);
  SQLFreeHandle(SQL_HANDLE_STMT, statement);
  if (!done) {
    columns_.clear();
    rows_ = 0;
    return 0;
  }
  message_ = "Success";
  return 1;
}

// Describes the columns, then reads row by row. Each row adds exactly one element to the vector
// matching the column's type, so element i belongs to row i. A failure may leave a partial row
// behind, which Execute discards.
bool CDatabaseMSADO::FetchAll(void* handle) {
  SQLHSTMT statement = handle;
  SQLSMALLINT count = 0;
  if (!Succeeded(SQLNumResultCols(statement, &count))) return false;
  columns_.resize(count);
  for (SQLSMALLINT c = 0; c < count; ++c) {
    SQLCHAR name[256] = {0};
    SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    // ODBC numbers result columns from 1, columns_ from 0.
    if (!Succeeded(SQLDescribeCol(statement, c + 1, name, sizeof name, &nameLength, &type, &size, &digits, &nullable)))
      return false;
    columns_[c].name = reinterpret_cast<const char*>(name);
    columns_[c].type = FieldTypeOf(type);
  }
  // A statement without a result set, such as an insert, has no cursor, and fetching from it would
  // fail.
  if (count == 0) return true;
  for (;;) {
    const SQLRETURN fetched = SQLFetch(statement);
    if (fetched == SQL_NO_DATA) return true;
    if (!Succeeded(fetched)) return false;
    // Columns are read in ascending order, which is the only order each ODBC driver must support
    // for SQLGetData.
    for (SQLSMALLINT c = 0; c < count; ++c) {
      ADatabaseColumn& column = columns_[c];
      SQLLEN indicator = 0;
      SQLRETURN read = SQL_SUCCESS;
      if (column.type == kFieldSmallInt || column.type == kFieldInteger) {
        SQLINTEGER number = 0;
        read = SQLGetData(statement, c + 1, SQL_C_SLONG, &number, sizeof number, &indicator);
        column.ints.push_back(indicator == SQL_NULL_DATA ? 0 : number);
        // A stored 0 and a NULL look alike among the integers, so the count is what tells them
        // apart.
        if (indicator == SQL_NULL_DATA) ++column.nulls;
      } else if (column.type == kFieldSingle || column.type == kFieldDouble) {
        SQLDOUBLE number = 0;
        read = SQLGetData(statement, c + 1, SQL_C_DOUBLE, &number, sizeof number, &indicator);
        column.doubles.push_back(indicator == SQL_NULL_DATA ? std::numeric_limits<double>::quiet_NaN() : number);
      } else if (column.type == kFieldVarChar || column.type == kFieldVarWChar) {
        column.strings.emplace_back();
        if (!ReadText(statement, c + 1, column.strings.back())) return false;
      }
      if (!Succeeded(read)) return false;
    }
    ++rows_;
  }
}

// Types are appended behind those of earlier queries, and neither Execute nor Close clears them;
// the caller empties the list when it wants one result's types alone.
int32_t CDatabaseMSADO::Query(const std::string& sql) {
  sql_ = sql;
  if (Execute(sql) != 1) return 0;
  for (const ADatabaseColumn& column : columns_) fieldTypes_.push_back(column.type);
  return 1;
}

void CDatabaseMSADO::ReadColumnInts(std::vector<int32_t>& out, int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= columns_.size()) return;
  out.insert(out.end(), columns_[index].ints.begin(), columns_[index].ints.end());
}

void CDatabaseMSADO::ReadColumnDoubles(std::vector<double>& out, int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= columns_.size()) return;
  out.insert(out.end(), columns_[index].doubles.begin(), columns_[index].doubles.end());
}

void CDatabaseMSADO::ReadColumnStrings(std::vector<std::string>& out, int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= columns_.size()) return;
  out.insert(out.end(), columns_[index].strings.begin(), columns_[index].strings.end());
}

size_t CDatabaseMSADO::GetColumnNullCount(int32_t index) const {
  return index >= 0 && static_cast<size_t>(index) < columns_.size() ? columns_[index].nulls : 0;
}

void CDatabaseMSADO::GetColumnName(std::string& name, int32_t index) {
  // An index out of range overwrites the name with the empty text, unlike the column readers,
  // which leave their output as it was.
  name = index >= 0 && static_cast<size_t>(index) < columns_.size() ? columns_[index].name : std::string();
}

// Drops the fetched result even when nothing is connected; the return value tells whether a
// connection was open.
bool CDatabaseMSADO::Close() {
  columns_.clear();
  rows_ = 0;
  if (!handles_->connected) return false;
  SQLDisconnect(handles_->connection);
  handles_->connected = false;
  return true;
}

}  // namespace AMath::DataIO
