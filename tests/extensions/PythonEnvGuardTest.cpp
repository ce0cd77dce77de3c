// The environment guard around Python calls: what a guarded call sees when
// the environment changed since the last guard of the thread, and what the
// guard leaves behind.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "VynStd/PythonPlugin.h"

namespace {

/// The variable's value, or "<unset>".
std::string Env(const char* name) {
  const char* value = getenv(name);
  return value ? value : "<unset>";
}

void Set(const char* name, const std::string& value) {
  if (value == "<unset>")
    unsetenv(name);
  else
    setenv(name, value.c_str(), 1);
}

const char* const kTouched[] = {"PATH", "PYTHONHOME", "PYTHONPATH", "OSMIRA_GUARD_A", "OSMIRA_GUARD_B"};

// A PATH entry given with putenv: the environment holds this very text.
char gPutPath[] = "PATH=/first/bin";

class PythonEnvGuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kTouched) saved_.push_back(Env(name));
    Reset();
  }
  void TearDown() override {
    for (size_t i = 0; i < saved_.size(); ++i) Set(kTouched[i], saved_[i]);
  }
  static void Reset() {
    setenv("PATH", "/bin", 1);
    unsetenv("PYTHONHOME");
    setenv("PYTHONPATH", "", 1);
    setenv("OSMIRA_GUARD_A", "one", 1);
    unsetenv("OSMIRA_GUARD_B");
  }

 private:
  std::vector<std::string> saved_;
};

struct BetweenCase {
  const char* what;
  std::function<void()> before;  // before the first guard
  std::function<void()> change;  // between the two guards
  const char* folder;            // of the second guard (the first has "/usr")
  const char* variable;
  const char* inside;  // its value during the second guard
};

const BetweenCase kBetween[] = {
    {"nothing", [] {}, [] {}, "/usr", "OSMIRA_GUARD_A", "one"},
    {"a variable replaced where it stands", [] {}, [] { setenv("OSMIRA_GUARD_A", "two", 1); }, "/usr", "OSMIRA_GUARD_A",
     "two"},
    {"a variable added", [] {}, [] { setenv("OSMIRA_GUARD_B", "new", 1); }, "/usr", "OSMIRA_GUARD_B", "new"},
    {"a variable removed", [] {}, [] { unsetenv("OSMIRA_GUARD_A"); }, "/usr", "OSMIRA_GUARD_A", "<unset>"},
    {"PATH set anew", [] {}, [] { setenv("PATH", "/elsewhere/bin", 1); }, "/usr", "PATH", "/usr/bin:/elsewhere/bin"},
    {"PATH's text changed in place", [] { putenv(gPutPath); }, [] { std::strcpy(gPutPath, "PATH=/other/bin"); }, "/usr",
     "PATH", "/usr/bin:/other/bin"},
    {"PYTHONHOME set", [] {}, [] { setenv("PYTHONHOME", "/mine", 1); }, "/usr", "PYTHONHOME", "/usr"},
    {"another folder", [] {}, [] {}, "/opt/py", "PYTHONHOME", "/opt/py"},
};

// The second guard puts in force the environment as it is then, never the
// one the first guard made from what it found, and ends as it began.
TEST_F(PythonEnvGuardTest, AGuardSeesTheChangesMadeSinceTheLastOne) {
  for (const BetweenCase& c : kBetween) {
    Reset();
    std::strcpy(gPutPath, "PATH=/first/bin");
    c.before();
    { PythonEnvGuard first("/usr"); }
    c.change();
    const std::string outside = Env(c.variable);
    const std::string path = Env("PATH");
    {
      PythonEnvGuard second(c.folder);
      EXPECT_EQ(Env(c.variable), c.inside) << c.what;
      EXPECT_EQ(Env("PYTHONHOME"), c.folder) << c.what;
      EXPECT_EQ(Env("PATH"), std::string(c.folder) + "/bin:" + path) << c.what;
    }
    EXPECT_EQ(Env(c.variable), outside) << c.what;
    EXPECT_EQ(Env("PATH"), path) << c.what;
    EXPECT_EQ(Env("PYTHONPATH"), "") << c.what;
  }
  // The putenv text must not stay in the environment past the test.
  Reset();
}

/// An environment array of the program's own with room to grow in place,
/// put in force for the life of the object.
class OwnEnvironment {
 public:
  /// The environment in force and pads entries more.
  explicit OwnEnvironment(int pads) : saved_(environ) {
    for (char** entry = environ; *entry; ++entry) entries_.push_back(*entry);
    for (int k = 0; k < pads; ++k) entries_.push_back(pads_[k]);
    entries_.resize(entries_.size() + 8, nullptr);
    environ = entries_.data();
  }
  ~OwnEnvironment() { environ = saved_; }
  size_t Count() const {
    size_t n = 0;
    while (entries_[n]) ++n;
    return n;
  }
  char*& At(size_t k) { return entries_[k]; }

 private:
  char** saved_;
  char pads_[3][24] = {"OSMIRA_GUARD_PAD1=x", "OSMIRA_GUARD_PAD2=y", "OSMIRA_GUARD_PAD3=z"};
  std::vector<char*> entries_;
};

// The next guard sees an entry replaced where it stands at any place of the
// array, and one added in place at its end, whatever the number of entries.
TEST_F(PythonEnvGuardTest, AChangeAtAnyPlaceOfTheArrayIsSeenByTheNextGuard) {
  // Every remainder of the entry count by four.
  for (int pads = 0; pads < 4; ++pads) {
    OwnEnvironment own(pads);
    const size_t count = own.Count();
    for (size_t k = 0; k < count; ++k) {
      const std::string entry = own.At(k);
      const std::string name = entry.substr(0, entry.find('='));
      if (name == "PATH" || name == "PYTHONHOME" || name == "PYTHONPATH") continue;
      { PythonEnvGuard first("/usr"); }
      std::string changed = entry + "+";
      char* const kept = own.At(k);
      own.At(k) = changed.data();
      {
        PythonEnvGuard second("/usr");
        EXPECT_EQ(Env(name.c_str()), entry.substr(name.size() + 1) + "+") << "entry " << k << " of " << count;
      }
      own.At(k) = kept;
    }
    { PythonEnvGuard first("/usr"); }
    char added[] = "OSMIRA_GUARD_B=added";
    own.At(count) = added;
    {
      PythonEnvGuard second("/usr");
      EXPECT_EQ(Env("OSMIRA_GUARD_B"), "added") << count << " entries";
    }
    own.At(count) = nullptr;
  }
}

TEST_F(PythonEnvGuardTest, RepeatedGuardsComposeThePythonFoldersEntries) {
  for (int round = 0; round < 3; ++round) {
    PythonEnvGuard guard("/usr/");
    EXPECT_EQ(Env("PYTHONHOME"), "/usr");
    EXPECT_EQ(Env("PYTHONPATH"), guard.GetPythonPath());
    EXPECT_EQ(guard.GetPythonPath(),
              "/usr:/usr/lib/python3.11:/usr/lib/python3.11/lib-dynload:/usr/lib/python3.11/site-packages:"
              "/usr/lib/python3/dist-packages");
    EXPECT_EQ(Env("PATH"), "/usr/bin:/bin");
    EXPECT_EQ(Env("OSMIRA_GUARD_A"), "one");
  }
  EXPECT_EQ(Env("PYTHONHOME"), "<unset>");
  EXPECT_EQ(Env("PATH"), "/bin");
}

TEST_F(PythonEnvGuardTest, AnEmptyFolderChangesNothing) {
  { PythonEnvGuard guard("/usr"); }
  PythonEnvGuard guard("");
  EXPECT_EQ(Env("PYTHONHOME"), "<unset>");
  EXPECT_EQ(Env("PATH"), "/bin");
  EXPECT_EQ(guard.GetPythonPath(), "");
}

}  // namespace
