// Connection strings of the six database kinds. Values are written as they
// are unless ODBC would read them differently: a value holding ";", "{" or
// "}", or with blanks at either end, goes in braces with "}" doubled.
#include "math/dataio/Database.h"

#include "math/dataio/DatabaseAccess.h"

namespace AMath::DataIO {

namespace {
// Its three characters are also the step by which MaskIn advances, so the two must change
// together.
constexpr const char* kMask = "***";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Every occurrence of piece in text replaced by the mask.
void MaskIn(std::string& text, const std::string& piece) {
  // An empty piece would match at every position, and the loop would insert masks without end.
  if (piece.empty()) return;
  // The search resumes behind the inserted mask, so a piece that occurs in the mask itself is not
  // matched again: with the piece "*", "a*b" becomes "a***b" and the search goes on at index 4.
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 3))
    text.replace(at, piece.size(), kMask);
}
}  // namespace

bool NeedsConnectionQuoting(std::string_view value) {
  // Calling front or back on an empty view is undefined, so the empty value leaves first,
  // unquoted.
  if (value.empty()) return false;
  if (IsBlank(value.front()) || IsBlank(value.back())) return true;
  return value.find_first_of(";{}") != std::string_view::npos;
}

// For example, a}b;c becomes {a}}b;c}, while abc comes back unchanged.
std::string QuoteConnectionValue(std::string_view value) {
  if (!NeedsConnectionQuoting(value)) return std::string(value);
  std::string quoted = "{";
  for (char c : value) {
    quoted += c;
    if (c == '}') quoted += '}';
  }
  return quoted + "}";
}

CDatabase::CDatabase() : access_(std::make_unique<CDatabaseMSADO>()) {}

// Defined here because the unique_ptr needs the complete CDatabaseMSADO to delete it, and the
// header only declares that type.
CDatabase::~CDatabase() = default;

// Both strings grow in step through this method; AppendPassword is the one place where they
// differ.
void CDatabase::AppendText(std::string_view text) {
  connectionString_ += text;
  maskedString_ += text;
}

void CDatabase::AppendValue(std::string_view value) { AppendText(QuoteConnectionValue(value)); }

void CDatabase::AppendPassword(std::string_view value) {
  const std::string piece = QuoteConnectionValue(value);
  connectionString_ += piece;
  // The mask is added for an empty password too, so the readable string looks the same with or
  // without one.
  maskedString_ += kMask;
  // Driver texts may quote the string back; the password is masked there too.
  if (!value.empty()) passwordPiece_ = std::string(value);
}

// Runs after successful calls as well, so "Success" replaces the text of an earlier failure.
void CDatabase::CopyMessage() {
  errorText_ = access_->GetMessage();
  MaskIn(errorText_, passwordPiece_);
}

bool CDatabase::Connect() {
  if (!access_) return false;
  const bool opened = access_->Open(connectionString_) == 1;
  CopyMessage();
  return opened;
}

bool CDatabase::Query(const std::string& sql) {
  if (!access_) return false;
  const bool done = access_->Query(sql) == 1;
  CopyMessage();
  return done;
}

// The static empty list outlives the call, so the returned reference stays valid even without an
// access object.
const std::vector<int32_t>& CDatabase::GetFieldTypes() const {
  static const std::vector<int32_t> kNone;
  return access_ ? access_->FieldTypes() : kNone;
}

void CDatabase::ClearFieldTypes() {
  if (access_) access_->FieldTypes().clear();
}

size_t CDatabase::GetColumnNullCount(int32_t index) const { return access_ ? access_->GetColumnNullCount(index) : 0; }

void CDatabase::GetColumnName(std::string& name, int32_t index) {
  if (access_) access_->GetColumnName(name, index);
}

// The index counts from 0. Only integer columns hold values here, so a column of another type
// appends nothing, as does an index out of range.
void CDatabase::GetColumnInts(std::vector<int32_t>& out, int32_t index) {
  if (!access_) return;
  access_->ReadColumnInts(out, index);
  CopyMessage();
}

void CDatabase::GetColumnDoubles(std::vector<double>& out, int32_t index) {
  if (!access_) return;
  access_->ReadColumnDoubles(out, index);
  CopyMessage();
}

void CDatabase::GetColumnStrings(std::vector<std::string>& out, int32_t index) {
  if (!access_) return;
  access_->ReadColumnStrings(out, index);
  CopyMessage();
}

CDatabaseAccess::CDatabaseAccess(std::string file, std::string password) {
  // The braces around the driver name belong to the template, so they go through AppendText;
  // AppendValue would quote them a second time.
  AppendText("Driver={Microsoft Access Driver (*.mdb)};Dbq=");
  AppendValue(file);
  AppendText("; Uid=Admin; Pwd=");
  AppendPassword(password);
  AppendText(";");
}

void CDatabase::AppendSqlServerKeys(const ASqlServerKeys& keys, std::string_view server, std::string_view database,
                                    std::string_view user, std::string_view password, bool databaseAuthentication) {
  AppendText(keys.provider);
  AppendValue(server);
  AppendText(keys.database);
  AppendValue(database);
  AppendText(keys.user);
  AppendValue(user);
  AppendText(keys.password);
  AppendPassword(password);
  // This text opens with ";" and so ends the password value. User and password keys are written in
  // either case; with database authentication on, the string stops right after the password.
  if (!databaseAuthentication) AppendText(keys.integrated);
}

CDatabaseMSSQLServer_2000::CDatabaseMSSQLServer_2000(std::string server, std::string database, std::string user,
                                                     std::string password, bool databaseAuthentication) {
  // The texts fill ASqlServerKeys by position: provider with server key, database, user, password,
  // integrated security.
  AppendSqlServerKeys(
      {"Provider=sqloledb; Data Source=", ";Initial Catalog=", ";User Id=", ";Password=", ";Integrated Security=SSPI;"},
      server, database, user, password, databaseAuthentication);
}

CDatabaseMSSQLServer_2005::CDatabaseMSSQLServer_2005(std::string server, std::string database, std::string user,
                                                     std::string password, bool databaseAuthentication) {
  AppendSqlServerKeys({"Provider=SQLNCLI; Server=", ";Database=", ";Uid=", ";Pwd=", ";Trusted_Connection=yes;"}, server,
                      database, user, password, databaseAuthentication);
}

CDatabaseMSSQLServer_2008::CDatabaseMSSQLServer_2008(std::string server, std::string database, std::string user,
                                                     std::string password, bool databaseAuthentication) {
  AppendSqlServerKeys({"Provider=SQLNCLI10; Server=", ";Database=", ";Uid=", ";Pwd=", ";Trusted_Connection=yes;"},
                      server, database, user, password, databaseAuthentication);
}

CDatabaseOracle_XE::CDatabaseOracle_XE(std::string server, std::string user, std::string password, bool client) {
  // The flag selects the driver name only; the keys that follow are the same for both.
  AppendText(client ? "Driver={Oracle in XEClient};dbq=" : "Driver={Oracle in XE};dbq=");
  AppendValue(server);
  AppendText(";Uid=");
  AppendValue(user);
  AppendText(";Pwd=");
  AppendPassword(password);
  AppendText(";");
}

CDatabaseMySQL::CDatabaseMySQL(std::string server, std::string database, std::string user, std::string password) {
  AppendText("Driver={MySQL ODBC 5.1 Driver};Server=");
  AppendValue(server);
  // The port is a fixed part of the template, so no constructor argument can change it.
  AppendText(";Port=3306;Database=");
  AppendValue(database);
  AppendText(";User=");
  AppendValue(user);
  AppendText(";Password=");
  AppendPassword(password);
  AppendText(";Option=3;");
}

}  // namespace AMath::DataIO
