/*
 * Composes the texts of the library's extension, colour and chart messages and binds their classes
 * to message groups. A constructor passes a type number and an origin made from the owner to its
 * base, then fills a short text that names the particular case and a detail text that explains it
 * in general. Each class also has a record, built around an instance whose arguments are null, so
 * constructors have to cope with null pointers. RegisterStdMessageClasses walks the rows of the
 * message table and binds these records to the groups that GetStdMessageGroups makes on first use.
 */
#include "VynStd/StdClassLibraryMessages.h"

#include <sstream>

#include "VynScript/ClassOf.h"
#include "VynScript/MessageParts.h"
#include "VynScript/NameOf.h"
#include "VynScript/VynObject.h"
#include "base/FileLocationOf.h"
#include "base/TextPieces.h"

namespace {

// The library's start-up makes its groups before the class registry runs,
// so they exist before any library registers its messages (registering
// makes them too, for programs without the start-up sequence).
const AInitRegistration kGroupsMade([] { GetStdMessageGroups(); }, kMessageClassInitPriority);

// A null object gives a null record. The message records are built with a null owner, so the texts
// that name a class must get through this without dereferencing it.
const VynRuntimeClass* ClassRecordOf(const VynObject* object) { return object ? object->GetRuntimeClass() : nullptr; }

// These labels accompany the inserted text in the calls to MessageStringAsToken. They describe
// what kind of text stands there, not the text itself, and are shared so that the messages using
// them agree.
constexpr const char* kPythonError = "Python error message";
constexpr const char* kModuleName = "module name";

}  // namespace

// The core's groups are made before the static below is initialised, because the chart and replay
// groups take the address of the core's Obj group as their parent. The static is built once and
// stays at one address, so the parent pointers and the references handed out remain valid.
StdMessageGroups& GetStdMessageGroups() {
  GetScriptCoreMessageGroups();
  static StdMessageGroups groups;
  return groups;
}

// ---- Extension bridges ----

AErrorInVynScriptExtension_VynFunEx_MissingReturnMember::AErrorInVynScriptExtension_VynFunEx_MissingReturnMember(
    const VynObject* owner)
    : AStdUsrMsg(5, MakeOwnerOrigin(owner)) {
  UpdShortText().AddText("VynFunEx is missing 'Return' member.");
  UpdDetailText().AddText(
      "VynFunEx must contain VynValue derived class object 'Return'. Class and dimensionality of this object gives "
      "information about what type VynFunction returns when used.\n");
}

// The short text shows the class of the owner, not its name. The owner therefore has to be the
// value whose type is rejected; passing the function object would print the function's class as
// the return type.
AErrorInVynScriptExtension_VynFunEx_DeclaredReturnTypeIsNotSupported::
    AErrorInVynScriptExtension_VynFunEx_DeclaredReturnTypeIsNotSupported(const VynObject* owner)
    : AStdUsrMsg(5, MakeOwnerOrigin(owner)) {
  UpdShortText()
      .AddText("VynFunEx return type : ")
      .Add(ATex::ClassOf(ClassRecordOf(owner)))
      .AddText(" : is not supported.");
  UpdDetailText().AddText(
      "The type of the return value is not supported by the VynFunEx interface. Only types with simple conversions to "
      "the external code are currently supported. These types are VynInt, VynFloat, VynString.\n");
}

// As with the return type, the class shown is taken from the owner, so the caller passes the
// offending argument itself to get the right type into the text.
AErrorInVynScriptExtension_VynFunEx_DeclaredArgumentTypeIsNotSupported::
    AErrorInVynScriptExtension_VynFunEx_DeclaredArgumentTypeIsNotSupported(const VynObject* owner)
    : AStdUsrMsg(5, MakeOwnerOrigin(owner)) {
  UpdShortText()
      .AddText("VynFunEx argument type, ")
      .Add(ATex::ClassOf(ClassRecordOf(owner)))
      .AddText(", is not supported.");
  UpdDetailText().AddText(
      "The type of an argument value is not supported by the VynFunEx interface. Only types with simple conversions "
      "to the external code are currently supported. These types are VynInt, VynFloat, VynString.\n");
}

AErrorInVynScriptExtension_PyExtentionModule_Matching_Osmira_Python_dll_WasNotFound::
    AErrorInVynScriptExtension_PyExtentionModule_Matching_Osmira_Python_dll_WasNotFound(const VynObject* owner)
    : AStdUsrMsg(5, MakeOwnerOrigin(owner)) {
  UpdShortText().AddText(
      "Osmira.Python extension module is not installed or does not match installed version of Python.");
  AddTexts(UpdDetailText(),
           {"This error arises if neither of Osmira's Python interfaces matches any of the installed Python versions. ",
            "Osmira's binaries contain the folder called Osmira.Python, which contains the Python interfaces, such as "
            "Osmira.Python.2.x.dll for version 2.x of Python. ",
            "If a matching dll for the installed version of Python does not exist, interfacing cannot happen. "});
}

// Both strings go into the short text, the module name first and Python's own error after it,
// although the parameters come in the opposite order. Both are plain character pointers, so
// swapped arguments would compile and give a misleading message.
AErrorInVynScriptExtension_PyExtentionModule_PyModuleWasNotFound::
    AErrorInVynScriptExtension_PyExtentionModule_PyModuleWasNotFound(const VynObject* owner, const char* pythonError,
                                                                     const char* moduleName)
    : AStdUsrMsg(5, MakeOwnerOrigin(owner)) {
  UpdShortText()
      .AddText("External module or submodule, ")
      .Add(ATex::MessageStringAsToken(moduleName, kModuleName))
      .AddText(", was not found.")
      .AddText("  Python error : ")
      .Add(ATex::MessageStringAsToken(pythonError, kPythonError));
  UpdDetailText().AddText(
      "This error arise when the Python module of the external code cannot be located. The message is followed by "
      "the original method provided by the Python kernel.");
}

// The function name in the text is the owner's name, so the owner has to be the function object
// that was looked up. The parameter order matches that of the module-not-found message, with the
// module name third.
AErrorInVynScriptExtension_PyExtentionModule_PyFunctionWasNotFound::
    AErrorInVynScriptExtension_PyExtentionModule_PyFunctionWasNotFound(const VynObject* owner, const char*,
                                                                       const char* moduleName)
    : AStdUsrMsg(5, MakeOwnerOrigin(owner)) {
  UpdShortText()
      .AddText("Function ")
      .Add(ATex::NameOf(owner, nullptr))
      .AddText(" was not defined in Python module ")
      .Add(ATex::MessageStringAsToken(moduleName, kModuleName))
      .AddText(".");
  AddTexts(UpdDetailText(),
           {"This error arise when the Python module of the external code was located but the function was not found. ",
            "Check whether function names match with the mono-function objects in you VynScript declarations. "});
}

// Here the function comes first and the owner second, unlike the other messages, which start with
// the owner. Both have the same type, so the compiler accepts them swapped; the message would then
// be located at the function and show the function's class as the declared return type.
AErrorInVynScriptExtension_PyExtentionModule_NoPyReturnTypeConversion::
    AErrorInVynScriptExtension_PyExtentionModule_NoPyReturnTypeConversion(const VynObject* function,
                                                                          const VynObject* owner)
    : AStdUsrMsg(5, MakeOwnerOrigin(owner)) {
  UpdShortText()
      .AddText("Python module function : ")
      .Add(ATex::NameOf(function, nullptr))
      .AddText(" : return value cannot be converted to the VynScript declared return type, ")
      .Add(ATex::ClassOf(ClassRecordOf(owner)))
      .AddText(".");
  AddTexts(UpdDetailText(), {"There is a mismatch between the return type of the Python implmentation the function and "
                             "VynScript declaration of the return value. ",
                             "Check that the types are compatible."});
}

AErrorInVynScriptExtension_PyExtentionModule_ExceptionInPyModule::
    AErrorInVynScriptExtension_PyExtentionModule_ExceptionInPyModule(const VynObject* owner, const char* pythonError)
    : AStdUsrMsg(5, MakeOwnerOrigin(owner)) {
  // The line break puts Python's error on a line of its own, below the general statement.
  UpdShortText()
      .AddText("Exception in Python extention module.")
      .AddText("\n  Python error : ")
      .Add(ATex::MessageStringAsToken(pythonError, kPythonError));
  UpdDetailText().AddText(
      "Any exception has occurred in the Python module. The original error message from the Python kernel is "
      "supplied for futher assistance.");
}

// A null file name is replaced by an empty string before it reaches FileNameOf.
AErrorInVynScriptExtension_CExtentionModule_DllWasNotFound::AErrorInVynScriptExtension_CExtentionModule_DllWasNotFound(
    const VynObject* owner, const char* fileName, const char* reason)
    : AStdUsrMsg(5, MakeOwnerOrigin(owner)) {
  UpdShortText()
      .AddText("External extention file, ")
      .Add(ATex::FileNameOf(fileName ? fileName : "", std::nullopt))
      .AddText(", was not found.");
  // The test is for null only: an empty reason would still add the line break. The reason follows
  // the finished sentence, so it reads as a separate second line.
  if (reason) UpdShortText().AddText("\n").AddText(reason);
  UpdDetailText().AddText("The DLL of with C++ implemented function was not found in the proper location.");
}

// The name printed is that of the owner, which the detail text says must equal the exported
// function name. The owner therefore has to be the function object, not the member that holds the
// file name.
AErrorInVynScriptExtension_CExtentionModule_CFunctionWasNotFound::
    AErrorInVynScriptExtension_CExtentionModule_CFunctionWasNotFound(const VynObject* owner, const char* fileName)
    : AStdUsrMsg(5, MakeOwnerOrigin(owner)) {
  UpdShortText()
      .AddText("Function ")
      .Add(ATex::NameOf(owner, nullptr))
      .AddText(" is not defined in the DLL : ")
      .Add(ATex::FileNameOf(fileName ? fileName : "", std::nullopt))
      .AddText(".");
  AddTexts(UpdDetailText(), {"The name of the function is not found in the C++ extention module DLL. ",
                             "Notice that the mono-function object in the VynScript declaration msut be the same as "
                             "the exported function name in the extension module DLL."});
}

// No information about the exception itself is taken, so the owner is the one clue to which
// function was being evaluated.
AErrorInVynScriptExtension_CExtentionModule_ExceptionInExternalDll::
    AErrorInVynScriptExtension_CExtentionModule_ExceptionInExternalDll(const VynObject* owner)
    : AStdUsrMsg(5, MakeOwnerOrigin(owner)) {
  UpdShortText().AddText("Exception in C++ extention module.");
  UpdDetailText().AddText(
      "An unknown exception has occurred in the C++ extension module DLL during function evaluation.");
}

// The arguments after the class name stand for the constructor's parameters, one null for each
// that has no default. A constructor that gains such a parameter needs another null here.
OSMIRA_MESSAGE_CLASS_DEFINE(AErrorInVynScriptExtension_VynFunEx_MissingReturnMember, nullptr);
OSMIRA_MESSAGE_CLASS_DEFINE(AErrorInVynScriptExtension_VynFunEx_DeclaredReturnTypeIsNotSupported, nullptr);
OSMIRA_MESSAGE_CLASS_DEFINE(AErrorInVynScriptExtension_VynFunEx_DeclaredArgumentTypeIsNotSupported, nullptr);
OSMIRA_MESSAGE_CLASS_DEFINE(AErrorInVynScriptExtension_PyExtentionModule_Matching_Osmira_Python_dll_WasNotFound,
                            nullptr);
OSMIRA_MESSAGE_CLASS_DEFINE(AErrorInVynScriptExtension_PyExtentionModule_PyModuleWasNotFound, nullptr, nullptr,
                            nullptr);
OSMIRA_MESSAGE_CLASS_DEFINE(AErrorInVynScriptExtension_PyExtentionModule_PyFunctionWasNotFound, nullptr, nullptr,
                            nullptr);
OSMIRA_MESSAGE_CLASS_DEFINE(AErrorInVynScriptExtension_PyExtentionModule_NoPyReturnTypeConversion, nullptr, nullptr);
OSMIRA_MESSAGE_CLASS_DEFINE(AErrorInVynScriptExtension_PyExtentionModule_ExceptionInPyModule, nullptr, nullptr);
// Two nulls are enough for three parameters, because reason has a default of null; this instance
// thus has no second line.
OSMIRA_MESSAGE_CLASS_DEFINE(AErrorInVynScriptExtension_CExtentionModule_DllWasNotFound, nullptr, nullptr);
OSMIRA_MESSAGE_CLASS_DEFINE(AErrorInVynScriptExtension_CExtentionModule_CFunctionWasNotFound, nullptr, nullptr);
OSMIRA_MESSAGE_CLASS_DEFINE(AErrorInVynScriptExtension_CExtentionModule_ExceptionInExternalDll, nullptr);

// ---- Colour styles: their records are made when the library registers
// them, without a start-up registration of their own ----

namespace {

// Reads exactly three components, so the pointer must not be null and must refer to at least three
// doubles. The components 1, 0.5 and 0 are written as {1, 0.5, 0}.
void WriteColour(std::ostream& os, const double* colour) {
  os << "{" << colour[0] << ", " << colour[1] << ", " << colour[2] << "}";
}

}  // namespace

AErrorInStyle_RGBsIllegalDimensions::AErrorInStyle_RGBsIllegalDimensions(const VynObject* owner)
    : AStdUsrMsg(5, MakeOwnerOrigin(owner)) {
  UpdShortText().AddText("RGB value structure has wrong dimensions");
  UpdDetailText().AddText(
      "VynRGBs is a struture of three component vectors aimed at holding RGB (color) value, "
      "i.e., an array of three-vectors, a matrix of three-vectors, or any-dimensional tensor of three-vectors."
      " If the structure is initialized so that it does not consist of such three component vectors,"
      " this error message will be send.");
}

// Uses type 4 where the other messages here use 5, in keeping with the detail text, which calls
// the error non-fatal. The message only reports the correction: both colours are read, and the
// caller does the modifying.
AErrorInStyle_RGBValueOutOfRange::AErrorInStyle_RGBValueOutOfRange(const VynObject* owner, const double* before,
                                                                   const double* corrected)
    : AStdUsrMsg(4, MakeOwnerOrigin(owner)) {
  std::ostringstream description;
  // Both colours are needed for a meaningful sentence, and WriteColour would dereference a null
  // one. With 1.2, 0.5, 0 before and 1, 0.5, 0 after, the description becomes "Values are
  // corrected from {1.2, 0.5, 0} to {1, 0.5, 0}".
  if (before && corrected) {
    description << "Values are corrected from ";
    WriteColour(description, before);
    description << " to ";
    WriteColour(description, corrected);
  }
  // The string returned by str() is a temporary that lives until the end of this whole statement,
  // so the pointer taken from it is valid throughout the chain of calls.
  UpdShortText()
      .AddText("RGB value is out of range :  ")
      .Add(ATex::MessageStringAsToken(description.str().c_str(), "Description of current values"));
  UpdDetailText().AddText(
      "VynRGB is a three component vector aimed at holding RGB (color) value."
      " These value are restricted to the range from zero to one."
      " Violation of this restriction will result in the this (non-fatal) error"
      " as well as an automatic modification of the value to obey the restriction.");
}

// The record is built on the first call around an instance without an owner, and later calls
// return the same one. Its address is therefore stable for whoever registers it.
MessageClass& AErrorInStyle_RGBsIllegalDimensions::StaticMessageClass() {
  static MessageClass record(std::make_unique<AErrorInStyle_RGBsIllegalDimensions>(nullptr));
  return record;
}

// Three nulls are passed, so the instance inside the record skips the colour formatting and
// carries an empty description.
MessageClass& AErrorInStyle_RGBValueOutOfRange::StaticMessageClass() {
  static MessageClass record(std::make_unique<AErrorInStyle_RGBValueOutOfRange>(nullptr, nullptr, nullptr));
  return record;
}

// ---- Charts ----

AErrorInChart_InvalidSerieSelection::AErrorInChart_InvalidSerieSelection(const VynObject* owner, const char* reason)
    : AStdUsrMsg(5, MakeOwnerOrigin(owner)) {
  UpdShortText()
      .AddText("Invalid series selection  :  ")
      .Add(ATex::MessageStringAsToken(reason, "Additional message with reason"));
  AddTexts(UpdDetailText(),
           {"This error is caused by a selection made while defining a data series for a chart object (VynChart). ",
            "This can either happen while loading a model with an VynChart object declared in the VynScript code,",
            " or while making series selections in the VynChart View that uses an VynChart object as a component.",
            "\n\n", "Look to the last part of the message for the reason in the particular case."});
}
OSMIRA_MESSAGE_CLASS_DEFINE(AErrorInChart_InvalidSerieSelection, nullptr, nullptr);

void RegisterStdMessageClasses(const MessageCallbackSink& addCallback) {
  // The local names matter: the macro below uses the group column of each table row as an
  // expression, so every group named there must exist here under the same spelling. Inside this
  // function the variable std is the library's group holder.
  StdMessageGroups& std = GetStdMessageGroups();
  ScriptCoreMessageGroups& core = GetScriptCoreMessageGroups();
  MessageGroup& Ext = core.Ext;
  MessageGroup& Sty = std.Sty;
  MessageGroup& Cht = std.Cht;
  MessageGroup& OperationReplay = std.OperationReplay;
// Each row first hands over its callback, then binds the class's record to the group under the
// row's number. Rows are expanded in table order, so reordering the table changes the order of
// both.
#define STD_MESSAGE(Class, group, number)    \
  addCallback(&MessageClassCallback<Class>); \
  RegisterMessageClass(Class::StaticMessageClass(), group, number);
#include "VynStd/StdClassLibraryMessages.def"
#undef STD_MESSAGE
}

// With python -c, sys.argv[0] is "-c" and the following arguments start at index 1. Launched with
// the arguments a 5000 b 7, the program prints port 5000 and identifier 7. The outer double quotes
// belong to the command line and the inner single quotes to Python. Because a command equal to
// this text counts as none given, changing even a space here makes previously stored copies count
// as commands of their own.
const std::string& GetInterfaceLaunchText() {
  static const std::string text =
      "python -c \"import sys; print('Osmira interface service on port ' + sys.argv[2] + ', identifier ' + "
      "sys.argv[4] + '. A client library connects to this port and identifies itself with this identifier.')\"";
  return text;
}
