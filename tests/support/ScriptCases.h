#pragma once
/// The one format of the script case files (`.vyn`) and their runner.
///
/// A case file is a model file whose last block comment starts with the line
/// "/*!---" and holds, in this order:
///   - the case's settings, one a line, `<key>: <value>`, with keys the
///     binary running the cases names (such as "load: define N 1");
///   - what the case must give, verbatim: the lines the binary renders (a
///     dump of scopes, objects, tokens or values), the messages printed, and
///     the whole text of the message that stopped the load, with its group
///     and number, file and line, as the program prints it.
/// The folder of the cases shows as "<cases>" in every text. With
/// OSMIRA_UPDATE_CASES=1 in the environment a case that gives something else
/// is rewritten with what it gave (its settings kept): read the difference
/// before keeping it.

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace osmira::test {

struct ScriptCase {
  std::string file;
  /// The model text up to the block: what a case that scans text takes.
  std::string text;
  /// (key, value) in the order written.
  std::vector<std::pair<std::string, std::string>> settings;
  std::string expected;

  /// The values of the key's settings, in order.
  std::vector<std::string> Settings(const std::string& key) const;
};

/// The case files of the folder (its `.vyn` files, not its sub-folders'),
/// sorted by name so that the test names are stable.
std::vector<std::string> ScriptCaseFiles(const std::string& folder);

/// Reads the case file. A file without the block, or with a setting of a key
/// not in `keys`, is a failure of the test; the answer is then false.
bool ReadScriptCase(const std::string& file, const std::vector<std::string>& keys, ScriptCase& out);

/// Runs the case: reads the file, gives it to `render` (which answers what
/// the case gave, with the folder's path as it is) and compares that, the
/// folder's path shown as "<cases>", with the expected text.
void RunScriptCase(const std::string& file, const std::string& folder, const std::vector<std::string>& keys,
                   const std::function<std::string(const ScriptCase&)>& render);

/// The whole text of the message `body` throws (AUsrIO::AStdUsrMsg), in the
/// plain output mode, as the program prints it; "" when it throws none.
std::string ThrownMessage(const std::function<void()>& body);

/// The test name of a case file: its name without the extension.
std::string ScriptCaseName(const std::string& file);

}  // namespace osmira::test
