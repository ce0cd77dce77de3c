#pragma once
/// The one token record of the whole front end, and the documentation-comment
/// records that tokens carry. Tokens are made in their parser's token store and
/// live as long as the parser; a token owns neither its texts (interned) nor
/// its comments nor the tokens it links to.

#include <cstdint>
#include <string>

#include "base/CollectedStr.h"

/// A documentation comment collected by the parser, filed on a token. The
/// records of one chain are linked through next, in ascending order of key.
struct ADocCommentRecord {
  std::string text;
  int32_t line = 0;
  ACollectedStr* file = nullptr;
  /// Sequence number of the last token emitted when the record was made.
  int32_t orderKey = 0;
  ADocCommentRecord* next = nullptr;
};

/// A scanner token: code, interned text, file and line, the token it was copied
/// or expanded from, a parsed value and its place in the parser's output
/// stream, and the documentation comments attached to it.
///
/// A big model makes millions of tokens, so the record is packed into 48
/// bytes: the file is a number in a process-wide table of file names and the
/// code takes 16 bits. Few tokens carry documentation, so the comment chain
/// (its first record and a count: copies share records, and a copy's own
/// chain may run on past its source's last record) lives in a process-wide
/// side table keyed by the token's address, read only when the token's own
/// flag says it has one. A new token starts without a chain, so an entry a
/// dead token left at the same address is never read.
class AToken {
 public:
  /// Plain token: the text is interned unchanged.
  AToken(int32_t code, const char* text, ACollectedStr* file, int32_t line);
  /// A plain token with an already interned text.
  AToken(int32_t code, ACollectedStr* text, ACollectedStr* file, int32_t line);
  /// The first length characters of text (text need not end there).
  AToken(int32_t code, const char* text, int length, ACollectedStr* file, int32_t line);
  /// Expansion token: file and line of the source, which becomes the origin.
  AToken(const AToken* source, int32_t code, const char* text, int32_t sequenceNumber);
  /// Stream copy: code, text, file (empty when absent), line and comments of
  /// the source, with its own sequence number; origin is the source.
  AToken(const AToken* source, int32_t sequenceNumber);
  /// Relocated copy: code, text and comments of the source at another file and
  /// line; origin is the source.
  AToken(const AToken* source, ACollectedStr* file, int32_t line);
  /// Blank token: code -1, line -1, empty texts.
  AToken();
  /// Copies carry the comment chain of their source, as any other field.
  AToken(const AToken& other);
  AToken& operator=(const AToken& other);

  int32_t GetCode() const { return code_; }
  const ACollectedStr& GetText() const { return *text_; }
  /// The text's master handle, where lookup tables cache their tag and index.
  ACollectedStr& UpdText() const { return *text_; }
  const char* CStr() const { return text_->CStr(); }
  /// The file name; the empty interned string when absent.
  const ACollectedStr& GetFileName() const;
  ACollectedStr* GetFile() const;
  int32_t GetLine() const { return line_; }
  /// The token this one was copied or expanded from; none for a token made
  /// from text, and for one that went into the output stream as it was made.
  const AToken* GetOrigin() const { return origin_ == this ? nullptr : origin_; }
  /// File name of the last token of the origin chain; empty without origin.
  /// A token that went into the output stream as it was made stands for the
  /// copy it saves, so it is its own root.
  const ACollectedStr& GetRootFileName() const;
  /// Line of the last token of the origin chain; -1 without origin.
  int32_t GetRootLine() const;

  int32_t GetIntValue() const { return value_.i; }
  double GetFloatValue() const { return value_.d; }
  void* GetPointerValue() const { return value_.p; }
  void SetIntValue(int32_t v) { value_.i = v; }
  void SetFloatValue(double v) { value_.d = v; }
  void SetPointerValue(void* v) { value_.p = v; }

  int32_t GetSequenceNumber() const { return sequence_; }
  AToken* GetNext() const { return next_; }
  void SetNext(AToken* next) { next_ = next; }
  /// Turns a token that was never in an output stream into its own stream
  /// copy: it takes the sequence number, an absent file becomes the empty
  /// name, and it becomes its own root, as the copy it replaces would be.
  void MakeStreamToken(int32_t sequenceNumber);

  /// Whether the output stream holds a "," right after this token that was
  /// given no token of its own: a comma after a number on the same line,
  /// which is most of a long array literal. It stands at this token's file
  /// and line with the next sequence number; the grammar's reader makes it.
  bool HasFollowingComma() const { return commaFollows_ != 0; }
  void SetFollowingComma() { commaFollows_ = 1; }

  ADocCommentRecord* GetFirstComment() const { return hasComments_ ? CommentLink().first : nullptr; }
  /// The last record of this token's chain (records after it belong to
  /// copies that added their own).
  ADocCommentRecord* GetLastComment() const;
  int32_t GetCommentCount() const { return hasComments_ ? CommentLink().count : 0; }
  /// Inserts each record of the chain at the place of its key; records of
  /// equal key keep their order of arrival.
  void InsertComments(ADocCommentRecord* chain);
  /// Inserts the other token's chain; the other token keeps its references.
  void TakeComments(const AToken& other);

  /// Reports AError_TokenExpected (thrown) when the text is not the given one.
  void Expect(const char* text) const;

  /// Drops the comment chains of the tokens in [first, end): a store calls
  /// it before the room of its tokens goes back.
  static void ForgetComments(const AToken* first, const AToken* end);

 private:
  struct ACommentLink {
    ADocCommentRecord* first = nullptr;
    int32_t count = 0;
  };
  ACommentLink CommentLink() const;
  void SetCommentLink(ACommentLink link);

  ACollectedStr* text_;
  /// The source of a copy; this token itself when it went into the output
  /// stream as it was made.
  const AToken* origin_ = nullptr;
  union {
    int32_t i;
    double d;
    void* p;
  } value_{};
  AToken* next_ = nullptr;
  int32_t line_ = -1;
  int32_t sequence_ = -1;
  /// Number in the file-name table; 0 for none. The table holds far fewer
  /// than 2^30 names.
  uint32_t file_ : 30 = 0;
  uint32_t commaFollows_ : 1 = 0;
  /// Whether the side table holds this token's comment chain.
  uint32_t hasComments_ : 1 = 0;
  int16_t code_ = -1;
};
