#include "base/UsrMsg.h"

#include <iterator>
#include <ostream>
#include <stdexcept>

#include "base/LogStream.h"
#include "base/MessageClass.h"

namespace AUsrIO {

namespace {

struct MessageType {
  const char* headerName;
  const char* severityName;
  int32_t channelLevel;
};

constexpr MessageType kMessageTypes[] = {
#define X(type, header, severity, level) {header, severity, level},
#include "base/UsrMsgTypes.def"
#undef X
};
constexpr int32_t kTypeCount = static_cast<int32_t>(std::size(kMessageTypes));

const MessageType* FindType(int32_t type) { return type >= 0 && type < kTypeCount ? &kMessageTypes[type] : nullptr; }

// A plain process-wide value, read and set on the main thread.
ATex::TOutputMode gMessageOutputMode = ATex::kModeTagged;

std::unique_ptr<ATex::FileLocationOf> CopyLocation(const ATex::FileLocationOf* location) {
  if (!location) return nullptr;
  return std::unique_ptr<ATex::FileLocationOf>(static_cast<ATex::FileLocationOf*>(location->Clone().release()));
}

}  // namespace

ATex::TOutputMode GetMessageOutputMode() { return gMessageOutputMode; }
void SetMessageOutputMode(ATex::TOutputMode mode) { gMessageOutputMode = mode; }

const char* GetHeaderName(int32_t type) {
  const MessageType* t = FindType(type);
  return t ? t->headerName : "";
}

void AUsrMsg::Report() const {}
void AUsrMsg::WriteHeader(std::ostream&, ATex::TOutputMode, int) const {}
void AUsrMsg::WriteDetail(std::ostream&, ATex::TOutputMode, int) const {}

MessageClass* AUsrMsg::FindMessageClass() const {
  if (!messageClass_) messageClass_ = GetMessageClass();
  return messageClass_;
}

AStdUsrMsg::AStdUsrMsg(int32_t type) : type_(type) {}

AStdUsrMsg::AStdUsrMsg(int32_t type, const char* fileName, std::optional<uint64_t> line) : type_(type) {
  if (!fileName) return;
  located_ = true;
  location_ = std::make_unique<ATex::FileLocationOf>(fileName, line);
}

AStdUsrMsg::AStdUsrMsg(int32_t type, MsgOrigin origin)
    : type_(type),
      located_(origin.located),
      location_(std::move(origin.location)),
      definitionFile_(std::move(origin.definitionFile)),
      definitionLine_(origin.definitionLine),
      definitionLinePresent_(origin.definitionLinePresent) {
  if (origin.prefix) AddPrefix(*origin.prefix);
}

AStdUsrMsg::AStdUsrMsg(const AStdUsrMsg& other)
    : AUsrMsg(other),
      type_(other.type_),
      located_(other.located_),
      location_(CopyLocation(other.location_.get())),
      definitionFile_(other.definitionFile_),
      definitionLine_(other.definitionLine_),
      definitionLinePresent_(other.definitionLinePresent_),
      shortText_(other.shortText_),
      detailText_(other.detailText_) {
  messageClass_ = other.FindMessageClass();
}

AStdUsrMsg::~AStdUsrMsg() = default;

void AStdUsrMsg::AddPrefix(const ATex::TextObject& piece) { shortText_.Add(piece).AddText("  :  "); }

void AStdUsrMsg::Report() const {
  if (type_ >= kThrowThreshold) Raise();
  if (type_ < kPrintThreshold) return;
  LogStream stream(GetChannel());
  WriteHeader(stream, gMessageOutputMode, 0);
}

// A message of a lower type raised by mistake is thrown all the same: the
// caller stops where it would have stopped, and the program goes on.
void AStdUsrMsg::Raise() const { throw AStdUsrMsg(*this); }

const char* AStdUsrMsg::GetSeverityName() const {
  const MessageType* t = FindType(type_);
  return t ? t->severityName : nullptr;
}

LogChannel AStdUsrMsg::GetChannel() const {
  const MessageType* t = FindType(type_);
  if (!t) throw std::logic_error("unhandled message type");
  return {LogChan::VYNSCRIPT.Info.name, t->channelLevel};
}

// The definition place is shown only when it adds something: a macro
// expansion that started somewhere other than where the token stands.
bool AStdUsrMsg::ShowsDefinitionPlace() const {
  if (definitionFile_.empty()) return false;
  if (definitionLinePresent_ && definitionLine_ == -1) return false;
  const uint64_t locationLine = location_->GetLine().value_or(0);
  return definitionFile_ != location_->GetFileName() || !definitionLinePresent_ ||
         static_cast<uint64_t>(definitionLine_) != locationLine;
}

void AStdUsrMsg::WriteHeader(std::ostream& os, ATex::TOutputMode mode, int kindFlag) const {
  if (mode == ATex::kModeTagged) os << "<qv:msg>";
  os << GetHeaderName(type_) << '(';
  if (const MessageClass* record = FindMessageClass())
    record->WritePath(os, ".");
  else
    os << '0';
  os << ')';
  if (mode == ATex::kModeTagged) os << "</qv:msg>";
  os << " :   ";
  if (located_ && location_) {
    location_->Write(os, mode, kindFlag);
    os << "  :   ";
    if (ShowsDefinitionPlace()) {
      os << "  Defined at :   ";
      std::optional<uint64_t> line;
      if (definitionLinePresent_) line = static_cast<uint64_t>(definitionLine_);
      ATex::FileLocationOf(definitionFile_, line).Write(os, mode, kindFlag);
      os << "  :   ";
    }
  }
  shortText_.Write(os, mode, kindFlag);
  os << std::endl;
}

void AStdUsrMsg::WriteDetail(std::ostream& os, ATex::TOutputMode mode, int kindFlag) const {
  if (detailText_.IsEmpty())
    os << "Sorry - there is no detailed description or explanation related to this message.";
  else
    detailText_.Write(os, mode, kindFlag);
  os << std::endl;
}

}  // namespace AUsrIO
