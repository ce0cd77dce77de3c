#include "VynScript/Vyn3DObject.h"

#include <algorithm>

#include "VynScript/ClassRecordImpl.h"

VYN_IMPLEMENT_RUNTIME_CLASS(Vyn3DObject)

namespace {

// Written once after each load, read by every object without its own size.
double gModelDrawSize = 0.0;

}  // namespace

Vyn3DObject::Vyn3DObject(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynConfigFolder(owner, name, std::move(attributes)) {}

Vyn3DObject::~Vyn3DObject() = default;

double Vyn3DObject::GetModelDrawSize() { return gModelDrawSize; }

void Vyn3DObject::SetModelDrawSize(double size) { gModelDrawSize = size; }

bool Vyn3DObject::IsDefaultDrawing(const VynObject* drawing) const {
  return std::find(defaultDrawings_.begin(), defaultDrawings_.end(), drawing) != defaultDrawings_.end();
}
