/*
 * Splits a case file at its last marked block into model text, leading settings and expected text,
 * then compares the expected text with what a caller-supplied renderer returns. Reading and
 * rewriting locate the block with the same search, so both agree on where it lies. A mismatch
 * fails the test first; only then, if the environment asks for it, is the file rewritten.
 */
#include "tests/support/ScriptCases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/TextObject.h"
#include "base/UsrMsg.h"
#include "tests/support/TestSupport.h"

namespace osmira::test {

namespace {

constexpr const char* kMarker = "/*!---\n";

// Where the block's content starts and ends in the file; npos when the file
// has no block.
std::pair<size_t, size_t> BlockOf(const std::string& content) {
  // Searching from the end lets the model text hold earlier comments, even earlier marker lines.
  const size_t at = content.rfind(kMarker);
  const size_t end = content.rfind("*/");
  // The marker is 7 characters long, so a block at 100 needs its closing sign at 107 or later;
  // exactly 107 is an empty block.
  if (at == std::string::npos || end == std::string::npos || end < at + std::char_traits<char>::length(kMarker))
    return {std::string::npos, std::string::npos};
  return {at + std::char_traits<char>::length(kMarker), end};
}

// A setting line: a known key, ": ", a value.
bool SplitSetting(const std::string& line, const std::vector<std::string>& keys, std::string& key, std::string& value) {
  const size_t colon = line.find(": ");
  if (colon == std::string::npos) return false;
  key = line.substr(0, colon);
  if (std::find(keys.begin(), keys.end(), key) == keys.end()) return false;
  value = line.substr(colon + 2);
  return true;
}

}  // namespace

std::vector<std::string> ScriptCase::Settings(const std::string& key) const {
  std::vector<std::string> values;
  for (const auto& [name, value] : settings)
    if (name == key) values.push_back(value);
  return values;
}

std::vector<std::string> ScriptCaseFiles(const std::string& folder) { return CaseFiles(folder, ".vyn"); }

bool ReadScriptCase(const std::string& file, const std::vector<std::string>& keys, ScriptCase& out) {
  const std::string content = ReadFile(file);
  const auto [begin, end] = BlockOf(content);
  if (begin == std::string::npos) {
    ADD_FAILURE() << file << ": case file without a /*!--- block";
    return false;
  }
  out.file = file;
  out.text = content.substr(0, begin - std::char_traits<char>::length(kMarker));
  out.settings.clear();
  std::string block = content.substr(begin, end - begin);
  for (;;) {
    const size_t eol = block.find('\n');
    // A last line without a newline is never taken as a setting; it stays in the expected text.
    if (eol == std::string::npos) break;
    std::string key, value;
    // The first line that is not a known setting starts the expected text, so a line with an
    // unknown key lands there too, with everything after it.
    if (!SplitSetting(block.substr(0, eol), keys, key, value)) break;
    out.settings.emplace_back(key, value);
    block.erase(0, eol + 1);
  }
  out.expected = block;
  return true;
}

void RunScriptCase(const std::string& file, const std::string& folder, const std::vector<std::string>& keys,
                   const std::function<std::string(const ScriptCase&)>& render) {
  ScriptCase scriptCase;
  if (!ReadScriptCase(file, keys, scriptCase)) return;
  const std::string actual = ReplaceAll(render(scriptCase), folder, "<cases>");
  EXPECT_EQ(actual, scriptCase.expected) << file;
  if (actual == scriptCase.expected || !std::getenv("OSMIRA_UPDATE_CASES")) return;
  const std::string content = ReadFile(file);
  const auto [begin, end] = BlockOf(content);
  // The expected text is the tail of the block: with the block ending at 500 and 80 expected
  // characters, writing starts at 420 and the settings before it survive.
  const size_t expectedAt = end - scriptCase.expected.size();
  // Opening the stream empties the file, so its content has to be in memory by now.
  std::ofstream(file, std::ios::binary) << content.substr(0, expectedAt) << actual << content.substr(end);
}

std::string ThrownMessage(const std::function<void()>& body) {
  try {
    body();
  } catch (const AUsrIO::AStdUsrMsg& message) {
    std::ostringstream text;
    message.Write(text, ATex::kModePlain, 0);
    return text.str();
  }
  return std::string();
}

std::string ScriptCaseName(const std::string& file) { return std::filesystem::path(file).stem().string(); }

}  // namespace osmira::test
