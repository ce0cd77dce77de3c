#pragma once
/// The plain data classes: doubles, 32-bit ints and interned strings.

#include "VynScript/Parser/ADataTemplate.h"

/// Double data: elements print in the caller's number style.
class AFloatData final : public ADataTemplate<double, kAFloatDataCode> {
 public:
  using ADataTemplate::ADataTemplate;
  int GetFloat(double* out, int index) const override { return GetAt(*out, index); }
  int SetFloat(double value, int index) override { return SetAt(value, index); }
  void ElementToString(std::string& out, int index, const ANumberStyle* style, bool quote) const override;
  bool ParseElement(std::string_view text, int index) override;
  std::unique_ptr<AData> CreateEmpty() const override { return std::make_unique<AFloatData>(); }
  std::unique_ptr<AData> CreateForExpression(AExpression3Gen* node) const override {
    return std::make_unique<AFloatData>(node);
  }
};

/// Int data: elements print as "%i".
class AIntData final : public ADataTemplate<int32_t, kAIntDataCode> {
 public:
  using AData::GetInt;
  using ADataTemplate::ADataTemplate;
  int GetInt(int* out, int index) const override { return GetAt(*out, index); }
  int SetInt(int value, int index) override { return SetAt(value, index); }
  void ElementToString(std::string& out, int index, const ANumberStyle* style, bool quote) const override;
  bool ParseElement(std::string_view text, int index) override;
  std::unique_ptr<AData> CreateEmpty() const override { return std::make_unique<AIntData>(); }
  std::unique_ptr<AData> CreateForExpression(AExpression3Gen* node) const override {
    return std::make_unique<AIntData>(node);
  }
};

/// String data: elements are interned handles, so copies share pooled text
/// and equal texts compare by identity. The default element is "".
class AStringData final : public ADataTemplate<ACollectedStr, kAStringDataCode> {
 public:
  using AData::GetString;
  using ADataTemplate::ADataTemplate;
  int GetString(const char** out, int index) const override;
  int SetString(const char* text, int index) override;
  /// A copy of the handle of element index, without index check.
  ACollectedStr GetElement(int index) const { return elements_[index]; }
  /// With quote, the text in double quotes, nothing escaped (see
  /// AppendQuotedText); without, the bare text.
  void ElementToString(std::string& out, int index, const ANumberStyle* style, bool quote) const override;
  /// Stores the whole text; never refuses.
  bool ParseElement(std::string_view text, int index) override;
  std::unique_ptr<AData> CreateEmpty() const override { return std::make_unique<AStringData>(); }
  std::unique_ptr<AData> CreateForExpression(AExpression3Gen* node) const override {
    return std::make_unique<AStringData>(node);
  }
};
