#pragma once
/// Macro levels: the command texts the worker executes. Level 0 holds the
/// commands given on the command line, typed at the prompt or read from
/// macro files; each running operation macro opens a further level.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace IOsmira {

class I2VynObject;

/// Shared by the sources of one operation macro; requests from them carry it.
struct MacroSourceRecord {
  I2VynObject* owner = nullptr;  ///< the operation that runs the macro
  int64_t level = -1;            ///< index of the macro level made for them
  int32_t index = 0;             ///< 1-based position among them
  int32_t count = 0;             ///< number of sources plus 1
};

/// One command text being executed, read line by line.
class AMacroSource {
 public:
  /// echo: 1 for macro files and operation macros, 0 for typed lines.
  AMacroSource(std::string text, std::string fileName, int32_t line, std::shared_ptr<MacroSourceRecord> record,
               int32_t echo);

  const std::string& GetText() const { return text_; }
  const std::string& GetFileName() const { return fileName_; }
  /// Line of the text's first line in its file; -1 without a file.
  int32_t GetLine() const { return line_; }
  MacroSourceRecord* GetRecord() const { return record_.get(); }
  /// The record, kept alive by the caller while a command of this source runs.
  const std::shared_ptr<MacroSourceRecord>& GetRecordShared() const { return record_; }
  int32_t GetEcho() const { return echo_; }

  bool HasText() const { return position_ < text_.size(); }
  /// The next non-empty line, without its line end (LF, CR LF or CR); false
  /// when none is left.
  /// lineNumber: the line of the line read in its file, when the source has one.
  bool ReadLine(std::string& out, int32_t& lineNumber);

 private:
  std::string text_;
  std::string fileName_;
  int32_t line_;
  std::shared_ptr<MacroSourceRecord> record_;
  int32_t echo_;
  size_t position_ = 0;
  int32_t linesRead_ = 0;  ///< line ends passed so far
};

/// One level of nested command execution.
class MacroLevel {
 public:
  static constexpr size_t kMaxSources = 255;

  /// Appends: the new source runs next. Refuses (false) when the level is full.
  bool AddSource(std::unique_ptr<AMacroSource> source);
  /// Puts first: the text runs after every source already present.
  bool AddText(std::unique_ptr<AMacroSource> source);
  /// Drops exhausted sources from the end; the last one left, or null.
  AMacroSource* CurrentSource();
  /// True when no source has text left.
  bool IsExhausted() const;
  size_t GetSourceCount() const { return sources_.size(); }
  /// Takes every source out, first to last.
  std::vector<std::unique_ptr<AMacroSource>> TakeSources();

  int32_t steppingState = 0;  ///< 0 free, 1 counting, 2 released, 3 step pending
  int32_t remainingSteps = -1;

 private:
  std::vector<std::unique_ptr<AMacroSource>> sources_;
};

}  // namespace IOsmira
