#pragma once
/// The pattern-table lexer: a table of {pattern, token code} pairs compiled
/// into one deterministic automaton with 128 columns per state, and one more
/// entry that stands for every byte of 128 to 255, run over a text to find
/// the longest token at a cursor. Matching costs one table
/// lookup per character and never backs up: an accepting state passed earlier
/// is not returned to.
///
/// Pattern syntax: ( ) groups; * (zero or more) and ? (optional) on the atom
/// before; + repeats the atom or group before (X+ is X X*); [class] with a-z
/// ranges, a backslash quoting the next character and [^...] negation over
/// "\n", "\r", "\t", 32..126 and the bytes of 128 to 255; a backslash outside
/// a class quotes the next character. Every other character stands for itself:
/// there is no alternation, wildcard or anchor.
///
/// Text is UTF-8: a negated class takes the bytes of non-ASCII characters, so
/// strings and comments may hold any character; nothing else does.

#include <cstdint>
#include <memory>
#include <vector>

/// One row of a pattern table; a table ends with a null pattern. Code 0 means
/// "skip" by convention of every scanner.
struct APatternTableEntry {
  const char* pattern;
  int code;
};

class APatternLexer {
 public:
  /// Entry values of the transition table.
  static constexpr uint16_t kNoTransition = 0x7FFF;
  static constexpr uint16_t kAccept = 0x8000;
  static constexpr int kColumns = 128;

  /// Builds the automaton of a table. Throws std::overflow_error when it would
  /// need more states than an entry can name.
  static std::unique_ptr<APatternLexer> Build(const APatternTableEntry* table);

  /// Finds the token at the cursor. On success answers its code, leaves the
  /// cursor on the first character after it and sets the length; without an
  /// accepting pattern answers -1, leaves the cursor one character after the
  /// one that failed and counts the length up to there. start is the cursor's
  /// old value in both cases. The text must end with a zero byte.
  int Match(const char*& cursor, const char*& start, int& length) const {
    start = cursor;
    const uint16_t* table = table_.data();
    unsigned state = start_;
    for (;;) {
      const auto c = static_cast<unsigned char>(*cursor++);
      const unsigned entry = c < kColumns ? table[state * kColumns + c] : high_[state];
      if (entry < kNoTransition) {
        state = entry;
        continue;
      }
      if (entry == kNoTransition) {
        length = static_cast<int>(cursor - start);
        return -1;
      }
      --cursor;
      length = static_cast<int>(cursor - start);
      return static_cast<int>(entry - kAccept);
    }
  }

  /// The code Match would answer; the cursor stands on the character that
  /// ended the run in both outcomes.
  int MatchCode(const char*& cursor) const {
    const char* start;
    int length;
    const int code = Match(cursor, start, length);
    if (code < 0) --cursor;
    return code;
  }

  uint16_t GetStartState() const { return start_; }
  int GetStateCount() const { return static_cast<int>(table_.size() / kColumns); }
  /// The table entry of a state and a character 0..127.
  uint16_t GetEntry(int state, int c) const { return table_[static_cast<size_t>(state) * kColumns + c]; }
  /// The table entry of a state for every byte of 128 to 255.
  uint16_t GetHighEntry(int state) const { return high_[static_cast<size_t>(state)]; }

 private:
  APatternLexer() = default;
  uint16_t start_ = 0;
  std::vector<uint16_t> table_;
  std::vector<uint16_t> high_;
};
