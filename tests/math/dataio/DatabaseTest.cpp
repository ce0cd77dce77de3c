// Database connections: the six kinds' connection strings (with ODBC quoting
// and the password masked), and queries on a test-made SQLite file reached
// through the driver manager: column types, rows, NULLs and driver errors.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "math/dataio/Database.h"
#include "math/dataio/DatabaseAccess.h"
#include "tests/math/dataio/DatabaseTestSupport.h"

namespace {

using namespace AMath::DataIO;

// One row of the connection string table. The factory is a plain function pointer, which a lambda
// without captures converts to, so each connection object is created inside the test and not
// during static initialisation. The label only identifies the row in a failure message.
struct KindCase {
  const char* label;
  std::unique_ptr<CDatabase> (*make)();
  const char* name;
  const char* masked;
};

// The rows cover both values of the final flag where a kind has one: for SQL Server, false adds
// the integrated login clause, and for Oracle it selects the other driver name. An empty password
// is masked just like a set one, and "p;w" shows no braces, so the mask does not reveal whether
// the password needed quoting. Other values are quoted in place: "u}x" becomes {u}}x}.
const KindCase kKinds[] = {
    {"access", [] { return std::unique_ptr<CDatabase>(new CDatabaseAccess("c:/d b.mdb", "pw")); }, "MS ACCESS",
     "Driver={Microsoft Access Driver (*.mdb)};Dbq=c:/d b.mdb; Uid=Admin; Pwd=***;"},
    {"sql2000 integrated",
     [] { return std::unique_ptr<CDatabase>(new CDatabaseMSSQLServer_2000("srv", "db", "", "", false)); },
     "MS SQLServer 2000",
     "Provider=sqloledb; Data Source=srv;Initial Catalog=db;User Id=;Password=***;Integrated Security=SSPI;"},
    {"sql2005 database auth",
     [] { return std::unique_ptr<CDatabase>(new CDatabaseMSSQLServer_2005("srv", "db", "u", "p", true)); },
     "MS SQLServer 2005", "Provider=SQLNCLI; Server=srv;Database=db;Uid=u;Pwd=***"},
    {"sql2005 integrated",
     [] { return std::unique_ptr<CDatabase>(new CDatabaseMSSQLServer_2005("", "", "", "", false)); },
     "MS SQLServer 2005", "Provider=SQLNCLI; Server=;Database=;Uid=;Pwd=***;Trusted_Connection=yes;"},
    {"sql2008 quoted values",
     [] { return std::unique_ptr<CDatabase>(new CDatabaseMSSQLServer_2008("a;b", " db", "u}x", "p;w", true)); },
     "MS SQLServer 2008", "Provider=SQLNCLI10; Server={a;b};Database={ db};Uid={u}}x};Pwd=***"},
    {"oracle client", [] { return std::unique_ptr<CDatabase>(new CDatabaseOracle_XE("host", "u", "p", true)); },
     "OracleXE", "Driver={Oracle in XEClient};dbq=host;Uid=u;Pwd=***;"},
    {"oracle", [] { return std::unique_ptr<CDatabase>(new CDatabaseOracle_XE("host", "u", "p", false)); }, "OracleXE",
     "Driver={Oracle in XE};dbq=host;Uid=u;Pwd=***;"},
    {"mysql", [] { return std::unique_ptr<CDatabase>(new CDatabaseMySQL("h", "d{1}", "u ", "")); }, "MySQL",
     "Driver={MySQL ODBC 5.1 Driver};Server=h;Port=3306;Database={d{1}}};User={u };Password=***;Option=3;"},
};

TEST(DatabaseConnectionString, KindsBuildTheirTemplatesWithQuotingAndMaskedPassword) {
  // Non-fatal checks let one run report every row that differs.
  for (const KindCase& c : kKinds) {
    const std::unique_ptr<CDatabase> database = c.make();
    EXPECT_EQ(database->GetName(), c.name) << c.label;
    EXPECT_EQ(database->GetConnectionString(), c.masked) << c.label;
  }
}

TEST(DatabaseConnectionString, QuotingFollowsOdbcRules) {
  // A value is wrapped in braces when it contains a semicolon or a brace, or starts or ends with
  // white space; inner spaces and equals signs do not call for it. Only closing braces are
  // doubled: "x}" becomes {x}}}, while "{x" becomes {{x}. An empty value stays empty.
  const struct {
    const char* value;
    const char* quoted;
  } cases[] = {
      {"", ""},        {"plain", "plain"},   {"a b", "a b"},           {"a;b", "{a;b}"}, {"{x", "{{x}"},
      {"x}", "{x}}}"}, {" lead", "{ lead}"}, {"trail\t", "{trail\t}"}, {"a=b", "a=b"},   {"}}", "{}}}}}"},
  };
  for (const auto& c : cases) EXPECT_EQ(QuoteConnectionValue(c.value), c.quoted) << c.value;
}

TEST(DatabaseError, DiagnosticsFillTheMessageLayout) {
  // The code prints as eight hex digits, so 0x1234 gives 00001234 and -1 gives ffffffff. The
  // leading bracketed parts of the message become the source and the rest the description.
  EXPECT_EQ(FormatDatabaseError(0x1234, "IM002", "[unixODBC][Driver Manager]Data source name not found"),
            "Error:\nCode = 00001234\nCode meaning = IM002\nSource = [unixODBC][Driver Manager]\n"
            "Description = Data source name not found");
  // An empty state and a message without brackets both print as (null).
  EXPECT_EQ(FormatDatabaseError(-1, "", "no brackets"),
            "Error:\nCode = ffffffff\nCode meaning = (null)\nSource = (null)\nDescription = no brackets");
  // However long the driver's message is, the whole text stops at 499 characters.
  EXPECT_EQ(FormatDatabaseError(1, "HY000", std::string(2000, 'x')).size(), 499u);
}

// Shares one database file between the tests, built once per suite, which is why the state is
// static. An empty skip_ means the driver can be used, and an empty made_ means the file was
// created.
class DatabaseQueryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string folder = dbtest::ScratchFolder("database_test_files");
    skip_ = dbtest::PrepareDriverRegistry(folder);
    file_ = folder + "/query.sqlite";
    // Built only when the driver is usable. The rows probe the edges: the smallest 32-bit integer,
    // a double far beyond float range, an empty string and a row made up of NULLs.
    if (skip_.empty())
      made_ = dbtest::MakeDatabase(
          file_, {"CREATE TABLE t (i INTEGER, s SMALLINT, r REAL, d DOUBLE, v VARCHAR(20), w TEXT, day DATE)",
                  "INSERT INTO t VALUES (1, 7, 1.5, 0.1, 'one', 'a&b', '2020-01-02')",
                  "INSERT INTO t VALUES (-2147483648, -3, 2.25, 1e300, 'two', '', '2021-03-04')",
                  "INSERT INTO t VALUES (NULL, NULL, NULL, NULL, NULL, NULL, NULL)",
                  "CREATE TABLE empty (k INTEGER, name TEXT)"});
  }
  void SetUp() override {
    // Tested before made_, which is also empty when no file was attempted. Skipping in SetUp keeps
    // the test body from running.
    if (!skip_.empty()) GTEST_SKIP() << skip_;
    ASSERT_EQ(made_, "");
  }
  // The file path goes in as the database name, with server and user left empty. The password
  // holds a semicolon, so the connection works only if the value is quoted properly.
  CDatabaseMySQL Open() { return CDatabaseMySQL("", file_, "", "secret;pw"); }

  static std::string skip_, file_, made_;
};
// Static members that are not inline need this one definition outside the class.
std::string DatabaseQueryTest::skip_, DatabaseQueryTest::file_, DatabaseQueryTest::made_;

TEST_F(DatabaseQueryTest, ColumnsReadAsTheirTypesWithNullsAsZeroNanOrEmpty) {
  CDatabaseMySQL database = Open();
  ASSERT_TRUE(database.Connect()) << database.GetErrorText();
  EXPECT_EQ(database.GetErrorText(), "Success");
  // Ordering by rowid fixes the rows in insertion order, which the expected vectors rely on.
  ASSERT_TRUE(database.Query("SELECT i, s, r, d, v, w, day FROM t ORDER BY rowid")) << database.GetErrorText();
  const std::vector<int32_t> types = database.GetFieldTypes();
  ASSERT_EQ(types.size(), 7u);
  EXPECT_EQ(types[0], kFieldInteger);
  EXPECT_EQ(types[1], kFieldSmallInt);
  // Either floating type is accepted for REAL, as the choice is left to the driver; the text
  // column gets the same freedom below.
  EXPECT_TRUE(types[2] == kFieldSingle || types[2] == kFieldDouble) << types[2];
  EXPECT_EQ(types[3], kFieldDouble);
  EXPECT_EQ(types[4], kFieldVarChar);
  EXPECT_TRUE(types[5] == kFieldVarChar || types[5] == kFieldVarWChar) << types[5];
  EXPECT_NE(types[6], kFieldVarChar);
  std::vector<std::string> names(7);
  for (int k = 0; k < 7; ++k) database.GetColumnName(names[k], k);
  EXPECT_EQ(names, (std::vector<std::string>{"i", "s", "r", "d", "v", "w", "day"}));

  std::vector<int32_t> ints;
  database.GetColumnInts(ints, 0);
  // The NULL in the third row reads as 0, so it cannot be told from a stored zero.
  EXPECT_EQ(ints, (std::vector<int32_t>{1, -2147483648, 0}));
  ints.clear();
  database.GetColumnInts(ints, 1);
  EXPECT_EQ(ints, (std::vector<int32_t>{7, -3, 0}));
  std::vector<double> doubles;
  database.GetColumnDoubles(doubles, 3);
  ASSERT_EQ(doubles.size(), 3u);
  EXPECT_EQ(doubles[0], 0.1);
  EXPECT_EQ(doubles[1], 1e300);
  // NaN is unequal to itself, so a plain comparison could not confirm it.
  EXPECT_TRUE(std::isnan(doubles[2]));
  // A second read starts at the first row again.
  std::vector<std::string> strings;
  // Reads append to the vector: two calls on three rows leave six strings, column 5 first and then
  // column 4. NULL and the empty string both come back empty.
  database.GetColumnStrings(strings, 5);
  database.GetColumnStrings(strings, 4);
  EXPECT_EQ(strings, (std::vector<std::string>{"a&b", "", "", "one", "two", ""}));
}

TEST_F(DatabaseQueryTest, FieldTypesAccumulateUntilCleared) {
  CDatabaseMySQL database = Open();
  ASSERT_TRUE(database.Connect()) << database.GetErrorText();
  // A table without rows still reports its columns, so this adds two types and the next query a
  // third.
  ASSERT_TRUE(database.Query("SELECT k, name FROM empty"));
  ASSERT_TRUE(database.Query("SELECT i FROM t"));
  EXPECT_EQ(database.GetFieldTypes().size(), 3u);
  database.ClearFieldTypes();
  ASSERT_TRUE(database.Query("SELECT k FROM empty"));
  EXPECT_EQ(database.GetFieldTypes().size(), 1u);
  std::vector<int32_t> rows;
  database.GetColumnInts(rows, 0);
  // Tells an empty result from a NULL, which would have added a 0.
  EXPECT_TRUE(rows.empty());
}

TEST_F(DatabaseQueryTest, DriverErrorsComeBackInTheMessageLayout) {
  CDatabaseMySQL database = Open();
  ASSERT_TRUE(database.Connect());
  EXPECT_FALSE(database.Query("SELEC nothing"));
  const std::string& text = database.GetErrorText();
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(text.rfind("Error:\nCode = ", 0), 0u) << text;
  EXPECT_NE(text.find("\nCode meaning = "), std::string::npos) << text;
  EXPECT_NE(text.find("\nSource = ["), std::string::npos) << text;
  EXPECT_NE(text.find("syntax error"), std::string::npos) << text;
  // A failed command adds no field types.
  EXPECT_TRUE(database.GetFieldTypes().empty());
  // The connection stays usable after a failed command.
  EXPECT_TRUE(database.Query("SELECT i FROM t"));
}

// The failure must come from the driver manager itself, as its name in the source shows. Searching
// for "secret" would find the password whether or not it had been put in braces, in the error text
// as well as in the connection string.
TEST_F(DatabaseQueryTest, UnregisteredDriverFailsToConnectWithoutShowingThePassword) {
  CDatabaseMSSQLServer_2008 database("srv", "db", "user", "secret;pw", true);
  EXPECT_FALSE(database.Connect());
  const std::string& text = database.GetErrorText();
  EXPECT_EQ(text.rfind("Error:\nCode = ", 0), 0u) << text;
  EXPECT_NE(text.find("Source = [unixODBC][Driver Manager]"), std::string::npos) << text;
  EXPECT_EQ(text.find("secret"), std::string::npos) << text;
  EXPECT_EQ(database.GetConnectionString().find("secret"), std::string::npos);
}

}  // namespace
