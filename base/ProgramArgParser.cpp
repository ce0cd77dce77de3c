#include "base/ProgramArgParser.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

#include "base/Check.h"

namespace {

enum TokenCode { kBroken = -1, kEnd = 0, kShort = 1, kLong = 2, kUnmatched = 3, kWord = 4, kEquals = 5 };

struct Token {
  TokenCode code = kEnd;
  std::string text;
  int option = -1;  // registered option of a Short or Long token
};

void AppendUtf8(std::string& out, long code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// Reads tokens from a text; every character it consumes also goes to raw.
class Tokenizer {
 public:
  Tokenizer(const std::string& text, size_t start, const std::vector<CProgramArgParser::Option>& options)
      : text_(text), pos_(start), options_(options) {}

  std::string raw;

  Token Next() {
    if (broken_) return {};
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) Take();
    if (pos_ >= text_.size()) return {};
    const char c = text_[pos_];
    if (c == '=') {
      Take();
      return {kEquals, "=", -1};
    }
    if (c == '"') return Quoted();
    if (c == '{') return Braced();
    if (text_.compare(pos_, 3, "---") == 0) {
      if (pos_ + 3 < text_.size() && text_[pos_ + 3] == '"') return Escaped();
      if (pos_ + 3 >= text_.size()) return BrokenRest();
      return {kWord, Word(), -1};
    }
    if (text_.compare(pos_, 2, "--") == 0) return Option(2, false);
    if (c == '-' || c == '/') return Option(1, true);
    return {kWord, Word(), -1};
  }

 private:
  char Take() {
    raw.push_back(text_[pos_]);
    return text_[pos_++];
  }

  static bool EndsWord(char c) { return c == ' ' || c == '\t' || c == '"' || c == '=' || c == '{'; }
  static bool EndsName(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '='; }

  std::string Word() {
    std::string word;
    while (pos_ < text_.size() && !EndsWord(text_[pos_])) word.push_back(Take());
    return word;
  }

  Token BrokenRest() {
    broken_ = true;
    std::string rest;
    while (pos_ < text_.size()) rest.push_back(Take());
    return {kBroken, rest, -1};
  }

  Token Option(size_t dashes, bool isShort) {
    if (pos_ + dashes >= text_.size()) return BrokenRest();
    const size_t nameAt = pos_ + dashes;
    for (size_t i = 0; i < options_.size(); ++i) {
      const std::string& name = isShort ? options_[i].shortName : options_[i].longName;
      if (name.empty() || text_.compare(nameAt, name.size(), name) != 0) continue;
      const size_t after = nameAt + name.size();
      if (after < text_.size() && !EndsName(text_[after])) continue;
      std::string token;
      while (pos_ < after) token.push_back(Take());
      return {isShort ? kShort : kLong, token, static_cast<int>(i)};
    }
    return {kUnmatched, Word(), -1};
  }

  Token Quoted() {
    Take();
    std::string content;
    while (pos_ < text_.size() && text_[pos_] != '"') content.push_back(Take());
    if (pos_ >= text_.size()) {
      broken_ = true;
      return {kBroken, "\"" + content, -1};
    }
    Take();
    return {kWord, content, -1};
  }

  Token Braced() {
    std::string block;
    int depth = 0;
    while (pos_ < text_.size()) {
      const char c = Take();
      block.push_back(c);
      if (c == '{') ++depth;
      if (c == '}' && --depth == 0) return {kWord, block, -1};
    }
    broken_ = true;
    return {kBroken, block, -1};
  }

  Token Escaped() {
    std::string read;
    for (int i = 0; i < 4; ++i) read.push_back(Take());  // ---"
    std::string content;
    while (pos_ < text_.size()) {
      char c = Take();
      read.push_back(c);
      if (c == '"') return {kWord, content, -1};
      if (c != '\\') {
        content.push_back(c);
        continue;
      }
      if (pos_ >= text_.size()) break;
      c = Take();
      read.push_back(c);
      switch (c) {
        case '"':
        case '\'':
        case '\\':
        case '?':
          content.push_back(c);
          break;
        case '0':
          content.push_back('\0');
          break;
        case 'a':
          content.push_back('\a');
          break;
        case 'b':
          content.push_back('\b');
          break;
        case 'f':
          content.push_back('\f');
          break;
        case 'n':
          content.push_back('\n');
          break;
        case 'r':
          content.push_back('\r');
          break;
        case 't':
          content.push_back('\t');
          break;
        case 'v':
          content.push_back('\v');
          break;
        case 'x':
          HexEscape(content, read);
          break;
        default:
          break;  // an unknown escape drops both characters
      }
    }
    broken_ = true;
    return {kBroken, read, -1};
  }

  void HexEscape(std::string& content, std::string& read) {
    const char* start = text_.c_str() + pos_;
    char* end = nullptr;
    const long code = std::strtol(start, &end, 16);
    while (text_.c_str() + pos_ < end) read.push_back(Take());
    if (code >= 0 && code <= 254) {
      content.push_back(static_cast<char>(code));
    } else if (code >= 255 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
      AppendUtf8(content, code);
    }
  }

  const std::string& text_;
  size_t pos_;
  const std::vector<CProgramArgParser::Option>& options_;
  bool broken_ = false;
};

enum class State { Idle, ShortPending, LongPending, LongEquals, AfterValue, AfterValueEquals };

State PendingStateFor(const Token& t) { return t.code == kShort ? State::ShortPending : State::LongPending; }

// A minus sign followed by a number as a whole ("-2", "-.5", "-1e-3").
bool IsNegativeNumber(const std::string& text) {
  if (text.size() < 2 || text[0] != '-') return false;
  if (!std::isdigit(static_cast<unsigned char>(text[1])) && text[1] != '.') return false;
  char* end = nullptr;
  std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size();
}

size_t SkipProgramPath(const std::string& text, std::string* programPath) {
  size_t pos = 0;
  while (pos < text.size() && !std::isprint(static_cast<unsigned char>(text[pos]))) ++pos;
  const size_t start = pos;
  if (pos < text.size() && text[pos] == '"') {
    const size_t close = text.find('"', pos + 1);
    pos = close == std::string::npos ? text.size() : close + 1;
  } else {
    while (pos < text.size() && std::isprint(static_cast<unsigned char>(text[pos])) && text[pos] != ' ') ++pos;
  }
  *programPath = text.substr(start, pos - start);
  return pos;
}

}  // namespace

CProgramArgParser::CProgramArgParser(const Spec* table) {
  for (const Spec* row = table; row && row->shortName; ++row) {
    // Interned: option names of the tables are names like any other.
    AddOption(ACollectedStr::Get(row->shortName).CStr(),
              row->longName ? ACollectedStr::Get(row->longName).CStr() : nullptr, row->description, row->kind,
              row->valueName);
  }
}

void CProgramArgParser::AddOption(const char* shortName, const char* longName, const char* description, int32_t kind,
                                  const char* valueName) {
  Option option;
  option.shortName = shortName ? shortName : "";
  option.longName = longName ? longName : "";
  for (const Option& o : options_) {
    OSMIRA_DEMAND(o.shortName != option.shortName, "option short name registered twice");
    OSMIRA_DEMAND(option.longName.empty() || o.longName != option.longName, "option long name registered twice");
  }
  option.kind = kind;
  ConvertValue(option, valueName);
  options_.push_back(option);
  descriptions_.push_back(description ? description : "");
}

void CProgramArgParser::ConvertValue(Option& option, const char* text) {
  option.valid = false;
  option.valueText.clear();
  option.realValue = 0;
  option.intValue = 0;
  option.index = -1;
  if (!text || !*text) {
    option.valid = option.kind == kFlag;
    return;
  }
  const std::string original = text;
  option.valueText = original;
  if (original.size() >= 2 && original.front() == '"' && original.back() == '"')
    option.valueText = original.substr(1, original.size() - 2);
  switch (option.kind) {
    case kText:
    case kText2:
      option.valid = true;
      break;
    case kBool: {
      std::string upper = option.valueText;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      option.intValue = upper == "TRUE" ? 1 : (upper == "FALSE" ? 0 : -1);
      option.valid = option.intValue != -1;
      break;
    }
    case kInt: {
      std::istringstream in(original);
      int32_t value = 0;
      option.valid = static_cast<bool>(in >> value);
      option.intValue = value;
      break;
    }
    case kReal: {
      std::istringstream in(original);
      double value = 0;
      option.valid = static_cast<bool>(in >> value);
      option.realValue = value;
      break;
    }
    default:
      option.valid = false;
      break;
  }
}

void CProgramArgParser::Parse(const std::string& text, std::string* programPath, std::vector<Option>* perOption,
                              std::vector<Option>* parsedOut, std::vector<Option>* notGiven, std::string* leftoverOut,
                              std::vector<std::string>* unmatched) const {
  if (unmatched) unmatched->clear();
  std::vector<Option> parsed;
  std::string leftover;
  if (programPath) programPath->clear();
  const size_t start = programPath ? SkipProgramPath(text, programPath) : 0;
  Tokenizer tokens(text, start, options_);

  State state = State::Idle;
  int pending = -1;
  std::string pendingText;
  auto record = [&](const std::string& value) {
    Option o = options_[static_cast<size_t>(pending)];
    ConvertValue(o, value.c_str());
    o.index = pending;
    o.rawText = std::move(tokens.raw);
    tokens.raw.clear();
    parsed.push_back(std::move(o));
  };
  auto drop = [&](const Token& t) {
    leftover += pendingText + " " + t.text + " ";
    pendingText.clear();
    pending = -1;
    state = State::Idle;
  };
  auto startOption = [&](const Token& t) {
    pending = t.option;
    state = PendingStateFor(t);
  };
  auto switchOption = [&](const Token& t) {  // the previous option is not recorded
    leftover += pendingText + " ";
    pendingText.clear();
    startOption(t);
  };

  for (bool done = false; !done;) {
    Token t = tokens.Next();
    // "-s -2": an option waiting for its value takes a negative number,
    // which only looks like an unknown short option.
    const bool awaitsValue = state == State::ShortPending || state == State::LongEquals;
    if (negativeValues_ && t.code == kUnmatched && awaitsValue &&
        options_[static_cast<size_t>(pending)].kind != kFlag && IsNegativeNumber(t.text))
      t.code = kWord;
    if (t.code == kUnmatched && unmatched) unmatched->push_back(t.text);
    if (t.code == kBroken) {
      leftover += t.text;
      continue;
    }
    const bool option = t.code == kShort || t.code == kLong;
    switch (state) {
      case State::Idle:
        if (t.code == kEnd)
          done = true;
        else if (option) {
          startOption(t);
          pendingText += " " + t.text;
        } else
          drop(t);
        break;
      case State::ShortPending:
      case State::LongPending:
        if (t.code == kEnd) {
          record("");
          done = true;
        } else if (option) {
          record(pendingText);
          switchOption(t);
        } else if (t.code == kEquals && state == State::ShortPending)
          leftover += t.text + " ";
        else if (t.code == kEquals) {
          pendingText += " " + t.text;
          state = State::LongEquals;
        } else if (t.code == kWord && state == State::ShortPending) {
          record(t.text);
          pendingText += " " + t.text;
          state = State::AfterValue;
        } else
          drop(t);
        break;
      case State::LongEquals:
      case State::AfterValueEquals:
        if (t.code == kEnd) {
          drop(t);
          done = true;
        } else if (option)
          switchOption(t);
        else if (t.code == kEquals)
          leftover += t.text + " ";
        else if (t.code == kWord && state == State::LongEquals) {
          record(t.text);
          pendingText += " " + t.text;
          state = State::AfterValue;
        } else if (t.code == kWord) {
          parsed.back().assignedText = t.text;
          parsed.back().rawText += tokens.raw;
          tokens.raw.clear();
          pendingText.clear();
          state = State::Idle;
        } else
          drop(t);
        break;
      case State::AfterValue:
        if (t.code == kEnd)
          done = true;
        else if (option) {
          startOption(t);
          pendingText += " " + t.text;
        } else if (t.code == kEquals) {
          pendingText += " " + t.text;
          state = State::AfterValueEquals;
        } else {
          leftover += t.text + " ";
          pendingText.clear();
          state = State::Idle;
        }
        break;
    }
  }

  if (perOption) {
    perOption->clear();
    for (const Option& registered : options_) {
      const Option* found = nullptr;
      for (const Option& p : parsed)
        if (p.shortName == registered.shortName) {
          found = &p;
          break;
        }
      perOption->push_back(found ? *found : Option{});
    }
  }
  if (notGiven) {
    notGiven->clear();
    for (const Option& registered : options_) {
      bool given = false;
      for (const Option& p : parsed) given = given || p.shortName == registered.shortName;
      if (!given) notGiven->push_back(registered);
    }
  }
  if (parsedOut) *parsedOut = std::move(parsed);
  if (leftoverOut) *leftoverOut = std::move(leftover);
}

void CProgramArgParser::PrintOptions(std::ostream* out, const std::string& indent) const {
  if (!out) return;
  for (size_t i = 0; i < options_.size(); ++i) {
    const Option& o = options_[i];
    const std::string value = o.kind != kFlag ? " <" + o.valueText + ">" : "";
    *out << indent << "/" << o.shortName << value << ", -" << o.shortName << value << ", --" << o.longName;
    if (o.kind != kFlag) *out << "=<" << o.valueText << ">";
    *out << "\n";
    const std::string& description = descriptions_[i];
    if (description.empty()) continue;
    *out << indent << indent;
    for (char c : description) {
      *out << c;
      if (c == '\n' || c == '\r') *out << indent << indent;
    }
    *out << "\n";
  }
}
