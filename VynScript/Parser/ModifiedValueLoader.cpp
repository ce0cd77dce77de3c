// The modified-values file reader: a scanner with a table of its own and a
// recursive-descent parser of
//   file: assignment*;  assignment: name "=" ( "{" assignment* "}" | value ) ";";
//   name: identifier ("." identifier)*;
//   value: integer | float | string | identifier | "-" value | "{" value ("," value)* "}".
// After "=", a look at the next tokens decides between a block and a value.
#include "VynScript/Parser/ModifiedValueLoader.h"

#include <cctype>
#include <cerrno>
#include <optional>

#include "VynScript/Parser/DataText.h"
#include "VynScript/Parser/ExpressionNodes.h"
#include "VynScript/Parser/ExpressionScope.h"
#include "VynScript/Parser/FrontEndMessages.h"
#include "VynScript/Parser/ObjectData.h"
#include "VynScript/Parser/PatternLexer.h"
#include "VynScript/Parser/TextUtil.h"
#include "VynScript/Parser/TypedData.h"
#include "VynScript/ParserMessages.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynValue.h"
#include "base/FileRead.h"

namespace {

constexpr int32_t kLineEnd = 10;
constexpr int32_t kCharacter = 513;
// Braces nested deeper than this are refused like an overflowing parse stack.
constexpr int32_t kMaxDepth = 10000;

VynScriptValueInitLoader* gCurrent = nullptr;

// A string token has no escapes: the text between the quotes is the string.
const APatternLexer& LoaderLexer() {
  static const APatternTableEntry kTable[] = {
      {"[ \t]+", 0},
      {"[\n\r]", kLineEnd},
      {"[-;={},.]", kCharacter},
      {"[_a-zA-Z][_0-9a-zA-Z]*", kLoaderIdentifier},
      {"[0-9]+", kLoaderInteger},
      {"[0-9]*[.][0-9]+", kLoaderFloat},
      {"[0-9]+[eE][-+]?[0-9]+", kLoaderFloat},
      {"[0-9]*[.][0-9]+[eE][-+]?[0-9]+", kLoaderFloat},
      {kQuotedTextPattern, kLoaderString},
      {nullptr, 0},
  };
  static const std::unique_ptr<APatternLexer> lexer = APatternLexer::Build(kTable);
  return *lexer;
}

// The text an unexpected-character message shows: the character, with the
// visible characters that follow it.
std::string DescribeText(const char* start, int length, const char* end) {
  if (start + length > end) length = static_cast<int>(end - start);
  if (length == 1) {
    const char c = *start;
    if (c == '\n') return "\\n (new line)";
    if (!std::isprint(static_cast<unsigned char>(c))) return FormatWithChar("character : %#x", c);
    if (c == ' ') return "' ' (space)";
  }
  std::string shown(start, static_cast<size_t>(std::max(length, 0)));
  for (const char* p = start + length; p < end && (static_cast<unsigned char>(*p) >= 0x80 || std::isgraph(*p)); ++p)
    shown += *p;
  return shown;
}

template <class Data, class Element>
std::unique_ptr<AData> ScalarData(const Element& element) {
  auto data = std::make_unique<Data>();
  const int32_t scalar[] = {ADimensions::kTerminator};
  data->SetDimensions(scalar);
  data->SetAt(element, 0);
  return data;
}

}  // namespace

/// A name of the file bound to the object it resolved to.
class VynScriptValueInitLoader::BoundScope : public AExpressionScope {
 public:
  BoundScope(const AToken* token, VynObject* object) : token_(token), object_(object) {}
  const AToken* GetToken() const override { return token_; }
  VynObject* GetRecordObject() const override { return object_; }
  int32_t GetMentionCount() const override { return 1; }
  const AExpressionScope* GetMention(int32_t) const override { return this; }
  AExpression3Gen* GetAssignedExpression() const override { return nullptr; }
  const AExpressionScope* GetParentScope() const override { return nullptr; }
  const char* GetName() const override { return token_ ? token_->CStr() : ""; }

 private:
  const AToken* token_;
  VynObject* object_;
};

VynScriptValueInitLoader::VynScriptValueInitLoader(VynObject* target, VynFolder* firstLookup, VynFolder* secondLookup,
                                                   int32_t reinitialise)
    : target_(target), firstLookup_(firstLookup), secondLookup_(secondLookup), reinitialise_(reinitialise) {
  gCurrent = this;
}

VynScriptValueInitLoader::~VynScriptValueInitLoader() {
  if (gCurrent == this) gCurrent = nullptr;
}

VynScriptValueInitLoader* GetCurrentValueInitLoader() { return gCurrent; }

void VynScriptValueInitLoader::LoadFile(const std::string& path) {
  // Read like model files: a folder, device or pipe is refused with its reason.
  std::optional<std::string> text = ReadWholeFile(path);
  if (!text) AErrorScanner_FileWasNotFound(path.c_str(), nullptr, std::nullopt).Raise();
  LoadText(text.value_or(std::string()), path);
}

void VynScriptValueInitLoader::LoadText(const std::string& text, const std::string& fileName) {
  file_ = &ACollectedStr::Get(fileName);
  input_.Set(text.c_str(), file_, 1);
  Scan();
  cursor_ = 0;
  while (PeekCode() != kLoaderEnd) ParseAssignment(target_);
}

AToken* VynScriptValueInitLoader::NewToken(int32_t code, const char* text, int length) {
  tokens_.push_back(std::make_unique<AToken>(code, text, length, file_, input_.GetLine()));
  current_ = tokens_.back().get();
  return current_;
}

void VynScriptValueInitLoader::Scan() {
  const APatternLexer& lexer = LoaderLexer();
  tokens_.clear();
  for (;;) {
    const char* cursor = input_.GetPosition();
    if (!cursor || *cursor == '\0') break;
    const char* start = nullptr;
    int length = 0;
    const int code = lexer.Match(cursor, start, length);
    input_.SetPosition(cursor);
    if (code == 0) continue;
    if (code == kLineEnd) {
      input_.AdvanceLine();
      continue;
    }
    if (code < 0) {
      const std::string shown = DescribeText(start, length, input_.GetEnd());
      AErrorScanner_Unexpected(shown.c_str(), file_->CStr(), MessageLine(input_.GetLine())).Raise();
    }
    AToken* token = NewToken(code == kCharacter ? static_cast<unsigned char>(*start) : code, start, length);
    if (code == kLoaderInteger) {
      int32_t value = 0;
      ParseInt(value, token->CStr());
      if (errno == ERANGE)
        AErrorScanner_ValueOutOfRange(token->CStr(), file_->CStr(), MessageLine(token->GetLine())).Raise();
      token->SetIntValue(value);
    } else if (code == kLoaderFloat) {
      double value = 0.0;
      ParseDouble(value, token->CStr());
      if (errno == ERANGE)
        AErrorScanner_ValueOutOfRange(token->CStr(), file_->CStr(), MessageLine(token->GetLine())).Raise();
      token->SetFloatValue(value);
    }
  }
  NewToken(kLoaderEnd, "EOF", 3);
}

const AToken* VynScriptValueInitLoader::Peek(size_t ahead) const {
  const size_t at = std::min(cursor_ + ahead, tokens_.size() - 1);
  return tokens_[at].get();
}

int32_t VynScriptValueInitLoader::PeekCode(size_t ahead) const { return Peek(ahead)->GetCode(); }

AToken* VynScriptValueInitLoader::Take() {
  current_ = tokens_[cursor_].get();
  if (cursor_ + 1 < tokens_.size()) ++cursor_;
  return current_;
}

AToken* VynScriptValueInitLoader::Expect(int32_t code) {
  if (PeekCode() != code) Unexpected(Peek());
  return Take();
}

void VynScriptValueInitLoader::Unexpected(const AToken* token) const { AError_TokenUnexpected(token).Raise(); }

VynScriptValueInitLoader::BoundScope* VynScriptValueInitLoader::Bind(const AToken* token, VynObject* object) {
  scopes_.push_back(std::make_unique<BoundScope>(token, object));
  return scopes_.back().get();
}

VynObject* VynScriptValueInitLoader::ParseName(VynObject* scopeObject) {
  VynObject* object = scopeObject;
  bool first = true;
  bool resolved = true;
  for (;;) {
    const AToken* name = Expect(kLoaderIdentifier);
    if (resolved) {
      if (first && target_ && name->GetText() == target_->GetName())
        object = target_;
      else
        object = object ? object->FindMemberByName(name->GetText()) : nullptr;
      if (!object) {
        AError_UnresolvedObject_InValueSetParsers(name).Report();
        resolved = false;
      }
    }
    first = false;
    if (PeekCode() != '.') break;
    Take();
  }
  return resolved ? object : nullptr;
}

size_t VynScriptValueInitLoader::SkipName(size_t at) const {
  if (PeekCode(at) != kLoaderIdentifier) return 0;
  ++at;
  while (PeekCode(at) == '.' && PeekCode(at + 1) == kLoaderIdentifier) at += 2;
  return at;
}

// The look at the tokens after "=": a block is "{" name "=" or "{" "}".
bool VynScriptValueInitLoader::DecideBlock() const {
  const int32_t first = PeekCode(0);
  if (first != '{') {
    if (first == kLoaderIdentifier || first == kLoaderInteger || first == kLoaderFloat || first == kLoaderString ||
        first == '-' || first == '.')
      return false;
    Unexpected(Peek(0));
  }
  const int32_t second = PeekCode(1);
  if (second == '}') return true;
  if (second == kLoaderInteger || second == kLoaderFloat || second == kLoaderString || second == '-' || second == '{')
    return false;
  const size_t after = SkipName(1);
  if (after == 0) Unexpected(Peek(1));
  const int32_t next = PeekCode(after);
  if (next == '=') return true;
  if (next == ',' || next == '}' || next == '-') return false;
  Unexpected(Peek(after));
}

void VynScriptValueInitLoader::ParseAssignment(VynObject* scopeObject) {
  const AToken* nameToken = Peek();
  VynObject* object = ParseName(scopeObject);
  const AToken* equal = Expect('=');
  if (DecideBlock()) {
    Take();
    if (PeekCode() == '}') Unexpected(Peek());  // a block holds at least one assignment
    while (PeekCode() != '}') {
      if (PeekCode() == kLoaderEnd) Unexpected(Peek());
      ParseAssignment(object);
    }
    Take();
    Expect(';');
    return;
  }
  unresolvedPointer_ = false;
  AExpression3Gen* right = ParseValue(0);
  Expect(';');
  VynValue* value = AsVynValue(object);
  // An unresolved name has been reported and is passed over; a folder (Main
  // too) has no value to take. A pointer to an object the model no longer
  // has drops its assignment only, like a value the model no longer has.
  if (!object || unresolvedPointer_) return;
  if (!value) {
    AError_ExpressionAssignmentIsNotExpected(nameToken).Raise();
  }
  auto* node = new AExpressionEqual3Gen(&pool_, Bind(equal, value), equal, right);
  assignments_.push_back({value, node});
}

// Object pointers are written as the complete names of their objects, so a
// dotted name read as a value is such a pointer, resolved as the names on
// the left are: from the target or the first lookup folder when it starts
// with its name, else from the lookup folders' members.
AExpression3Gen* VynScriptValueInitLoader::ParseObjectPointer() {
  const AToken* first = Peek();
  VynObject* object = nullptr;
  bool resolved = true;
  for (bool start = true;; start = false) {
    const AToken* name = Expect(kLoaderIdentifier);
    if (resolved) {
      if (!start) {
        object = object->FindMemberByName(name->GetText());
      } else if (target_ && name->GetText() == target_->GetName()) {
        object = target_;
      } else if (firstLookup_ && name->GetText() == firstLookup_->GetName()) {
        object = firstLookup_;
      } else {
        object = firstLookup_ ? firstLookup_->FindMemberByName(name->GetText()) : nullptr;
        if (!object && secondLookup_) object = secondLookup_->FindMemberByName(name->GetText());
      }
      if (!object) {
        AError_UnresolvedObject_InValueSetParsers(name).Report();
        resolved = false;
        unresolvedPointer_ = true;
      }
    }
    if (PeekCode() != '.') break;
    Take();
  }
  // The element keeps its name's record until the assignment links it, as a
  // pointer written in a model does.
  const TObjectPtrData element{nullptr, static_cast<AExpressionScope*>(Bind(first, resolved ? object : nullptr))};
  return new AExpressionTerminalValue3Gen(&pool_, nullptr, first, ScalarData<AObjectPtrData>(element));
}

AExpression3Gen* VynScriptValueInitLoader::ParseValue(int32_t depth) {
  if (depth > kMaxDepth) Unexpected(Peek());
  const AToken* token = Peek();
  switch (token->GetCode()) {
    case kLoaderInteger:
      Take();
      return new AExpressionTerminalValue3Gen(&pool_, nullptr, token, ScalarData<AIntData>(token->GetIntValue()));
    case kLoaderFloat:
      Take();
      return new AExpressionTerminalValue3Gen(&pool_, nullptr, token, ScalarData<AFloatData>(token->GetFloatValue()));
    case kLoaderString: {
      Take();
      std::string text;
      if (!ReadQuotedText(token->CStr(), text)) Unexpected(token);
      return new AExpressionTerminalValue3Gen(&pool_, nullptr, token,
                                              ScalarData<AStringData>(ACollectedStr::Get(text)));
    }
    case kLoaderIdentifier: {
      if (PeekCode(1) == '.') return ParseObjectPointer();
      Take();
      VynObject* object = firstLookup_ ? firstLookup_->FindMemberByName(token->GetText()) : nullptr;
      if (!object && secondLookup_) object = secondLookup_->FindMemberByName(token->GetText());
      if (!object) AError_UnresolvedObject(token).Raise();
      return new AExpressionIdRef3Gen(&pool_, nullptr, Bind(token, object));
    }
    case '-': {
      Take();
      AExpression3Gen* operand = ParseValue(depth + 1);
      return new AExpression1Operator3Gen(&pool_, nullptr, token, kOpNegate, operand);
    }
    case '{': {
      Take();
      auto* vector = new AExpressionVector(&pool_, nullptr, token);
      vector->AddElement(ParseValue(depth + 1));
      while (PeekCode() == ',') {
        Take();
        vector->AddElement(ParseValue(depth + 1));
      }
      Expect('}');
      return vector;
    }
    default:
      Unexpected(token);
  }
}
