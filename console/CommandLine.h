#pragma once
/// The command line of the console program: options, their effects and the
/// usage texts.

#include <string>
#include <vector>

class CProgramArgParser;

namespace IOsmira {

/// Results of ParseCommandLine.
enum TCommandLineResult : int { kCommandLineGo = 0, kCommandLineHelp = 1, kCommandLineError = 2 };

/// Registers the options, parses the arguments and applies them in order
/// (directory change, macro file, debug and non-interactive mode, and the
/// unlisted class-documentation folder and self-test names); prints the help
/// or, after an error (an unknown option too), the usage. startDir: the
/// current directory before.
int ParseCommandLine(int argc, char** argv, const std::string& startDir, std::string& macroFile,
                     std::string& exportFolder, std::vector<std::string>& selfTests);

/// The process arguments as one option text. Values that the option syntax
/// would misread are quoted: empty ones, those with blanks and absolute
/// paths (which begin with the slash of an option); "/" and an option name
/// stays an option.
std::string JoinCommandLine(int argc, char** argv, const CProgramArgParser& parser);

/// "\nPress any key to quit\n" and one key; nothing is read in non-interactive mode.
void WaitForKeyToQuit();

}  // namespace IOsmira
