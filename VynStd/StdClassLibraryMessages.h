#pragma once
/// The message groups and message classes of the standard class library:
/// the extension bridges' messages (SCR.EXP.FUN.EXT1 to 11), the colour
/// styles' (SET.STY1, 2), the operation replay's (OBJ.OperationReplay1) and
/// the charts' (OBJ.CHT1).

#include <cstdint>
#include <string>

#include "VynScript/ScriptMessages.h"
#include "VynStd/OpReplayMessages.h"
#include "base/MessageClass.h"
#include "base/UsrMsg.h"

class VynObject;

/// The library's own groups, made once after the script core's, in this
/// order: SET (top level), SET.STY, OBJ.CHT, OBJ.OperationReplay.
struct StdMessageGroups {
  MessageGroup Set{"SET", nullptr, "Messages regarding settings."};
  MessageGroup Sty{"STY", &Set, "Messages regarding style settings."};
  MessageGroup Cht{"CHT", &GetScriptCoreMessageGroups().Obj, "Messages send from the VynChart module."};
  MessageGroup OperationReplay{"OperationReplay", &GetScriptCoreMessageGroups().Obj,
                               "Messages from VynOperationReplay objects."};
};
/// Makes the groups on the first call (the library's start-up makes it).
StdMessageGroups& GetStdMessageGroups();

/// Binds the library's message classes in the order of
/// StdClassLibraryMessages.def, handing each record factory to addCallback
/// first. A second run binds nothing new and lists no record twice.
void RegisterStdMessageClasses(const MessageCallbackSink& addCallback);

#define OSMIRA_STD_OWNER_MESSAGE(Class, ...)                           \
  class Class : public AUsrIO::AStdUsrMsg {                            \
    OSMIRA_MESSAGE_CLASS()                                             \
   public:                                                             \
    explicit Class(const VynObject* owner __VA_OPT__(, ) __VA_ARGS__); \
  };

/// Extension bridges: type 5, located at the owner (the function object,
/// signature, Return value or DllFile member the bridge names).
OSMIRA_STD_OWNER_MESSAGE(AErrorInVynScriptExtension_VynFunEx_MissingReturnMember)
OSMIRA_STD_OWNER_MESSAGE(AErrorInVynScriptExtension_VynFunEx_DeclaredReturnTypeIsNotSupported)
OSMIRA_STD_OWNER_MESSAGE(AErrorInVynScriptExtension_VynFunEx_DeclaredArgumentTypeIsNotSupported)
OSMIRA_STD_OWNER_MESSAGE(AErrorInVynScriptExtension_PyExtentionModule_Matching_Osmira_Python_dll_WasNotFound)
OSMIRA_STD_OWNER_MESSAGE(AErrorInVynScriptExtension_PyExtentionModule_PyModuleWasNotFound, const char* pythonError,
                         const char* moduleName)
/// The second argument is not shown.
OSMIRA_STD_OWNER_MESSAGE(AErrorInVynScriptExtension_PyExtentionModule_PyFunctionWasNotFound, const char* unused,
                         const char* moduleName)
OSMIRA_STD_OWNER_MESSAGE(AErrorInVynScriptExtension_PyExtentionModule_ExceptionInPyModule, const char* pythonError)
/// reason: the loader's own account, shown as a further line when given.
OSMIRA_STD_OWNER_MESSAGE(AErrorInVynScriptExtension_CExtentionModule_DllWasNotFound, const char* fileName,
                         const char* reason = nullptr)
OSMIRA_STD_OWNER_MESSAGE(AErrorInVynScriptExtension_CExtentionModule_CFunctionWasNotFound, const char* fileName)
OSMIRA_STD_OWNER_MESSAGE(AErrorInVynScriptExtension_CExtentionModule_ExceptionInExternalDll)

/// (function object, owner): the owner is the Return value whose class the
/// Python result cannot be converted to.
class AErrorInVynScriptExtension_PyExtentionModule_NoPyReturnTypeConversion : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  AErrorInVynScriptExtension_PyExtentionModule_NoPyReturnTypeConversion(const VynObject* function,
                                                                        const VynObject* owner);
};

/// A colour structure that is not made of three-vectors; type 5.
OSMIRA_STD_OWNER_MESSAGE(AErrorInStyle_RGBsIllegalDimensions)

/// A colour component outside 0..1, corrected; type 4. Without both colours
/// the description is empty.
class AErrorInStyle_RGBValueOutOfRange : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  AErrorInStyle_RGBValueOutOfRange(const VynObject* owner, const double* before, const double* corrected);
};

/// A chart series selection that cannot be used, with the reason; type 5.
OSMIRA_STD_OWNER_MESSAGE(AErrorInChart_InvalidSerieSelection, const char* reason)

#undef OSMIRA_STD_OWNER_MESSAGE

/// The default command of the GUI plug-in tool objects: a one-line Python
/// program that prints the port and identifier it was started with. A
/// command equal to it counts as no command given.
const std::string& GetInterfaceLaunchText();
