/*
 * Gives the plug-in object of a model its members, their defaults and its id, and carries "Start
 * Plug-in" to the launcher. The operation arrives at OnStartPlugin, passes through
 * StartPlugInOperation and reaches Launch, which reads the command, the script file and the
 * interactive setting back through the getters here. The id formed in the constructor ties the
 * steps together: it keys the process registry, goes on the tool's command line and is what the
 * host holds as pending.
 */
#include "VynGUIPlugin/VynGUIPlugin.h"

#include <iterator>

#include "VynGUIPlugin/GUIPluginStartup.h"
#include "VynScript/ClassLibraries.h"
#include "VynScript/ClassOperationTable.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/FileValue.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/OperationHost.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynScriptApp.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/OperationSettings.h"
#include "base/InitRegistration.h"
#include "base/Ripemd160.h"
#include "base/StrUtil.h"

VYN_IMPLEMENT_CLASS(VynGUIPlugin)

namespace {

const MemberDocEntry kPluginDocs[] = {
    VYN_MEMBER_DOC("PluginFile", "Filename of the plugin.", ObjectMember),
    VYN_MEMBER_DOC("DisplayName", "The displayed name of the plugin.", ObjectMember),
    VYN_MEMBER_DOC("Extra", "Extra information that can be retrieved by the plug-in.", ObjectMember),
    VYN_MEMBER_DOC("Console", "Run plug-in with or without a console window.", ObjectMember),
    VYN_MEMBER_DOC("Interactive",
                   "For debugging: implies 'Console' - run python with the -i option for interactive mode.",
                   ObjectMember),
    VYN_MEMBER_DOC("ToolTip", "The displayed tooltip of the plugin.", ObjectMember),
    VYN_MEMBER_DOC("ExcludeFromToolBar", "Chooses whether or not the plug-in should be part of the toolbar or not",
                   ObjectMember),
    VYN_MEMBER_DOC("ShowToolbarIconOnly",
                   "Chooses whether or not the plug-in should only display as an icon on the toolbar", ObjectMember),
};

constexpr const char* kConsoleRefusal =
    "Starting VynGUIPlugins using ClassOperation is not supported in the console application.";

// Empty without an application; the plug-in id then rests on the object's complete name alone.
std::string MainFileOfLoad() {
  const VynScriptApp* app = GetVynScriptApp();
  return app ? app->GetMainFolder().GetMainFileName() : "";
}

void OnStartPlugin(VynObject& object, const ACollectedStr& name, const IOsmira::ArgumentList* arguments, const char*) {
  auto* plugin = dynamic_cast<VynGUIPlugin*>(&object);
  // Relies on ThrowWrongClass not returning: plugin is null here and used on the next line.
  if (!plugin) ThrowWrongClass(name);
  plugin->StartPlugInOperation(arguments);
}

void RegisterStartPlugin() {
  // Static because the table entry is given its address, which must stay valid after this function
  // returns.
  static const CDoClassOperationFunction start(OnStartPlugin);
  RegisterClassOperations(
      "VynGUIPlugin",
      {MakeClassOperationEntry("Start Plug-in", &start,
                               {{"b", "blocking", "Block macro execution until GUI Plugin returns", 1, "FALSE"}})});
}

void ListGUIPluginClasses(const std::function<void(const VynRuntimeClass*)>& addClass) {
  addClass(VynGUIPlugin::RuntimeClass());
}

}  // namespace

const MemberDocTable& VynMemberDocs<VynGUIPlugin>::Get() {
  static const MemberDocTable table{static_cast<int32_t>(std::size(kPluginDocs)), kPluginDocs};
  return table;
}

// The indices in the text follow the launcher's argument order. Python drops its own options and
// sets argv[0] to "-c", so "-c <text> -p 5000 -id ab" gives argv[2] = 5000 and argv[4] = ab; a new
// argument before these would shift them. The doubled backslashes leave \n for Python to read.
// BuildScriptArguments also compares with this text, to warn only about a command that differs
// from the default.
const std::string& DefaultPluginCommand() {
  static const std::string text =
      "import sys;print(f'''Lauched new interface on port:{sys.argv[2]} and id:{sys.argv[4]}\\n\\nYou can "
      "connect to Osmira using the 'zel_service' library\\n(Install it using conda with: 'conda install -c osmira "
      "zel_service')\\n\\nHow to use:\\n >>> from zel_service import Connection\\n >>> zel = "
      "Connection({sys.argv[2]}, {sys.argv[4]})\\n >>> max_mus = "
      "zel.get_data('Main.study.Output.MaxMuscleActivity')''')";
  return text;
}

VynGUIPlugin::VynGUIPlugin(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynFolder(owner, name, std::move(attributes)) {
  constexpr auto kOptional = AMemberAttributes::Optional;
  constexpr auto kObligatory = AMemberAttributes::Obligatory;
  constexpr auto kConst = AMemberAttributes::Const;
  constexpr auto kRuntime = AMemberAttributes::RuntimeVar;
  pluginFile_ = NewFileVarMember({this, "PluginFile", kOptional, kConst});
  pluginCommand_ = NewStringVarMember({this, "PluginCommand", kOptional, kConst});
  displayName_ = NewStringVarMember({this, "DisplayName", kObligatory, kConst});
  toolTip_ = NewStringVarMember({this, "ToolTip", kObligatory, kConst});
  extra_ = NewStringVarMember({this, "Extra", kOptional, kRuntime});
  console_ = NewSwitchVarMember({this, "Console", kOptional, kRuntime});
  interactive_ = NewSwitchVarMember({this, "Interactive", kOptional, kRuntime});
  excludeFromToolBar_ = NewSwitchVarMember({this, "ExcludeFromToolBar", kOptional, kConst});
  showToolbarIconOnly_ = NewSwitchVarMember({this, "ShowToolbarIconOnly", kOptional, kConst});
  // Must come before the id, which hashes this name.
  mainFileName_ = MainFileOfLoad();
  // The id depends only on the main file and the declaration's place in the
  // tree, so a reload of the same file finds its running tool again.
  pluginId_ = Ripemd160Hex(mainFileName_ + GetCompleteName(this));
  VynEnumState* off = FindGlobalState("Off");
  for (VynSwitchVar* value : {console_, interactive_, excludeFromToolBar_, showToolbarIconOnly_})
    SetStateDefault(value, off);
  // With neither file nor command set in the model, the launcher thus gets "-c" and this text; "-"
  // is left for a command that is empty.
  pluginCommand_->GetData()->SetString(DefaultPluginCommand().c_str(), 0);
}

VynGUIPlugin::~VynGUIPlugin() = default;

void VynGUIPlugin::StartPlugInOperation(const IOsmira::ArgumentList* arguments) {
  AOperationHost& host = GetOperationHost();
  // Tested before Launch, so that a refused operation starts no process.
  if (!host.HasHostCallback()) {
    VynErrorInObject_IncompleteCppCodedError(this, kConsoleRefusal, 4).Report();
    return;
  }
  std::string blocking;
  GetOperationArgument(arguments, 0, nullptr, blocking);
  Launch();
  // Nothing waits here: the id is only handed to the host. This also happens when the tool was
  // running already and Launch started nothing.
  if (StrUtil::CompareNoCase(blocking, "TRUE") == 0) host.SetPendingPlugin(pluginId_);
}

std::string VynGUIPlugin::GetDisplayName() const {
  const char* text = nullptr;
  displayName_->GetData()->GetString(text, 0);
  // A std::string must not be built from a null pointer, so null becomes the empty text.
  return text ? text : "";
}

std::string VynGUIPlugin::GetCommandText() const {
  const char* text = nullptr;
  pluginCommand_->GetData()->GetString(text, 0);
  return text ? text : "";
}

std::string VynGUIPlugin::GetPluginFileName() const { return pluginFile_->GetData()->GetFileName(0).CStr(); }

// Falls back to the object's own name, so that log lines can still tell which plug-in is meant.
std::string VynGUIPlugin::GetTitleName() const {
  std::string name = GetDisplayName();
  return name.empty() ? std::string(GetName().Str()) : name;
}

bool VynGUIPlugin::IsInteractive() const {
  // The constructor's Off does not count as a choice of the model. Without one, a plug-in with no
  // file gets "-i", which keeps Python at its prompt after the command has run, while a script
  // file runs without it.
  if (interactive_->IsDefinedInModel()) return interactive_->IsOn();
  return GetPluginFileName().empty();
}

namespace {

// After the object model's own tables (priority 110).
const AInitRegistration kStartPluginRegistered(RegisterStartPlugin, 115);

}  // namespace

// Hands over the class list only; the operation is entered separately, by kStartPluginRegistered
// above.
void InstallGUIPluginStartup() { ALibInitVynGUIPlugin::SetClassRegistration(&ListGUIPluginClasses); }
