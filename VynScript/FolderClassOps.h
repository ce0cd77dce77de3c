#pragma once
/// The class operations that print, describe and save objects: "Object
/// Description", "Dump" and "Dump All" of every object, and the folder's own
/// "Dump" (the flat dump of its tree) and "Save Values" (its modified
/// values to a file the user names).

class VynObject;

/// The handler of the folder's "Save Values": argument 0 is the file (made
/// absolute against baseFolder when one is given); without one the file
/// dialog asks. A name in URI form is written through a temporary copy.
void DoSaveValuesOperation(VynObject& folder, const char* fileArgument, const char* baseFolder);

/// The handler of "Object Description": the page in text mode 1, shown
/// through the information display with the title "Object Description".
void DoObjectDescriptionOperation(const VynObject& object);

/// Enters the handlers into the class-operation tables of VynObject,
/// VynFolder and the model root, and installs the parser of values typed
/// by the user; runs once, later calls do nothing.
void RegisterDumpClassOperations();
