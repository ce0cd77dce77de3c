#pragma once
/// Script functions whose bodies live outside the program: a VynFunEx holds
/// signatures of class VynFunExMonoC (an export of a C shared library) or
/// VynFunExMonoPy (a function of a Python module) and a value member
/// "Return" whose class and shape say what a call gives. The outside code
/// fills the Return data through IOsmira::IAData
/// (extensions/include/osmira/IOsmira.h); the caller copies it.

#include "VynScript/Parser/IAData.h"
#include "VynScript/VynFunction.h"
#include "VynStd/StdClassTable.h"

class VynFileVar;

/// A function object with outside bodies; expects at least one signature.
class VynFunEx : public VynFunction {
  VYN_RUNTIME_CLASS(VynFunEx)

  VynFunEx(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynFunEx() override;
};

/// A signature with an outside body, named as that body.
class VynFunExMonoBase : public VynMonoFunction {
  VYN_RUNTIME_CLASS(VynFunExMonoBase)

  using VynMonoFunction::VynMonoFunction;
  /// The value member "Return" of the owning VynFunEx; null when it has none.
  VynValue* GetReturn() const override;

 private:
  // Every call asks for Return: the answer is kept until the owner's
  // members change (its change counter moves).
  mutable const VynFolder* returnOwner_ = nullptr;
  mutable int32_t returnCounter_ = 0;
  mutable VynValue* return_ = nullptr;
};

/// A signature whose body is the export of its own name in the C shared
/// library DllFile (calling convention: IOsmira_ExtensionFunction).
class VynFunExMonoC : public VynFunExMonoBase {
  VYN_RUNTIME_CLASS(VynFunExMonoC)

  VynFunExMonoC(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynFunExMonoC() override;

  /// Calls the export with the Return data and the argument data (ended by a
  /// null entry) and answers the Return value. Throws EXT1 without Return,
  /// EXT9 when the library does not load, EXT10 when it has no export of that
  /// name and EXT11 when the function answers false or throws.
  VynValue* Evaluate(VynFunction* function, AExpression3Gen* call, const ADataList& arguments) override;

  VynFileVar* GetDllFile() const { return dllFile_; }

 private:
  using Function = IOsmira_ExtensionFunction;

  /// The export for the file: the one kept since a successful call with that
  /// file, else a new load (*handle set). Reports EXT9 and EXT10.
  Function Bind(const ACollectedStr& file, void** handle);

  VynFileVar* dllFile_;
  // Kept after the first successful call: the library stays loaded anyway,
  // and calls of the same file skip the loader.
  ACollectedStr boundFile_;
  Function bound_ = nullptr;
};

/// A signature whose body is the function of its own name in the Python
/// module ModuleFile.
class VynFunExMonoPy : public VynFunExMonoBase {
  VYN_RUNTIME_CLASS(VynFunExMonoPy)

  VynFunExMonoPy(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynFunExMonoPy() override;

  /// Calls the function through the process's Python plug-in, with the
  /// environment pointed at the configured Python folder, and answers the
  /// Return value. Throws EXT4 without a plug-in, EXT1 without Return, the
  /// message of the call's status (EXT3, EXT5 to EXT8, SYS1) and SYS1 for
  /// any other failure (passed through unchanged in debug mode 1).
  VynValue* Evaluate(VynFunction* function, AExpression3Gen* call, const ADataList& arguments) override;

  VynFileVar* GetModuleFile() const { return moduleFile_; }

  /// Asks the Python function a call runs to stop: KeyboardInterrupt is
  /// raised in it when it still runs a moment later, and the call fails
  /// with it. Safe in a signal handler. False when no call runs.
  static bool RequestBreak();

 private:
  void CallModule(void* plugin, const std::string& pythonPath, VynValue* result, AExpression3Gen* call,
                  const ADataList& arguments);
  /// Raises the message of a status the plug-in answered.
  void ReportStatus(int code, const char* text, const char* moduleFile, VynValue* result);

  VynFileVar* moduleFile_;
  std::string completeName_;
};
