// Reading database tables into the model under construction. The
// connection string shown in the model carries "***" for the password; the
// full one only reaches the driver manager.
#include "VynModelLib/VynInputDB.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "VynModelLib/StudyDataMessages.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/FileValue.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueBasic.h"
#include "VynScript/VynValueClasses.h"
#include "math/dataio/Database.h"

// While the model is constructed, the connection settings are evaluated, a database is opened,
// each SQL command is run and the result columns are copied into constant members, after which the
// connection is dropped. AfterCreate drives this: Connect obtains a driver object from
// MakeConnection and opens it, RunSQLCommands makes one folder per command below Data, and
// ReadColumns fills it. They share database_, which is set only between Connect and the reset that
// follows, and moment_, which every created member takes as its evaluation moment. Connection
// failures raise an error, while a failed query is reported on SQLCommand.
VYN_IMPLEMENT_CLASS(VynInputDB)

namespace {
using M = AMemberAttributes;
using namespace AMath::DataIO;

constexpr const char* kErrorPrefix = "Database error string:\n";
constexpr const char* kUnsupported =
    "Unsupported database type. VynInputDB supports DatabaseType of: MS_SQLServer_2008, MS_SQLServer_2005, "
    "MS_SQLServer_2000, MySQL, OracleXE, MS_Access";

// The VynDBType states by value.
enum : int32_t { kSql2008 = 0, kSql2005 = 1, kSql2000 = 2, kAccess = 3, kMySQL = 4, kOracle = 5, kOracleXE = 6 };

// Never returns. Connect relies on that: it uses database_ right after the null check, with no
// return in between.
[[noreturn]] void ThrowConnectionError(const VynObject* owner, const std::string& explanation) {
  const AErrorInDBConnection message(owner, (kErrorPrefix + explanation).c_str());
  message.Raise();
}

std::string TextOf(const VynString* value) { return value->GetText(); }

// A member created from the database: Denied, so no model assigns it.
AMemberAttributes CreatedAttributes(TEvaluationMoment moment) {
  return AMemberAttributes(M::Denied, moment, M::Normal);
}

// The members are created Denied, so a model can read the imported values but not assign them.
template <class T>
T* NewDataMember(VynFolder* folder, const std::string& name, TEvaluationMoment moment) {
  return NewMember<T>(folder, ACollectedStr::Get(name), CreatedAttributes(moment));
}
}  // namespace

// Only the type and the commands are obligatory, because the type decides which other settings
// count: Access takes the file name and password, Oracle XE the server, user and password but no
// database name.
VynInputDB::VynInputDB(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynDataFileBase(owner, name, std::move(attributes)) {
  databaseType_ = NewMember<VynDBType>({this, "DatabaseType", M::Obligatory, M::Const});
  serverName_ = NewStringVarMember({this, "ServerName", M::Optional, M::Const});
  databaseName_ = NewStringVarMember({this, "DatabaseName", M::Optional, M::Const});
  userName_ = NewStringVarMember({this, "UserName", M::Optional, M::Const});
  password_ = NewStringVarMember({this, "Password", M::Optional, M::Const});
  windowsAuthentication_ = NewSwitchVarMember({this, "WindowsAuthentication", M::Optional, M::Const});
  oracleClientAccess_ = NewSwitchVarMember({this, "OracleClientAccess", M::Optional, M::Const});
  sqlCommand_ = NewMember<VynString>({this, "SQLCommand", M::Obligatory, M::Const});
  sqlCommandTag_ = NewMember<VynString>({this, "SQLCommandTag", M::Optional, M::Const});
}

VynInputDB::~VynInputDB() = default;

// moment_ is set first because Connect creates members with it. All settings are evaluated before
// Connect, since MakeConnection reads their values directly.
void VynInputDB::AfterCreate() {
  VynDataFileBase::AfterCreate();
  moment_ = M::Const;
  databaseType_->EvaluatePreprocVar();
  // A server database has no file, so the file name that the base class provides must not be
  // demanded from the model.
  GetFileName()->GetMemberAttributes().SetInitialisation(M::Optional);
  for (VynValue* member :
       std::initializer_list<VynValue*>{GetFileName(), serverName_, databaseName_, userName_, password_,
                                        windowsAuthentication_, oracleClientAccess_, sqlCommand_, sqlCommandTag_})
    member->EvaluatePreprocVar();
  Connect(false);
  // The values have been copied into members by now, so the connection is not held open for the
  // life of the model.
  database_.reset();
}

// Only the first file name counts; with none the text is empty, which Connect treats as nothing to
// check on disk.
std::string VynInputDB::FileNameText() const {
  AFileData* files = GetFileName()->GetData();
  return files->GetNumberOfElements() > 0 ? std::string(files->GetFileName(0).Str()) : "";
}

// Creates the driver object without opening it; Connect does that. The full password is handed
// over here.
std::unique_ptr<CDatabase> VynInputDB::MakeConnection() const {
  const std::string server = TextOf(serverName_), database = TextOf(databaseName_), user = TextOf(userName_),
                    password = TextOf(password_);
  AFileData* files = GetFileName()->GetData();
  const std::string file = files->GetNumberOfElements() > 0 ? std::string(files->GetFileName(0).Str()) : "";
  // The switch asks for Windows authentication while the SQL Server classes take the opposite, so
  // a switch value of 0 gives true.
  const bool databaseAuthentication = windowsAuthentication_->GetValue() == 0;
  const bool oracleClient = oracleClientAccess_->IsOn();
  switch (databaseType_->GetValue()) {
    case kSql2008:
      return std::make_unique<CDatabaseMSSQLServer_2008>(server, database, user, password, databaseAuthentication);
    case kSql2005:
      return std::make_unique<CDatabaseMSSQLServer_2005>(server, database, user, password, databaseAuthentication);
    case kSql2000:
      return std::make_unique<CDatabaseMSSQLServer_2000>(server, database, user, password, databaseAuthentication);
    case kMySQL:
      return std::make_unique<CDatabaseMySQL>(server, database, user, password);
    case kOracleXE:
      return std::make_unique<CDatabaseOracle_XE>(server, user, password, oracleClient);
    case kAccess:
      return std::make_unique<CDatabaseAccess>(file, password);
    // kOracle has a state value but no case of its own, so it ends here too. Connect turns the
    // null result into the message listing the supported types.
    default:
      return nullptr;
  }
}

// With connectOnly the connection is left open in database_ and no member is created; otherwise
// the connection string and the query results are added to the model.
void VynInputDB::Connect(bool connectOnly) {
  database_ = MakeConnection();
  if (!database_) ThrowConnectionError(this, kUnsupported);
  // A file database's driver makes a missing file, empty, where a misspelled
  // name points: the file must be there before the connection, or the one
  // the connection made is taken away again and the connection refused.
  std::error_code error;
  const std::string name = databaseType_->GetValue() == kAccess ? FileNameText() : TextOf(databaseName_);
  // Must be asked before Connect, which may itself create the file. An empty name counts as
  // existing, so the check after the connection is skipped for it.
  const bool existed = name.empty() || std::filesystem::exists(name, error);
  if (!database_->Connect()) {
    // The text is copied out first, because the reset on the next line destroys the object that
    // supplies it.
    const std::string reason = database_->GetErrorText();
    database_.reset();
    ThrowConnectionError(this, reason);
  }
  // All three conditions are needed: the file was absent before, is a regular file now and has no
  // content. For a server, DatabaseName is normally no path to a file, so the second one fails and
  // nothing is removed.
  if (!existed && std::filesystem::is_regular_file(name, error) && std::filesystem::file_size(name, error) == 0) {
    // The connection is released before the file is removed, since an open file may refuse
    // deletion.
    database_.reset();
    std::filesystem::remove(name, error);
    ThrowConnectionError(this, "The database file '" + name + "' does not exist; a file database is opened, not made.");
  }
  if (connectOnly) return;
  VynStringVar* connectString = NewDataMember<VynStringVar>(this, "ConnectString", moment_);
  connectString->GetData()->SetString(database_->GetConnectionString().c_str(), 0);
  RunSQLCommands();
}

// Commands run in order, each with a folder of its own, so columns of the same name from different
// commands do not collide.
void VynInputDB::RunSQLCommands() {
  VynFolder* data = NewDataMember<VynFolder>(this, "Data", moment_);
  const AData* commands = sqlCommand_->GetData();
  const AData* tags = sqlCommandTag_->GetData();
  for (int32_t j = 0; j < commands->GetNumberOfElements(); ++j) {
    const char* sql = "";
    commands->GetString(sql, j);
    // A null tag means none was given for this command. With two commands and the single tag
    // "Runs", the folders are "Runs" and "Data1".
    const char* tag = nullptr;
    if (j < tags->GetNumberOfElements()) tags->GetString(tag, j);
    const std::string name = tag ? std::string(tag) : "Data" + std::to_string(j);
    VynFolder* folder = NewDataMember<VynFolder>(data, name, moment_);
    // The folder already exists at this point, so a failed query leaves it without columns.
    if (!database_->Query(sql)) {
      AErrorInDBQuery(sqlCommand_, sql, (kErrorPrefix + database_->GetErrorText()).c_str(), 4).Report();
    } else {
      ReadColumns(folder, sql);
    }
    // The field types belong to one query; clearing them keeps them from mixing with those of the
    // next command.
    database_->ClearFieldTypes();
  }
}

namespace {
// Fetches the whole column just to count it, by the same type groups as ReadColumns. It serves
// only the message about a column left out.
size_t RowCount(CDatabase& database, int32_t index, int32_t type) {
  if (type == kFieldSmallInt || type == kFieldInteger) {
    std::vector<int32_t> rows;
    database.GetColumnInts(rows, index);
    return rows.size();
  }
  if (type == kFieldSingle || type == kFieldDouble) {
    std::vector<double> rows;
    database.GetColumnDoubles(rows, index);
    return rows.size();
  }
  std::vector<std::string> rows;
  database.GetColumnStrings(rows, index);
  return rows.size();
}
}  // namespace

// The position in the type list is also the column index used to fetch name, values and null
// count. Each value is copied into the model, so nothing here refers to the database afterwards.
void VynInputDB::ReadColumns(VynFolder* folder, const char* sql) {
  const std::vector<int32_t> types = database_->GetFieldTypes();
  for (size_t k = 0; k < types.size(); ++k) {
    const int32_t index = static_cast<int32_t>(k);
    std::string name;
    database_->GetColumnName(name, index);
    // A second column of the same name would shadow the first; it is left
    // out, and said so.
    if (folder->FindMemberByName(ACollectedStr::Get(name))) {
      const std::string text = "The result holds a second column named '" + name + "'; it is left out (" +
                               std::to_string(RowCount(*database_, index, types[k])) + " rows).";
      AErrorInDBQuery(sqlCommand_, sql, text.c_str(), 3).Report();
      continue;
    }
    if (types[k] == kFieldSmallInt || types[k] == kFieldInteger) {
      std::vector<int32_t> rows;
      database_->GetColumnInts(rows, index);
      // An integer has no way to show NULL, so the count is reported to let the user tell a
      // missing value from a real 0.
      if (const size_t nulls = database_->GetColumnNullCount(index)) {
        const std::string text = "Column '" + name + "' holds NULL in " + std::to_string(nulls) + " of " +
                                 std::to_string(rows.size()) + " rows; they read as 0.";
        AErrorInDBQuery(sqlCommand_, sql, text.c_str(), 3).Report();
      }
      AData* values = NewDataMember<VynInt>(folder, name, moment_)->GetData();
      // The member is sized before the copy, which writes through a bare pointer and cannot grow
      // it. A result without rows gives a member with no elements.
      values->SetScalarCount(static_cast<int32_t>(rows.size()));
      std::copy(rows.begin(), rows.end(), values->GetIntData());
    } else if (types[k] == kFieldSingle || types[k] == kFieldDouble) {
      std::vector<double> rows;
      database_->GetColumnDoubles(rows, index);
      AData* values = NewDataMember<VynFloat>(folder, name, moment_)->GetData();
      values->SetScalarCount(static_cast<int32_t>(rows.size()));
      std::copy(rows.begin(), rows.end(), values->GetDoubleData());
    } else if (types[k] == kFieldVarChar || types[k] == kFieldVarWChar) {
      std::vector<std::string> rows;
      database_->GetColumnStrings(rows, index);
      AData* values = NewDataMember<VynString>(folder, name, moment_)->GetData();
      values->SetScalarCount(static_cast<int32_t>(rows.size()));
      // Texts go in one at a time through SetString, unlike the numbers, which are copied as a
      // block.
      for (size_t r = 0; r < rows.size(); ++r) values->SetString(rows[r].c_str(), static_cast<int32_t>(r));
    }
  }
}
