#include "VynScript/HiddenProperty.h"

#include "VynScript/MemberCreation.h"
#include "VynScript/PlaceholderClasses.h"

namespace {

// A switch holds Off until a value is assigned to it, and switch values are
// not assignable yet: until they are, every switch reads Off.
bool IsOn(const VynSwitchVar&) { return false; }

}  // namespace

HiddenProperty::HiddenProperty(VynFolder* folder)
    : hidden_(NewSwitchVarMember({folder, "Hidden", AMemberAttributes::Optional, AMemberAttributes::Const})) {}

HiddenState HiddenProperty::GetHiddenState() const {
  if (hidden_->IsInitialised()) return {IsOn(*hidden_), true};
  return {false, false};
}
