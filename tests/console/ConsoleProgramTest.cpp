// The program osmiracon run as a process: options, usage texts, macro files
// with errors, nested macros and exit codes against golden transcripts, and
// the interactive prompt and Ctrl+C under a pseudo-terminal.
//
// Transcripts mask what changes from run to run: the test's temporary folder
// shows as <tmp>, the fixture folder as <fixtures>, the copyright year as
// <year>, a load's elapsed time as <seconds>, and carriage returns are dropped.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/console/ProgramRun.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

const std::string kFixtures = osmira::test::SourcePath("tests/console") + "/program";

using RunResult = osmira::test::ChildRun;

// Runs the program in folder with the arguments and the input text, and the
// environment variable "NAME=value" when one is given; with a limit in
// seconds, a run that takes longer is killed and gets exit code -1.
RunResult RunProgram(const std::vector<std::string>& args, const std::string& input, const std::string& folder,
                     const char* variable = nullptr, unsigned limit = 0) {
  std::vector<std::string> argv{osmira::test::PathFromEnvironment("OSMIRA_CONSOLE_EXE")};
  argv.insert(argv.end(), args.begin(), args.end());
  return osmira::test::RunChild(argv, input, folder, false, [&] {
    setenv("HOME", folder.c_str(), 1);
    setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    if (variable) putenv(const_cast<char*>(variable));
    // The alarm outlives exec, so a hang ends in SIGALRM.
    if (limit > 0) alarm(limit);
  });
}

std::string Mask(std::string text, const std::string& tmp) {
  text = osmira::test::ReplaceAll(text, tmp, "<tmp>");
  text = osmira::test::ReplaceAll(text, kFixtures, "<fixtures>");
  const std::string copyright = "2019 - ";
  for (size_t at = text.find(copyright); at != std::string::npos; at = text.find(copyright, at + 1)) {
    text.replace(at + copyright.size(), 4, "<year>");
  }
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return osmira::test::MaskLineTails(text, "Elapsed Time : ", "<seconds>");
}

struct ProgramCase {
  const char* name;
  std::vector<std::string> args;
  const char* input;
  int exitCode;
  const char* variable = nullptr;  // "NAME=value" set for the program
};

const ProgramCase kCases[] = {
    {"Help", {"--help"}, "", 0},
    {"HelpAfterOptions", {"-ni", "/?", "-d", "nowhere"}, "", 0},
    {"WrongDirectory", {"-d", "nowhere"}, "", 2},
    {"MacroMissing", {"-m"}, "", 2},
    {"BadDebugMode", {"-deb", "x"}, "", 2},
    {"WrongOptions", {"-x", "-ni", "-deb", "-5", "--ac=/nowhere", "-st"}, "", 2},
    {"SelfTests", {"-st", "all", "--st=nothing", "-ni"}, "", 0},
    {"CleanMacro", {"-ni", "-m", "<fixtures>/clean.vynmcr"}, "", 0},
    {"MacroWithErrors", {"--noninteractive", "--macro=<fixtures>/errors.vynmcr"}, "", 1},
    {"NestedMacros", {"-d", "<fixtures>", "-m", "nested.vynmcr", "-ni"}, "", 0},
    {"TwoMacros", {"-ni", "-m", "<fixtures>/clean.vynmcr", "-m", "<fixtures>/errors.vynmcr"}, "", 0},
    {"DefinitionsHaveNoEffect", {"-def", "A=1", "-p", "P=/x", "-ni", "-m", "<fixtures>/clean.vynmcr"}, "", 0},
    {"DebugModeOne", {"-deb", "1", "-ni", "-m", "<fixtures>/clean.vynmcr"}, "", 0},
    {"LoadMissingModel", {"-ni", "-m", "<fixtures>/load.vynmcr"}, "", 1},
    {"LoadModel", {"-ni", "-m", "<fixtures>/loadmodel.vynmcr"}, "", 0},
    {"Operations", {"-ni", "-m", "<fixtures>/operations.vynmcr"}, "", 1},
    {"PromptAfterMacro", {"-m", "<fixtures>/clean.vynmcr"}, "help step\nexit\nhelp\n", 0},
    {"LastLineWithoutLineEnd", {}, "help reset\nhelp exit", 0},
    {"PromptError", {}, "Load\n", 1},
    {"StepCountAtPrompt",
     {},
     "load \"<fixtures>/script/runs.vyn\"\noperation Main.Seq\nstep 2\nstep 2\nrun\nexit\n",
     0},
    // Printed plain, after the banner.
    {"SolverVersionWarning", {"-ni", "-m", "<fixtures>/clean.vynmcr"}, "", 0, "ShortestPathSolverVersion=1"},
};

void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }

class ProgramTest : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramTest, MatchesTranscript) {
  const ProgramCase& c = GetParam();
  osmira::test::TempDir tmp;
  std::vector<std::string> args;
  for (std::string a : c.args) {
    for (size_t at; (at = a.find("<fixtures>")) != std::string::npos;) a.replace(at, 10, kFixtures);
    args.push_back(a);
  }
  std::string input = c.input;
  for (size_t at; (at = input.find("<fixtures>")) != std::string::npos;) input.replace(at, 10, kFixtures);
  const RunResult result = RunProgram(args, input, tmp.Path(), c.variable);
  EXPECT_EQ(result.exitCode, c.exitCode);
  const std::string golden = kFixtures + "/" + c.name + ".out";
  // For a new case: write what it prints beside the golden, to be read and renamed.
  if (std::getenv("OSMIRA_WRITE_ACTUAL")) {
    std::FILE* actual = std::fopen((kFixtures + "/" + c.name + ".actual").c_str(), "w");
    std::fputs(Mask(result.out, tmp.Path()).c_str(), actual);
    std::fclose(actual);
  }
  EXPECT_EQ(Mask(result.out, tmp.Path()), osmira::test::ReadFile(golden)) << "golden: " << golden;
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Script cases: every script/<case>.vynmcr runs non-interactively in a copy
// of the folder script/, so that the files a case writes land in the copy.
// What it prints, "== exit code: N" and then every file it wrote below
// saved/ (each after a line "== saved/<name>:") must equal <case>.out.
class ScriptCase : public ::testing::TestWithParam<std::string> {};

TEST_P(ScriptCase, MatchesTranscript) {
  namespace fs = std::filesystem;
  const fs::path source = fs::path(kFixtures) / "script";
  osmira::test::TempDir tmp;
  fs::copy(source, tmp.Path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  const RunResult result = RunProgram({"-ni", "-m", GetParam() + ".vynmcr"}, "", tmp.Path());
  std::string out = Mask(result.out, tmp.Path()) + "== exit code: " + std::to_string(result.exitCode) + "\n";
  const fs::path saved = fs::path(tmp.Path()) / "saved";
  if (fs::exists(saved)) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(saved)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files)
      out += "== saved/" + file.filename().string() + ":\n" + osmira::test::ReadFile(file.string());
  }
  osmira::test::ExpectTranscript((source / GetParam()).string(), out);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptCase,
                         ::testing::ValuesIn(osmira::test::MacroTranscriptCases(kFixtures + "/script")),
                         [](const auto& info) { return osmira::test::CaseTestName(info.param); });

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A pipe named as model, include, value file or macro is refused at once:
// nothing waits for a writer, and the program ends normally.
TEST(ProgramInputFiles, PipesAreRefusedWithoutWaiting) {
  osmira::test::TempDir tmp;
  const std::string pipe = tmp.Path() + "/pipe.vyn";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  WriteText(tmp.Path() + "/includes.vyn", "#include \"pipe.vyn\"\nMain = {\n  VynVar A = 1.0;\n};\n");
  WriteText(tmp.Path() + "/model.vyn", "Main = {\n  VynVar A = 1.0;\n};\n");
  WriteText(tmp.Path() + "/pipes.vynmcr",
            "load \"pipe.vyn\"\nload \"includes.vyn\"\nload \"model.vyn\"\n"
            "classoperation Main \"Load Values\" --file=pipe.vyn\nrunmacro \"pipe.vyn\"\n");
  const RunResult result = RunProgram({"-ni", "-m", "pipes.vynmcr"}, "", tmp.Path());
  const std::string refusal = "Failed to open file: Is a device, pipe or socket";
  size_t count = 0;
  for (size_t at = 0; (at = result.out.find(refusal, at)) != std::string::npos; at += refusal.size()) ++count;
  EXPECT_EQ(count, 4u) << result.out;
  EXPECT_NE(result.out.find("Cannot open macro file."), std::string::npos) << result.out;
  EXPECT_EQ(result.exitCode, 1) << result.out;
}

// The unlisted option ac writes the class documents, the export's log and
// the message catalogue into its folder (relative to the directory set
// before it), and the macro still runs after it. Every document must be
// well-formed XML.
TEST(ProgramOptions, ClassDocumentationExport) {
  namespace fs = std::filesystem;
  osmira::test::TempDir tmp;
  fs::create_directories(tmp.Path() + "/work/docs");
  WriteText(tmp.Path() + "/work/model.vyn", "Main = {\n  VynVar A = 1.5;\n};\n");
  WriteText(tmp.Path() + "/work/print.vynmcr", "load \"model.vyn\"\nprint Main.A\n");
  const RunResult result = RunProgram({"-d", "work", "--ac=docs", "-ni", "-m", "print.vynmcr"}, "", tmp.Path());
  EXPECT_EQ(result.exitCode, 0) << result.out;
  const std::string docs = fs::canonical(tmp.Path() + "/work/docs").string();
  EXPECT_NE(result.out.find("Output dir.: \"" + docs + "\""), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("...exporting finished."), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("Main.A = 1.5"), std::string::npos) << result.out;
  for (const char* name : {"VynFolder.VynClassML", "VynVar.VynClassML", "OsmiraMessages.xml"})
    EXPECT_TRUE(fs::is_regular_file(docs + "/" + name)) << name;
  const std::string log = osmira::test::ReadFile(docs + "/VynClassML.log");
  EXPECT_NE(log.find("saving VynVar.VynClassML"), std::string::npos) << log;
  size_t documents = 0;
  std::string list;
  for (const auto& entry : fs::directory_iterator(docs)) {
    const std::string extension = entry.path().extension().string();
    if (extension != ".VynClassML" && extension != ".VynGlobalML" && extension != ".xml") continue;
    ++documents;
    list += " '" + entry.path().string() + "'";
  }
  EXPECT_GT(documents, 20u);
  EXPECT_EQ(std::system(("xmllint --noout" + list).c_str()), 0);

  // Without a folder to write into, nothing is exported and the usage follows.
  const RunResult missing = RunProgram({"-ac", "nowhere", "-ni"}, "", tmp.Path());
  EXPECT_EQ(missing.exitCode, 2) << missing.out;
  EXPECT_NE(missing.out.find("(--ac='nowhere' is not a valid directory)"), std::string::npos) << missing.out;
  EXPECT_EQ(missing.out.find("exporting"), std::string::npos) << missing.out;
}

// Every reader of a model's data files refuses what is not a regular file
// with its own message naming the path, before it opens it: a pipe would
// wait for a writer, /dev/zero never ends and a folder has no size.
TEST(ProgramInputFiles, ReadersRefuseWhatIsNotARegularFile) {
  struct Reader {
    const char* extension;
    const char* member;   // the model's Main holds it; FILE stands for the path
    const char* message;  // printed with the path when the file is refused
  };
  const Reader readers[] = {
      {".c3d", "VynInputC3D In = { FileName = \"FILE\"; };", "Failed to open the specified c3d file"},
      {".trc", "VynInputC3D In = { FileName = \"FILE\"; };", "Failed to open the specified c3d file"},
      {".bvh", "VynInputBVH In = { FileName = \"FILE\"; };", "Cannot find or open BVH file"},
      {".h5", "VynInputVYNDATA In = { FileName = \"FILE\"; };", "Fail to open the file "},
      {".txt", "VynInputFile In = { FileName = \"FILE\"; };", "The data file cannot be read"},
      {".xml", "VynInputXML In = { FileName = \"FILE\"; };", "cannot be read: "},
      {".stl", "VynFixedRefFrame F = { VynSurfSTL In = { FileName = \"FILE\"; }; };", "Problem with file"},
  };
  osmira::test::TempDir tmp;
  for (const Reader& reader : readers) {
    const std::string pipe = tmp.Path() + "/pipe" + reader.extension;
    const std::string folder = tmp.Path() + "/folder" + reader.extension;
    std::filesystem::remove(pipe);
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::create_directories(folder);
    for (const std::string& path : {pipe, folder, std::string("/dev/zero")}) {
      SCOPED_TRACE(reader.member + (" " + path));
      WriteText(tmp.Path() + "/model.vyn", "Main = {\n  " + osmira::test::ReplaceAll(reader.member, "FILE", path) +
                                               "\n  VynVar After = 1.0;\n};\n");
      WriteText(tmp.Path() + "/run.vynmcr", "load \"model.vyn\"\nexit\n");
      const RunResult result = RunProgram({"-ni", "-m", "run.vynmcr"}, "", tmp.Path(), nullptr, 120);
      EXPECT_NE(result.exitCode, -1) << result.out;
      EXPECT_NE(result.out.find(path), std::string::npos) << result.out;
      EXPECT_NE(result.out.find(reader.message), std::string::npos) << result.out;
    }
  }
}

// Inputs whose depth grows with their size: long operator chains, chains of
// values each reading another, long dotted names. Each is generated into the
// temporary folder, must load (or fail with its message) without a crash and
// print the value a closed form gives.
struct DeepCase {
  const char* name;
  std::string (*model)(int n);
  int n;
  const char* command;   // run after the load; its answer is expected
  const char* expected;  // a line the program must print
};

std::string Joined(const std::string& item, const char* separator, int n) {
  std::string text = item;
  for (int i = 1; i < n; ++i) text.append(separator).append(item);
  return text;
}

std::string SumModel(int n) { return "Main = {\n  VynVar S = " + Joined("1", "+", n) + ";\n};\n"; }
std::string StringSumModel(int n) { return "Main = {\n  VynString S = " + Joined("\"a\"", "+", n) + ";\n};\n"; }
std::string ProductModel(int n) {
  return "Main = {\n  VynVar Base = 1.0;\n  VynVar S = " + Joined("Base", "*", n) + ";\n};\n";
}
std::string ChainModel(int n) {
  std::string text = "Main = {\n  VynVar v0 = 0;\n";
  for (int i = 1; i < n; ++i) text += "  VynVar v" + std::to_string(i) + " = v" + std::to_string(i - 1) + "+1;\n";
  return text + "  VynVar S = v" + std::to_string(n - 1) + ";\n};\n";
}
// Each value reads the next one, declared after it.
std::string BackwardChainModel(int n) {
  std::string text = "Main = {\n  VynVar S = v0;\n";
  for (int i = 0; i + 1 < n; ++i) text += "  VynVar v" + std::to_string(i) + " = v" + std::to_string(i + 1) + "+1;\n";
  return text + "  VynVar v" + std::to_string(n - 1) + " = 0;\n};\n";
}
// An array literal of n numbers i + 0.5, and a value reading its ends.
std::string ArrayModel(int n) {
  std::string text = "Main = {\n  VynFloat A = {";
  for (int i = 0; i < n; ++i) text += (i ? "," : "") + std::to_string(i) + ".5";
  return text + "};\n  VynVar S = A[" + std::to_string(n - 1) + "] + A[0];\n};\n";
}
std::string FolderModel(int) { return "Main = {\n  VynFolder a = {\n    VynVar S = 1;\n  };\n};\n"; }
std::string DefinedModel(int) { return "Main = {\n  VynVar S = X;\n};\n"; }

const DeepCase kDeepCases[] = {
    {"Sum", SumModel, 100000, "print Main.S", "Main.S = 100000.0;"},
    {"StringSum", StringSumModel, 5000, "print Main.S", "Main.S = \"aaaaaaaaaa"},
    {"Product", ProductModel, 60000, "print Main.S", "Main.S = 1.0;"},
    {"Chain", ChainModel, 100000, "print Main.S", "Main.S = 99999.0;"},
    {"BackwardChain", BackwardChainModel, 100000, "print Main.S", "Main.S = 99999.0;"},
    {"DottedName", FolderModel, 200000, "", "Unresolved object."},
    {"MainPrefixes", FolderModel, 200000, "", "Main.a.S = 1.0;"},
    {"LoadArgument", DefinedModel, 60000, "print Main.S", "Main.S = 60000.0;"},
    {"LongStringSum", StringSumModel, 60000, "print Main.S", "Main.S = \"aaaaaaaaaa"},
    {"ArrayLiteral", ArrayModel, 200000, "print Main.S", "Main.S = 200000.0;"},
};

void PrintTo(const DeepCase& c, std::ostream* os) { *os << c.name; }

class DeepInput : public ::testing::TestWithParam<DeepCase> {};

TEST_P(DeepInput, LoadsAndPrints) {
  const DeepCase& c = GetParam();
  osmira::test::TempDir tmp;
  std::ofstream(tmp.Path() + "/deep.vyn") << c.model(c.n);
  std::string load = "load \"deep.vyn\"";
  std::string command = c.command;
  if (std::string_view(c.name) == "LoadArgument") load += " -def X=" + Joined("1", "+", c.n);
  if (std::string_view(c.name) == "DottedName") command = "print Main." + Joined("a", ".", c.n) + ".S";
  if (std::string_view(c.name) == "MainPrefixes") command = "print " + Joined("Main", ".", c.n) + ".a.S";
  std::ofstream(tmp.Path() + "/deep.vynmcr") << load << "\n" << command << "\nexit\n";
  const RunResult result = RunProgram({"-ni", "-m", "deep.vynmcr"}, "", tmp.Path());
  EXPECT_NE(result.out.find("Loaded successfully."), std::string::npos) << result.out.substr(0, 4000);
  EXPECT_NE(result.out.find(c.expected), std::string::npos) << result.out.substr(0, 4000);
  EXPECT_NE(result.exitCode, -1) << "the program did not end by itself";
}

INSTANTIATE_TEST_SUITE_P(Cases, DeepInput, ::testing::ValuesIn(kDeepCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Reads from the terminal until the text appears or the time is up.
bool ReadUntil(int fd, const std::string& text, std::string& seen, int seconds = 20) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (seen.find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > end) return false;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buffer[1024];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return seen.find(text) != std::string::npos;
    seen.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

// Starts the program at its prompt under a new terminal, in folder, with
// HOME and XDG_DATA_HOME in home; sets master to the terminal's side.
pid_t StartAtPrompt(const std::string& folder, const std::string& home, int& master) {
  const std::string program = osmira::test::PathFromEnvironment("OSMIRA_CONSOLE_EXE");
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    execl(program.c_str(), "osmiracon", static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// Waits up to the given seconds for the program to end, keeping what its
// terminal prints meanwhile, and kills it after that; answers whether it
// ended by itself. By the clock: once the program has gone, the terminal
// answers every poll at once.
bool WaitForEnd(pid_t pid, int master, int& status, std::string& seen, int seconds = 20) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  pid_t ended = 0;
  while ((ended = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end) {
    pollfd p{master, POLLIN, 0};
    char buffer[1024];
    const ssize_t n = poll(&p, 1, 100) > 0 ? read(master, buffer, sizeof buffer) : 0;
    if (n > 0)
      seen.append(buffer, static_cast<size_t>(n));
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (ended != 0) return true;
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return false;
}

// Starts the program at its prompt and runs Main.Slow of the operations
// model until its shell-execute step waits; answers the program's id, or -1
// (the program ended) when it did not get there.
pid_t StartSlowRun(const std::string& home, int& master, std::string& seen) {
  const pid_t pid = StartAtPrompt(kFixtures, home, master);
  if (pid < 0) return pid;
  const std::string commands = "load \"model/operations.vyn\"\noperation Main.Slow\nrun\n";
  if (ReadUntil(master, "\n>", seen) &&
      write(master, commands.data(), commands.size()) == static_cast<ssize_t>(commands.size()) &&
      ReadUntil(master, "Operation Shell Execute (Operation: Main.Slow.Wait)", seen))
    return pid;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(master);
  return -1;
}

// Under a terminal the prompt takes commands, and Ctrl+C at the prompt ends
// the program cleanly.
TEST(ProgramTerminal, PromptAndCtrlC) {
  osmira::test::TempDir tmp;
  int master = -1;
  const pid_t pid = StartAtPrompt(tmp.Path(), tmp.Path(), master);
  ASSERT_GE(pid, 0);
  std::string seen;
  ASSERT_TRUE(ReadUntil(master, "\n>", seen)) << seen;
  const std::string command = "help reset\n";
  ASSERT_EQ(write(master, command.data(), command.size()), static_cast<ssize_t>(command.size()));
  ASSERT_TRUE(ReadUntil(master, "Resets the selected operation. An operation must be selected.", seen)) << seen;
  ASSERT_TRUE(ReadUntil(master, "\n>", seen)) << seen;
  const char ctrlC = 3;
  ASSERT_EQ(write(master, &ctrlC, 1), 1);
  int status = 0;
  WaitForEnd(pid, master, status, seen);
  close(master);
  ASSERT_TRUE(WIFEXITED(status)) << seen;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Ctrl+C during a run stops the operation at its next step with
// "terminated"; the program stays at the prompt and runs the next command.
TEST(ProgramTerminal, CtrlCStopsARunningOperation) {
  osmira::test::TempDir tmp;
  int master = -1;
  std::string seen;
  const pid_t pid = StartSlowRun(tmp.Path(), master, seen);
  ASSERT_GE(pid, 0) << seen;
  const char ctrlC = 3;
  ASSERT_EQ(write(master, &ctrlC, 1), 1);
  ASSERT_TRUE(ReadUntil(master, "terminated", seen)) << seen;
  ASSERT_TRUE(ReadUntil(master, "Operation terminated by user.", seen)) << seen;
  EXPECT_EQ(seen.find("Main.Slow.After"), std::string::npos) << seen;
  ASSERT_TRUE(ReadUntil(master, "\n>", seen)) << seen;
  const std::string next = "print Main.Angle\nexit\n";
  ASSERT_EQ(write(master, next.data(), next.size()), static_cast<ssize_t>(next.size()));
  EXPECT_TRUE(ReadUntil(master, "Main.Angle = 10.0;", seen)) << seen;
  int status = 0;
  WaitForEnd(pid, master, status, seen);
  close(master);
}

// Ctrl+C during a run of a non-interactive macro stops that operation; the
// macro goes on with its next command, and the stop counts as an error.
TEST(ProgramTerminal, CtrlCInAMacroStopsTheRunAndTheMacroGoesOn) {
  osmira::test::TempDir tmp;
  WriteText(tmp.Path() + "/slow.vynmcr",
            "load \"" + kFixtures + "/model/operations.vyn\"\noperation Main.Slow\nrun\nprint Main.Angle\n");
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const std::string program = osmira::test::PathFromEnvironment("OSMIRA_CONSOLE_EXE");
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    if (chdir(tmp.Path().c_str()) != 0) _exit(127);
    setenv("HOME", tmp.Path().c_str(), 1);
    setenv("XDG_DATA_HOME", (tmp.Path() + "/data").c_str(), 1);
    execl(program.c_str(), "osmiracon", "-ni", "-m", "slow.vynmcr", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::string seen;
  const bool running = ReadUntil(out[0], "Operation Shell Execute (Operation: Main.Slow.Wait)", seen);
  kill(pid, SIGINT);
  ReadUntil(out[0], "...Model deleted.", seen);
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(running) << seen;
  EXPECT_NE(seen.find("Operation terminated by user."), std::string::npos) << seen;
  EXPECT_EQ(seen.find("Main.Slow.After"), std::string::npos) << seen;
  EXPECT_NE(seen.find("Main.Angle = 10.0;"), std::string::npos) << seen;
  ASSERT_TRUE(WIFEXITED(status)) << seen;
  EXPECT_EQ(WEXITSTATUS(status), 1) << seen;
}

// SIGTERM and SIGHUP end the program at once, even while an operation runs
// (where Ctrl+C only stops the operation), so that kill and timeout work.
class ProgramEndSignal : public ::testing::TestWithParam<int> {};

TEST_P(ProgramEndSignal, EndsTheProgramDuringARun) {
  osmira::test::TempDir tmp;
  int master = -1;
  std::string seen;
  const pid_t pid = StartSlowRun(tmp.Path(), master, seen);
  ASSERT_GE(pid, 0) << seen;
  ASSERT_EQ(kill(pid, GetParam()), 0);
  int status = 0;
  const bool ended = WaitForEnd(pid, master, status, seen, 10);
  close(master);
  ASSERT_TRUE(ended) << "the program went on after the signal\n" << seen;
  ASSERT_TRUE(WIFSIGNALED(status)) << seen;
  EXPECT_EQ(WTERMSIG(status), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramEndSignal, ::testing::Values(SIGTERM, SIGHUP),
                         [](const auto& info) { return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGHUP"); });

}  // namespace
