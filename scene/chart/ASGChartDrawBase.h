#pragma once
/// The drawing-node base the chart node stands on.

#include "scene/ASGCompositeObject.h"

class VynDrawObject;

namespace asg {

/// A linked composite that answers its drawing object.
class ASGChartDrawBase : public ASGComposite {
 public:
  ASGChartDrawBase(ASGContainer* container, ASGCompositeObject* parent, VynDrawObject* drawing, bool creationFlag,
                   bool groupFlag);
  VynDrawObject* GetDrawObject() override { return drawing_; }

 private:
  VynDrawObject* drawing_;
};

}  // namespace asg
