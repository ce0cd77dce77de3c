#pragma once
/// Projects: a model's description of itself as a whole (its main file,
/// tasks, views, start view, outputs and files). The project naming the
/// loaded main file is active: it gives the model root its values file and
/// the files "Send to" copies.

#include <string>
#include <vector>

#include "VynStd/ModelViewDefinition.h"

class VynFile;
class VynFileVar;
class VynObjectPtrVar;
class VynProjectAutos;
class VynProjectFiles;

/// A folder of project entries with a help text for its description.
class VynProjectEntryFolder : public VynProjectDescriptionObject {
 public:
  VynProjectEntryFolder(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, const char* helpText);
  /// The model's description when it defines one, else the help text, a
  /// line feed and, in output mode 3, "<br />" and an end of line.
  void WriteDescription(std::ostream& os, ATex::TOutputMode mode, bool flag) const override;

 private:
  const char* helpText_;
};

#define VYN_PROJECT_ENTRY_FOLDER(Name)                                                                 \
  class Name : public VynProjectEntryFolder {                                                          \
    VYN_RUNTIME_CLASS(Name)                                                                            \
    Name(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true); \
    ~Name() override;                                                                                  \
  };

VYN_PROJECT_ENTRY_FOLDER(VynProjectModelViewFolder)
VYN_PROJECT_ENTRY_FOLDER(VynProjectTaskFolder)
VYN_PROJECT_ENTRY_FOLDER(VynProjectOutputFolder)

/// StartView: the definition applied to the model at load.
class VynProjectAutos : public VynProjectEntryFolder {
  VYN_RUNTIME_CLASS(VynProjectAutos)

  VynProjectAutos(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynProjectAutos() override;

  /// Element 0 of StartView when it is a project definition, else null.
  virtual VynProjectModelViewDefinition* GetStartView() const;

 private:
  VynObjectPtrVar* startView_;
};

/// MainFile, SourceFiles, DataFiles and SetValueFile; the two lists are
/// filled when the owning project is active.
class VynProjectFiles : public VynProjectEntryFolder {
  VYN_RUNTIME_CLASS(VynProjectFiles)

  VynProjectFiles(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynProjectFiles() override;

  void ConfigureSystemFolder() override;

  VynFileVar* GetMainFile() const { return mainFile_; }
  VynFile* GetSourceFiles() const { return sourceFiles_; }
  VynFile* GetDataFiles() const { return dataFiles_; }
  VynFileVar* GetSetValueFile() const { return setValueFile_; }

 private:
  VynFileVar* mainFile_;
  VynFile* sourceFiles_;
  VynFile* dataFiles_;
  VynFileVar* setValueFile_;
};

class VynProject : public VynProjectDescriptionObject {
  VYN_RUNTIME_CLASS(VynProject)

  VynProject(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynProject() override;

  bool IsProjectFolder() const override { return true; }
  bool IsActiveProject() const override { return active_; }
  /// Element 0 of the Files folder's SetValueFile.
  const char* GetValuesFileName() const override;
  /// The main file, the source files and the files matching each data-file
  /// pattern; true.
  bool CollectSendToFiles(std::vector<SendToFileRecord>& records) const override;
  /// Active when the loaded main file and MainFile name the same file;
  /// then the member folders are configured.
  void ConfigureSystemFolder() override;
  virtual VynProjectModelViewDefinition* GetStartView() const;

  VynProjectFiles* GetFiles() const { return files_; }

 private:
  VynProjectTaskFolder* tasks_;
  VynProjectModelViewFolder* views_;
  VynProjectFiles* files_;
  VynProjectAutos* autos_;
  VynProjectOutputFolder* output_;
  bool active_ = false;
};

/// The entries of the project folders.
class VynProjectTaskBase : public VynProjectDescriptionObject {
  VYN_RUNTIME_CLASS(VynProjectTaskBase)
  VynProjectTaskBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynProjectTaskBase() override;
};

class VynProjectTaskOperation : public VynProjectTaskBase {
  VYN_RUNTIME_CLASS(VynProjectTaskOperation)
  VynProjectTaskOperation(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynProjectTaskOperation() override;
  /// Selects the operation in the program and runs it when the program
  /// allows a run now. True when it ran or there is no operation; false
  /// when the program refused the selection or the run.
  virtual bool ExecuteTask();
  virtual VynObject* GetOperation() const;
  virtual VynProjectModelViewDefinition* GetTaskView() const;

 private:
  VynObjectPtrVar* operation_;
  VynObjectPtrVar* taskView_;
};

class VynProjectTaskLoadModel : public VynProjectTaskBase {
  VYN_RUNTIME_CLASS(VynProjectTaskLoadModel)
  VynProjectTaskLoadModel(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynProjectTaskLoadModel() override;
  /// Loads MainFile when the program allows a load now. The load closes the
  /// model this task belongs to.
  virtual void ExecuteTask();
  VynFileVar* GetMainFile() const { return mainFile_; }
  VynStringVar* GetArguments() const { return arguments_; }
  VynSwitchVar* GetShowMainFile() const { return showMainFile_; }

 private:
  VynFileVar* mainFile_;
  VynStringVar* arguments_;
  VynSwitchVar* showMainFile_;
};

class VynProjectOutputObject : public VynProjectDescriptionObject {
  VYN_RUNTIME_CLASS(VynProjectOutputObject)
  VynProjectOutputObject(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynProjectOutputObject() override;
};

class VynProjectChart : public VynProjectOutputObject {
  VYN_RUNTIME_CLASS(VynProjectChart)
  VynProjectChart(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynProjectChart() override;
  virtual VynObjectPtrVar* GetChart() const { return chart_; }

 private:
  VynObjectPtrVar* chart_;
};

/// Names of the entries of folder that match pattern ("*" any run of
/// characters, "?" one character; nothing else is special), in order.
bool MatchesFilePattern(std::string_view pattern, std::string_view name);
