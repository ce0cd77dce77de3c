#pragma once
/// A model's input of database tables: while the model is constructed, the
/// object connects to the database its members describe, runs its SQL
/// commands and places every result column as a constant value in a folder
/// of its own, before the model's identifiers are linked.

#include <cstdint>
#include <memory>

#include "VynModelLib/ModelLibClasses.h"
#include "VynModelLib/ModelLibEnums.h"
#include "VynStd/DataFileBase.h"

class VynString;
class VynStringVar;
class VynSwitchVar;

namespace AMath::DataIO {
class CDatabase;
}

class VynInputDB : public VynDataFileBase {
  VYN_RUNTIME_CLASS(VynInputDB)

  VynInputDB(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynInputDB() override;

  /// Evaluates the members now, connects, reads every command's result and
  /// closes the connection again.
  void AfterCreate() override;
  /// Connects; a failed connection or an unsupported kind is reported and
  /// stops the load. Unless connectOnly, creates ConnectString and runs the
  /// commands.
  void Connect(bool connectOnly);
  /// Creates "Data" and one result folder per command; a failing command is
  /// printed and the next one runs.
  void RunSQLCommands();

 private:
  std::unique_ptr<AMath::DataIO::CDatabase> MakeConnection() const;
  /// The result columns of the last query as values of folder; sql names
  /// the query in warnings.
  void ReadColumns(VynFolder* folder, const char* sql);
  /// The first file name of FileName, or "".
  std::string FileNameText() const;

  VynDBType* databaseType_ = nullptr;
  VynStringVar* serverName_ = nullptr;
  VynStringVar* databaseName_ = nullptr;
  VynStringVar* userName_ = nullptr;
  VynStringVar* password_ = nullptr;
  VynSwitchVar* windowsAuthentication_ = nullptr;
  VynSwitchVar* oracleClientAccess_ = nullptr;
  VynString* sqlCommand_ = nullptr;
  VynString* sqlCommandTag_ = nullptr;
  std::unique_ptr<AMath::DataIO::CDatabase> database_;
  TEvaluationMoment moment_ = AMemberAttributes::SysConst;
};
