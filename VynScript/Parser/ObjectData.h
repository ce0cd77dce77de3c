#pragma once
/// Data whose elements point at script objects: enumeration states and
/// object pointers. Neither owns what it points at; names and lookups go
/// through ADataObjectAccess.

#include "VynScript/Parser/ADataTemplate.h"

class VynObject;

/// Enumeration data: each element is one state of a fixed, null-terminated
/// list of allowed states (a class's list, alive for the whole process). An
/// element that nothing has set yet is null.
class AEnumData final : public ADataTemplate<VynEnumState*, kAEnumDataCode> {
 public:
  /// The three forms of every data class, all with the shared empty list.
  explicit AEnumData(AExpression3Gen* node) : ADataTemplate(node) {}
  explicit AEnumData(VynValue* owner) : ADataTemplate(owner) {}
  AEnumData() = default;

  /// The shared empty list of allowed states.
  static VynEnumState* const* NoStates();
  /// Stores the list of allowed states (the enumeration value sets its
  /// elements).
  void SetAllowedStates(VynEnumState* const* states) { states_ = states; }
  /// The allowed state at position, or null at and after the end of the list.
  VynEnumState* GetAllowedState(int position) const;

  VynEnumState* const* GetEnumStates() const override { return states_; }
  /// The state's name as declared, unquoted; an element without a state
  /// prints as the empty text.
  void ElementToString(std::string& out, int index, const ANumberStyle* style, bool quote) const override;
  /// Elements keep what they hold; grown elements stay null until assigned.
  void SetDefaultElements(int, int) override {}
  /// Stores the allowed state whose name is exactly text; false when none is.
  bool ParseElement(std::string_view text, int index) override;
  /// Keeps this data's list of allowed states.
  std::unique_ptr<AData> CreateEmpty() const override;
  std::unique_ptr<AData> CreateForExpression(AExpression3Gen* node) const override {
    return std::make_unique<AEnumData>(node);
  }

 private:
  VynEnumState* const* states_ = NoStates();
};

/// One object-pointer element: the object (null for none) and a second word
/// that data operations clear and copy but never read.
struct TObjectPtrData {
  VynObject* object = nullptr;
  void* extra = nullptr;
};

/// Object-pointer data: elements refer to objects they do not own.
class AObjectPtrData final : public ADataTemplate<TObjectPtrData, kAObjectPtrDataCode> {
 public:
  using ADataTemplate::ADataTemplate;
  /// The complete name of the object; the empty text for none.
  void ElementToString(std::string& out, int index, const ANumberStyle* style, bool quote) const override;
  /// The empty text sets none; any other text must be the complete name of
  /// an object, else it is refused and the element stays as it was.
  bool ParseElement(std::string_view text, int index) override;
  std::unique_ptr<AData> CreateEmpty() const override { return std::make_unique<AObjectPtrData>(); }
  std::unique_ptr<AData> CreateForExpression(AExpression3Gen* node) const override {
    return std::make_unique<AObjectPtrData>(node);
  }
};
