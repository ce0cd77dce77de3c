#pragma once
/// Every class of the core table that has no implementation of its own yet,
/// as an empty class deriving from its table parent (PlaceholderClasses.def),
/// and the core's object model that the placeholders of the libraries above
/// derive from (VynStd/StdPlaceholders.h, VynModelLib/ModelLibPlaceholders.h).
/// Include this header to name such a class; its records, factories and
/// is-a tests already work. A real class leaves the list as README.md says.

#include "VynScript/ClassTable.h"
#include "VynScript/ConfigFolder.h"
#include "VynScript/EnumValue.h"
#include "VynScript/FileValue.h"
#include "VynScript/ObjectPtrValue.h"
#include "VynScript/ScriptClassLibrary.h"
#include "VynScript/SettingsRoot.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/SystemFolder.h"
#include "VynScript/Vyn3DObject.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynFunction.h"
#include "VynScript/VynObject.h"
#include "VynScript/VynObjectSearchString.h"
#include "VynScript/VynRefObject.h"
#include "VynScript/VynValue.h"
#include "VynScript/VynValueClasses.h"

#define VYN_PLACEHOLDER_FILE "VynScript/PlaceholderClasses.def"
#include "VynScript/PlaceholderDeclare.h"
