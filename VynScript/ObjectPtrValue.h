#pragma once
/// Object pointers: a value whose elements each refer to a script object of
/// the loaded model, or to none. A pointer may be restricted to objects of
/// given classes; validation then refuses any other object.

#include <cstdint>
#include <vector>

#include "VynScript/Parser/ObjectData.h"
#include "VynScript/VynValue.h"

/// A value of object-pointer data of any shape.
class VynObjectPtr : public VynValueTemplate<TObjectPtrData, AObjectPtrData> {
  VYN_RUNTIME_CLASS(VynObjectPtr)

  /// dimensions: an extent list ended by -2, or null for the undefined shape.
  /// Every class is allowed until AddAllowedClass restricts the pointer.
  VynObjectPtr(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, const int32_t* dimensions = nullptr);
  ~VynObjectPtr() override;

  /// Restricts the pointer to objects of these classes and their subclasses.
  void AddAllowedClass(const VynRuntimeClass* record);
  const std::vector<const VynRuntimeClass*>& GetAllowedClasses() const { return allowedClasses_; }
  /// True when the list is empty or the object is of an allowed class.
  bool IsAllowed(const VynObject* object) const;

  /// Throws AErrorInObject_TypeErrorForTypeRestrictedPointer at the first
  /// element that refers to an object of no allowed class; then the value's
  /// own validation (its check callback).
  void ValidateObject() override;
  /// Sets an element from the complete name of an object (the empty text:
  /// none); refuses names of no object and objects of no allowed class.
  int32_t SetElementFromText(const char* text, int32_t index, int32_t mark) override;

 private:
  std::vector<const VynRuntimeClass*> allowedClasses_;
};

/// Installs the script side of ADataObjectAccess: state names, complete
/// names, lookups of complete names from the model and global roots, and
/// file names. Start-up does it; repeating it changes nothing.
void InstallScriptDataObjectAccess();
