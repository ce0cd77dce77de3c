#pragma once
/// User messages: what the system tells a user about a model, a macro or an
/// input file. A message has a type (0..6), may point to a place in the model
/// files, and carries a short and a detail text made of text pieces.
/// Reporting drops types 0 and 1, writes types 2 to 4 to the "VYNSCRIPT"
/// channel and throws a copy of types 5 and 6.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/FileLocationOf.h"
#include "base/LogSystem.h"
#include "base/TextObject.h"

class MessageClass;

namespace AUsrIO {

/// Types from this one on are written by Report; fixed for the process.
inline constexpr int32_t kPrintThreshold = 2;
/// Types from this one on are thrown by Report; fixed for the process.
inline constexpr int32_t kThrowThreshold = 5;

/// The output mode Report writes headers in: tagged (1) at process start;
/// the console application sets plain (0).
ATex::TOutputMode GetMessageOutputMode();
void SetMessageOutputMode(ATex::TOutputMode mode);

/// "NOTICE", "WARNING" or "ERROR"; the empty text outside 0..6.
const char* GetHeaderName(int32_t type);

/// The abstract message: a text piece that knows its message class.
class AUsrMsg : public ATex::TextObject {
 public:
  AUsrMsg() = default;
  AUsrMsg(const AUsrMsg&) = default;

  /// Messages are never copied into a text.
  std::unique_ptr<ATex::TextObject> Clone() const override { return nullptr; }
  void Write(std::ostream& os, ATex::TOutputMode mode, int kindFlag) const override = 0;

  /// The record of the message's class; none for a message of no class.
  virtual MessageClass* GetMessageClass() const { return nullptr; }
  /// Drops, writes or throws the message, by its type.
  virtual void Report() const;
  /// The severity name of the type, or null.
  virtual const char* GetSeverityName() const { return nullptr; }
  virtual void WriteHeader(std::ostream& os, ATex::TOutputMode mode, int kindFlag) const;
  virtual void WriteDetail(std::ostream& os, ATex::TOutputMode mode, int kindFlag) const;
  /// The channel and level the message is written at.
  virtual LogChannel GetChannel() const { return LogChan::VYNSCRIPT.Info; }

 protected:
  /// The cached record, else the one GetMessageClass gives (then cached).
  MessageClass* FindMessageClass() const;

  mutable MessageClass* messageClass_ = nullptr;
};

/// Where a message points to, and the owner name that starts its short text:
/// made from a token or a script object by the script folders.
struct MsgOrigin {
  bool located = false;
  std::unique_ptr<ATex::FileLocationOf> location;
  /// The file and line where the macro expansion that made the token started.
  std::string definitionFile;
  int64_t definitionLine = -1;
  bool definitionLinePresent = false;
  /// When set, the short text starts with it and "  :  ".
  std::unique_ptr<ATex::TextObject> prefix;
};

/// The standard message every message class derives from.
class AStdUsrMsg : public AUsrMsg {
 public:
  /// Plain form: no place.
  explicit AStdUsrMsg(int32_t type);
  /// File form: located at the file and line when a file name is given.
  AStdUsrMsg(int32_t type, const char* fileName, std::optional<uint64_t> line);
  /// Token and owner forms, with the place the script folders worked out.
  AStdUsrMsg(int32_t type, MsgOrigin origin);
  /// Copies texts and place and keeps the source's message class, so a
  /// thrown copy names the same group and number.
  AStdUsrMsg(const AStdUsrMsg& other);
  AStdUsrMsg& operator=(const AStdUsrMsg&) = delete;
  ~AStdUsrMsg() override;

  void Write(std::ostream& os, ATex::TOutputMode mode, int kindFlag) const override { WriteHeader(os, mode, kindFlag); }
  /// Types below 2 are dropped; 2 to 4 written in the message output mode to
  /// "VYNSCRIPT"; from 5 on a copy of class AStdUsrMsg is thrown. Call sites
  /// whose message is always of a thrown type use Raise, so that they show
  /// that control does not come back.
  void Report() const override;
  /// Throws a copy of class AStdUsrMsg, as Report does for the thrown types
  /// (5 and 6). A message of a lower type is thrown too, never written.
  [[noreturn]] void Raise() const;
  const char* GetSeverityName() const override;
  /// "ERROR(SCR.PRS11) :   file(12)  :   short text" and a line end.
  void WriteHeader(std::ostream& os, ATex::TOutputMode mode, int kindFlag) const override;
  /// The detail pieces, or a fixed apology when there are none, and a line end.
  void WriteDetail(std::ostream& os, ATex::TOutputMode mode, int kindFlag) const override;
  /// Throws std::logic_error "unhandled message type" outside 0..6.
  LogChannel GetChannel() const override;

  /// Appends the piece and "  :  " to the short text (the token prefix).
  void AddPrefix(const ATex::TextObject& piece);

  int32_t GetType() const { return type_; }
  /// Lowers (or raises) the severity before the message is reported.
  void SetType(int32_t type) { type_ = type; }
  bool IsLocated() const { return located_; }
  const ATex::FileLocationOf* GetFileLocation() const { return location_.get(); }
  const std::string& GetDefinitionFile() const { return definitionFile_; }
  int64_t GetDefinitionLine() const { return definitionLine_; }
  bool HasDefinitionLine() const { return definitionLinePresent_; }
  const ATex::TextObjectArray& GetShortText() const { return shortText_; }
  const ATex::TextObjectArray& GetDetailText() const { return detailText_; }
  ATex::TextObjectArray& UpdShortText() { return shortText_; }
  ATex::TextObjectArray& UpdDetailText() { return detailText_; }

 private:
  bool ShowsDefinitionPlace() const;

  int32_t type_;
  bool located_ = false;
  std::unique_ptr<ATex::FileLocationOf> location_;
  std::string definitionFile_;
  int64_t definitionLine_ = -1;
  bool definitionLinePresent_ = false;
  ATex::TextObjectArray shortText_;
  ATex::TextObjectArray detailText_;
};

}  // namespace AUsrIO
