#pragma once
/// Creation of the built-in function objects and global enumeration
/// constants in the global scope folder, by one explicit start-up sequence
/// (no static initialisation): the registered functions, then the
/// enumeration constants, then the start-up functions, each group in the
/// order of FnBuiltIns.def. A new function family adds its row there.

class VynFolder;
class VynFunction;

/// One registration function per registered built-in function class: on the
/// first call creates the function object in the global scope folder (the
/// global root), stamps it with its class record and keeps it; later calls
/// answer the same object. Without a global root nothing is created and the
/// next call tries again; once the object is destroyed (with its root) the
/// next call creates it anew.
#define FN_REGISTERED(name, Class, Register) VynFunction* Register();
#define FN_LIBRARY(name, Class, Register) VynFunction* Register();
#include "VynStd/FnBuiltIns.def"

/// Runs the whole sequence in the global root. Objects that exist already
/// are kept, so a second run creates nothing. Does nothing without a global
/// root.
void RegisterBuiltInFunctions();

/// The three groups one by one, into the given global scope folder.
void RegisterCalledFunctions();
void CreateGlobalEnumConstants(VynFolder* global);
void CreateStartUpFunctions(VynFolder* global);
