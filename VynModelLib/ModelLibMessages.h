#pragma once
/// The model library's message groups and message classes: mechanical
/// studies, kinetics, kinematics and surfaces (OBJ.MCH and its children),
/// muscles (OBJ.MCH.MUS), design studies (OBJ.DES), data files, motion
/// capture and databases (OBJ.VYNDATA, OBJ.C3D, OBJ.DB), numerical routines
/// (OBJ.MATH) and external libraries (OBJ.LIB.OOS). Every class starts its
/// short text with the name of the object it is about (the owner); texts,
/// groups and numbers are rows of ModelLibMessages.def.

#include <cstdint>

#include "VynScript/MessageShapes.h"
#include "VynScript/ScriptMessages.h"

class VynObject;

/// The model library's groups, made once after the script core's; MCH, DES,
/// VYNDATA, C3D, MATH, LIB and DB are children of OBJ.
struct ModelLibMessageGroups {
#define X(id, code, parent, description) MessageGroup id{code, parent, description};
#include "VynModelLib/ModelLibMessageGroups.def"
#undef X
};
/// Makes the groups on its first call; the library's start-up calls it too,
/// so the groups exist before any library registers its messages.
ModelLibMessageGroups& GetModelLibMessageGroups();

/// Registers the model library's message classes in the order of
/// ModelLibMessages.def, handing each record factory to addCallback first.
/// Running it again binds nothing new and adds no record twice.
void RegisterModelLibMessageClasses(const MessageCallbackSink& addCallback);

/// The texts that the muscle and ligament calibrations hand to their
/// messages; the messages' details list them.
namespace CalibrationMessageTexts {
#define MSG_SHARED_TEXT(id, text) inline constexpr const char* id = text;
#include "VynModelLib/ModelLibMessages.def"
}  // namespace CalibrationMessageTexts

// One class per shape row of ModelLibMessages.def.
#define MSG_OWNER(Class, Group, number, type, shortText, ...) OSMIRA_DECLARE_OWNER_MESSAGE(Class)
#define MSG_OWNER_TEXT(Class, Group, number, type, shortText, kind, ...) OSMIRA_DECLARE_OWNER_TEXT_MESSAGE(Class)
#define MSG_OWNER_TEXT_TYPED(Class, Group, number, prototypeType, shortText, kind, ...) \
  OSMIRA_DECLARE_OWNER_TEXT_TYPED_MESSAGE(Class)
#define MSG_OWNER_TEXT_WARNING(Class, Group, number, prototypeAsWarning, shortText, kind, ...) \
  OSMIRA_DECLARE_OWNER_TEXT_WARNING_MESSAGE(Class)
#define MSG_OWNER_SURFACE(Class, Group, number, type, shortText, ...) OSMIRA_DECLARE_OWNER_SURFACE_MESSAGE(Class)
#include "VynModelLib/MechSystemMessages.h"
#include "VynModelLib/ModelLibMessages.def"
#include "VynModelLib/StudyDataMessages.h"
