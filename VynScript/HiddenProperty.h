#pragma once
/// The mix-in of system folders that a model may hide from listings: it gives
/// the folder the switch member "Hidden" and answers the hidden state from it.

#include "VynScript/HiddenPropertyInterface.h"

class VynFolder;
class VynSwitchVar;

class HiddenProperty : public virtual HiddenPropertyInterface {
 public:
  /// Creates the member "Hidden" (Optional, Const, Normal) in the folder that
  /// mixes the property in; the folder owns it like every member.
  explicit HiddenProperty(VynFolder* folder);

  /// Once the switch is initialised (by the model or by code): hidden when it
  /// is on, and set; otherwise not set, and the folder decides.
  HiddenState GetHiddenState() const override;

  VynSwitchVar* GetHiddenSwitch() const { return hidden_; }

 private:
  VynSwitchVar* hidden_;
};
