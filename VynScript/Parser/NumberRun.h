#pragma once
/// Numbers written one after another with commas between them, the body of a
/// long array literal, held in the parser's output as one token: the run
/// token. A token of 56 bytes per number made a million-number literal cost
/// more than all the rest of its load; a run keeps 16 bytes per number.
///
/// A run begins with the sixteenth number of such a list (the first ones stay
/// tokens: a short list costs less so, and a minus before its first number
/// may still be folded into it) and takes every number that follows a comma
/// at the next place of the stream, on any line of the same file. Readers of the
/// output meet the run token and read its numbers and commas as the tokens
/// the scanner made for them: same code, text, file, line, value and
/// sequence number.

#include <bit>
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "VynScript/Parser/AToken.h"

/// Code of a run token: above every code of the front end, so no grammar
/// takes it; readers expand it instead.
inline constexpr int32_t kTokNumberRun = 400;

class ANumberRun {
 public:
  /// An empty run of that file whose first number has that sequence number.
  ANumberRun(ACollectedStr* file, int32_t firstSequence);
  ANumberRun(const ANumberRun&) = delete;
  ANumberRun& operator=(const ANumberRun&) = delete;

  /// Appends an integer or float token's number, its value parsed.
  void Append(const AToken& number);
  void SetTrailingComma() { trailingComma_ = true; }
  /// Whether a comma follows the last number.
  bool HasTrailingComma() const { return trailingComma_; }

  uint32_t Size() const { return size_; }
  bool IsInteger(uint32_t i) const { return !floats_[i]; }
  int32_t GetIntValue(uint32_t i) const { return At(i).value.i; }
  double GetFloatValue(uint32_t i) const { return At(i).value.d; }
  const ACollectedStr& GetText(uint32_t i) const { return *At(i).text; }
  int32_t GetLine(uint32_t i) const;
  ACollectedStr* GetFile() const { return file_; }
  /// A number and the comma after it take two places of the stream.
  int32_t GetSequenceNumber(uint32_t i) const { return firstSequence_ + 2 * static_cast<int32_t>(i); }
  /// The place of the run's last number, or of the comma after it.
  int32_t GetLastSequenceNumber() const;

  /// Writes the token the scanner made for number i into token.
  void MakeToken(uint32_t i, AToken& token) const;
  /// Writes the comma after number i into token.
  void MakeComma(uint32_t i, AToken& token) const;
  /// A token of number i that lives as long as the run; made once.
  const AToken* GetToken(uint32_t i);
  /// A token of number i for a reader that gives it back (GiveBack) when it
  /// no longer needs it, or keeps it for the run's life.
  AToken* Lend(uint32_t i);
  void GiveBack(AToken* token);

  /// The run a run token stands for.
  static ANumberRun* Of(const AToken& runToken) { return static_cast<ANumberRun*>(runToken.GetPointerValue()); }

 private:
  struct Item {
    ACollectedStr* text;
    union {
      int32_t i;
      double d;
    } value;
  };
  /// Numbers live in chunks that never move: the first holds 16, each next
  /// one twice as many up to a large page, then large pages. A growing
  /// array copied a long literal over and over into fresh pages.
  static constexpr uint32_t kFirstChunkBits = 4;
  static constexpr uint32_t kDoublings = 14;
  static constexpr uint32_t kLargestChunk = (1u << kFirstChunkBits) << (kDoublings - 1);
  static constexpr uint32_t kInDoublings = (1u << kFirstChunkBits) * ((1u << kDoublings) - 1);
  /// Frees a chunk; a large one goes back to the process's chunk cache.
  struct ChunkFree {
    bool large = false;
    void operator()(Item* chunk) const;
  };
  const Item& At(uint32_t i) const {
    if (i < kInDoublings) {
      const uint32_t chunk = static_cast<uint32_t>(std::bit_width((i >> kFirstChunkBits) + 1)) - 1;
      return chunks_[chunk][i - ((1u << kFirstChunkBits) * ((1u << chunk) - 1))];
    }
    const uint32_t beyond = i - kInDoublings;
    return chunks_[kDoublings + beyond / kLargestChunk][beyond % kLargestChunk];
  }

  ACollectedStr* file_;
  int32_t firstSequence_;
  bool trailingComma_ = false;
  uint32_t size_ = 0;
  std::vector<std::unique_ptr<Item[], ChunkFree>> chunks_;
  std::vector<bool> floats_;
  /// The first number of each line the run spans, with that line.
  std::vector<std::pair<uint32_t, int32_t>> lines_;
  std::deque<AToken> tokens_;
  std::vector<AToken*> spareTokens_;
  std::unordered_map<uint32_t, const AToken*> kept_;
};

/// Calls visit with every token of an output list, a run's numbers and the
/// commas that need no token of their own included. Those are made for the
/// call only: visit must not keep them.
template <class Visit>
void ForEachOutputToken(const AToken* head, Visit visit) {
  static ACollectedStr* const commaText = &ACollectedStr::Get(",");
  for (const AToken* t = head; t; t = t->GetNext()) {
    if (t->GetCode() == kTokNumberRun) {
      const ANumberRun& run = *ANumberRun::Of(*t);
      for (uint32_t i = 0; i < run.Size(); ++i) {
        AToken item;
        run.MakeToken(i, item);
        visit(static_cast<const AToken&>(item));
        if (i + 1 < run.Size() || run.HasTrailingComma()) {
          AToken comma;
          run.MakeComma(i, comma);
          visit(static_cast<const AToken&>(comma));
        }
      }
      continue;
    }
    visit(*t);
    if (t->HasFollowingComma()) {
      AToken comma(',', commaText, t->GetFile(), t->GetLine());
      comma.MakeStreamToken(t->GetSequenceNumber() + 1);
      visit(static_cast<const AToken&>(comma));
    }
  }
}
