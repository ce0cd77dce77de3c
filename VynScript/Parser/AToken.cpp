#include "VynScript/Parser/AToken.h"

#include <atomic>
#include <cstring>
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
    thread_local uint32_t lastNumber = 0;
    if (file == lastFile) return lastNumber;
    std::lock_guard<std::mutex> lock(mutex_);
    auto [it, fresh] = numbers_.try_emplace(file, count_);
    if (fresh) {
      OSMIRA_DEMAND(count_ < kChunks * kChunkSize, "too many distinct file names");
      const uint32_t chunk = count_ / kChunkSize;
      if (!chunks_[chunk].load(std::memory_order_relaxed)) {
        owned_[chunk] = std::make_unique<ACollectedStr*[]>(kChunkSize);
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
  uint32_t count_ = 1;
  std::atomic<ACollectedStr**> chunks_[kChunks] = {};
  std::unique_ptr<ACollectedStr*[]> owned_[kChunks];
};

uint32_t FileNumber(ACollectedStr* file) { return FileNameTable::Instance().NumberOf(file); }

int16_t PackedCode(int32_t code) {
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
      firstComment_(source->firstComment_),
      line_(source->line_),
      sequence_(sequenceNumber),
      file_(source->file_ ? source->file_ : FileNumber(EmptyText())),
      code_(source->code_),
      commentCount_(source->commentCount_) {}

AToken::AToken(const AToken* source, ACollectedStr* file, int32_t line)
    : text_(source->text_),
      origin_(source),
      firstComment_(source->firstComment_),
      line_(line),
      file_(FileNumber(file)),
      code_(source->code_),
      commentCount_(source->commentCount_) {}

AToken::AToken() : text_(EmptyText()), file_(FileNumber(EmptyText())) {}

ACollectedStr* AToken::GetFile() const { return FileNameTable::Instance().FileOf(file_); }

const ACollectedStr& AToken::GetFileName() const {
  ACollectedStr* file = GetFile();
  return file ? *file : *EmptyText();
}

void AToken::MakeStreamToken(int32_t sequenceNumber) {
  OSMIRA_DEMAND(sequence_ < 0, "a token goes into an output stream once");
  sequence_ = sequenceNumber;
  if (!file_) file_ = FileNumber(EmptyText());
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
  ADocCommentRecord* last = firstComment_;
  for (int32_t i = 1; last && i < commentCount_; ++i) last = last->next;
  return last;
}

void AToken::InsertComments(ADocCommentRecord* chain) {
  // A chain shared with this token (a copy filed on its source) is already in place.
  if (chain && chain == firstComment_) return;
  ADocCommentRecord* last = GetLastComment();
  while (chain) {
    ADocCommentRecord* c = chain;
    chain = chain->next;
    c->next = nullptr;
    OSMIRA_DEMAND(commentCount_ < UINT16_MAX, "too many documentation comments on one token");
    if (!firstComment_) {
      firstComment_ = last = c;
    } else if (c->orderKey >= last->orderKey) {
      // A shared chain may go on past this token's last record: the copy that
      // added those keeps them, this token now continues with its own.
      last->next = c;
      last = c;
    } else if (c->orderKey < firstComment_->orderKey) {
      c->next = firstComment_;
      firstComment_ = c;
    } else {
      ADocCommentRecord* after = firstComment_;
      while (after->next && after != last && after->next->orderKey <= c->orderKey) after = after->next;
      c->next = after->next;
      after->next = c;
    }
    ++commentCount_;
  }
}

void AToken::TakeComments(const AToken& other) {
  if (other.firstComment_) InsertComments(other.firstComment_);
}

void AToken::Expect(const char* text) const {
  if (std::strcmp(CStr(), text) == 0) return;
  AError_TokenExpected(this, text).Raise();
}
