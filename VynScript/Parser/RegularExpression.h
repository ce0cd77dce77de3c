#pragma once
/// A small greedy matcher of regular expressions, without backtracking. The
/// model scanner uses it to extend identifiers by runs of numeric character
/// references. Token tables use the pattern-table lexer instead.
///
/// Syntax: ( ) groups, * + ? quantifiers on the element before, "." any byte
/// but "\n", [set] with ^ negation and a-z ranges, [:blank:] and [:space:],
/// a backslash quoting the next character. Every element takes as much as it
/// can and nothing is retried, so "a*a" never matches.

#include <string>
#include <vector>

/// Where a match stands: the zero-terminated text, the position and the
/// direction.
struct ARegCursor {
  const char* text;
  int position;
  bool forward;
};

/// One element of a compiled expression, repeated between a minimum and a
/// maximum count.
class ARegDes {
 public:
  virtual ~ARegDes() = default;
  /// Takes accepted characters from the cursor; succeeds when the count lies
  /// between minimum and maximum. The cursor stays after what was taken.
  virtual bool Match(ARegCursor& cursor);
  virtual bool Accepts(unsigned char c) const;

  int minCount = 1;
  int maxCount = 1;
  int count = 0;
  /// Chain of every descriptor of one compiled expression, for deletion.
  ARegDes* nextCreated = nullptr;
};

/// Exactly one byte.
class ARegDes_Char : public ARegDes {
 public:
  explicit ARegDes_Char(char c) : c_(static_cast<unsigned char>(c)) {}
  bool Accepts(unsigned char c) const override { return c == c_; }

 private:
  unsigned char c_;
};

/// A set of bytes, indexed by the byte's unsigned value.
class ARegDes_Set : public ARegDes {
 public:
  bool Accepts(unsigned char c) const override { return members[c]; }
  bool members[256] = {};
};

/// Space and tab.
class ARegDes_BlankSet : public ARegDes {
 public:
  bool Accepts(unsigned char c) const override { return c == ' ' || c == '\t'; }
};

/// What isspace accepts in the "C" locale.
class ARegDes_SpaceSet : public ARegDes {
 public:
  bool Accepts(unsigned char c) const override;
};

/// Child elements matched in order, the whole repeated by its own counts.
class ARegDes_Seq : public ARegDes {
 public:
  bool Match(ARegCursor& cursor) override;
  std::vector<ARegDes*> children;
};

/// A compiled expression; owns every descriptor made while compiling it.
class ARegularExpression_Impl : public ARegDes_Seq {
 public:
  ~ARegularExpression_Impl() override;
  ARegularExpression_Impl(const ARegularExpression_Impl&) = delete;
  ARegularExpression_Impl& operator=(const ARegularExpression_Impl&) = delete;

  /// Compiles the expression; never fails. The caller owns the result.
  static ARegularExpression_Impl* Compile(const char* expression);

  /// Matches at position; on success stores the end position and the matched
  /// characters and answers true; on failure changes nothing.
  bool MatchAt(const char* text, int& position, bool forward, std::string* matched);
  bool Match(const char* text, int& position) { return MatchAt(text, position, true, nullptr); }

 private:
  ARegularExpression_Impl() = default;
  template <typename T, typename... Args>
  T* Make(Args... args);
  const char* ParseSequence(const char* p, ARegDes_Seq* seq);
  const char* ParseSet(const char* p, ARegDes_Seq* seq);

  ARegDes* created_ = nullptr;
};
