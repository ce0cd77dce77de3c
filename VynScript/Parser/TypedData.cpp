/*
 * Turns elements of double, int and string data into text and back. Printing appends to out and
 * makes no index test of its own, so the caller must pass a valid index. Number parsing tests the
 * index and converts into a local before it stores, so a refused text leaves the element as it
 * was. The string methods intern the text through ACollectedStr and keep the handle.
 */
#include "VynScript/Parser/TypedData.h"

#include "VynScript/Parser/DataText.h"
#include "VynScript/Parser/NumberStyle.h"
#include "base/StrUtil.h"

void AFloatData::ElementToString(std::string& out, int index, const ANumberStyle* style, bool /*quote*/) const {
  if (style == nullptr) style = &AGeneralNumberStyle::Exact();
  out += style->NumberToString(elements_[index]);
}

bool AFloatData::ParseElement(std::string_view text, int index) {
  double value = 0.0;
  if (!IsElementIndex(index) || !ReadDoubleElementText(text, value)) return false;
  elements_[index] = value;
  return true;
}

void AIntData::ElementToString(std::string& out, int index, const ANumberStyle* /*style*/, bool /*quote*/) const {
  out += StrUtil::Format("%i", elements_[index]);
}

bool AIntData::ParseElement(std::string_view text, int index) {
  int32_t value = 0;
  if (!IsElementIndex(index) || !ReadIntElementText(text, value)) return false;
  elements_[index] = value;
  return true;
}

int AStringData::GetString(const char** out, int index) const {
  if (!IsElementIndex(index)) return IOsmira::kDataIndexOutOfRange;
  *out = elements_[index].CStr();
  return IOsmira::kDataOk;
}

int AStringData::SetString(const char* text, int index) {
  if (!IsElementIndex(index)) return IOsmira::kDataIndexOutOfRange;
  elements_[index] = ACollectedStr::Get(text);
  return IOsmira::kDataOk;
}

void AStringData::ElementToString(std::string& out, int index, const ANumberStyle* /*style*/, bool quote) const {
  if (quote) {
    AppendQuotedText(out, elements_[index].Str());
  } else {
    out += elements_[index].Str();
  }
}

// Quotes in the text are stored as part of the string; only an index outside the data gives false.
bool AStringData::ParseElement(std::string_view text, int index) {
  if (!IsElementIndex(index)) return false;
  elements_[index] = ACollectedStr::Get(text);
  return true;
}
