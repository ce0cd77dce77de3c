#include "VynStd/FnString.h"

#include <cstring>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/FileValue.h"
#include "VynScript/Parser/FileData.h"
#include "VynStd/FnLink.h"
#include "base/StrUtil.h"

VYN_IMPLEMENT_CLASS(VynFunStringFormat)
VYN_IMPLEMENT_CLASS(VynFunStringLink)
VYN_IMPLEMENT_CLASS(VynFunStringQuote)
VYN_IMPLEMENT_CLASS(VynFunStringValueOf)

namespace {

int OctalDigit(char c) { return c >= '0' && c <= '7' ? c - '0' : -1; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The byte a letter after a backslash stands for; the letter itself when it
// names no control character.
char EscapedLetter(char c) {
  switch (c) {
    case 'a':
      return '\a';
    case 'f':
      return '\f';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    case 'v':
      return '\v';
    default:
      return c;
  }
}

}  // namespace

std::string DecodeEscapes(std::string_view text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i++];
    if (c != '\\') {
      out += c;
      continue;
    }
    if (i == text.size()) break;
    int byte = 0;
    if (OctalDigit(text[i]) >= 0) {
      for (int k = 0; k < 3 && i < text.size() && OctalDigit(text[i]) >= 0; ++k)
        byte = byte * 8 + OctalDigit(text[i++]);
    } else if (text[i] == 'x' || text[i] == 'X') {
      ++i;
      for (int k = 0; k < 2 && i < text.size() && HexDigit(text[i]) >= 0; ++k) byte = byte * 16 + HexDigit(text[i++]);
    } else {
      byte = static_cast<unsigned char>(EscapedLetter(text[i++]));
    }
    if ((byte & 0xff) == 0) break;
    out += static_cast<char>(byte & 0xff);
  }
  return out;
}

namespace {

// A width or precision near 2^31 has printf build a text of gigabytes (or
// fail past INT_MAX); no number needs more than a few hundred characters.
constexpr int kMaxFieldSize = 4096;

// Skips the digits at i; false when they give more than kMaxFieldSize.
bool ReadFieldSize(std::string_view format, size_t& i) {
  int size = 0;
  for (; i < format.size() && format[i] >= '0' && format[i] <= '9'; ++i) {
    size = size * 10 + (format[i] - '0');
    if (size > kMaxFieldSize) return false;
  }
  return true;
}

}  // namespace

bool IsSingleConversionFormat(std::string_view format, bool integer) {
  const char* const letters = integer ? "diouxXc" : "eEfFgGaA";
  int conversions = 0;
  size_t i = 0;
  while (i < format.size()) {
    if (format[i++] != '%') continue;
    if (i < format.size() && format[i] == '%') {
      ++i;
      continue;
    }
    while (i < format.size() && std::strchr("-+ #0", format[i]) && format[i] != '\0') ++i;
    if (!ReadFieldSize(format, i)) return false;
    if (i < format.size() && format[i] == '.' && !ReadFieldSize(format, ++i)) return false;
    if (i == format.size() || format[i] == '\0' || !std::strchr(letters, format[i])) return false;
    ++i;
    ++conversions;
  }
  // A format is handed to printf as a C string: an embedded zero byte would
  // hide the rest of it from the check above.
  return conversions == 1 && format.find('\0') == std::string_view::npos;
}

namespace {

/// A signature that maps every element of a string argument "StrInput" to
/// a text of its own: "StringFunction" of "strformat" (escapes decoded) and
/// "StringFunction2" of "strquote" (enclosed in double quotes, nothing
/// escaped).
template <std::string (*Map)(std::string_view)>
class VynMonoFunStringMap final : public VynMonoFunction {
 public:
  VynMonoFunStringMap(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
      : VynMonoFunction(owner, name, std::move(attributes)) {
    return_ = CreateStringMember(this, ACollectedStr::Get("Return"), SignatureAttributes());
    DocumentReturnMember(return_);
    CreateStringMember(GetArgList(), ACollectedStr::Get("StrInput"), ArgumentAttributes());
  }
  VynValue* GetReturn() const override { return return_; }

  VynValue* Evaluate(VynFunction*, AExpression3Gen*, const ADataList& arguments) override {
    const AData& input = *arguments[0];
    AData& out = *return_->GetData();
    out.SetDimensions(ExtentListOf(input));
    const ACollectedStr* texts = ElementsOf<ACollectedStr>(input);
    ACollectedStr* results = ElementsOf<ACollectedStr>(out);
    for (int i = 0; i < input.GetNumberOfElements(); ++i) results[i] = ACollectedStr::Get(Map(texts[i].Str()));
    return return_;
  }

 private:
  VynString* return_;
};

std::string Quoted(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted.append(1, '"').append(text).append(1, '"');
  return quoted;
}

/// "StringFunction1" of "strquote": one double quote.
class VynMonoFunStringQuote1 final : public VynMonoFunction {
 public:
  VynMonoFunStringQuote1(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
      : VynMonoFunction(owner, name, std::move(attributes)), quote_(ACollectedStr::Get("\"")) {
    return_ = CreateStringVarMember(this, ACollectedStr::Get("Return"), SignatureAttributes());
    DocumentReturnMember(return_);
  }
  VynValue* GetReturn() const override { return return_; }

  VynValue* Evaluate(VynFunction*, AExpression3Gen*, const ADataList&) override {
    ElementsOf<ACollectedStr>(*return_->GetData())[0] = quote_;
    return return_;
  }

 private:
  VynStringVar* return_;
  ACollectedStr quote_;
};

/// The numbers "strval" formats: Float by "%.15g" by default, Int by "%i".
template <class T>
struct NumberFormat;
template <>
struct NumberFormat<VynFloat> {
  using Element = double;
  static constexpr const char* kDefault = "%.15g";
  static constexpr bool kInteger = false;
  static std::string Format(const char* format, double value) { return StrUtil::Format(format, value); }
};
template <>
struct NumberFormat<VynInt> {
  using Element = int32_t;
  static constexpr const char* kDefault = "%i";
  static constexpr bool kInteger = true;
  static std::string Format(const char* format, int32_t value) { return FormatWithInt(format, value); }
};

/// "FloatFunction"/"IntFunction" (Formatted = false) and their forms with a
/// format "FormatStr" from the model. An argument without element, or a
/// format that is not exactly one conversion of the argument's kind, is the
/// function's argument error: printf must never see a conversion that reads
/// an argument it was not given.
template <class T, bool Formatted>
class VynMonoFunStringValueOf final : public VynMonoFunction {
 public:
  VynMonoFunStringValueOf(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
      : VynMonoFunction(owner, name, std::move(attributes)) {
    return_ = CreateStringVarMember(this, ACollectedStr::Get("Return"), SignatureAttributes());
    DocumentReturnMember(return_);
    CreateValueMember<T>(GetArgList(), ACollectedStr::Get("Arg"), ArgumentAttributes());
    if (Formatted) CreateStringVarMember(GetArgList(), ACollectedStr::Get("FormatStr"), ArgumentAttributes());
  }
  VynValue* GetReturn() const override { return return_; }

  VynValue* Evaluate(VynFunction* function, AExpression3Gen* call, const ADataList& arguments) override {
    using Kind = NumberFormat<T>;
    const char* format = Kind::kDefault;
    bool valid = arguments[0]->GetNumberOfElements() > 0;
    if (Formatted) {
      const AData& formatData = *arguments[1];
      valid = valid && formatData.GetNumberOfElements() > 0;
      if (valid) {
        const ACollectedStr& text = ElementsOf<ACollectedStr>(formatData)[0];
        valid = IsSingleConversionFormat(text.Str(), Kind::kInteger);
        format = text.CStr();
      }
    }
    if (!valid) function->ReportUnsupportedArguments(call, arguments);
    const auto value = ElementsOf<typename Kind::Element>(*arguments[0])[0];
    ElementsOf<ACollectedStr>(*return_->GetData())[0] = ACollectedStr::Get(Kind::Format(format, value));
    return return_;
  }

 private:
  VynStringVar* return_;
};

/// A "strlink" signature: the anchor's target is the text (string data) or
/// the complete path (file data) of the first element.
template <class T, int N>
class VynMonoFunStringLink final : public VynMonoFunOsmiraLinkOf<T, N> {
 public:
  using VynMonoFunOsmiraLinkOf<T, N>::VynMonoFunOsmiraLinkOf;

  ACollectedStr GetLinkTextOfObject(const VynObject* object, const ACollectedStr* linkText) const override {
    const VynValue* value = object ? AsVynValue(object) : nullptr;
    const AData* data = value ? value->GetData() : nullptr;
    return data ? GetLinkTextOfData(*data, linkText) : this->GetNoLinkText();
  }

  ACollectedStr GetLinkTextOfData(const AData& data, const ACollectedStr* linkText) const override {
    if (data.GetNumberOfElements() == 0) return this->GetNoLinkText();
    std::string target;
    std::string shown;
    if (data.GetTypeCode() == kAStringDataCode) {
      target = ElementsOf<ACollectedStr>(data)[0].Str();
      shown = target;
    } else if (data.GetTypeCode() == kAFileDataCode) {
      // The paths the element keeps; a link's selection is not extracted.
      const TFileData& record = ElementsOf<TFileData>(data)[0];
      target = (record.HasUriForm() ? record.completeSourcePath : record.completeLocalPath).Str();
      shown = (record.HasUriForm() ? record.uri : record.localName).Str();
    } else {
      return this->GetNoLinkText();
    }
    if (linkText) shown = linkText->Str();
    return ACollectedStr::Get("<a href=\"" + target + "\">" + shown + "</a>");
  }
};

}  // namespace

VynFunStringFormat::VynFunStringFormat(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunInfo(owner, name, std::move(attributes)) {
  AddSignature<VynMonoFunStringMap<DecodeEscapes>>(this, "StringFunction");
}

VynFunStringLink::VynFunStringLink(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunInfo(owner, name, std::move(attributes)) {
  AddSignature<VynMonoFunStringLink<VynString, 0>>(this, "StringFunction1");
  AddSignature<VynMonoFunStringLink<VynString, 1>>(this, "StringFunction2");
  AddSignature<VynMonoFunStringLink<VynFile, 0>>(this, "FileFunction1");
  AddSignature<VynMonoFunStringLink<VynFile, 1>>(this, "FileFunction2");
}

VynFunStringQuote::VynFunStringQuote(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunInfo(owner, name, std::move(attributes)) {
  AddSignature<VynMonoFunStringQuote1>(this, "StringFunction1");
  AddSignature<VynMonoFunStringMap<Quoted>>(this, "StringFunction2");
}

VynFunStringValueOf::VynFunStringValueOf(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunInfo(owner, name, std::move(attributes)) {
  AddSignature<VynMonoFunStringValueOf<VynFloat, false>>(this, "FloatFunction");
  AddSignature<VynMonoFunStringValueOf<VynInt, false>>(this, "IntFunction");
  AddSignature<VynMonoFunStringValueOf<VynFloat, true>>(this, "FloatFunctionFormatted");
  AddSignature<VynMonoFunStringValueOf<VynInt, true>>(this, "IntFunctionFormatted");
}
