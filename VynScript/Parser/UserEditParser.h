#pragma once
/// The parser of values typed by the user ("Set Value", value arguments of
/// class operations): a literal (number, string, enumeration name) or a
/// braced array of them, written element by element into existing data. The
/// text's shape must match the data's shape and each literal must fit the
/// element type; nothing is reshaped and no expression is built. Problems
/// are thrown user messages.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "VynScript/Parser/AToken.h"
#include "VynScript/Parser/ScriptParser.h"

class AData;
class VynValue;

/// Token codes of the user-edit scanner.
enum TUIEditTokenCode : int32_t {
  kEditEnd = 0,
  kEditLineEnd = 10,
  kEditCharacter = 513,
  kEditIdentifier = 258,
  kEditInteger = 259,
  kEditFloat = 260,
  kEditString = 261,
  /// A text no pattern accepts; no rule of the grammar takes it.
  kEditRejected = 1000,
};

class AVynScriptUIEditParser_Implementation : public AParser {
 public:
  AVynScriptUIEditParser_Implementation();
  ~AVynScriptUIEditParser_Implementation() override;
  AVynScriptUIEditParser_Implementation(const AVynScriptUIEditParser_Implementation&) = delete;
  AVynScriptUIEditParser_Implementation& operator=(const AVynScriptUIEditParser_Implementation&) = delete;

  AToken* GetCurrentToken() override { return current_; }

  /// Reads text into data (value: the edited value, which messages name as
  /// the place of the text; may be null). 0 when accepted; every problem is
  /// thrown.
  int Parse(const std::string& text, const VynValue* value, AData& data);

 private:
  int32_t NextToken();
  void ParseValue();
  void ParseArray();
  void ParseScalar(bool negate);
  void StoreInteger(bool negate);
  void StoreFloat(bool negate);
  void StoreText(int32_t code);
  void AfterElement();
  [[noreturn]] void ReportSizeError() const;
  [[noreturn]] void ReportTypeError() const;
  [[noreturn]] void ReportUnexpected() const;
  void CheckRoomForLiteral() const;

  std::vector<std::unique_ptr<AToken>> tokens_;
  AToken* current_ = nullptr;
  int32_t lookahead_ = kEditEnd;
  std::vector<int32_t> counters_;
  int32_t depth_ = -1;
  int32_t scalarIndex_ = 0;
  const VynValue* value_ = nullptr;
  AData* data_ = nullptr;
  /// Where messages place the text: the edited value's complete name.
  ACollectedStr* file_ = nullptr;
};

/// A new parser, registered as the current one.
AVynScriptUIEditParser_Implementation* CreateUIEditParser();
/// Deletes the parser and clears the registration.
void DestroyUIEditParser(AVynScriptUIEditParser_Implementation* parser);
/// The current parser, or null.
AVynScriptUIEditParser_Implementation* GetCurrentUIEditParser();
/// 0 when the text was read into data; 1 or 2 are never answered in
/// practice, since every problem is a thrown message.
int ParseUIEditValue(AVynScriptUIEditParser_Implementation* parser, const std::string& text, const VynValue* value,
                     AData& data);

/// A value argument of a class operation (argument kind 5): a copy of the
/// value's data overwritten from the text. A text for string data is taken
/// as the string itself. A user message in the text is written to the log
/// and the answer is null; so is every other failure, reported as a printed
/// error on the value.
std::unique_ptr<AData> ReadValueTextArgument(const VynValue& value, const std::string& text);
/// The same for a text as the user typed it in the value editor: a string
/// is written in double quotes, as the editor shows the current value.
std::unique_ptr<AData> ReadTypedValueText(const VynValue& value, const std::string& text);
