#pragma once
/// What the drawing classes (VynDrawObject and the classes derived from it,
/// placeholders for now: StdPlaceholders.def) offer the 3-D objects that
/// own drawings.

#include <unordered_set>

class Vyn3DObject;
class VynObject;

/// Inserts the object when it is a drawing, and each drawing member of it
/// that is not one of its default drawings.
void CollectDrawObjects(const Vyn3DObject* object, std::unordered_set<VynObject*>& drawings);
