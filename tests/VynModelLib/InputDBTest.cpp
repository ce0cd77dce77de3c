// Models reading database tables while they are constructed, on an SQLite
// file the suite makes and reaches through a test-local driver registry:
// the result folders and typed columns, a failing command, the unsupported
// and unregistered kinds, and the password kept out of every output.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "VynScript/ObjectDump.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"
#include "tests/math/dataio/DatabaseTestSupport.h"

namespace {

class InputDBTest : public modellibtest::ModelLibModelTest {
 protected:
  static void SetUpTestSuite() {
    ModelLibModelTest::SetUpTestSuite();
    skip_ = dbtest::PrepareDriverRegistry(dbtest::ScratchFolder("database_registry"));
    if (!skip_.empty()) return;
    dbtest::ScratchFolder("database_test_files");
    made_ = dbtest::MakeDatabase(
        "database_test_files/model.sqlite",
        {"CREATE TABLE t (id INTEGER, ratio DOUBLE, label VARCHAR(10), day DATE)",
         "INSERT INTO t VALUES (3, 0.25, 'c', '2020-01-01')", "INSERT INTO t VALUES (1, -1e-300, 'a b', '2020-01-02')",
         "INSERT INTO t VALUES (2, 7.5, '', '2020-01-03')", "CREATE TABLE u (id INTEGER, v INTEGER)",
         "INSERT INTO u VALUES (1, NULL)", "INSERT INTO u VALUES (2, 5)"});
  }
  void SetUp() override {
    if (!skip_.empty()) GTEST_SKIP() << skip_;
    ASSERT_EQ(made_, "");
  }
  std::string Dump(const char* path) {
    std::ostringstream out;
    PrintDeclaration(*Main().FindObject(path), out, 0, AObjectPrintOptions::DumpAllPreset());
    return out.str();
  }

  static std::string skip_, made_;
};
std::string InputDBTest::skip_, InputDBTest::made_;

TEST_F(InputDBTest, CommandsFillTaggedAndNumberedFoldersWithTypedColumns) {
  ASSERT_EQ(Load("database/input_db.vyn"), "") << output_;
  EXPECT_EQ(DataAt("Db.Data.First.id"), "VynInt[3] {1, 2, 3}");
  EXPECT_EQ(DataAt("Db.Data.First.ratio"), "VynFloat[3] {-1e-300, 7.5, 0.25}");
  EXPECT_EQ(DataAt("Db.Data.First.label"), "VynString[3] {\"a b\", \"\", \"c\"}");
  EXPECT_EQ(Main().FindObject("Db.Data.First.day"), nullptr) << "a DATE column is skipped";
  EXPECT_EQ(DataAt("Second"), "VynFloat 7.5");
  // The failing command is printed with the driver's text; its folder stays empty.
  ASSERT_NE(Main().FindObject("Db.Data.Data1"), nullptr);
  EXPECT_EQ(static_cast<VynFolder*>(Main().FindObject("Db.Data.Data1"))->GetMemberCount(), 0);
  EXPECT_NE(output_.find("Problem with SqlCommand Query"), std::string::npos) << output_;
  EXPECT_NE(output_.find("SELEC broken"), std::string::npos) << output_;
  EXPECT_NE(output_.find("syntax error"), std::string::npos) << output_;
  // A query without rows gives values of no element.
  EXPECT_EQ(DataAt("Db.Data.Data2.n"), "VynInt[0] ");
  EXPECT_EQ(DataAt("Db.Data.Data2.tag"), "VynString[0] ");
}

// What a result cannot hold as the model's values is said, with the column
// and the rows: a second column of a name (a join on two id columns) is
// left out, and NULL in an INTEGER column reads as 0.
TEST_F(InputDBTest, DuplicateColumnsAndNullIntegersAreWarnedOf) {
  ASSERT_EQ(Load("database/input_db_warnings.vyn"), "") << output_;
  EXPECT_EQ(DataAt("Db.Data.Joined.id"), "VynInt[2] {1, 2}");
  EXPECT_NE(output_.find("The result holds a second column named 'id'; it is left out (2 rows)."), std::string::npos)
      << output_;
  EXPECT_EQ(DataAt("Db.Data.Nulls.v"), "VynInt[2] {0, 5}");
  EXPECT_NE(output_.find("Column 'v' holds NULL in 1 of 2 rows; they read as 0."), std::string::npos) << output_;
  EXPECT_EQ(output_.find("Column 'id' holds NULL"), std::string::npos) << output_;
}

// A file database that is not there is refused: the driver would make an
// empty one where the misspelled name points, and the load would go on.
TEST_F(InputDBTest, MissingDatabaseFileIsNotMade) {
  const std::string header = Load("database/input_db_misspelled.vyn");
  EXPECT_NE(header.find("The database file 'database_test_files/modle.sqlite' does not exist"), std::string::npos)
      << header << output_;
  EXPECT_FALSE(std::filesystem::exists("database_test_files/modle.sqlite"));
}

TEST_F(InputDBTest, ConnectStringMasksThePasswordEverywhere) {
  ASSERT_EQ(Load("database/input_db.vyn"), "") << output_;
  EXPECT_EQ(DataAt("Db.ConnectString"),
            "VynString \"Driver={MySQL ODBC 5.1 Driver};Server=;Port=3306;Database=database_test_files/"
            "model.sqlite;User=reader;Password=***;Option=3;\"");
  const std::string dump = Dump("Db");
  EXPECT_EQ(dump.find("Password={s3cret;pw}"), std::string::npos) << dump;
  EXPECT_NE(dump.find("Password=***"), std::string::npos) << dump;
  EXPECT_EQ(output_.find("s3cret"), std::string::npos) << output_;
}

TEST_F(InputDBTest, KindsWithoutConnectionStopTheLoad) {
  const struct {
    const char* model;
    const char* text;
  } cases[] = {
      {"database/input_db_oracle.vyn",
       "Unsupported database type. VynInputDB supports DatabaseType of: MS_SQLServer_2008, MS_SQLServer_2005, "
       "MS_SQLServer_2000, MySQL, OracleXE, MS_Access"},
      {"database/input_db_sqlserver.vyn", "Source = [unixODBC][Driver Manager]"},
  };
  for (const auto& c : cases) {
    const std::string header = Load(c.model);
    EXPECT_NE(header.find("Problem with database connection"), std::string::npos) << c.model << ": " << header;
    EXPECT_NE(header.find("Database error string:"), std::string::npos) << header;
    EXPECT_NE(header.find(c.text), std::string::npos) << c.model << ": " << header;
    EXPECT_EQ((header + output_).find("s3cret"), std::string::npos) << header << output_;
    EXPECT_EQ(Main().FindObject("Db.ConnectString"), nullptr) << c.model;
  }
}

}  // namespace
