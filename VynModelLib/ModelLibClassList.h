#pragma once
/// The model library's class list and the global objects it owns: the
/// seven built-in function objects it creates while it lists its classes,
/// and its start-up enumeration states.

#include <functional>

class VynFolder;
class VynFunction;
class VynRuntimeClass;

/// Creation functions of the model library's own built-in functions: on the
/// first call with a global root, create the object there under its script
/// name and keep it; later calls answer the same object (a new one once the
/// old went with its root). Without a global root nothing is created.
VynFunction* RegisterVynFunSurfSTLVertices();
VynFunction* RegisterVynFunSurfSTLSize();
VynFunction* RegisterVynFunTransform3DLinRef4Globals();

/// The library's class listing: hands every listed record to addClass in
/// list order, creating each built-in function object right after its
/// class's record.
void RegisterModelLibClasses(const std::function<void(const VynRuntimeClass*)>& addClass);

/// What each new global root gets from the model library: the seven
/// built-in function objects in their order, then the start-up states.
void CreateModelLibGlobals(VynFolder* global);
