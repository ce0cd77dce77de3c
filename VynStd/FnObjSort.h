#pragma once
/// "ObjSort": the rows of an array (its slices along the first dimension)
/// reordered by a key, the array's own elements or those of the value a
/// pointer names. Direction, text comparison and a default key are members
/// of the function object, so a model that declares its own sort object
/// sets them there.

#include "VynStd/FnObjBase.h"

class VynSwitchVar;

class VynFunObjSort : public VynFunObjBase {
  VYN_RUNTIME_CLASS(VynFunObjSort)
  VynFunObjSort(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynFunObjSort() override;

  /// The default key: a pointer to a Float, Int or String value, or none.
  VynObjectPtrVar* GetKey() const { return key_; }
  bool IsAscending() const;
  /// Texts compare in their decoded wide form (character references read).
  bool IsUsingEncodingInStrings() const;

 private:
  VynObjectPtrVar* key_;
  VynSwitchVar* ascending_;
  VynSwitchVar* useEncodingInStrings_;
};
