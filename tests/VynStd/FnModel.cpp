#include "tests/VynStd/FnModel.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "VynScript/FolderLoadSteps.h"
#include "VynScript/LibraryStartup.h"
#include "VynScript/ObjectPtrValue.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/Parser/DeclarationRecord.h"
#include "VynScript/Parser/FrontEndMessages.h"
#include "VynScript/Parser/NameScope.h"
#include "VynScript/ScriptMessages.h"
#include "VynScript/VynFunction.h"
#include "VynScript/VynValue.h"
#include "VynStd/FnRegistration.h"
#include "VynStd/GlobalRoot.h"
#include "VynStd/StdStartup.h"
#include "base/TextObject.h"
#include "base/UsrMsg.h"

namespace fntest {

namespace {

void SetUpProcessOnce() {
  static bool done = [] {
    InstallStdStartup();
    StartLibraries();
    RegisterScriptMessageClasses([](MessageClass* (*)()) {});
    RegisterFrontEndMessageClasses();
    InstallScriptDataObjectAccess();
    AUsrIO::SetMessageOutputMode(ATex::kModePlain);
    return true;
  }();
  (void)done;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); !from.empty() && at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string HeaderOf(const AUsrIO::AStdUsrMsg& message) {
  std::ostringstream out;
  message.WriteHeader(out, ATex::kModePlain, 0);
  return out.str();
}

int g_fileCounter = 0;

}  // namespace

FnModel::FnModel() {
  SetUpProcessOnce();
  global_ = std::make_unique<VynStdGlobalRoot>();
  main_ = std::make_unique<VynFolder>(
      nullptr, ACollectedStr::Get("Main"),
      AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::NotDefinedDemand, AMemberAttributes::Normal));
  SetScriptTreeRoots(this);
  RegisterBuiltInFunctions();
  // The model library creates these in its own order; here the fixture does.
#define FN_LIBRARY(name, Class, Register) Register();
#include "VynStd/FnBuiltIns.def"
  file_ = (std::filesystem::temp_directory_path() /
           ("osmira_fn_" + std::to_string(::getpid()) + "_" + std::to_string(++g_fileCounter) + ".vyn"))
              .string();
}

FnModel::~FnModel() {
  std::filesystem::remove(file_);
  main_.reset();
  SetScriptTreeRoots(nullptr);
}

VynFolder* FnModel::GetGlobalRoot() const { return global_.get(); }

std::string FnModel::Load(const std::string& text) {
  std::ofstream(file_) << text;
  if (parser_.OpenMainFile(file_) != 1) return "cannot open " + file_;
  try {
    if (parser_.DoScann({}) != 0) return "scan failed";
    parser_.UpdScopes().SetModelRoot(main_.get());
    VynStdGlobalRoot* global = global_.get();
    parser_.UpdScopes().SetGlobalLookup([global](const ACollectedStr& name) { return global->FindMemberByName(name); });
    if (parser_.Parse() != 0) return "parse failed";
    VynParse::AGlobalNameScope* root = parser_.GetRootScope();
    root->DoLoad_ConstructTree();
    VynParse::DoLoad_ConstructTreeCheck(root->GetRecord());
    main_->DoLoad_LinkIds(false);
    main_->DoLoad_LookUpDependencies();
    main_->CheckCircularDependencies();
    main_->UpdateValidEvaluationMoment();
  } catch (const AUsrIO::AStdUsrMsg& message) {
    return Replace(HeaderOf(message), file_, "<model>");
  }
  return "";
}

const AData* FnModel::Evaluate(const char* path) {
  error_.clear();
  VynValue* value = AsVynValue(main_->FindObject(path));
  if (!value) {
    error_ = std::string("no value ") + path;
    return nullptr;
  }
  printed_.clear();
  testing::internal::CaptureStdout();
  try {
    value->Evaluate(AMemberAttributes::RuntimeVar, false);
  } catch (const AUsrIO::AStdUsrMsg& message) {
    error_ = Replace(HeaderOf(message), file_, "<model>");
  }
  printed_ = Replace(testing::internal::GetCapturedStdout(), file_, "<model>");
  return error_.empty() ? value->GetData() : nullptr;
}

std::string FnModel::Result(const std::string& declarations, const char* path) {
  const std::string loaded = Load("Main = {\n" + declarations + "\n};\n");
  if (!loaded.empty()) return "ERROR: " + loaded;
  const AData* data = Evaluate(path);
  return data ? Describe(*data) : "ERROR: " + error_;
}

std::string Call(const char* function, const std::vector<const AData*>& arguments) {
  auto* object = dynamic_cast<VynFunction*>(::GetGlobalRoot()->FindMemberByName(ACollectedStr::Get(function)));
  if (!object) return std::string("no function ") + function;
  try {
    const AData* result = object->Evaluate(nullptr, arguments);
    return result ? Describe(*result) : "no result";
  } catch (const AUsrIO::AStdUsrMsg& message) {
    return "ERROR: " + ATex::ToString(message.GetShortText(), ATex::kModePlain);
  }
}

std::string Describe(const AData& data) {
  std::string out = data.GetTypeName();
  data.GetDimensions()->ToString(out);
  out += ' ';
  int counter = 0;
  data.PrintElements(out, 0, 0, counter, nullptr, true);
  return out;
}

std::string ResultOf(const std::string& declarations) {
  FnModel model;
  return model.Result(declarations);
}

}  // namespace fntest
