#include "VynScript/Parser/AToken.h"

#include <cstring>
#include <string_view>

#include "VynScript/Parser/FrontEndMessages.h"

namespace {

ACollectedStr* Intern(std::string_view text) { return &ACollectedStr::Get(text); }
ACollectedStr* EmptyText() {
  static ACollectedStr* const empty = &ACollectedStr::Get(std::string_view());
  return empty;
}

}  // namespace

AToken::AToken(int32_t code, const char* text, ACollectedStr* file, int32_t line)
    : code_(code), line_(line), text_(&ACollectedStr::Get(text)), file_(file) {}

AToken::AToken(int32_t code, const char* text, int length, ACollectedStr* file, int32_t line)
    : code_(code), line_(line), text_(Intern(std::string_view(text, static_cast<size_t>(length)))), file_(file) {}

AToken::AToken(const AToken* source, int32_t code, const char* text, int32_t sequenceNumber)
    : code_(code),
      line_(source->line_),
      sequence_(sequenceNumber),
      text_(&ACollectedStr::Get(text)),
      file_(source->file_),
      origin_(source) {}

AToken::AToken(const AToken* source, int32_t sequenceNumber)
    : code_(source->code_),
      line_(source->line_),
      sequence_(sequenceNumber),
      text_(source->text_),
      file_(source->file_ ? source->file_ : EmptyText()),
      origin_(source),
      firstComment_(source->firstComment_),
      lastComment_(source->lastComment_) {}

AToken::AToken(const AToken* source, ACollectedStr* file, int32_t line)
    : code_(source->code_),
      line_(line),
      text_(source->text_),
      file_(file),
      origin_(source),
      firstComment_(source->firstComment_),
      lastComment_(source->lastComment_) {}

AToken::AToken() : text_(EmptyText()), file_(EmptyText()) {}

const ACollectedStr& AToken::GetFileName() const { return file_ ? *file_ : *EmptyText(); }

const ACollectedStr& AToken::GetRootFileName() const {
  if (!origin_) return *EmptyText();
  const AToken* root = origin_;
  while (root->origin_) root = root->origin_;
  return root->GetFileName();
}

int32_t AToken::GetRootLine() const {
  if (!origin_) return -1;
  const AToken* root = origin_;
  while (root->origin_) root = root->origin_;
  return root->line_;
}

void AToken::InsertComments(ADocCommentRecord* chain) {
  // A chain shared with this token (a copy filed on its source) is already in place.
  if (chain && chain == firstComment_) return;
  while (chain) {
    ADocCommentRecord* c = chain;
    chain = chain->next;
    c->next = nullptr;
    if (!firstComment_) {
      firstComment_ = lastComment_ = c;
    } else if (c->orderKey >= lastComment_->orderKey) {
      lastComment_->next = c;
      lastComment_ = c;
    } else if (c->orderKey < firstComment_->orderKey) {
      c->next = firstComment_;
      firstComment_ = c;
    } else {
      ADocCommentRecord* after = firstComment_;
      while (after->next && after->next->orderKey <= c->orderKey) after = after->next;
      c->next = after->next;
      after->next = c;
    }
  }
}

void AToken::TakeComments(const AToken& other) {
  if (other.firstComment_) InsertComments(other.firstComment_);
}

void AToken::Expect(const char* text) const {
  if (std::strcmp(CStr(), text) == 0) return;
  AError_TokenExpected(this, text).Report(__FILE__, __LINE__);
}
