// The user's guide docs/USING.md, run as a reader would follow it.
//
// - Every file the guide shows, under a line "`<path>`:", must be that file.
// - Every ```console block runs in a fresh copy of examples/ (tools/ and
//   extensions/ linked beside it; the files the examples' .gitignore name,
//   which runs write, left out), its "$ " lines one after the other,
//   with the program's folder first on PATH; "cd" and "echo $?" are done by
//   the test itself. Lines "> ..." under a command are typed at its prompt
//   (its standard input); the other lines are what the guide says it
//   prints: each must appear in what it printed, in that order, numbers
//   equal to a few digits, the prompts left out.
// - The options the guide's table lists must be the options of the
//   program's own usage text, and its command table the commands of its
//   help; every path it or the README names below examples/, tools/, docs/
//   or extensions/ must exist.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/console/ProgramRun.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

const std::string kGuide = "docs/USING.md";

struct Block {
  int line = 0;       // of the opening fence, 1-based
  std::string info;   // after the fence
  std::string label;  // the path of a "`<path>`:" line just above, if any
  std::vector<std::string> lines;
};

std::vector<std::string> GuideLines(const std::string& file = kGuide) {
  std::istringstream in(osmira::test::ReadFile(osmira::test::SourcePath(file)));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<Block> GuideBlocks() {
  const std::vector<std::string> lines = GuideLines();
  std::vector<Block> blocks;
  std::string label;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.rfind("```", 0) != 0) {
      if (line.size() > 3 && line.front() == '`' && line.compare(line.size() - 2, 2, "`:") == 0 &&
          line.find('`', 1) == line.size() - 2) {
        label = line.substr(1, line.size() - 3);
      } else if (!line.empty()) {
        label.clear();
      }
      continue;
    }
    Block block;
    block.line = static_cast<int>(i) + 1;
    block.info = line.substr(3);
    block.label = label;
    label.clear();
    for (++i; i < lines.size() && lines[i].rfind("```", 0) != 0; ++i) block.lines.push_back(lines[i]);
    blocks.push_back(block);
  }
  return blocks;
}

std::vector<Block> ConsoleBlocks() {
  std::vector<Block> blocks;
  for (const Block& b : GuideBlocks())
    if (b.info == "console") blocks.push_back(b);
  return blocks;
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// A word of a shown line equals the printed one; numbers (inside brackets
// and before separators) may differ in their last digits.
bool SameWord(const std::string& shown, const std::string& printed) {
  if (shown == printed) return true;
  auto split = [](const std::string& w, std::string& head, std::string& tail) {
    const size_t a = w.find_first_not_of("{([\"");
    const size_t b = w.find_last_not_of("})];,\"");
    if (a == std::string::npos || b == std::string::npos || b < a) return std::string();
    head = w.substr(0, a);
    tail = w.substr(b + 1);
    return w.substr(a, b - a + 1);
  };
  std::string h1, t1, h2, t2;
  const std::string n1 = split(shown, h1, t1);
  const std::string n2 = split(printed, h2, t2);
  if (n1.empty() || n2.empty() || h1 != h2 || t1 != t2) return false;
  char* e1 = nullptr;
  char* e2 = nullptr;
  const double x = std::strtod(n1.c_str(), &e1);
  const double y = std::strtod(n2.c_str(), &e2);
  if (*e1 != '\0' || *e2 != '\0') return false;
  return std::fabs(x - y) <= 1e-9 + 1e-6 * std::max(std::fabs(x), std::fabs(y));
}

bool SameLine(const std::string& shown, const std::string& printed) {
  const std::vector<std::string> a = Words(shown);
  const std::vector<std::string> b = Words(printed);
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!SameWord(a[i], b[i])) return false;
  return true;
}

// The words of a command line; double or single quotes hold blanks.
std::vector<std::string> CommandWords(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  char quote = 0;
  for (const char c : text) {
    if (quote) {
      if (c == quote) {
        quote = 0;
      } else {
        word += c;
      }
    } else if (c == '"' || c == '\'') {
      quote = c;
      inWord = true;
    } else if (c == ' ' || c == '\t') {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

using Ran = osmira::test::ChildRun;

// Runs the words in folder with the environment of a reader's shell whose
// PATH starts with the program's folder, the input typed at it.
Ran RunCommand(const std::vector<std::string>& words, const std::string& folder, const std::string& home,
               const std::string& input = "") {
  const std::string programFolder = fs::path(osmira::test::PathFromEnvironment("OSMIRA_CONSOLE_EXE")).parent_path();
  return osmira::test::RunChild(words, input, folder, true, [&] {
    setenv("PATH", (programFolder + ":/usr/bin:/bin").c_str(), 1);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
  });
}

// The printed lines, trimmed, without the prompts ">" that start them.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const size_t text = line.find_first_not_of('>');
    lines.push_back(text == std::string::npos ? "" : Trimmed(line.substr(text)));
  }
  return lines;
}

// The shown lines, in order, among the printed ones; the first one missing.
std::string FirstMissing(const std::vector<std::string>& shown, const std::string& printed) {
  const std::vector<std::string> lines = Lines(printed);
  size_t at = 0;
  for (const std::string& s : shown) {
    const std::string want = Trimmed(s);
    if (want.empty() || want == "...") continue;
    while (at < lines.size() && !SameLine(want, lines[at])) ++at;
    if (at == lines.size()) return want;
    ++at;
  }
  return "";
}

// A copy of the folder without the files its .gitignore names, which the
// examples write when run: a run's files must come from the run.
void CopyTracked(const fs::path& from, const fs::path& to) {
  std::set<std::string> ignored;
  if (fs::exists(from / ".gitignore")) {
    std::istringstream in(osmira::test::ReadFile((from / ".gitignore").string()));
    for (std::string line; std::getline(in, line);)
      if (!line.empty() && line[0] != '#') ignored.insert(Trimmed(line));
  }
  fs::create_directories(to);
  for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
    const std::string name = entry.path().filename().string();
    if (ignored.count(name)) continue;
    if (entry.is_directory()) {
      CopyTracked(entry.path(), to / name);
    } else {
      fs::copy_file(entry.path(), to / name);
    }
  }
}

void PrintTo(const Block& block, std::ostream* os) { *os << kGuide << ":" << block.line; }

class GuideConsole : public ::testing::TestWithParam<Block> {};

TEST_P(GuideConsole, PrintsWhatTheGuideShows) {
  const Block& block = GetParam();
  osmira::test::TempDir tmp;
  const fs::path root = fs::path(tmp.Path()) / "osmira";
  CopyTracked(osmira::test::SourcePath("examples"), root / "examples");
  for (const char* linked : {"tools", "extensions"})
    fs::create_directory_symlink(osmira::test::SourcePath(linked), root / linked);
  const std::string home = tmp.Path() + "/home";
  fs::create_directories(home);
  struct Step {
    std::string command;
    std::string input;
    std::vector<std::string> shown;
  };
  std::vector<Step> steps;
  for (const std::string& line : block.lines) {
    if (line.rfind("$ ", 0) == 0) {
      steps.push_back({line.substr(2), "", {}});
      continue;
    }
    ASSERT_FALSE(steps.empty()) << kGuide << ":" << block.line << ": output before a command";
    if (line == ">" || line.rfind("> ", 0) == 0) {
      steps.back().input += line.substr(std::min<size_t>(2, line.size())) + "\n";
    } else {
      steps.back().shown.push_back(line);
    }
  }
  fs::path folder = root;
  Ran last;
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    const std::vector<std::string> words = CommandWords(step.command);
    ASSERT_FALSE(words.empty()) << kGuide << ":" << block.line;
    if (words[0] == "cd") {
      ASSERT_EQ(words.size(), 2u) << step.command;
      folder = (folder / words[1]).lexically_normal();
      ASSERT_TRUE(fs::is_directory(folder)) << kGuide << ":" << block.line << ": " << step.command;
      last = Ran{"", 0};
    } else if (words[0] == "echo" && words.size() == 2 && words[1] == "$?") {
      last = Ran{std::to_string(last.exitCode) + "\n", 0};
    } else {
      if (words[0] == "python3" &&
          RunCommand({"python3", "-c", "import h5py, numpy"}, folder.string(), home).exitCode != 0) {
        GTEST_SKIP() << "python3 with h5py and numpy is not installed: " << step.command << " is not run";
      }
      last = RunCommand(words, folder.string(), home, step.input);
      // A command that fails is shown with its exit code.
      if (last.exitCode != 0) {
        EXPECT_TRUE(i + 1 < steps.size() && steps[i + 1].command == "echo $?")
            << kGuide << ":" << block.line << ": $ " << step.command << " ended with " << last.exitCode
            << "\nprinted:\n"
            << last.out;
      }
    }
    EXPECT_EQ(FirstMissing(step.shown, last.out), "")
        << kGuide << ":" << block.line << ": $ " << step.command << "\nprinted:\n"
        << last.out;
  }
}

INSTANTIATE_TEST_SUITE_P(Guide, GuideConsole, ::testing::ValuesIn(ConsoleBlocks()),
                         [](const auto& info) { return "Line" + std::to_string(info.param.line); });

TEST(Guide, ShowsTheExampleFilesAsTheyAre) {
  size_t shownFiles = 0;
  for (const Block& block : GuideBlocks()) {
    if (block.label.empty()) continue;
    ++shownFiles;
    const std::string path = osmira::test::SourcePath(block.label);
    ASSERT_TRUE(fs::is_regular_file(path)) << kGuide << ":" << block.line << ": no file " << block.label;
    std::string shown;
    for (const std::string& line : block.lines) shown += line + "\n";
    EXPECT_EQ(shown, osmira::test::ReadFile(path)) << kGuide << ":" << block.line << ": " << block.label;
  }
  EXPECT_GE(shownFiles, 1u);
}

// The backticked words of the first cell of the table rows that start with one.
std::vector<std::vector<std::string>> TableRows(const std::string& start) {
  std::vector<std::vector<std::string>> rows;
  for (const std::string& line : GuideLines()) {
    if (line.rfind(start, 0) != 0) continue;
    const std::string cell = line.substr(2, line.find('|', 2) - 2);
    std::vector<std::string> words;
    for (size_t a = cell.find('`'); a != std::string::npos; a = cell.find('`', a + 1)) {
      const size_t b = cell.find('`', a + 1);
      if (b == std::string::npos) break;
      words.push_back(cell.substr(a + 1, b - a - 1));
      a = b;
    }
    rows.push_back(words);
  }
  return rows;
}

// "-m <file>" -> "-m", "--macro=<file>" -> "--macro".
std::string OptionName(const std::string& word) { return word.substr(0, word.find_first_of(" =")); }

std::string UsageText() {
  osmira::test::TempDir tmp;
  return RunCommand({"osmiracon", "--help"}, tmp.Path(), tmp.Path()).out;
}

TEST(Guide, ListsTheProgramsOwnOptions) {
  std::set<std::string> listed;
  for (const auto& row : TableRows("| `-")) {
    std::string pair;
    for (const std::string& word : row) pair += OptionName(word) + " ";
    listed.insert(pair);
  }
  // The usage lists each option as "/m <macrofile>, -m <macrofile>, --macro=<macrofile>".
  std::set<std::string> usage;
  bool inArguments = false;
  for (const std::string& line : Lines(UsageText())) {
    if (line == "ARGUMENTS :") inArguments = true;
    if (line == "COMMANDS :") inArguments = false;
    if (!inArguments || line.rfind('/', 0) != 0) continue;
    std::string pair;
    for (std::string word : Words(line)) {
      if (word.back() == ',') word.pop_back();
      if (word.rfind('-', 0) == 0) pair += OptionName(word) + " ";
    }
    usage.insert(pair);
  }
  EXPECT_FALSE(usage.empty());
  EXPECT_EQ(listed, usage);
}

TEST(Guide, ListsTheProgramsOwnCommands) {
  std::set<std::string> listed;
  for (const auto& row : TableRows("| `"))
    if (!row.empty() && row[0][0] != '-') listed.insert(Words(row[0])[0]);
  std::set<std::string> help;
  bool inCommands = false;
  std::istringstream in(UsageText());
  for (std::string line; std::getline(in, line);) {
    if (Trimmed(line) == "COMMANDS :") {
      inCommands = true;
    } else if (Trimmed(line) == "Press any key to quit") {
      inCommands = false;
    } else if (inCommands && !line.empty() && std::islower(static_cast<unsigned char>(line[0]))) {
      help.insert(Words(line)[0]);
    }
  }
  EXPECT_FALSE(help.empty());
  EXPECT_EQ(listed, help);
}

// The README, which points to the guide, is held to the same.
class GuideNames : public ::testing::TestWithParam<std::string> {};

TEST_P(GuideNames, AreFilesThatExist) {
  size_t named = 0;
  const std::string file = GetParam();
  const std::vector<std::string> lines = GuideLines(file);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    for (size_t a = line.find('`'); a != std::string::npos; a = line.find('`', a + 1)) {
      const size_t b = line.find('`', a + 1);
      if (b == std::string::npos) break;
      const std::string word = line.substr(a + 1, b - a - 1);
      a = b;
      if (word.find(' ') != std::string::npos) continue;
      for (const char* top : {"examples/", "tools/", "docs/", "extensions/"}) {
        if (word.rfind(top, 0) != 0) continue;
        ++named;
        EXPECT_TRUE(fs::exists(osmira::test::SourcePath(word))) << file << ":" << i + 1 << ": " << word;
      }
    }
  }
  EXPECT_GE(named, 1u);
}

INSTANTIATE_TEST_SUITE_P(Guide, GuideNames, ::testing::Values(kGuide, "README.md"),
                         [](const auto& info) { return info.index == 0 ? "Guide" : "Readme"; });

}  // namespace
