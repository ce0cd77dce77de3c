#pragma once
// Test databases without a server: an SQLite file reached through the SQLite
// ODBC driver, which a test-local odbcinst.ini registers under the driver
// name of the MySQL kind. No system file is read or changed.

#include <string>
#include <vector>

namespace dbtest {

// Writes odbcinst.ini into folder and points the driver manager at it; must
// run before the first connection of the process. Returns why the database
// tests cannot run ("" when they can).
std::string PrepareDriverRegistry(const std::string& folder);

// Creates the SQLite file (replacing an older one) and runs every statement
// on it; "" on success, else the driver's error text.
std::string MakeDatabase(const std::string& file, const std::vector<std::string>& statements);

// A scratch folder of the test binary below the build tree, made when absent.
std::string ScratchFolder(const std::string& name);

}  // namespace dbtest
