// The parser of values typed by the user. The grammar is small enough for
// recursive descent:
//   input: value;  value: array | scalar;  array: "{" elements "}";
//   elements: value | elements "," value;
//   scalar: integer | float | identifier | string | "-" integer | "-" float.
#include "VynScript/Parser/UserEditParser.h"

#include <cctype>
#include <cerrno>

#include "VynScript/ExpressionMessages.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/Parser/DataText.h"
#include "VynScript/Parser/FrontEndMessages.h"
#include "VynScript/Parser/PatternLexer.h"
#include "VynScript/Parser/TextUtil.h"
#include "VynScript/VynValue.h"
#include "base/LogStream.h"

namespace {

constexpr const char* kEditFileName = "Edit std::string";

// One slot, not a stack: creating a second parser replaces the first here, and destroying the
// second leaves null.
AVynScriptUIEditParser_Implementation* gCurrent = nullptr;

// A string token has no escapes: the text between the quotes is the string.
const APatternLexer& EditLexer() {
  // No pattern takes a sign before a number: '-' is a character token and ParseValue applies it. A
  // float needs a digit after its point, so .5 and 1.5 fit a float pattern and "1." does not.
  // Blanks carry kEditEnd, which NextToken reads as text to skip.
  static const APatternTableEntry kTable[] = {
      {"[ \t]+", kEditEnd},
      {"[\n\r]", kEditLineEnd},
      {"[-{},]", kEditCharacter},
      {"[_a-zA-Z][_0-9a-zA-Z]*", kEditIdentifier},
      // An object pointer is written as the complete name of its object.
      {"[_a-zA-Z][_0-9a-zA-Z]*([.][_a-zA-Z][_0-9a-zA-Z]*)+", kEditIdentifier},
      {"[0-9]+", kEditInteger},
      {"[0-9]*[.][0-9]+", kEditFloat},
      {"[0-9]+[eE][-+]?[0-9]+", kEditFloat},
      {"[0-9]*[.][0-9]+[eE][-+]?[0-9]+", kEditFloat},
      {kQuotedTextPattern, kEditString},
      {nullptr, 0},
  };
  static const std::unique_ptr<APatternLexer> lexer = APatternLexer::Build(kTable);
  return *lexer;
}

// A text typed for a value is placed at the value; a text for no value
// keeps the parser's own name.
ACollectedStr* EditFile(const VynValue* value) {
  const std::string name = value != nullptr ? GetCompleteName(value) : std::string();
  return &ACollectedStr::Get(name.empty() ? kEditFileName : name.c_str());
}

// The text an unexpected-token message shows.
std::string Describe(const AToken* token) {
  const std::string text = token ? token->CStr() : "";
  if (text.size() == 1) {
    const char c = text[0];
    // Newline is tested first because isprint rejects it too, and it would then show as a hex
    // code.
    if (c == '\n') return "\\n (new line)";
    if (!std::isprint(static_cast<unsigned char>(c))) return FormatWithChar("character : %#x", c);
    if (c == ' ') return "' ' (space)";
  }
  return text;
}

}  // namespace

AVynScriptUIEditParser_Implementation::AVynScriptUIEditParser_Implementation() = default;
AVynScriptUIEditParser_Implementation::~AVynScriptUIEditParser_Implementation() = default;

// Moves lookahead_ on to the next token that is not blank. A newline is not skipped: it comes back
// as kEditLineEnd, which no rule takes, so a value spread over two lines is refused.
int32_t AVynScriptUIEditParser_Implementation::NextToken() {
  const APatternLexer& lexer = EditLexer();
  for (;;) {
    const char* cursor = input_.GetPosition();
    if (!cursor || *cursor == '\0') return lookahead_ = kEditEnd;  // the current token stays the last one
    const char* start = nullptr;
    int length = 0;
    int code = lexer.Match(cursor, start, length);
    input_.SetPosition(cursor);
    if (code == kEditEnd) continue;
    if (code < 0) {
      code = kEditRejected;
      if (length > 1 && start[length - 1] == '\0') --length;  // never show the terminator
    }
    // Punctuation gets its own character as code, so the rules compare lookahead_ with '{' or ','
    // directly.
    if (code == kEditCharacter) code = static_cast<unsigned char>(*start);
    // tokens_ holds each token until the parser is destroyed, which keeps current_ valid as the
    // vector grows.
    tokens_.push_back(std::make_unique<AToken>(code, start, length, file_, 0));
    current_ = tokens_.back().get();
    return lookahead_ = code;
  }
}

// Fills data in text order, so literals before a faulty one are already written when the message
// is thrown; pass a copy if the old content matters. For dimensions 2 and 3, {{1,2,3},{4,5,6}}
// runs scalarIndex_ from 0 to 6 and counters_[1] up to 3 twice.
int AVynScriptUIEditParser_Implementation::Parse(const std::string& text, const VynValue* value, AData& data) {
  value_ = value;
  data_ = &data;
  counters_.assign(static_cast<size_t>(std::max(data.GetNumberOfDimensions(), 0)), 0);
  depth_ = -1;
  scalarIndex_ = 0;
  file_ = EditFile(value);
  input_.Set(text.c_str(), file_, 0);
  NextToken();
  ParseValue();
  // Whatever follows one complete value is refused: "1 2" stops at the 2.
  if (lookahead_ != kEditEnd) ReportUnexpected();
  if (scalarIndex_ != data.GetNumberOfElements()) ReportSizeError();
  return 0;
}

void AVynScriptUIEditParser_Implementation::ParseValue() {
  if (lookahead_ == '{') {
    ParseArray();
  } else if (lookahead_ == '-') {
    NextToken();
    // Tested before ParseScalar, which ignores the sign for texts: -"a" would otherwise be stored
    // as "a".
    if (lookahead_ != kEditInteger && lookahead_ != kEditFloat) ReportUnexpected();
    ParseScalar(true);
  } else {
    ParseScalar(false);
  }
}

// Each open brace stands for one dimension, counted from 0 at the outermost. The list needs at
// least one value: "{}" fails in ParseScalar, which meets the closing brace instead of a literal.
void AVynScriptUIEditParser_Implementation::ParseArray() {
  ++depth_;
  if (data_->GetNumberOfDimensions() < depth_) ReportSizeError();
  NextToken();
  for (;;) {
    ParseValue();
    AfterElement();
    if (lookahead_ == '}') break;
    if (lookahead_ != ',') ReportUnexpected();
    NextToken();
  }
  // AfterElement has run by now and raises for a depth without a dimension, so depth_ is a valid
  // slot here. {1,2} for a dimension of 3 arrives with a count of 2 and is refused.
  if (counters_[static_cast<size_t>(depth_)] != data_->GetDimension(depth_)) ReportSizeError();
  counters_[static_cast<size_t>(depth_)] = 0;
  --depth_;
  NextToken();
}

void AVynScriptUIEditParser_Implementation::AfterElement() {
  // The depth test must come first, since counters_ has one slot per dimension. Text {5} for data
  // without dimensions gets here with depth_ 0 and raises before slot 0 is read.
  if (depth_ >= data_->GetNumberOfDimensions() || data_->GetDimension(depth_) < counters_[static_cast<size_t>(depth_)])
    ReportSizeError();
  ++counters_[static_cast<size_t>(depth_)];
}

void AVynScriptUIEditParser_Implementation::ParseScalar(bool negate) {
  switch (lookahead_) {
    case kEditInteger:
      StoreInteger(negate);
      break;
    case kEditFloat:
      StoreFloat(negate);
      break;
    case kEditIdentifier:
    case kEditString:
      StoreText(lookahead_);
      break;
    default:
      ReportUnexpected();
  }
  ++scalarIndex_;
  NextToken();
}

// The number stores index the element data directly, so this must run before them: with 3 elements
// a fourth literal has index 3 and raises here, before the closing brace compares the counts.
void AVynScriptUIEditParser_Implementation::CheckRoomForLiteral() const {
  if (scalarIndex_ >= data_->GetNumberOfElements()) ReportSizeError();
}

// An integer literal fits double data as well as int data; for other element types it is a type
// error.
void AVynScriptUIEditParser_Implementation::StoreInteger(bool negate) {
  CheckRoomForLiteral();
  int32_t number = 0;
  ParseInt(number, current_->CStr());
  // errno is read right after the conversion, before another call can change it.
  if (errno == ERANGE) {
    AErrorScanner_ValueOutOfRange(current_->CStr(), file_->CStr(), 0).Raise();
  }
  const TDataTypeCode type = data_->GetTypeCode();
  if (type == kAFloatDataCode) {
    // Negation flips the sign bit, so "-0" gives negative zero.
    data_->GetDoubleData()[scalarIndex_] = negate ? -static_cast<double>(number) : static_cast<double>(number);
  } else if (type == kAIntDataCode) {
    data_->GetIntData()[scalarIndex_] = negate ? -number : number;
  } else {
    ReportTypeError();
  }
}

void AVynScriptUIEditParser_Implementation::StoreFloat(bool negate) {
  CheckRoomForLiteral();
  double number = 0.0;
  ParseDouble(number, current_->CStr());
  if (errno == ERANGE) {
    AErrorScanner_ValueOutOfRange(current_->CStr(), file_->CStr(), 0).Raise();
  }
  // Nothing is rounded to fit: 2.0 is refused for int data.
  if (data_->GetTypeCode() != kAFloatDataCode) ReportTypeError();
  data_->GetDoubleData()[scalarIndex_] = negate ? -number : number;
}

// A bare word fits enumeration and object pointer data, a quoted text fits string and file data.
// Other pairings are refused, so for string data abc is a type error while "abc" is accepted.
void AVynScriptUIEditParser_Implementation::StoreText(int32_t code) {
  CheckRoomForLiteral();
  const TDataTypeCode type = data_->GetTypeCode();
  std::string text = current_->CStr();
  bool accepted = false;
  if (code == kEditIdentifier && (type == kAEnumDataCode || type == kAObjectPtrDataCode)) {
    accepted = data_->ParseElement(text, scalarIndex_);
  } else if (code == kEditString && (type == kAStringDataCode || type == kAFileDataCode)) {
    std::string inner;
    accepted = ReadQuotedText(text, inner) && data_->ParseElement(inner, scalarIndex_);
  }
  if (!accepted) ReportTypeError();
}

void AVynScriptUIEditParser_Implementation::ReportSizeError() const {
  AError_UIEditArraySizeError(value_ ? value_->GetExpressionToken() : nullptr, data_).Raise();
}

void AVynScriptUIEditParser_Implementation::ReportTypeError() const {
  AError_IllegalTypeConversion(5, current_, nullptr, value_ ? value_->GetRuntimeClass() : nullptr, nullptr).Raise();
}

// At the end of the text current_ is still the last token, so {1,2 without its closing brace shows
// 2.
void AVynScriptUIEditParser_Implementation::ReportUnexpected() const {
  const std::string shown = Describe(current_);
  AErrorScanner_Unexpected(shown.c_str(), file_->CStr(), 0).Raise();
}

AVynScriptUIEditParser_Implementation* CreateUIEditParser() {
  gCurrent = new AVynScriptUIEditParser_Implementation();
  return gCurrent;
}

void DestroyUIEditParser(AVynScriptUIEditParser_Implementation* parser) {
  if (gCurrent == parser) gCurrent = nullptr;
  delete parser;
}

AVynScriptUIEditParser_Implementation* GetCurrentUIEditParser() { return gCurrent; }

int ParseUIEditValue(AVynScriptUIEditParser_Implementation* parser, const std::string& text, const VynValue* value,
                     AData& data) {
  return parser->Parse(text, value, data);
}

std::unique_ptr<AData> ReadValueTextArgument(const VynValue& value, const std::string& text) {
  // The argument of a string value is the string itself, put in quotes; a
  // text that holds a quote then no longer reads as one string.
  const AData* current = value.GetData();
  if (!current || current->GetTypeCode() != kAStringDataCode) return ReadTypedValueText(value, text);
  std::string source;
  AppendQuotedText(source, text);
  return ReadTypedValueText(value, source);
}

// Works on a clone, so a text that fails halfway leaves the value's own data untouched.
std::unique_ptr<AData> ReadTypedValueText(const VynValue& value, const std::string& source) {
  std::unique_ptr<AData> data = value.CloneData();
  if (!data) return nullptr;
  // DestroyUIEditParser is the deleter so that a thrown message also clears the registration.
  std::unique_ptr<AVynScriptUIEditParser_Implementation, void (*)(AVynScriptUIEditParser_Implementation*)> parser(
      CreateUIEditParser(), DestroyUIEditParser);
  try {
    ParseUIEditValue(parser.get(), source, &value, *data);
    return data;
  } catch (const AUsrIO::AStdUsrMsg& message) {
    LogStream log(message.GetChannel());
    message.WriteHeader(log, AUsrIO::GetMessageOutputMode(), 0);
  } catch (...) {
    VynErrorInObject_IncompleteCppCodedError(&value, "Unknown error when trying convert argument to data.", 4).Report();
  }
  return nullptr;
}
