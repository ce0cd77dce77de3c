#include "VynScript/Parser/NumberRun.h"

#include <algorithm>

#include "VynScript/Parser/TokenCodes.h"

ANumberRun::ANumberRun(ACollectedStr* file, int32_t firstSequence) : file_(file), firstSequence_(firstSequence) {}

void ANumberRun::Append(const AToken& number) {
  const bool integer = number.GetCode() == kTokInteger;
  Item item{&number.UpdText(), {}};
  if (integer)
    item.value.i = number.GetIntValue();
  else
    item.value.d = number.GetFloatValue();
  const auto index = static_cast<uint32_t>(items_.size());
  items_.push_back(item);
  trailingComma_ = false;
  floats_.push_back(!integer);
  if (lines_.empty() || lines_.back().second != number.GetLine()) lines_.emplace_back(index, number.GetLine());
}

int32_t ANumberRun::GetLine(uint32_t i) const {
  const auto after = std::upper_bound(lines_.begin(), lines_.end(), i,
                                      [](uint32_t index, const auto& entry) { return index < entry.first; });
  return after == lines_.begin() ? -1 : std::prev(after)->second;
}

int32_t ANumberRun::GetLastSequenceNumber() const {
  return GetSequenceNumber(Size() - 1) + (trailingComma_ ? 1 : 0);
}

void ANumberRun::MakeToken(uint32_t i, AToken& token) const {
  token = AToken(IsInteger(i) ? kTokInteger : kTokFloat, items_[i].text, file_, GetLine(i));
  token.MakeStreamToken(GetSequenceNumber(i));
  if (IsInteger(i))
    token.SetIntValue(GetIntValue(i));
  else
    token.SetFloatValue(GetFloatValue(i));
}

void ANumberRun::MakeComma(uint32_t i, AToken& token) const {
  static ACollectedStr* const text = &ACollectedStr::Get(",");
  token = AToken(',', text, file_, GetLine(i));
  token.MakeStreamToken(GetSequenceNumber(i) + 1);
}

const AToken* ANumberRun::GetToken(uint32_t i) {
  auto [it, fresh] = kept_.try_emplace(i, nullptr);
  if (fresh) {
    AToken& token = tokens_.emplace_back();
    MakeToken(i, token);
    it->second = &token;
  }
  return it->second;
}

AToken* ANumberRun::Lend(uint32_t i) {
  AToken* token = nullptr;
  if (spareTokens_.empty()) {
    token = &tokens_.emplace_back();
  } else {
    token = spareTokens_.back();
    spareTokens_.pop_back();
  }
  MakeToken(i, *token);
  return token;
}

void ANumberRun::GiveBack(AToken* token) { spareTokens_.push_back(token); }
