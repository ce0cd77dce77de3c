/*
 * Runs built-in functions in the smallest setting they need. A process-wide setup runs once, then
 * each FnModel builds a global root and an empty Main, installs itself as the source of the script
 * tree roots and registers the functions there. Load writes the text to a temporary file and links
 * it; Evaluate then computes a single value, turning a thrown message into error text. Call skips
 * the model text and passes data straight to a function found in the installed global root, so an
 * FnModel must be alive. Describe gives results the textual form the tests compare.
 */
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
#include "VynScript/Parser/DottedName.h"
#include "VynScript/Parser/FrontEndMessages.h"
#include "VynScript/ScriptMessages.h"
#include "VynScript/VynFunction.h"
#include "VynScript/VynValue.h"
#include "VynStd/FnRegistration.h"
#include "VynStd/GlobalRoot.h"
#include "VynStd/StdStartup.h"
#include "base/TextObject.h"
#include "base/UsrMsg.h"
#include "tests/support/ScriptCases.h"

namespace fntest {

namespace {

void SetUpProcessOnce() {
  // The initializer of a local static runs once per process, so the registrations are not repeated
  // when later models are constructed.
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
  // The search resumes behind the inserted text, so a replacement that contains the searched text
  // cannot loop. An empty search text changes nothing; Evaluate passes one when no file has been
  // loaded.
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
  main_ = std::make_unique<VynMainFolder>();
  main_->SetGlobalRootForLoad(global_.get());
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
  // Main goes first, while the global root and the installed roots still exist; only then are the
  // process-wide pointers cleared.
  main_.reset();
  // The load made Main the root dotted names resolve from.
  ObjectNamePath::SetMainRoot(nullptr);
  SetScriptTreeRoots(nullptr);
}

VynFolder* FnModel::GetGlobalRoot() const { return global_.get(); }

std::string FnModel::Load(const std::string& text) {
  // The temporary stream closes at the end of this statement, so the whole text is on disk before
  // LoadFile reads it.
  std::ofstream(file_) << text;
  const std::string thrown = LoadFile(file_);
  // Must follow LoadFile, which sets the shown name to the real path.
  shownFile_ = "<model>";
  return Replace(thrown, file_, shownFile_);
}

std::string FnModel::LoadFile(const std::string& file) {
  loaded_ = file;
  shownFile_ = file;
  // What the load prints is no business of the function tests.
  testing::internal::CaptureStdout();
  const std::string thrown = osmira::test::ThrownMessage([&] { main_->DoLoad(nullptr, file, "", ALoadStep::LinkIds); });
  (void)testing::internal::GetCapturedStdout();
  return thrown;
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
    error_ = Replace(HeaderOf(message), loaded_, shownFile_);
  }
  printed_ = Replace(testing::internal::GetCapturedStdout(), loaded_, shownFile_);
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
  // A scalar adds no shape, as in "VynFloat 5.0"; an empty array gives "VynObjectPtr[0] " with the
  // trailing space kept.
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
