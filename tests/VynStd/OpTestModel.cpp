/*
 * Builds a small script tree of floats and real operations in code and presents it to a worker as
 * its application. A GlobalRootScope has to exist first, as the application enters its Main folder
 * there on loading and takes it out on unloading. Loading fills Main through OpModel, which uses
 * PointAt and SetStrings to set the operations' array members. Selecting and running are handed on
 * to the control functions of the operation library.
 */
#include "tests/VynStd/OpTestModel.h"

#include "VynScript/FileValue.h"
#include "VynScript/ObjectPtrValue.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/OperationBase.h"

namespace optest {

namespace {

VynFloat* MakeFloat(VynFolder* owner, const char* name, double number) {
  static constexpr int32_t kScalar[] = {-2};
  auto* value = new VynFloat(
      owner, ACollectedStr(name),
      AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::DesignVar, AMemberAttributes::Normal), kScalar);
  value->SetRuntimeClass(VynFloat::RuntimeClass());
  value->GetData()->SetDouble(number, 0);
  return value;
}

template <class T>
T* Member(VynFolder* folder, const char* name) {
  return dynamic_cast<T*>(folder->FindMemberByName(ACollectedStr::Get(name)));
}

}  // namespace

GlobalRootScope::GlobalRootScope() {
  // Registered first, so the roots are in place while the global root is being built.
  SetScriptTreeRoots(this);
  root = std::make_unique<VynStdGlobalRoot>();
}

// The body runs before the member root is destroyed, so the registration is gone by then.
GlobalRootScope::~GlobalRootScope() { SetScriptTreeRoots(nullptr); }

// The array must be a VynValue holding AObjectPtrData, as the casts are not checked. It is sized
// before anything is stored: two objects give the extents {2, -2} and fill places 0 and 1.
void PointAt(VynObject* array, const std::vector<VynObject*>& objects) {
  auto* data = dynamic_cast<AObjectPtrData*>(dynamic_cast<VynValue*>(array)->GetData());
  const int32_t extents[] = {static_cast<int32_t>(objects.size()), -2};
  data->SetDimensions(extents);
  data->SetDefaultElements(0, static_cast<int>(objects.size()));
  for (size_t i = 0; i < objects.size(); ++i) data->SetAt(TObjectPtrData{objects[i], nullptr}, static_cast<int>(i));
}

void SetStrings(VynObject* value, const std::vector<std::string>& lines) {
  AData* data = dynamic_cast<VynValue*>(value)->GetData();
  const int32_t extents[] = {static_cast<int32_t>(lines.size()), -2};
  data->SetDimensions(extents);
  data->SetDefaultElements(0, static_cast<int>(lines.size()));
  for (size_t i = 0; i < lines.size(); ++i) data->SetString(lines[i].c_str(), static_cast<int>(i));
}

OpModel::OpModel(VynFolder* root) : main(root) {
  // Three different numbers make it visible which value a set-value operation has copied.
  a = MakeFloat(main, "a", 1.0);
  b = MakeFloat(main, "b", 2.0);
  c = MakeFloat(main, "c", 3.0);
  MakeOperation<VynOperationDummy>(main, "Dummy");
  auto* set = MakeOperation<VynOperationSetValue>(main, "Set");
  PointAt(Member<VynObject>(set, "Source"), {a});
  PointAt(Member<VynObject>(set, "Target"), {b, c});
  auto* macro = MakeOperation<VynOperationMacro>(main, "Macro");
  SetStrings(Member<VynObject>(macro, "MacroStr"), {"help step", "help run"});
  auto* shell = MakeOperation<VynOperationShellExec>(main, "Shell");
  Member<VynFileVar>(shell, "FileName")->SetFileName(std::string("/bin/echo"));
  SetStrings(Member<VynObject>(shell, "Arguments"), {"hello \"from echo\""});
  auto* seq = MakeOperation<VynOperationSequence>(main, "Seq");
  MakeOperation<VynOperationDummy>(seq, "Dummy2");
  // Owned by Seq and not by Main, so it runs as the second member of that sequence.
  auto* set2 = MakeOperation<VynOperationSetValue>(seq, "Set2");
  PointAt(Member<VynObject>(set2, "Source"), {a});
  PointAt(Member<VynObject>(set2, "Target"), {b});
  MakeOperation<VynOperationReplay>(main, "Replay");
}

OpScriptApp::~OpScriptApp() {
  // The model keeps plain pointers into the tree below main_, so it goes first.
  model_.reset();
  main_.reset();
  roots_.main = nullptr;
}

IOsmira::I2VynObject* OpScriptApp::GetRootObject() { return main_ ? main_->GetInterface() : nullptr; }

void OpScriptApp::LoadModel(const std::string&, const IOsmira::ArgumentList*, IOsmira::AWorkerControl*) {
  main_ = std::make_unique<VynFolder>(
      nullptr, ACollectedStr("Main"),
      AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::Const, AMemberAttributes::Normal));
  main_->SetRuntimeClass(VynFolder::RuntimeClass());
  // Entered before OpModel creates its operations, so they are built with the main root in place.
  roots_.main = main_.get();
  model_ = std::make_unique<OpModel>(main_.get());
}

bool OpScriptApp::UnloadModel(IOsmira::AWorkerControl*) {
  model_.reset();
  main_.reset();
  roots_.main = nullptr;
  return true;
}

bool OpScriptApp::OnOperationSelected(IOsmira::AWorkerControl* head) { return SelectOperationOfControl(head); }

int32_t OpScriptApp::RunSelectedOperation(IOsmira::AWorkerControl* head) { return RunOperationOfControl(head); }

}  // namespace optest
