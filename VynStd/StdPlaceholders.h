#pragma once
/// Every class of the standard library's table that has no implementation
/// of its own yet, as an empty class deriving from its table parent
/// (StdPlaceholders.def), with the pattern of the core's
/// (VynScript/PlaceholderClasses.h). Include this header to name such a
/// class; its records, factories and is-a tests already work. A real class
/// leaves the list as VynScript/README.md says.

#include "VynScript/PlaceholderClasses.h"
#include "VynStd/CamRecorder.h"
#include "VynStd/Camera.h"
#include "VynStd/Chart.h"
#include "VynStd/Description.h"
#include "VynStd/DrawObject.h"
#include "VynStd/DrawObjectRigid.h"
#include "VynStd/DrawWidget.h"
#include "VynStd/FnOutputSearch.h"
#include "VynStd/OutputFile.h"
#include "VynStd/OutputGCD.h"
#include "VynStd/Scene.h"
#include "VynStd/StdClassTable.h"
#include "VynStd/StyleColour.h"
#include "VynStd/StyleEnum.h"
#include "VynStd/StyleFolder.h"
#include "VynStd/StyleNumeric.h"

#define VYN_PLACEHOLDER_FILE "VynStd/StdPlaceholders.def"
#include "VynScript/PlaceholderDeclare.h"
