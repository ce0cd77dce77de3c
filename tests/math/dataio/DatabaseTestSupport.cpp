/*
 * Registers the SQLite driver for unixODBC through files in a test folder and environment
 * variables, then builds database files through the ordinary connection class. The registry must
 * be in place before a database is made. Both steps return failure as text and success as an empty
 * string.
 */
#include "tests/math/dataio/DatabaseTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "math/dataio/Database.h"

namespace dbtest {

std::string PrepareDriverRegistry(const std::string& folder) {
  const std::string driver = OSMIRA_SQLITE_ODBC_DRIVER;
  if (driver.empty() || !std::filesystem::exists(driver))
    return "the SQLite ODBC driver (libsqliteodbc) is not installed";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/odbcinst.ini")
      << "[MySQL ODBC 5.1 Driver]\nDescription=SQLite3 for tests\nDriver=" << driver << "\n";
  // An empty data source list, so that ODBCINI names a file that exists.
  std::ofstream(folder + "/odbc.ini") << "";
  setenv("ODBCSYSINI", folder.c_str(), 1);
  // A bare file name: the driver manager looks for it inside the ODBCSYSINI folder.
  setenv("ODBCINSTINI", "odbcinst.ini", 1);
  setenv("ODBCINI", (folder + "/odbc.ini").c_str(), 1);
  return {};
}

std::string MakeDatabase(const std::string& file, const std::vector<std::string>& statements) {
  std::filesystem::remove(file);
  AMath::DataIO::CDatabaseMySQL database("", file, "", "");
  if (!database.Connect()) return database.GetErrorText();
  for (const std::string& sql : statements)
    if (!database.Query(sql)) return sql + ": " + database.GetErrorText();
  return {};
}

std::string ScratchFolder(const std::string& name) {
  const std::string folder = std::filesystem::current_path().string() + "/" + name;
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace dbtest
