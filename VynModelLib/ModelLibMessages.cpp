/*
 * Defines the message classes and registers them, both from the rows of ModelLibMessages.def. One
 * pass turns the texts into constants, the next the shape rows into class definitions, and
 * RegisterModelLibMessageClasses expands the rows once more to bind each class to its group and
 * number. The group object is made on first use and shared by its callers.
 */
#include "VynModelLib/ModelLibMessages.h"

#include "VynScript/MessageParts.h"
#include "VynScript/NameOf.h"
#include "base/TextPieces.h"

namespace {

#define MSG_TEXT(id, text) constexpr const char* id = text;
#include "VynModelLib/ModelLibMessages.def"

// The model library's start-up definitions: its groups exist before any
// library registers its messages.
[[maybe_unused]] const bool kGroupsMade = (GetModelLibMessageGroups(), true);

}  // namespace

// Group and number are dropped here; the registration pass below uses them.
#define MSG_OWNER(Class, Group, number, type, shortText, ...) \
  OSMIRA_DEFINE_OWNER_MESSAGE(Class, type, shortText, __VA_ARGS__)
#define MSG_OWNER_TEXT(Class, Group, number, type, shortText, kind, ...) \
  OSMIRA_DEFINE_OWNER_TEXT_MESSAGE(Class, type, shortText, kind, __VA_ARGS__)
#define MSG_OWNER_TEXT_TYPED(Class, Group, number, prototypeType, shortText, kind, ...) \
  OSMIRA_DEFINE_OWNER_TEXT_TYPED_MESSAGE(Class, prototypeType, shortText, kind, __VA_ARGS__)
#define MSG_OWNER_TEXT_WARNING(Class, Group, number, prototypeAsWarning, shortText, kind, ...) \
  OSMIRA_DEFINE_OWNER_TEXT_WARNING_MESSAGE(Class, prototypeAsWarning, shortText, kind, __VA_ARGS__)
#define MSG_OWNER_SURFACE(Class, Group, number, type, shortText, ...) \
  OSMIRA_DEFINE_OWNER_SURFACE_MESSAGE(Class, type, shortText, __VA_ARGS__)
#include "VynModelLib/ModelLibMessages.def"

// A function-local static is built on the first call, so kGroupsMade above can use it during
// static initialisation, whatever the order of the source files.
ModelLibMessageGroups& GetModelLibMessageGroups() {
  static ModelLibMessageGroups groups;
  return groups;
}

void RegisterModelLibMessageClasses(const MessageCallbackSink& addCallback) {
  ModelLibMessageGroups& groups = GetModelLibMessageGroups();
#define MSG_ROW(Class, Group, number)        \
  addCallback(&MessageClassCallback<Class>); \
  RegisterMessageClass(Class::StaticMessageClass(), groups.Group, number);
#define MSG_OWNER(Class, Group, number, ...) MSG_ROW(Class, Group, number)
#define MSG_OWNER_TEXT(Class, Group, number, ...) MSG_ROW(Class, Group, number)
#define MSG_OWNER_TEXT_TYPED(Class, Group, number, ...) MSG_ROW(Class, Group, number)
#define MSG_OWNER_TEXT_WARNING(Class, Group, number, ...) MSG_ROW(Class, Group, number)
#define MSG_OWNER_SURFACE(Class, Group, number, ...) MSG_ROW(Class, Group, number)
// These rows get no class definition in the passes above; they are only registered here, at their
// place in the order.
#define MSG_CLASS(Class, Group, number) MSG_ROW(Class, Group, number)
#include "VynModelLib/ModelLibMessages.def"
#undef MSG_ROW
}
