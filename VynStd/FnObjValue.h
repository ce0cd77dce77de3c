#pragma once
/// "Obj2Num" and "Obj2Str": the data of the values an object-pointer
/// argument points to, one block of the result per pointer, as numbers or as
/// texts. Pointers to no value give blocks of zeros or empty texts.

#include "VynStd/FnObjBase.h"

class VynFunObjPtr2Float : public VynFunObjBase {
  VYN_RUNTIME_CLASS(VynFunObjPtr2Float)
  VynFunObjPtr2Float(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynFunObjPtr2Float() override;
};

class VynFunObjPtr2String : public VynFunObjBase {
  VYN_RUNTIME_CLASS(VynFunObjPtr2String)
  VynFunObjPtr2String(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynFunObjPtr2String() override;
};
