#include "VynStd/VynFunEx.h"

#include <dlfcn.h>
#include <link.h>

#include <array>
#include <vector>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/FileValue.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/VynValue.h"
#include "VynStd/StdClassLibraryMessages.h"

VYN_IMPLEMENT_CLASS(VynFunEx)
VYN_IMPLEMENT_CLASS(VynFunExMonoBase)
VYN_IMPLEMENT_CLASS(VynFunExMonoC)
VYN_IMPLEMENT_CLASS(VynFunExMonoPy)

namespace {

using M = AMemberAttributes;

/// True when the symbol lies in the library of the handle itself: dlsym
/// also searches the library's dependencies, and a signature named "free"
/// must not call the C library's.
bool IsDefinedIn(void* handle, void* symbol) {
  link_map* own = nullptr;
  link_map* found = nullptr;
  Dl_info info;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &own) != 0 || !own) return false;
  if (dladdr1(symbol, &info, reinterpret_cast<void**>(&found), RTLD_DL_LINKMAP) == 0) return false;
  return found == own;
}

}  // namespace

// ---- VynFunEx ----

VynFunEx::VynFunEx(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunction(owner, name, std::move(attributes)) {
  GetExpectedMembers().Add(VynFunExMonoBase::RuntimeClass(), 1, 0, 0);
}

VynFunEx::~VynFunEx() = default;

// ---- VynFunExMonoBase ----

VynValue* VynFunExMonoBase::GetReturn() const {
  static constexpr char kReturn[] = "Return";
  const VynFolder* function = GetOwner();
  if (!function) return nullptr;
  if (function == returnOwner_ && function->GetChangeCounter() == returnCounter_) return return_;
  return_ = AsVynValue(function->FindMember(kReturn, sizeof(kReturn) - 1));
  returnOwner_ = function;
  returnCounter_ = function->GetChangeCounter();
  return return_;
}

// ---- VynFunExMonoC ----

VynFunExMonoC::VynFunExMonoC(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunExMonoBase(owner, name, std::move(attributes)) {
  dllFile_ = NewMember<VynFileVar>({this, "DllFile", M::Obligatory, M::Const});
}

VynFunExMonoC::~VynFunExMonoC() = default;

VynFunExMonoC::Function VynFunExMonoC::Bind(const ACollectedStr& file, void** handle) {
  if (bound_ && file == boundFile_) return bound_;
  // dlopen of an empty name hands back the program itself, whose own
  // exports would then be called as the extension.
  if (file.IsEmpty())
    AErrorInVynScriptExtension_CExtentionModule_DllWasNotFound(dllFile_, file.CStr(), nullptr).Raise();
  // Every symbol resolved now and kept to this library: an unresolved one is
  // a load failure here, not the end of the process at its first use.
  *handle = dlopen(file.CStr(), RTLD_NOW | RTLD_LOCAL);
  if (!*handle) {
    const char* reason = dlerror();
    AErrorInVynScriptExtension_CExtentionModule_DllWasNotFound(dllFile_, file.CStr(), reason).Raise();
  }
  void* symbol = dlsym(*handle, GetName().CStr());
  if (!symbol || !IsDefinedIn(*handle, symbol)) {
    dlclose(*handle);
    *handle = nullptr;
    AErrorInVynScriptExtension_CExtentionModule_CFunctionWasNotFound(this, file.CStr()).Report();
    return nullptr;
  }
  return reinterpret_cast<Function>(symbol);
}

VynValue* VynFunExMonoC::Evaluate(VynFunction* /*function*/, AExpression3Gen* /*call*/, const ADataList& arguments) {
  VynValue* result = GetReturn();
  if (!result) {
    AErrorInVynScriptExtension_VynFunEx_MissingReturnMember(GetOwner()).Raise();
  }
  const ACollectedStr file = dllFile_->GetData()->GetFileName(0);

  // The usual handful of arguments fits on the stack: no allocation per call.
  std::array<IOsmira::IAData*, 16> local;
  std::vector<IOsmira::IAData*> large;
  IOsmira::IAData** list = local.data();
  if (arguments.size() + 1 > local.size()) {
    large.resize(arguments.size() + 1);
    list = large.data();
  }
  // The extension reads the arguments only; the interface has no const form.
  for (size_t i = 0; i < arguments.size(); ++i) list[i] = const_cast<AData*>(arguments[i]);
  list[arguments.size()] = nullptr;

  void* handle = nullptr;
  Function body = Bind(file, &handle);
  if (!body) return nullptr;
  bool succeeded = false;
  try {
    succeeded = body(result->GetData(), list);
  } catch (...) {
    succeeded = false;
  }
  if (!succeeded) {
    // Gives back this call's own load; a library kept since an earlier
    // success stays.
    if (handle) dlclose(handle);
    AErrorInVynScriptExtension_CExtentionModule_ExceptionInExternalDll(this).Report();
    return nullptr;
  }
  if (handle) {
    boundFile_ = file;
    bound_ = body;
  }
  return result;
}

// ---- VynFunExMonoPy ----

VynFunExMonoPy::VynFunExMonoPy(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunExMonoBase(owner, name, std::move(attributes)) {
  moduleFile_ = NewMember<VynFileVar>({this, "ModuleFile", M::Obligatory, M::Const});
}

VynFunExMonoPy::~VynFunExMonoPy() = default;
