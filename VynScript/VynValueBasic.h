#pragma once
/// The three plain value classes: a value whose data is double, int or
/// interned-string data of any shape. Models declare them directly, model
/// classes create them as members, and the fixed-shape value classes
/// (VynValueClasses.h) derive from them.

#include "VynScript/Parser/TypedData.h"
#include "VynScript/VynValue.h"

/// A value of double data.
class VynFloat : public VynValueTemplate<double, AFloatData> {
  VYN_RUNTIME_CLASS(VynFloat)

  /// dimensions: an extent list ended by -2 giving the starting shape, its
  /// elements 0.0; null keeps the undefined shape until something assigns it.
  VynFloat(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, const int32_t* dimensions = nullptr);
  ~VynFloat() override;

  /// Stores number into element index. A wrong index is a programming error
  /// and stops with a check.
  void SetElement(double number, int32_t index);
  /// Fills every element of the current shape with number (a value without
  /// elements keeps its data) and marks the value as holding a default given
  /// in code (kind 1), which does not count as defined in the model.
  void SetAllElements(double number);

  /// Whether the object is a VynFloat or of a class derived from it.
  static bool IsFloat(const VynObject* object);
};

/// A value of 32-bit int data.
class VynInt : public VynValueTemplate<int32_t, AIntData> {
  VYN_RUNTIME_CLASS(VynInt)

  /// As VynFloat's; new elements are 0.
  VynInt(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, const int32_t* dimensions = nullptr);
  ~VynInt() override;

  /// Whether the object is a VynInt or of a class derived from it.
  static bool IsInt(const VynObject* object);
};

/// A value of interned-string data.
class VynString : public VynValueTemplate<ACollectedStr, AStringData> {
  VYN_RUNTIME_CLASS(VynString)

  /// As VynFloat's; new elements are the empty string.
  VynString(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, const int32_t* dimensions = nullptr);
  ~VynString() override;

  /// The pooled text of element 0, valid for the process; "" when the value
  /// has no element.
  const char* GetText() const;
};
