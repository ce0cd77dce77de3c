#pragma once
// A small model built in code for the operation tests, and a script
// application that loads it and runs its operations, so the worker and the
// command language drive real operations.
//
// Main.a, Main.b, Main.c   DesignVar floats 1, 2, 3
// Main.Dummy               dummy operation
// Main.Set                 set value: Source {a}, Target {b, c}
// Main.Macro               macro operation: "help step", "help run"
// Main.Shell               shell execute: /bin/echo with Arguments
// Main.Seq                 sequence of Dummy2 (own member) and Set2 (copies a into b)
// Main.Replay              replay outside a study

#include <memory>
#include <string>
#include <vector>

#include "VynScript/MemberCreation.h"
#include "VynScript/ScriptTreeRoots.h"
#include "VynStd/GlobalRoot.h"
#include "VynStd/OpGeneral.h"
#include "console/ScriptApp.h"

namespace optest {

/// Installs a standard global root for the life of the object.
class GlobalRootScope : public AScriptTreeRoots {
 public:
  GlobalRootScope();
  ~GlobalRootScope() override;
  VynFolder* GetModelRoot() const override { return main; }
  VynFolder* GetGlobalRoot() const override { return root.get(); }

  std::unique_ptr<VynStdGlobalRoot> root;
  VynFolder* main = nullptr;
};

/// The model above; the script application owns it once loaded.
struct OpModel {
  explicit OpModel(VynFolder* main);
  VynFolder* main;
  VynFloat *a, *b, *c;
};

/// Makes an operation of class T as a factory would.
template <class T>
T* MakeOperation(VynFolder* owner, const char* name) {
  return NewMember<T>({owner, name, AMemberAttributes::Optional, AMemberAttributes::Const});
}

/// Points the object-pointer array at the objects, in order.
void PointAt(VynObject* array, const std::vector<VynObject*>& objects);
/// Sets a string or string array member's elements.
void SetStrings(VynObject* value, const std::vector<std::string>& lines);

/// The script application of the tests: "load" builds the model.
class OpScriptApp : public IOsmira::IScriptApp {
 public:
  explicit OpScriptApp(GlobalRootScope& roots) : roots_(roots) {}
  ~OpScriptApp() override;
  IOsmira::I2VynObject* GetRootObject() override;
  IOsmira::I2VynObject* GetGlobalRoot() override { return nullptr; }
  IOsmira::I2VynObject* GetSettingsRoot() override { return nullptr; }
  void LoadModel(const std::string&, const IOsmira::ArgumentList*, IOsmira::AWorkerControl*) override;
  bool UnloadModel(IOsmira::AWorkerControl*) override;
  bool OnOperationSelected(IOsmira::AWorkerControl* head) override;
  int32_t RunSelectedOperation(IOsmira::AWorkerControl* head) override;
  void SetSystemPaths(const IOsmira::SystemPaths&) override {}
  int32_t RunSelfTest(const char*, int32_t&, int32_t&) override { return 0; }
  bool IsCommandAllowed(const void*, const void*, int64_t) override { return true; }
  bool IsPluginActive(const std::string&) override { return false; }
  bool ExpandPathDefinitions(std::string&, const std::string&) override { return false; }
  int32_t GetDebugMode() const override { return 0; }
  void SetDebugMode(int32_t) override {}
  void SaveClassDocumentation(const std::string&, std::ostream&) override {}
  void WriteMessageCatalogue(const std::string&, std::ostream&) override {}

 private:
  GlobalRootScope& roots_;
  std::unique_ptr<VynFolder> main_;
  std::unique_ptr<OpModel> model_;
};

}  // namespace optest
