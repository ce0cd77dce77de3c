#include "console/CommandLine.h"

#include <unistd.h>

#include <filesystem>

#include "base/LogStream.h"
#include "base/LogSystem.h"
#include "base/PathUtil.h"
#include "base/ProgramArgParser.h"
#include "console/ConsoleInput.h"
#include "console/OsmiraApp.h"

namespace IOsmira {

namespace {

const CProgramArgParser::Spec kOptions[] = {
    {"?", "help", "Help", CProgramArgParser::kFlag, nullptr},
    {"d", "dir", "Sets current directory to 'dirname'.", CProgramArgParser::kText, "dirname"},
    {"m", "macro", "Specifies the macro file to execute to 'macrofile'.", CProgramArgParser::kText, "macrofile"},
    {"def", "define", "Specifies VynScript loader preprocessor definitions.", CProgramArgParser::kText,
     "<identifier>=<value>"},
    {"p", "path", "Specifies VynScript loader preprocessor path definition.", CProgramArgParser::kText,
     "<path-identifier>=<dir-path>"},
    {"ni", "noninteractive",
     "Specifies not to enter interactive mode after startup macro commands. Active only together with \"macro\" "
     "argument.",
     CProgramArgParser::kFlag, nullptr},
    {"deb", "debugmode", "Specifies the debug mode to run.", CProgramArgParser::kInt, nullptr},
    {nullptr, nullptr, nullptr, 0, nullptr},
};

// Options for those who build and check the system: they work like the
// others, but the usage text does not list them.
const CProgramArgParser::Spec kUnlistedOptions[] = {
    {"ac", "ac", nullptr, CProgramArgParser::kText, "dirname"},
    {"st", "st", nullptr, CProgramArgParser::kText, "testname"},
    {nullptr, nullptr, nullptr, 0, nullptr},
};

void AddUnlistedOptions(CProgramArgParser& parser) {
  for (const CProgramArgParser::Spec* spec = kUnlistedOptions; spec->shortName; ++spec)
    parser.AddOption(spec->shortName, spec->longName, spec->description, spec->kind, spec->valueName);
}

// The export folder as an absolute path without links; empty when the value
// names no folder.
std::string ExportFolder(const std::string& value) {
  if (value.empty()) return {};
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::canonical(value, error);
  if (error || !std::filesystem::is_directory(folder, error)) return {};
  return folder.string();
}

const LogChannel& kInfo = LogChan::SYSTEM.Info;

void PrintOptionTable() {
  const CProgramArgParser listed(kOptions);
  LogStream stream(kInfo);
  listed.PrintOptions(&stream, "    ");
}

// A value that the option syntax would split or read as an option: empty,
// with blanks, or an absolute path, which starts with the slash of options.
std::string QuoteValue(const std::string& value) {
  if (!value.empty() && value.find_first_of(" \t") == std::string::npos && value[0] != '/') return value;
  return "\"" + value + "\"";
}

std::string QuoteArgument(const std::string& argument, const CProgramArgParser& parser) {
  if (argument.size() > 1 && argument[0] == '/') {
    for (const CProgramArgParser::Option& option : parser.GetOptions()) {
      if (argument.compare(1, std::string::npos, option.shortName) == 0) return argument;
    }
  }
  const size_t equals = argument.find('=');
  if (argument.compare(0, 2, "--") == 0 && equals != std::string::npos) {
    return argument.substr(0, equals + 1) + QuoteValue(argument.substr(equals + 1));
  }
  return QuoteValue(argument);
}

}  // namespace

std::string JoinCommandLine(int argc, char** argv, const CProgramArgParser& parser) {
  std::string text;
  for (int i = 0; i < argc; ++i) {
    if (i) text += ' ';
    text += i == 0 ? "\"" + std::string(argv[0]) + "\"" : QuoteArgument(argv[i], parser);
  }
  return text;
}

void WaitForKeyToQuit() {
  Log(kInfo, "\nPress any key to quit\n");
  I2OsmiraApp* app = GetOsmiraApp();
  if (app && app->IsNonInteractive()) return;
  ReadConsoleKey(stdin);
}

int ParseCommandLine(int argc, char** argv, const std::string& startDir, std::string& macroFile,
                     std::string& exportFolder, std::vector<std::string>& selfTests) {
  CProgramArgParser parser(kOptions);
  AddUnlistedOptions(parser);
  std::string programPath;
  std::vector<CProgramArgParser::Option> parsed;
  std::vector<std::string> unknown;
  parser.Parse(JoinCommandLine(argc, argv, parser), &programPath, nullptr, &parsed, nullptr, nullptr, &unknown);
  I2OsmiraApp* app = GetOsmiraApp();
  bool help = false;
  bool error = false;
  for (const CProgramArgParser::Option& option : parsed) {
    const std::string& name = option.shortName;
    if (name == "?") {
      help = true;
      break;
    }
    if (name == "d") {
      const std::string folder = PathUtil::Join(startDir, option.valueText);
      if (option.valueText.empty() || chdir(folder.c_str()) != 0) {
        Log(LogChan::SYSTEM.Error,
            "Error :  Wrong directory specification in program arguments (--%s='%s' is not a valid directory)\n",
            option.longName.c_str(), option.valueText.c_str());
        error = true;
      }
    } else if (name == "m") {
      if (!macroFile.empty()) {
        Log(LogChan::SYSTEM.Warning, "Warning :  Macro file already specified once ('%s')\n", macroFile.c_str());
      } else if (option.valueText.empty()) {
        Log(LogChan::SYSTEM.Error, "ERROR :  Macro file is missing.\n");
        error = true;
      } else {
        macroFile = option.valueText;
      }
    } else if (name == "deb") {
      if (option.valid) {
        if (app) app->SetDebugMode(option.intValue);
      } else {
        Log(LogChan::SYSTEM.Error, "Error :  Invalid debug mode specification (--%s='%i' is not a valid debug mode)\n",
            option.longName.c_str(), option.intValue);
        error = true;
      }
    } else if (name == "def" || name == "p") {
      if (app) app->AddCommandLineDefinition(option.rawText);
    } else if (name == "ni") {
      if (app) app->SetNonInteractive();
    } else if (name == "ac") {
      // Relative to the directory that the options before it have set.
      exportFolder = ExportFolder(option.valueText);
      if (exportFolder.empty()) {
        Log(LogChan::SYSTEM.Error,
            "Error :  Wrong export directory specification in program arguments (--%s='%s' is not a valid "
            "directory)\n",
            option.longName.c_str(), option.valueText.c_str());
        error = true;
      }
    } else if (name == "st") {
      if (option.valid) {
        selfTests.push_back(option.valueText);
      } else {
        Log(LogChan::SYSTEM.Error,
            "Error :  Wrong test module specification (--%s='%s' is not a valid test module name)\n",
            option.longName.c_str(), option.valueText.c_str());
        error = true;
      }
    }
  }
  // A mistyped option would otherwise be passed over without a word. A word
  // after a slash is a path as often as an option (-p P=/usr/lib), so only
  // the dash forms are refused.
  for (const std::string& word : help ? std::vector<std::string>() : unknown) {
    if (word[0] == '/') continue;
    Log(LogChan::SYSTEM.Error, "Error :  Unknown option in program arguments ('%s' is not a valid option)\n",
        word.c_str());
    error = true;
  }
  Log(kInfo, "\n");
  const std::string exe = PathUtil::FileName(argc > 0 ? argv[0] : "osmiracon");
  if (help) {
    Log(kInfo, "USAGE :\n");
    Log(kInfo, "%s <arguments>:\n", exe.c_str());
    Log(kInfo, "    This starts the Osmira console application \n");
    Log(kInfo, "    in interactive modes. \n");
    Log(kInfo, "\n");
    Log(kInfo, "ARGUMENTS :\n");
    PrintOptionTable();
    Log(kInfo, "\n");
    Log(kInfo, "COMMANDS :\n");
    if (app) app->PrintCommandHelpAll();
    WaitForKeyToQuit();
    return kCommandLineHelp;
  }
  if (error) {
    Log(kInfo, "USAGE :\n");
    Log(kInfo, "  %s <arguments>\n", exe.c_str());
    Log(kInfo, "  %s MacroFile.vynmcr <arguments>\n", exe.c_str());
    Log(kInfo, "\n");
    Log(kInfo, "ARGUMENTS :\n");
    PrintOptionTable();
    WaitForKeyToQuit();
    return kCommandLineError;
  }
  return kCommandLineGo;
}

}  // namespace IOsmira
