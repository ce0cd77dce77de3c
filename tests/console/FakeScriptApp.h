#pragma once
// A small stand-in for the script application: a fixed tree of objects under
// "Main" with operations that report their steps to the worker the way real
// operations do, class operations that print or fail, and a load that
// succeeds for existing files.
//
// Main.Value        value: "Dump" prints "Main.Value = 3.5;"
// Main.Folder       folder with Main.Folder.A and Main.Folder.B
// Main.Ref          reference to Main.Folder
// Main.Kin          operation, 3 steps
// Main.Inv          operation, 2 steps
// Main.Seq          sequence of Main.Kin and Main.Inv
// Main.Fail         operation whose second step raises an error
// Main.SeqFail      sequence of Main.Kin and Main.Fail
// Main.Macro        operation macro running the commands in macroText
// Main.MacroLoad    operation macro that tries a load
// Main.MacroStep    operation macro that steps an operation it selects

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "console/ScriptApp.h"

namespace fake {

class FakeObject : public IOsmira::I2VynObject {
 public:
  enum class Kind { Value, Folder, Reference, Operation, Sequence, Failing, Throwing, Macro };
  FakeObject(std::string name, Kind kind);

  const char* GetCompleteName() const override { return name_.c_str(); }
  const char* GetName() const override { return name_.c_str(); }
  const char* GetClassName() const override { return nullptr; }
  bool IsKindOf(const char*) const override { return false; }
  int32_t GetMemberCount() const override { return -1; }
  I2VynObject* GetMember(int32_t) const override { return nullptr; }
  I2VynObject* FindMember(const char*) const override { return nullptr; }
  int32_t GetData(AData**) const override { return -8; }
  int32_t SetData(const AData*) override { return -8; }
  I2VynObject* GetTarget() const override { return target_; }
  AData* LockAndGetData() override { return nullptr; }
  bool SetDataAndUnlock(AData**) override { return false; }
  bool IsOperation() const override { return kind_ >= Kind::Operation; }
  I2VynObject* GetReferenceTarget() const override { return target_; }
  I2VynObject* FindObject(const std::string& completeName) const override;
  const IOsmira::IClassOperations* GetClassOperations() const override;
  void DoClassOperation(const std::string& name, const IOsmira::ArgumentList* arguments, const char* folder) override;

  /// Runs the operation under the control, reporting steps as operations do.
  void Execute(IOsmira::AWorkerControl* control);

  Kind kind;
  int steps = 3;
  std::vector<FakeObject*> members;
  std::vector<std::string> macroLines;
  FakeObject* target_ = nullptr;
  std::map<std::string, FakeObject*>* index = nullptr;

 private:
  void Dump(bool all, int depth) const;
  std::string name_;
  Kind kind_;
};

class FakeScriptApp : public IOsmira::IScriptApp {
 public:
  FakeScriptApp();
  ~FakeScriptApp() override;

  IOsmira::I2VynObject* GetRootObject() override { return loaded_ ? root_ : nullptr; }
  IOsmira::I2VynObject* GetGlobalRoot() override { return nullptr; }
  IOsmira::I2VynObject* GetSettingsRoot() override { return nullptr; }
  void LoadModel(const std::string& mainFile, const IOsmira::ArgumentList* arguments,
                 IOsmira::AWorkerControl* control) override;
  bool UnloadModel(IOsmira::AWorkerControl* control) override;
  bool OnOperationSelected(IOsmira::AWorkerControl* head) override;
  int32_t RunSelectedOperation(IOsmira::AWorkerControl* head) override;
  void SetSystemPaths(const IOsmira::SystemPaths&) override {}
  int32_t RunSelfTest(const char*, int32_t&, int32_t&) override { return 0; }
  bool IsCommandAllowed(const void*, const void*, int64_t) override { return allowCommands; }
  bool IsPluginActive(const std::string&) override { return false; }
  bool ExpandPathDefinitions(std::string& out, const std::string& text) override;
  int32_t GetDebugMode() const override { return debugMode; }
  void SetDebugMode(int32_t mode) override { debugMode = mode; }
  void SaveClassDocumentation(const std::string&, std::ostream&) override {}
  void WriteMessageCatalogue(const std::string&, std::ostream&) override {}

  FakeObject* Find(const std::string& name) const;
  bool IsLoaded() const { return loaded_; }

  bool allowCommands = true;
  bool failUnload = false;
  int32_t debugMode = 0;
  int unloads = 0;
  std::string lastLoadArguments;

 private:
  FakeObject* Add(const std::string& name, FakeObject::Kind kind);

  std::map<std::string, FakeObject*> index_;
  std::vector<std::unique_ptr<FakeObject>> objects_;
  FakeObject* root_ = nullptr;
  FakeObject* selected_ = nullptr;
  bool loaded_ = false;
};

}  // namespace fake
