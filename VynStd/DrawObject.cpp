#include "VynStd/DrawObject.h"

#include "VynStd/StdPlaceholders.h"

void CollectDrawObjects(const Vyn3DObject* object, std::unordered_set<VynObject*>& drawings) {
  if (!object) return;
  const VynRuntimeClass* drawing = VynDrawObject::RuntimeClass();
  if (object->IsKindOf(drawing)) drawings.insert(const_cast<Vyn3DObject*>(object));
  for (VynObject* member : object->GetMembers())
    if (member && member->IsKindOf(drawing) && !object->IsDefaultDrawing(member)) drawings.insert(member);
}
