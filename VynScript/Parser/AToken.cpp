/*
 * Implements tokens as small records that keep bulky or rare data elsewhere: a file name is a
 * number into a process-wide table, and a comment chain sits in a side table keyed by the token's
 * address. Derived tokens point to their source through origin_, and the root lookups follow that
 * chain. A token sets or drops its chain through SetCommentLink, which keeps the table entry and
 * the flag hasComments_ in step. Both tables guard their writes with a mutex.
 */
#include "VynScript/Parser/AToken.h"

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "VynScript/Parser/FrontEndMessages.h"
#include "base/Check.h"

namespace {

ACollectedStr* Intern(std::string_view text) { return &ACollectedStr::Get(text); }
ACollectedStr* EmptyText() {
  static ACollectedStr* const empty = &ACollectedStr::Get(std::string_view());
  return empty;
}

// The file names tokens refer to, numbered from 1 in order of first use and
// kept for the life of the process, like the interned names themselves. A
// token stores the number (4 bytes instead of a pointer). Numbers are read
// without a lock: a chunk, once published, never moves or changes.
class FileNameTable {
 public:
  static FileNameTable& Instance() {
    // Never destroyed: tokens of static parsers may be read while the process exits.
    static FileNameTable* table = new FileNameTable;
    return *table;
  }

  uint32_t NumberOf(ACollectedStr* file) {
    if (!file) return 0;
    // Tokens are made in runs from one file: most lookups end here.
    thread_local ACollectedStr* lastFile = nullptr;
    // The cached pair is per thread, so a repeated file needs no lock. It cannot go stale, because
    // numbers are never removed or reassigned.
    thread_local uint32_t lastNumber = 0;
    if (file == lastFile) return lastNumber;
    std::lock_guard<std::mutex> lock(mutex_);
    auto [it, fresh] = numbers_.try_emplace(file, count_);
    if (fresh) {
      OSMIRA_DEMAND(count_ < kChunks * kChunkSize, "too many distinct file names");
      // The number splits into chunk and slot: 4097 goes to chunk 1, slot 1. The limit checked
      // above is 4096 * 4096 = 16777216, which fits the 30 bits a token has for it.
      const uint32_t chunk = count_ / kChunkSize;
      if (!chunks_[chunk].load(std::memory_order_relaxed)) {
        owned_[chunk] = std::make_unique<ACollectedStr*[]>(kChunkSize);
        // Published with release so that the lock-free acquire load in FileOf sees an initialised
        // array. The slot is filled before the number is returned, so no token gets a number whose
        // slot is still empty.
        chunks_[chunk].store(owned_[chunk].get(), std::memory_order_release);
      }
      chunks_[chunk].load(std::memory_order_relaxed)[count_ % kChunkSize] = file;
      ++count_;
    }
    lastFile = file;
    lastNumber = it->second;
    return lastNumber;
  }

  ACollectedStr* FileOf(uint32_t number) const {
    if (number == 0) return nullptr;
    return chunks_[number / kChunkSize].load(std::memory_order_acquire)[number % kChunkSize];
  }

 private:
  static constexpr uint32_t kChunkSize = 4096;
  static constexpr uint32_t kChunks = 4096;
  std::mutex mutex_;
  std::unordered_map<ACollectedStr*, uint32_t> numbers_;
  // The next number to hand out. It starts at 1 because 0 means no file, so slot 0 of the first
  // chunk stays unused.
  uint32_t count_ = 1;
  std::atomic<ACollectedStr**> chunks_[kChunks] = {};
  std::unique_ptr<ACollectedStr*[]> owned_[kChunks];
};

uint32_t FileNumber(ACollectedStr* file) { return FileNameTable::Instance().NumberOf(file); }

// Comment chains of the few tokens that have one. Ordered by address, so a
// store giving back a block of tokens drops their entries in one range.
template <class Link>
class CommentLinks {
 public:
  static CommentLinks& Instance() {
    // Never destroyed: tokens of static parsers may be read while the process exits.
    static CommentLinks* links = new CommentLinks;
    return *links;
  }

  Link Find(const AToken* token) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = links_.find(token);
    return it == links_.end() ? Link() : it->second;
  }

  void Set(const AToken* token, Link link) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Overwrites, because a dead token may have left an entry at this address.
    links_.insert_or_assign(token, link);
  }

  void Erase(const AToken* token) {
    std::lock_guard<std::mutex> lock(mutex_);
    links_.erase(token);
  }

  void EraseRange(const AToken* first, const AToken* end) {
    std::lock_guard<std::mutex> lock(mutex_);
    links_.erase(links_.lower_bound(first), links_.lower_bound(end));
  }

 private:
  std::mutex mutex_;
  std::map<const AToken*, Link, std::less<>> links_;
};

int16_t PackedCode(int32_t code) {
  // Checked before narrowing, as the cast alone would silently turn 40000 into -25536.
  OSMIRA_DEMAND(code >= INT16_MIN && code <= INT16_MAX, "token code needs more than 16 bits");
  return static_cast<int16_t>(code);
}

}  // namespace

AToken::AToken(int32_t code, const char* text, ACollectedStr* file, int32_t line)
    : text_(&ACollectedStr::Get(text)), line_(line), file_(FileNumber(file)), code_(PackedCode(code)) {}

AToken::AToken(int32_t code, ACollectedStr* text, ACollectedStr* file, int32_t line)
    : text_(text), line_(line), file_(FileNumber(file)), code_(PackedCode(code)) {}

AToken::AToken(int32_t code, const char* text, int length, ACollectedStr* file, int32_t line)
    : text_(Intern(std::string_view(text, static_cast<size_t>(length)))),
      line_(line),
      file_(FileNumber(file)),
      code_(PackedCode(code)) {}

AToken::AToken(const AToken* source, int32_t code, const char* text, int32_t sequenceNumber)
    : text_(&ACollectedStr::Get(text)),
      origin_(source),
      line_(source->line_),
      sequence_(sequenceNumber),
      file_(source->file_),
      code_(PackedCode(code)) {}

AToken::AToken(const AToken* source, int32_t sequenceNumber)
    : text_(source->text_),
      origin_(source),
      line_(source->line_),
      sequence_(sequenceNumber),
      file_(source->file_ ? source->file_ : FileNumber(EmptyText())),
      code_(source->code_) {
  if (source->hasComments_) SetCommentLink(source->CommentLink());
}

AToken::AToken(const AToken* source, ACollectedStr* file, int32_t line)
    : text_(source->text_), origin_(source), line_(line), file_(FileNumber(file)), code_(source->code_) {
  if (source->hasComments_) SetCommentLink(source->CommentLink());
}

AToken::AToken() : text_(EmptyText()), file_(FileNumber(EmptyText())) {}

// The flag hasComments_ is not copied with the fields: it describes the side-table entry at this
// token's own address, and SetCommentLink sets it once that entry exists. origin_ is copied as it
// stands, so a copy of a token that is its own root gets that token as its origin.
AToken::AToken(const AToken& other)
    : text_(other.text_),
      origin_(other.origin_),
      value_(other.value_),
      next_(other.next_),
      line_(other.line_),
      sequence_(other.sequence_),
      file_(other.file_),
      commaFollows_(other.commaFollows_),
      code_(other.code_) {
  if (other.hasComments_) SetCommentLink(other.CommentLink());
}

AToken& AToken::operator=(const AToken& other) {
  if (this == &other) return *this;
  // An empty link makes SetCommentLink below drop the chain this token had, so no old entry
  // survives the assignment.
  const ACommentLink link = other.hasComments_ ? other.CommentLink() : ACommentLink();
  text_ = other.text_;
  origin_ = other.origin_;
  value_ = other.value_;
  next_ = other.next_;
  line_ = other.line_;
  sequence_ = other.sequence_;
  file_ = other.file_;
  commaFollows_ = other.commaFollows_;
  code_ = other.code_;
  SetCommentLink(link);
  return *this;
}

AToken::ACommentLink AToken::CommentLink() const { return CommentLinks<ACommentLink>::Instance().Find(this); }

// Entry and flag change together here. An empty link on a token without the flag touches nothing
// and takes no lock.
void AToken::SetCommentLink(ACommentLink link) {
  if (link.first) {
    CommentLinks<ACommentLink>::Instance().Set(this, link);
    hasComments_ = 1;
  } else if (hasComments_) {
    CommentLinks<ACommentLink>::Instance().Erase(this);
    hasComments_ = 0;
  }
}

// Removes table entries only: the records and the tokens' flags stay as they are, and a later
// lookup yields an empty link.
void AToken::ForgetComments(const AToken* first, const AToken* end) {
  CommentLinks<ACommentLink>::Instance().EraseRange(first, end);
}

ACollectedStr* AToken::GetFile() const { return FileNameTable::Instance().FileOf(file_); }

const ACollectedStr& AToken::GetFileName() const {
  ACollectedStr* file = GetFile();
  return file ? *file : *EmptyText();
}

void AToken::MakeStreamToken(int32_t sequenceNumber) {
  OSMIRA_DEMAND(sequence_ < 0, "a token goes into an output stream once");
  sequence_ = sequenceNumber;
  if (!file_) file_ = FileNumber(EmptyText());
  // The self-reference marks a root: the walks in GetRootFileName and GetRootLine stop on it as
  // they do on null. An origin set earlier is kept.
  if (!origin_) origin_ = this;
}

const ACollectedStr& AToken::GetRootFileName() const {
  const AToken* root = origin_;
  if (!root) return *EmptyText();
  while (root->origin_ && root->origin_ != root) root = root->origin_;
  return root->GetFileName();
}

int32_t AToken::GetRootLine() const {
  const AToken* root = origin_;
  if (!root) return -1;
  while (root->origin_ && root->origin_ != root) root = root->origin_;
  return root->line_;
}

ADocCommentRecord* AToken::GetLastComment() const {
  if (!hasComments_) return nullptr;
  const ACommentLink link = CommentLink();
  ADocCommentRecord* last = link.first;
  // Bounded by the count and not just by null, because shared records may run on into a copy's
  // additions. With a count of 3 it takes two steps.
  for (int32_t i = 1; last && i < link.count; ++i) last = last->next;
  return last;
}

void AToken::InsertComments(ADocCommentRecord* chain) {
  if (!chain) return;
  ACommentLink link = hasComments_ ? CommentLink() : ACommentLink();
  // A chain shared with this token (a copy filed on its source) is already in place.
  if (chain == link.first) return;
  ADocCommentRecord* last = GetLastComment();
  while (chain) {
    ADocCommentRecord* c = chain;
    chain = chain->next;
    c->next = nullptr;
    if (link.count >= UINT16_MAX) {
      // Stores the records linked so far before the demand fails, so the token's count matches
      // what is already in place.
      SetCommentLink(link);
      OSMIRA_DEMAND(false, "too many documentation comments on one token");
    }
    if (!link.first) {
      link.first = last = c;
    } else if (c->orderKey >= last->orderKey) {
      // A shared chain may go on past this token's last record: the copy that
      // added those keeps them, this token now continues with its own.
      last->next = c;
      last = c;
    } else if (c->orderKey < link.first->orderKey) {
      c->next = link.first;
      link.first = c;
    } else {
      // Only keys from the first record's up to just below the last one's arrive here. Stepping
      // past equal keys keeps the order of arrival: with 10, 20, 20, 30 in place, a new 20 goes
      // after the second 20. The last record stays last, so that pointer needs no update.
      ADocCommentRecord* after = link.first;
      while (after->next && after != last && after->next->orderKey <= c->orderKey) after = after->next;
      c->next = after->next;
      after->next = c;
    }
    ++link.count;
  }
  SetCommentLink(link);
}

void AToken::TakeComments(const AToken& other) {
  if (other.hasComments_) InsertComments(other.CommentLink().first);
}

void AToken::Expect(const char* text) const {
  // Compares characters, not addresses, since the given text is a plain C string and need not be
  // interned.
  if (std::strcmp(CStr(), text) == 0) return;
  AError_TokenExpected(this, text).Raise();
}
