// The macro operation: its file and text lines become one macro level.
#include <string>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/FileValue.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/OperationHost.h"
#include "VynScript/Parser/AToken.h"
#include "VynStd/OpGeneral.h"

VYN_IMPLEMENT_CLASS(VynOperationMacro)

namespace {

// The file name and line of the member's definition, for messages about
// the commands it gives.
void DefinitionPlace(const VynObject* member, std::string& file, int32_t& line) {
  const AToken* token = member->GetDefinitionToken();
  file = token ? token->GetFileName().CStr() : "";
  line = token ? token->GetLine() : 0;
}

}  // namespace

VynOperationMacro::VynOperationMacro(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynOperation(owner, name, std::move(attributes)) {
  fileName_ = NewFileVarMember({this, "FileName", AMemberAttributes::Optional, AMemberAttributes::DesignVar});
  macroStr_ = NewMember<VynStringArray>({this, "MacroStr", AMemberAttributes::Optional, AMemberAttributes::DesignVar});
}

void VynOperationMacro::Execute(Control* control) {
  BeginOperation(control, GetName().CStr());
  AOperationHost& host = GetOperationHost();
  if (host.IsAttached()) {
    std::string file;
    int32_t line = 0;
    if (fileName_->IsDefinedInModel()) {
      DefinitionPlace(fileName_, file, line);
      const std::string path = fileName_->GetData()->GetFileName(0).CStr();
      host.AddMacroSource("runmacro \"" + path + "\"\n", file, line);
    }
    DefinitionPlace(macroStr_, file, line);
    const AStringData* lines = macroStr_->GetData();
    for (int i = 0; i < lines->GetNumberOfElements(); ++i) {
      const char* text = nullptr;
      lines->GetString(text, i);
      host.AddMacroSource(text ? text : "", file, line);
    }
    host.RunMacroSources(GetInterface());
    host.UnwindControlsTo(control);
  }
  EndOperation(control, nullptr);
}
