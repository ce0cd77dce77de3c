#pragma once
/// Every model-library class that has no implementation of its own yet, as
/// an empty class deriving from its table parent (ModelLibPlaceholders.def),
/// with the same pattern as the core's (VynScript/PlaceholderClasses.h).
/// Records, factories and is-a tests of these classes already work.

#include "VynModelLib/DesignStudy.h"
#include "VynModelLib/DesignVariables.h"
#include "VynModelLib/ModelLibClasses.h"
#include "VynModelLib/ModelLibEnums.h"
#include "VynModelLib/ParamStudy.h"
#include "VynModelLib/VynForce.h"
#include "VynModelLib/VynForce3D.h"
#include "VynModelLib/VynKinCoM.h"
#include "VynModelLib/VynKinLinear.h"
#include "VynModelLib/VynKinLinear2.h"
#include "VynModelLib/VynKinMeasure.h"
#include "VynModelLib/VynKinMeasureUsr.h"
#include "VynModelLib/VynKinPLine.h"
#include "VynModelLib/VynKinRotational.h"
#include "VynModelLib/VynMechObject.h"
#include "VynModelLib/VynMuscleModel3E.h"
#include "VynModelLib/VynReacForce.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynModelLib/VynSeg.h"
#include "VynStd/DataFileBase.h"
#include "VynStd/FnLinAlg.h"
#include "VynStd/OperationBase.h"
#include "VynStd/StdPlaceholders.h"
#include "VynStd/Study.h"

#define VYN_PLACEHOLDER_FILE "VynModelLib/ModelLibPlaceholders.def"
#include "VynScript/PlaceholderDeclare.h"
