#include "VynScript/Parser/ScriptParser.h"

#include <sys/mman.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <new>
#include <type_traits>
#include <unordered_map>

#include "VynScript/Parser/BlockCache.h"
#include "VynScript/Parser/FrontEndMessages.h"
#include "VynScript/Parser/ModelFileAccess.h"
#include "VynScript/Parser/NumberRun.h"
#include "VynScript/Parser/TextUtil.h"
#include "VynScript/Parser/TokenCodes.h"
#include "base/Check.h"

namespace {

// Macro names carry this tag and their record's index in the define table.
constexpr int32_t kMacroNameTag = kCollectedStrTagIncludeFile;

// The large token blocks of deleted parsers.
using TokenBlockCache = ABlockCache<struct TokenBlockTag, 128>;

// Number tokens hold only what the scanner's number patterns accept, which
// from_chars reads as strtod does, several times faster. What it cannot take
// whole (a value out of range, a subnormal one) goes through ParseInt and
// ParseDouble, whose range report is the scanner's. Both answer whether the
// value was out of range.
bool ReadIntegerToken(std::string_view text, int32_t& value) {
  int64_t wide = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), wide);
  if (error == std::errc() && end == text.data() + text.size() && wide >= INT32_MIN && wide <= INT32_MAX) {
    value = static_cast<int32_t>(wide);
    return false;
  }
  ParseInt(value, std::string(text).c_str());
  return errno == ERANGE;
}

bool ReadFloatToken(std::string_view text, double& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc() && end == text.data() + text.size() && (value == 0.0 || std::fabs(value) >= DBL_MIN))
    return false;
  ParseDouble(value, std::string(text).c_str());
  return errno == ERANGE;
}

// The number runs of each parser, freed with it.
class NumberRuns {
 public:
  static NumberRuns& Instance() {
    // Never destroyed: parsers owned by static objects may be deleted at exit.
    static NumberRuns* runs = new NumberRuns;
    return *runs;
  }

  ANumberRun* Make(const AScriptParser* parser, ACollectedStr* file, int32_t firstSequence) {
    auto run = std::make_unique<ANumberRun>(file, firstSequence);
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::unique_ptr<ANumberRun>>& list = runs_[parser];
    list.push_back(std::move(run));
    return list.back().get();
  }

  void Release(const AScriptParser* parser) {
    std::vector<std::unique_ptr<ANumberRun>> gone;
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = runs_.find(parser);
    if (it == runs_.end()) return;
    gone.swap(it->second);
    runs_.erase(it);
  }

 private:
  std::mutex mutex_;
  std::unordered_map<const AScriptParser*, std::vector<std::unique_ptr<ANumberRun>>> runs_;
};

bool IsNumberCode(int32_t code) { return code == kTokInteger || code == kTokFloat; }

// How many numbers of a list stay tokens of their own before a run takes the
// rest: a run costs a few hundred bytes, so a point or a row of a matrix
// stays as it was.
constexpr uint32_t kNumbersBeforeRun = 16;

// The last number of the list the output ends with, and how many numbers
// that list has so far. A stale entry (another parser, a number no longer
// at the end) counts for nothing.
struct ListTail {
  const AScriptParser* parser = nullptr;
  const AToken* last = nullptr;
  uint32_t count = 0;
};
thread_local ListTail listTail;

// Puts a number into the run at the output's end, or starts a run with it
// after the first numbers of a list, each with its comma held without a
// token; answers the run token
// it went into, or none. own is a scanned number with its value, the store's
// newest token and never emitted; nothing is being captured. An appended
// number gives its slot back; a number that starts a run becomes the run
// token in its slot.
AToken* EmitIntoRun(const AScriptParser& parser, AToken*& end, int32_t& sequence, size_t& tokensInLastBlock,
                    AToken& own) {
  if (!end || own.GetOrigin() || own.GetFirstComment() || own.GetFile() != end->GetFile()) return nullptr;
  // A run's numbers and commas take consecutive places of the stream: a
  // token numbered in between (one a directive dropped) ends the run.
  if (end->GetCode() == kTokNumberRun) {
    ANumberRun& run = *ANumberRun::Of(*end);
    if (!run.HasTrailingComma() || sequence != run.GetLastSequenceNumber() + 1) return nullptr;
    run.Append(own);
    ++sequence;
    --tokensInLastBlock;
    return end;
  }
  if (!IsNumberCode(end->GetCode()) || !end->HasFollowingComma() || sequence != end->GetSequenceNumber() + 2)
    return nullptr;
  const uint32_t count = listTail.parser == &parser && listTail.last == end ? listTail.count + 1 : 2;
  if (count < kNumbersBeforeRun) {
    // Emitted as itself: the next number of the list finds it at the end.
    listTail = {&parser, &own, count};
    return nullptr;
  }
  ANumberRun* run = NumberRuns::Instance().Make(&parser, own.GetFile(), sequence);
  run->Append(own);
  own = AToken(kTokNumberRun, &own.UpdText(), own.GetFile(), own.GetLine());
  own.SetPointerValue(run);
  own.MakeStreamToken(sequence++);
  end->SetNext(&own);
  end = &own;
  return end;
}

}  // namespace

void ADefinitionRecord::AppendBody(AToken* token) {
  token->SetNext(nullptr);
  if (bodyLast)
    bodyLast->SetNext(token);
  else
    bodyFirst = token;
  bodyLast = token;
}

const ACollectedStr* ADefinitionRecord::GetLastBodyText() const { return bodyLast ? &bodyLast->GetText() : nullptr; }

AScriptParser::AScriptParser() : includeTree_(std::make_shared<AIncludeTree2Gen>()) {}

AScriptParser::~AScriptParser() {
  NumberRuns::Instance().Release(this);
  // The blocks go back to the cache or the system: a token made there later
  // must not meet these chains.
  const size_t largest = kLargestBlockBytes / sizeof(AToken);
  for (size_t i = 0; i < tokenBlocks_.size(); ++i) {
    const AToken* first = tokenBlocks_[i].get();
    AToken::ForgetComments(first, first + (tokenBlocks_[i].get_deleter().large ? largest : BlockTokens(i)));
  }
  if (listTail.parser == this) listTail = ListTail();
  // Interned names outlive the parser: no later parser may find these records.
  for (ADefinitionRecord* record : defines_) {
    ACollectedStr& name = record->nameToken->UpdText();
    if (name.Tag() == kMacroNameTag) name.SetTagIndex(kMacroNameTag, -1);
  }
}

int AScriptParser::OpenMainFile(const std::string& name) {
  NewToken(0, "", nullptr, -1);
  input_.Clear();
  std::optional<std::string> text = ReadModelFile(name);
  if (!text) return 0;
  includeTree_->PushFile(input_, name, std::make_shared<const std::string>(std::move(*text)), false);
  NewToken(0, "", &ACollectedStr::Get(name), 1);
  return 1;
}

void AScriptParser::BlockDeleter::operator()(AToken* block) const {
  if (large)
    TokenBlockCache::Instance().Give(block);
  else
    std::free(block);
}

size_t AScriptParser::BlockTokens(size_t block) {
  // Each block doubles the last up to the size of one large page, which a
  // large block asks the system for: faulting in a big model's tokens page
  // by page costs more than scanning them.
  const size_t largest = kLargestBlockBytes / sizeof(AToken);
  return block >= 16 ? largest : std::min(kFirstBlockTokens << block, largest);
}

void* AScriptParser::AllocateToken() {
  // A token whose construction throws leaves its slot unused: tokens need no
  // destruction, and nothing walks the slots.
  static_assert(std::is_trivially_destructible_v<AToken>, "token blocks are freed without destructors");
  if (tokensInLastBlock_ == lastBlockTokens_) {
    const size_t largest = kLargestBlockBytes / sizeof(AToken);
    // A block a deleted parser gave back is held already: take it whole.
    void* block = TokenBlockCache::Instance().Take();
    lastBlockTokens_ = block ? largest : BlockTokens(tokenBlocks_.size());
    const bool large = lastBlockTokens_ == largest;
    const size_t alignment = large ? kLargestBlockBytes : alignof(std::max_align_t);
    const size_t bytes = (lastBlockTokens_ * sizeof(AToken) + alignment - 1) / alignment * alignment;
    if (!block) {
      block = std::aligned_alloc(alignment, bytes);
      if (!block) throw std::bad_alloc();
      if (large) ::madvise(block, bytes, MADV_HUGEPAGE);
    }
    tokenBlocks_.emplace_back(static_cast<AToken*>(block), BlockDeleter{large});
    tokensInLastBlock_ = 0;
  }
  return tokenBlocks_.back().get() + tokensInLastBlock_++;
}

AToken* AScriptParser::NewToken(int32_t code, const char* text, ACollectedStr* file, int32_t line) {
  return current_ = new (AllocateToken()) AToken(code, text, file, line);
}

AToken* AScriptParser::NewToken(int32_t code, const char* text, int length, ACollectedStr* file, int32_t line) {
  return current_ = new (AllocateToken()) AToken(code, text, length, file, line);
}

AToken* AScriptParser::NewToken(int32_t code, ACollectedStr* text, ACollectedStr* file, int32_t line) {
  return current_ = new (AllocateToken()) AToken(code, text, file, line);
}

AToken* AScriptParser::CopyTokenAt(const AToken* token, ACollectedStr* file, int32_t line) {
  return current_ = new (AllocateToken()) AToken(token, file, line);
}

void AScriptParser::DropNewestToken(const AToken* token) {
  if (tokenBlocks_.empty() || tokensInLastBlock_ == 0 || token->GetSequenceNumber() >= 0) return;
  if (token == tokenBlocks_.back().get() + tokensInLastBlock_ - 1) --tokensInLastBlock_;
}

void AScriptParser::TrackDeclaration(AToken* token) {
  if (token->GetCode() == ';' && !declarations_.empty()) {
    const AToken* open = declarations_.back();
    declarations_.pop_back();
    // Documentation filed on a template's keyword moves to its closing ";".
    if (open->GetCode() == kTokClassTemplate) token->TakeComments(*open);
  }
  if (token->GetCode() == '=' || token->GetCode() == kTokClassTemplate) declarations_.push_back(token);
}

AToken* AScriptParser::AppendOutput(AToken* token) {
  // Declarations open and close where the output or a class template's body
  // is written; the tokens of a macro, its arguments or a directive's value
  // open none, or a stray "=" among them would take its scope's documentation.
  if (captures_.empty() || (captures_.back() && captures_.back()->kind == kDefinitionTemplate)) TrackDeclaration(token);

  if (captures_.empty()) {
    token->SetNext(nullptr);
    if (outputEnd_)
      outputEnd_->SetNext(token);
    else
      outputHead_ = token;
    outputEnd_ = token;
  } else if (ADefinitionRecord* target = captures_.back()) {
    target->AppendBody(token);
  } else {
    lastDiscarded_ = token;
  }
  return token;
}

AToken* AScriptParser::FindUnemittedToken(const AToken* token) const {
  if (token->GetSequenceNumber() >= 0 || tokenBlocks_.empty()) return nullptr;
  // Usually a token just made, in the last block.
  const size_t largest = kLargestBlockBytes / sizeof(AToken);
  for (auto block = tokenBlocks_.rbegin(); block != tokenBlocks_.rend(); ++block) {
    const size_t index = static_cast<size_t>(tokenBlocks_.rend() - block - 1);
    const size_t count = block == tokenBlocks_.rbegin() ? tokensInLastBlock_
                         : block->get_deleter().large   ? largest
                                                        : BlockTokens(index);
    const AToken* first = block->get();
    if (std::less_equal<const AToken*>()(first, token) && std::less<const AToken*>()(token, first + count))
      return const_cast<AToken*>(token);
  }
  return nullptr;
}

AToken* AScriptParser::EmitCopy(const AToken* token) {
  // Emitting the token itself saves a copy per output token, which is most
  // of the memory a big load takes.
  if (AToken* own = FindUnemittedToken(token)) {
    own->MakeStreamToken(sequence_++);
    return AppendOutput(own);
  }
  return AppendOutput(new (AllocateToken()) AToken(token, sequence_++));
}

AToken* AScriptParser::EmitNew(int32_t code, const char* text, const AToken* location) {
  return AppendOutput(new (AllocateToken()) AToken(location, code, text, sequence_++));
}

AToken* AScriptParser::EmitCharacter(const AToken* token) {
  // A newline token holds the character that ended the line: a lone carriage
  // return is refused here.
  const int32_t code = token->GetText().Length() == 1 ? static_cast<unsigned char>(token->CStr()[0]) : token->GetCode();
  const auto c = static_cast<unsigned char>(code);
  const bool printable = code <= 255 && ((c >= 0x20 && c < 0x7f) || std::isprint(c));
  if (code != '\n' && !printable) {
    const std::string shown = FormatWithChar("character : %#x", static_cast<char>(c));
    AErrorScanner_Unexpected(shown.c_str(), token->GetFileName().CStr(), MessageLine(token->GetLine())).Raise();
  }
  if (code == ',' && FoldComma(token)) return outputEnd_;
  return EmitCopy(token);
}

// A long array literal is mostly numbers and commas, and a comma's token
// cost as much as its number's. Only a comma the scanner made (no origin),
// holding no comments, on the line and in the file of the number before it,
// and still the store's newest token, is folded: the grammar's reader then
// makes the same token again.
bool AScriptParser::FoldComma(const AToken* comma) {
  if (!captures_.empty() || !outputEnd_) return false;
  if (comma->GetOrigin() || comma->GetFirstComment() || comma->GetFile() != outputEnd_->GetFile()) return false;
  ANumberRun* run = outputEnd_->GetCode() == kTokNumberRun ? ANumberRun::Of(*outputEnd_) : nullptr;
  // The comma takes the place right after the number: its token is made
  // again there.
  if (run) {
    if (run->HasTrailingComma() || comma->GetLine() != run->GetLine(run->Size() - 1) ||
        sequence_ != run->GetLastSequenceNumber() + 1)
      return false;
  } else if (outputEnd_->HasFollowingComma() || !IsNumberCode(outputEnd_->GetCode()) ||
             comma->GetLine() != outputEnd_->GetLine() || sequence_ != outputEnd_->GetSequenceNumber() + 1) {
    return false;
  }
  AToken* own = FindUnemittedToken(comma);
  if (!own || own != tokenBlocks_.back().get() + tokensInLastBlock_ - 1) return false;
  if (run)
    run->SetTrailingComma();
  else
    outputEnd_->SetFollowingComma();
  ++sequence_;
  DropNewestToken(own);
  return true;
}

AToken* AScriptParser::EmitInteger(const AToken* token) {
  int32_t value = 0;
  const bool outOfRange = ReadIntegerToken(token->GetText().Str(), value);
  if (!outOfRange && captures_.empty()) {
    AToken* own = FindUnemittedToken(token);
    if (own && own == tokenBlocks_.back().get() + tokensInLastBlock_ - 1) {
      own->SetIntValue(value);
      if (AToken* run = EmitIntoRun(*this, outputEnd_, sequence_, tokensInLastBlock_, *own)) return run;
    }
  }
  AToken* emitted = EmitCopy(token);
  emitted->SetIntValue(value);
  if (outOfRange)
    AErrorScanner_ValueOutOfRange(token->CStr(), token->GetFileName().CStr(), MessageLine(token->GetLine())).Raise();
  return emitted;
}

AToken* AScriptParser::EmitFloat(const AToken* token) {
  // Texts are interned: the same text is the same handle.
  const ACollectedStr* text = &token->GetText();
  const uint64_t hash = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(text)) * 0x9E3779B97F4A7C15u;
  AFloatValue& known = floatValues_[(hash >> 32) % kFloatValues];
  double value = known.value;
  bool outOfRange = false;
  if (known.text != text) {
    outOfRange = ReadFloatToken(text->Str(), value);
    if (!outOfRange) known = {text, value};
  }
  if (!outOfRange && captures_.empty()) {
    AToken* own = FindUnemittedToken(token);
    if (own && own == tokenBlocks_.back().get() + tokensInLastBlock_ - 1) {
      own->SetFloatValue(value);
      if (AToken* run = EmitIntoRun(*this, outputEnd_, sequence_, tokensInLastBlock_, *own)) return run;
    }
  }
  AToken* emitted = EmitCopy(token);
  emitted->SetFloatValue(value);
  if (outOfRange)
    AErrorScanner_ValueOutOfRange(token->CStr(), token->GetFileName().CStr(), MessageLine(token->GetLine())).Raise();
  return emitted;
}

void AScriptParser::NextOutputToken() {
  if (!outputEnd_)
    outputEnd_ = outputHead_;
  else if (outputEnd_->GetNext())
    outputEnd_ = outputEnd_->GetNext();
}

bool AScriptParser::SkipBlockComment(int32_t code, const char* position, bool keep) {
  const char* const end = input_.GetEnd();
  const char* p = position;
  char previous = '\0';  // the opener's own characters do not count
  while (p < end && !(*p == '/' && previous == '*')) {
    if (*p == '\n') input_.AdvanceLine();
    previous = *p++;
  }
  if (p == end) {
    // Left open: it runs to the end of the text and makes no token.
    input_.SetPosition(end);
    return false;
  }
  input_.SetPosition(p + 1);
  if (keep) NewToken(code, position, static_cast<int>(p - 1 - position), input_.GetFile(), input_.GetLine());
  return true;
}

void AScriptParser::SkipLineComment(int32_t code, const char* position, bool keep) {
  const char* const end = input_.GetEnd();
  const char* p = position;
  while (p < end && *p != '\n') ++p;
  if (p < end) {
    ++p;
    input_.AdvanceLine();
  }
  input_.SetPosition(p);
  if (keep) NewToken(code, position, static_cast<int>(p - position), input_.GetFile(), input_.GetLine());
}

void AScriptParser::AppendCommentText() { AppendCommentText(current_); }

void AScriptParser::AppendCommentText(const AToken* comment) {
  if (comment) commentBuffer_ += comment->GetText().Str();
}

ADocCommentRecord* AScriptParser::CopyDocComments(const AToken& token) {
  ADocCommentRecord* first = nullptr;
  ADocCommentRecord* last = nullptr;
  const ADocCommentRecord* r = token.GetFirstComment();
  for (int32_t i = 0; r && i < token.GetCommentCount(); ++i, r = r->next) {
    ADocCommentRecord& copy = comments_.emplace_back(*r);
    copy.next = nullptr;
    (last ? last->next : first) = &copy;
    last = &copy;
  }
  return first;
}

ADocCommentRecord* AScriptParser::MakeDocComment(const AToken* token) {
  const size_t first = commentBuffer_.find_first_not_of('\n');
  commentBuffer_.erase(0, first == std::string::npos ? commentBuffer_.size() : first);
  if (commentBuffer_.empty()) return nullptr;
  ADocCommentRecord& record = comments_.emplace_back();
  record.text = commentBuffer_;
  record.line = token->GetLine();
  record.file = token->GetFile();
  if (!outputEnd_)
    record.orderKey = 0;
  else if (outputEnd_->GetCode() == kTokNumberRun)
    record.orderKey = ANumberRun::Of(*outputEnd_)->GetLastSequenceNumber();
  else
    record.orderKey = outputEnd_->GetSequenceNumber() + (outputEnd_->HasFollowingComma() ? 1 : 0);
  commentBuffer_.clear();
  return &record;
}

std::string AScriptParser::DescribeText(const char* start, int length) const {
  // A failed match may have read the terminating zero; never show or read past it.
  const char* end = input_.GetEnd();
  if (end && start + length > end) length = static_cast<int>(end - start);
  if (length == 1) {
    const char c = *start;
    if (c == '\n') return "\\n (new line)";
    if (!std::isprint(static_cast<unsigned char>(c))) return FormatWithChar("character : %#x", c);
    if (c == ' ') return "' ' (space)";
  }
  std::string shown(start, static_cast<size_t>(length));
  // Text is UTF-8: the bytes of a non-ASCII character belong to the run too.
  const auto graphic = [](unsigned char c) { return c >= 0x80 || std::isgraph(c); };
  for (const char* p = start + length; (!end || p < end) && graphic(static_cast<unsigned char>(*p)); ++p) shown += *p;
  return shown;
}

ADefinitionRecord* AScriptParser::FindDefine(const ACollectedStr& name) const {
  const ACollectedStr& master = name.Master();
  if (master.Tag() != kMacroNameTag) return nullptr;
  const int32_t index = master.Index();
  if (index < 0 || static_cast<size_t>(index) >= defines_.size()) return nullptr;
  ADefinitionRecord* record = defines_[static_cast<size_t>(index)];
  // The cache is process-wide: make sure it names one of this parser's records.
  return &record->nameToken->GetText() == &master ? record : nullptr;
}

ADefinitionRecord* AScriptParser::FindPath(const ACollectedStr& name) const {
  for (ADefinitionRecord* record : paths_)
    if (record->nameToken->GetText() == name) return record;
  return nullptr;
}

void AScriptParser::RecycleRecord(ADefinitionRecord* record) {
  *record = ADefinitionRecord();
  spareRecords_.push_back(record);
}

ADefinitionRecord* AScriptParser::NewRecord(ADefinitionKind kind, AToken* name) {
  if (!spareRecords_.empty()) {
    ADefinitionRecord* record = spareRecords_.back();
    spareRecords_.pop_back();
    record->kind = kind;
    record->nameToken = name;
    return record;
  }
  if (recordsInLastBlock_ == lastRecordBlockSize_) {
    lastRecordBlockSize_ = lastRecordBlockSize_ == 0 ? 64 : std::min<size_t>(2 * lastRecordBlockSize_, 8192);
    recordBlocks_.push_back(std::make_unique<ADefinitionRecord[]>(lastRecordBlockSize_));
    recordsInLastBlock_ = 0;
  }
  ADefinitionRecord& record = recordBlocks_.back()[recordsInLastBlock_++];
  record.kind = kind;
  record.nameToken = name;
  return &record;
}

ADefinitionRecord* AScriptParser::NewDefineRecord(AToken* name) {
  ADefinitionRecord* record = NewRecord(kDefinitionMacro, name);
  name->UpdText().SetTagIndex(kMacroNameTag, static_cast<int32_t>(defines_.size()));
  defines_.push_back(record);
  return record;
}

void AScriptParser::ReleaseDefine(ADefinitionRecord* macro) {
  macro->released = 1;
  ACollectedStr& name = macro->nameToken->UpdText();
  if (name.Tag() == kMacroNameTag) name.SetTagIndex(kMacroNameTag, -1);
}

ADefinitionRecord* AScriptParser::NewPathRecord(AToken* name) {
  ADefinitionRecord* record = NewRecord(kDefinitionPath, name);
  paths_.push_back(record);
  return record;
}
