#include "VynScript/HiddenProperty.h"

#include "VynScript/MemberCreation.h"
#include "VynScript/PlaceholderClasses.h"

HiddenProperty::HiddenProperty(VynFolder* folder)
    : hidden_(NewSwitchVarMember({folder, "Hidden", AMemberAttributes::Optional, AMemberAttributes::Const})) {}

HiddenState HiddenProperty::GetHiddenState() const {
  if (hidden_->IsInitialised()) return {hidden_->IsOn(), true};
  return {false, false};
}
